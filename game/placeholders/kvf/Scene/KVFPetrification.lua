-- Stand-in until the story effect is written: it keeps its flag.
KVFPetrification = { isPetrificated = false }
