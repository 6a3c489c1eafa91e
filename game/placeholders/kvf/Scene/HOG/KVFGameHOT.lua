-- Stand-in until this module is written: the base's stand-in.
KVFGameHOT = { new = KVFGameHOBase.new }
