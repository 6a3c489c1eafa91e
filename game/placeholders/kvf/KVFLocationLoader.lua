-- Stand-in until this module is written: it only defines its global.
KVFLocationLoader = {}
