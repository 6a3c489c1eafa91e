-- Stand-in until this module is written: the base's stand-in.
KVFZoom__harlequin = { new = KVFZoomBase.new }
