-- Stand-in until this module is written: the base's stand-in.
KVFZoom__dark_place = { new = KVFZoomBase.new }
