-- Stand-in until this module is written: the base's stand-in.
KVFMiniGameCatchingStars = { new = KVFMiniGameBase.new }
