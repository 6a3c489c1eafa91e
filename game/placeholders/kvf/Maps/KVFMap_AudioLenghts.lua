-- Stand-in until the media generator writes the measured lengths.
KVFMap_AudioLenghts = {}
KVFMap_AudioLenghts.__index = KVFMap_AudioLenghts
KVFMap_AudioLenghts['GLB_COL__success'] = 1.707
