-- Stand-in until this module is written: the base's stand-in.
KVFMiniGameMedallions = { new = KVFMiniGameBase.new }
