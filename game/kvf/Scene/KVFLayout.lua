-- A named group of layers of one kind of scene content. The layout priority
-- is the base of its layers' draw priorities; its render table holds the
-- layers sorted by draw priority.
KVFLayout = {}

function KVFLayout:new()
  local layout = KVFObject:new()
  local super_init = layout.init
  layout.layers = {}
  layout.renderTable = {}
  layout.priority = 0
  layout.lastPriority = 1
  layout.sceneCfg = nil
  layout.isDestroyed = false

  function layout:getPriority() return self.priority end
  function layout:getID() return self.id end
  function layout:getRenderTable() return self.renderTable end
  function layout:setPriority(v) self.priority = v end

  function layout:init(id, priority, cfg)
    super_init(self, id)
    self.priority = priority or 0
    self.sceneCfg = cfg
    self:setType("<KVFLayout>")
    self:setActive(false)
    self:setVisible(false)
  end

  function layout:update() end

  function layout:onEnter() forEach(self.layers, "onEnter") end
  function layout:onExit()
    if self.isDestroyed then return end
    forEach(self.layers, "onExit")
  end
  function layout:activate() forEach(self.layers, "activate") end
  function layout:deactivate() forEach(self.layers, "deactivate") end

  -- Without a priority the layer takes the next offset; a larger one given
  -- raises the offset the next layers start from.
  function layout:assignLayerPriority(layer, p)
    if p == nil then
      p = self.lastPriority
    elseif p > self.lastPriority then
      self.lastPriority = p
    end
    layer:setPriority(self.priority + self.lastPriority)
    self.lastPriority = self.lastPriority + 1
  end

  local function indexOf(list, layer)
    for i, entry in ipairs(list) do
      if entry == layer then return i end
    end
    return nil
  end

  function layout:addLayer(layer, id, isVisible, isActive, isMouseEnabled)
    if isVisible == nil then isVisible = true end
    if isActive == nil then isActive = true end
    if isMouseEnabled == nil then isMouseEnabled = true end
    if id then layer.id = id end
    layer:setViewport(KVFEnvironment:getViewport())
    layer:setVisible(isVisible)
    layer:setActive(isActive)
    layer:enableMouse(isMouseEnabled)
    if not layer.priority then self:assignLayerPriority(layer) end
    self.layers[#self.layers + 1] = layer
    if not indexOf(self.renderTable, layer) then
      local key = math.max(self.priority, layer.priority)
      local at = #self.renderTable + 1
      for i, entry in ipairs(self.renderTable) do
        if entry.priority > key then
          at = i
          break
        end
      end
      table.insert(self.renderTable, at, layer)
    end
    KVFDirector:refreshRenderTable()
  end

  -- A new layer of this layout named its id + suffix, added hidden, inactive
  -- and deaf to the mouse until the layout opens it.
  function layout:addHiddenLayer(suffix)
    local layer = KVFSceneLayer.new()
    layer:init(self.id .. suffix)
    self:addLayer(layer, nil, false, false, false)
    return layer
  end

  function layout:removeLayer(layer)
    for i, entry in ipairs(self.layers) do
      if entry.id == layer.id then
        table.remove(self.layers, i)
        break
      end
    end
    local at = indexOf(self.renderTable, layer)
    if at then table.remove(self.renderTable, at) end
    KVFDirector:refreshRenderTable()
  end

  function layout:findLayer(id)
    for i, layer in ipairs(self.layers) do
      if layer.id == id then return layer, i end
    end
    return nil, -1
  end

  function layout:showLayer(layer) layer:show() end
  function layout:hideLayer(layer) layer:hide() end
  function layout:showLayerByID(id)
    local layer = self:findLayer(id)
    if layer then layer:show() end
  end
  function layout:hideLayerByID(id)
    local layer = self:findLayer(id)
    if layer then layer:hide() end
  end

  function layout:destroy(releaseImages)
    if self.isDestroyed then return end
    self.renderTable = {}
    local layers = self.layers
    for i = #layers, 1, -1 do
      local layer = layers[i]
      layer:deactivate()
      layer:onExit()
      self:removeLayer(layer)
      layer:destroy(releaseImages)
    end
    self.layers = {}
    self.sceneCfg = nil
    self.isDestroyed = true
  end

  return layout
end
