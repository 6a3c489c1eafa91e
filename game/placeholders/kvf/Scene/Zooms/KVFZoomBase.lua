-- Stand-in until the close-up base is written: an empty layout, whose save keeps the piece present.
KVFZoomBase = {}

function KVFZoomBase:new()
  local layout = KVFLayout:new()
  function layout:open() end
  function layout:save() return {} end
  return layout
end
