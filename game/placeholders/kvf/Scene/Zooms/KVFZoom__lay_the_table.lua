-- Stand-in until this module is written: it only defines its global.
KVFZoom__lay_the_table = {}
