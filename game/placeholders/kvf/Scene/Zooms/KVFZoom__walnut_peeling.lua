-- Stand-in until this module is written: the base's stand-in.
KVFZoom__walnut_peeling = { new = KVFZoomBase.new }
