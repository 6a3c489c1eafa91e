-- Stand-in until this module is written: the base's stand-in.
KVFMiniGameCatchingItems = { new = KVFMiniGameBase.new }
