-- Stand-in until this module is written: the base's stand-in.
KVFZoom__boiling_water = { new = KVFZoomBase.new }
