-- Stand-in until this module is written: the base's stand-in.
KVFZoom__compass = { new = KVFZoomBase.new }
