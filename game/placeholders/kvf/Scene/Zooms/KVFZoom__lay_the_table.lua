-- Stand-in until this module is written: the base's stand-in.
KVFZoom__lay_the_table = { new = KVFZoomBase.new }
