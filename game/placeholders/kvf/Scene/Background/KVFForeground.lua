-- Stand-in until the foreground is written: an empty layout whose save is
-- its saved state.
KVFForeground = {}

function KVFForeground:new()
  local layout = KVFLayout:new()
  function layout:save() return self.sceneCfg.save or {} end
  return layout
end
