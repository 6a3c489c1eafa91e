-- Hidden objects by count: many objects of one name; the strip shows the name
-- and a counter of found over total, and every object flies to the name.
KVFGameHOT = {}

function KVFGameHOT:new()
  local game = KVFGameHOBase:new()
  local base_init, base_createCPNLayer = game.init, game.createCPNLayer
  local base_onActionFinish, base_destroy = game.onActionFinish, game.destroy
  game.itemsNo = 0
  game.nameLabel, game.counterLabel = nil, nil

  function game:init(id, priority, cfg)
    base_init(self, id .. "_HOT", priority, cfg)
    self:setType("<KVFGameHOT>")
  end

  local function label(self, id, text, align, width, x, y)
    local box = KVFFactory:createTextBox(id, text, "AquilineTwo", 50, nil, align, nil, width, 125)
    box:getStyle():setColor(0, 0, 0, 1)
    box:setLoc(x, y)
    self:addToStrip(box)
    return box
  end

  -- Objects are named "<name>_<digit>": the strip shows the shared name.
  function game:createCPNLayer()
    base_createCPNLayer(self)
    self.itemsNo = self.itemsLeft
    local rect = self.layerCPN:getCPNRect()
    local name = string.match(self.itemIDs[1] or "", "__(.*)_[^_]*$") or ""
    local y = rect.y + rect.h / 2 - 25 - 6 - 100
    self.nameLabel = label(self, name, name, KAMOTextBox.RIGHT_JUSTIFY, 150, 512 - 75, y)
    self.counterLabel = label(self, name .. "_counter", "0/" .. self.itemsNo, KAMOTextBox.LEFT_JUSTIFY, 80, 512 + 80, y)
  end

  function game:getItemTarget()
    local _, y = self.nameLabel:getWorldLoc()
    return 512, y
  end

  local function fadeAway(self, box, time, done)
    box:doAction({ alpha = 0 }, time, 0, "SOFT_SMOOTH", true, function()
      self.layerCPN:removeItem(box)
      box:destroy()
      if done then done() end
    end)
  end

  function game:onActionFinish(item)
    local last = self:finishFlight(item)
    local counter = self.counterLabel
    counter:setString((self.itemsNo - self.itemsLeft) .. "/" .. self.itemsNo)
    counter:queueAction({ mvGreen = 0.5, mvAlpha = -0.5 }, 0.25, "SOFT_SMOOTH")
    counter:queueAction({ mvGreen = -0.5, mvAlpha = 0.5 }, 0.25, "SOFT_SMOOTH")
    counter:startActionSequence(0, function()
      if not last then return end
      fadeAway(self, self.nameLabel, 0.5)
      fadeAway(self, counter, 0.6, function() self:onHOGComplete() end)
    end)
    if not last then base_onActionFinish(self) end
  end

  function game:destroy()
    self.nameLabel, self.counterLabel = nil, nil
    base_destroy(self)
  end

  return game
end
