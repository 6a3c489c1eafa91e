-- Stand-in until this module is written: the base's stand-in.
KVFZoom__music_box = { new = KVFZoomBase.new }
