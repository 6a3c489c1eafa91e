-- Stand-in until the mini-game base is written: an empty layout, whose save keeps the piece present.
KVFMiniGameBase = {}

function KVFMiniGameBase:new()
  local layout = KVFLayout:new()
  function layout:open() end
  function layout:save() return {} end
  return layout
end
