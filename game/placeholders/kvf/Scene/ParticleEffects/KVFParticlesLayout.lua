-- Stand-in until the particles layout is written: an empty layout whose
-- save is its configuration.
KVFParticlesLayout = {}

function KVFParticlesLayout:new()
  local layout = KVFLayout:new()
  function layout:save() return self.sceneCfg end
  function layout:showPfx() end
  function layout:hidePfx() end
  return layout
end
