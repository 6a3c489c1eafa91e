-- Stand-in until this module is written: the base's stand-in.
KVFZoom__bandera = { new = KVFZoomBase.new }
