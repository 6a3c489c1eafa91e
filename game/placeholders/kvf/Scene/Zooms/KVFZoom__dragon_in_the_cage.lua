-- Stand-in until this module is written: the base's stand-in.
KVFZoom__dragon_in_the_cage = { new = KVFZoomBase.new }
