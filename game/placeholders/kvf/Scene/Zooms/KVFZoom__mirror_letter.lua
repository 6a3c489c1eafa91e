-- Stand-in until this module is written: the base's stand-in.
KVFZoom__mirror_letter = { new = KVFZoomBase.new }
