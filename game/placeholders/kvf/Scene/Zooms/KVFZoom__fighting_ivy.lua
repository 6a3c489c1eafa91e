-- Stand-in until this module is written: the base's stand-in.
KVFZoom__fighting_ivy = { new = KVFZoomBase.new }
