-- Stand-in until the background is written: an empty layout.
KVFBackground = {}
function KVFBackground:new() return KVFLayout:new() end
