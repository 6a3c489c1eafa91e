-- A scene's particle effects, one system per script of its configuration;
-- the configuration it saves follows what was shown and hidden.
KVFParticlesLayout = {}

function KVFParticlesLayout:new()
  local layout = KVFLayout:new()
  local super_init, super_onExit, super_destroy = layout.init, layout.onExit, layout.destroy
  layout.systems = {}
  layout.cfgSave = nil

  local function scriptRecord(self, id)
    for i, record in ipairs(self.cfgSave.scripts) do
      if record.id == id then return record, i end
    end
    return nil
  end

  function layout:init(sceneID, priority, cfg)
    super_init(self, sceneID .. "_PFX", priority, cfg)
    self.layer = KVFSceneLayer.new()
    self.layer:init(self.id .. "_layer")
    self:addLayer(self.layer, nil, true, true, false)
    self.cfgSave = tableDeepCopy(KVFAssets:getPfxConfig(self.id) or { scripts = {} })
    self.cfgSave.scripts = self.cfgSave.scripts or {}
    for _, record in ipairs(self.cfgSave.scripts) do self:createSystem(record) end
  end

  function layout:createSystem(record)
    local systemID = KVFParticles:createSystem(self.id .. "__" .. record.id, self.layer)
    self.systems[record.id] = { id = systemID, autostart = record.autostart }
  end

  function layout:onEnter()
    self.layer:show()
    for _, system in pairs(self.systems) do
      if system.autostart then KVFParticles:startSystem(system.id) end
    end
  end

  function layout:onExit()
    if self.isDestroyed then return end
    for _, system in pairs(self.systems) do KVFParticles:stopSystem(system.id) end
    super_onExit(self)
  end

  function layout:showPfx(id)
    local record = scriptRecord(self, id)
    if not record then return end
    local old = self.systems[id]
    if old then KVFParticles:destroySystem(old.id, self.layer) end
    record.autostart = true
    self:createSystem(record)
    KVFParticles:startSystem(self.systems[id].id)
  end

  -- The configuration saved takes the change at once; with a delay the
  -- system itself goes that much later, as the piece hiding it shows it.
  function layout:hidePfx(id, remove, delay)
    local system = self.systems[id]
    if not system then return end
    local record, index = scriptRecord(self, id)
    if remove then
      if index then table.remove(self.cfgSave.scripts, index) end
    else
      system.autostart = false
      if record then record.autostart = false end
    end
    local function hide()
      if self.systems[id] ~= system then return end
      if remove then
        KVFParticles:destroySystem(system.id, self.layer)
        self.systems[id] = nil
      else
        KVFParticles:stopSystem(system.id)
      end
    end
    if delay and delay > 0 then
      performWithDelayTmp(self, delay, hide)
    else
      hide()
    end
  end

  function layout:save() return tableDeepCopy(self.cfgSave) end

  function layout:destroy(releaseImages)
    if self.isDestroyed then return end
    self:onExit()
    for id, system in pairs(self.systems) do
      KVFParticles:destroySystem(system.id, self.layer)
      self.systems[id] = nil
    end
    super_destroy(self, releaseImages)
  end

  return layout
end
