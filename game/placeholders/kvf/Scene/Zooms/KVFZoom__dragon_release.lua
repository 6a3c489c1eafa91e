-- Stand-in until this module is written: the base's stand-in.
KVFZoom__dragon_release = { new = KVFZoomBase.new }
