-- Stand-in until this module is written: the base's stand-in.
KVFZoom__ladder_bridge = { new = KVFZoomBase.new }
