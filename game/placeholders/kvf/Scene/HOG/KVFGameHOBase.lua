-- Stand-in until the hidden-object base is written: an empty layout.
KVFGameHOBase = {}

function KVFGameHOBase:new()
  local layout = KVFLayout:new()
  layout.isOpened = false
  function layout:open() end
  function layout:getHintLoc() return {} end
  function layout:save() return nil end
  return layout
end
