-- Stand-in until this module is written: the base's stand-in.
KVFZoom__guard_tower = { new = KVFZoomBase.new }
