-- Stand-in until the collectors are written: an empty layout whose save
-- keeps every collector present.
KVFCollectors = {}

function KVFCollectors:new()
  local layout = KVFLayout:new()
  function layout:getHintLoc() return {} end
  function layout:showCollectorItems() end
  function layout:save()
    local state = {}
    for n = 1, 5 do
      if self.sceneCfg["COL" .. n] then state["COL" .. n] = {} end
    end
    return state
  end
  return layout
end
