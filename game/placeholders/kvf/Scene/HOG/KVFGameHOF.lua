-- Stand-in until this module is written: the base's stand-in.
KVFGameHOF = { new = KVFGameHOBase.new }
