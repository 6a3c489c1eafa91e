-- Stand-in until this module is written: the base's stand-in.
KVFGameHON = { new = KVFGameHOBase.new }
