-- Stand-in until this module is written: the base's stand-in.
KVFZoom__shaman_release = { new = KVFZoomBase.new }
