-- Stand-in until this module is written: the base's stand-in.
KVFMiniGameMensa = { new = KVFMiniGameBase.new }
