-- Stand-in until this module is written: the base's stand-in.
KVFMiniGameMelody = { new = KVFMiniGameBase.new }
