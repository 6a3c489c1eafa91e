-- Stand-in until this module is written: the base's stand-in.
KVFMiniGameDifferences = { new = KVFMiniGameBase.new }
