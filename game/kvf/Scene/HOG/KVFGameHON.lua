-- Hidden objects by name: the strip shows up to four names; each object found
-- gives its place to the next name still hidden, and only objects whose name
-- is shown can be clicked.
KVFGameHON = {}

function KVFGameHON:new()
  local game = KVFGameHOBase:new()
  local base_init, base_createCPNLayer, base_addListeners = game.init, game.createCPNLayer, game.addListeners
  local base_onActionFinish, base_destroy = game.onActionFinish, game.destroy
  game.cpnVisibleLabels = {}

  function game:init(id, priority, cfg)
    base_init(self, id .. "_HON", priority, cfg)
    self:setType("<KVFGameHON>")
  end

  local function showLabel(self, id, x, y)
    local label = self.cpnLabels[id]
    label:setLoc(x, y)
    self.cpnVisibleLabels[id] = true
    self:addToStrip(label)
    return label
  end

  function game:createCPNLayer()
    base_createCPNLayer(self)
    local rect = self.layerCPN:getCPNRect()
    for n, id in ipairs(self.itemIDs) do
      local name = string.match(id, "__(.*)$")
      local label = KVFFactory:createTextBox(id, name, "AquilineTwo", 30, nil, nil, nil, rect.w / 4, rect.h)
      label:getStyle():setColor(0, 0, 0, 1)
      self.cpnLabels[id] = label
      if n <= 4 then
        showLabel(self, id, rect.x + rect.w / 8 + (n - 1) * rect.w / 4, rect.y + rect.h / 2 - 15 - 6 - 100)
      end
    end
  end

  function game:addListeners()
    base_addListeners(self)
    for id, item in pairs(self.items) do item:enableMouse(self.cpnVisibleLabels[id] == true) end
  end

  local function nextHidden(self)
    for _, id in ipairs(self.itemIDs) do
      if not self.cpnVisibleLabels[id] then return id end
    end
  end

  -- The name fades; the next hidden name takes its place and its object
  -- becomes clickable once the name is in.
  function game:onActionFinish(item)
    self:finishFlight(item)
    -- Flights overlap: only the one that found the last object ends the game.
    local last = self.itemsLeft == 0
    local label = self.cpnLabels[item.id]
    label:doAction({ alpha = 0 }, 0.5, 0, "SOFT_SMOOTH", true, function()
      local x, y = label:getLoc()
      self.layerCPN:removeItem(label)
      self.cpnLabels[item.id] = nil
      label:destroy()
      local id = nextHidden(self)
      if id then
        local revealed = showLabel(self, id, x, y)
        revealed:setColor(0, 0, 0, 0)
        revealed:doAction({ alpha = 1 }, 0.5, 0, "SOFT_SMOOTH", true, function()
          local object = self.items[id]
          if object and self.hasListeners then object:enableMouse(true) end
        end)
      end
      if last then self:onHOGComplete() else base_onActionFinish(self) end
    end)
  end

  function game:destroy()
    for _, label in pairs(self.cpnLabels) do label:destroy() end
    self.cpnVisibleLabels = {}
    base_destroy(self)
  end

  return game
end
