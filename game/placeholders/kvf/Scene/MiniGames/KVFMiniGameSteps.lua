-- Stand-in until this module is written: the base's stand-in.
KVFMiniGameSteps = { new = KVFMiniGameBase.new }
