-- Stand-in until this module is written: the base's stand-in.
KVFZoom__chimney_smoke = { new = KVFZoomBase.new }
