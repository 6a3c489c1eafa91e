-- Stand-in until the debug layout is written: an empty layout.
KVFDebugInfo = {}

function KVFDebugInfo:new()
  local layout = KVFLayout:new()
  return layout
end
