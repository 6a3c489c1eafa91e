-- Stand-in until this module is written: the base's stand-in.
KVFMiniGameCatchingDragons = { new = KVFMiniGameBase.new }
