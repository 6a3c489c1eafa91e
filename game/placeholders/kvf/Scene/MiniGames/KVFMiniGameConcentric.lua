-- Stand-in until this module is written: the base's stand-in.
KVFMiniGameConcentric = { new = KVFMiniGameBase.new }
