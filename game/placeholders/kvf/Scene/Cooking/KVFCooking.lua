-- Stand-in until the cooking board is written: an empty layout.
KVFCooking = {}

function KVFCooking:new()
  local layout = KVFLayout:new()
  function layout:open() end
  return layout
end
