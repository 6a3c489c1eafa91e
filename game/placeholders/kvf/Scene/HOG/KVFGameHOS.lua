-- Stand-in until this module is written: the base's stand-in.
KVFGameHOS = { new = KVFGameHOBase.new }
