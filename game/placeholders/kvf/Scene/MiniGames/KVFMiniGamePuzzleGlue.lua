-- Stand-in until this module is written: the base's stand-in.
KVFMiniGamePuzzleGlue = { new = KVFMiniGameBase.new }
