-- Stand-in until the catchers are written: an empty layout whose save keeps
-- every catcher present.
KVFCatchers = {}

function KVFCatchers:new()
  local layout = KVFLayout:new()
  function layout:getHintLoc() return {} end
  function layout:activateCatcher() end
  function layout:save()
    local state = {}
    for key in pairs(self.sceneCfg) do state[key] = {} end
    return state
  end
  return layout
end
