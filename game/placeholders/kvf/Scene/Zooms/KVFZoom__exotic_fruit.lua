-- Stand-in until this module is written: the base's stand-in.
KVFZoom__exotic_fruit = { new = KVFZoomBase.new }
