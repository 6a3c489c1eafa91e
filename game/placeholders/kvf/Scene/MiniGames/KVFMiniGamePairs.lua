-- Stand-in until this module is written: the base's stand-in.
KVFMiniGamePairs = { new = KVFMiniGameBase.new }
