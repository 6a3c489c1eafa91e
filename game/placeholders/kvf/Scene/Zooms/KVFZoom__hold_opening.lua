-- Stand-in until this module is written: the base's stand-in.
KVFZoom__hold_opening = { new = KVFZoomBase.new }
