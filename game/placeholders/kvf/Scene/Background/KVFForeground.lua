-- Stand-in until the foreground is written: an empty layout whose save is
-- its saved state; showing and hiding do nothing.
KVFForeground = {}

function KVFForeground:new()
  local layout = KVFLayout:new()
  function layout:save() return self.sceneCfg.save or {} end
  function layout:hideItem() end
  function layout:hideAnimation() end
  return layout
end
