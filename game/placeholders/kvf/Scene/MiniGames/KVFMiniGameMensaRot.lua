-- Stand-in until this module is written: the base's stand-in.
KVFMiniGameMensaRot = { new = KVFMiniGameBase.new }
