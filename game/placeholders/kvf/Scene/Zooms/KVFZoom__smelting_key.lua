-- Stand-in until this module is written: the base's stand-in.
KVFZoom__smelting_key = { new = KVFZoomBase.new }
