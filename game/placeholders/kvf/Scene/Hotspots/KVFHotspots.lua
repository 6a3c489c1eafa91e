-- Stand-in until the hotspots are written: an empty layout whose save is the
-- map's fields.
KVFHotspots = {}

function KVFHotspots:new()
  local layout = KVFLayout:new()
  function layout:save() return self.sceneCfg.actors.HST.activeFields end
  function layout:getHintLoc() return {} end
  function layout:remoteFieldActivation() end
  return layout
end
