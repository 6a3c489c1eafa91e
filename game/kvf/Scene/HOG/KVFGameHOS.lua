-- Hidden objects by silhouette: the strip shows up to four silhouettes; each
-- object found gives its place to the next silhouette still hidden, and only
-- objects whose silhouette is shown can be clicked.
KVFGameHOS = {}

function KVFGameHOS:new()
  local game = KVFGameHOBase:new()
  local base_init, base_createCPNLayer, base_addListeners = game.init, game.createCPNLayer, game.addListeners
  local base_onActionFinish = game.onActionFinish
  game.itemsInRow = 4
  game.cpnVisibleShps = {}

  function game:init(id, priority, cfg)
    base_init(self, id .. "_HOS", priority, cfg)
    self:setType("<KVFGameHOS>")
  end

  local function shapeID(objectID) return objectID .. "___shp" end

  local function showShape(self, objectID, x, y)
    local shape = self.cpnItems[shapeID(objectID)].item
    shape:setLoc(x, y)
    shape:setScl(0.8, 0.8)
    self.cpnVisibleShps[shapeID(objectID)] = true
    self:addToStrip(shape)
    return shape
  end

  -- A silhouette is shown in the strip under its object's id.
  function game:createCPNLayer()
    base_createCPNLayer(self)
    local rect = self.layerCPN:getCPNRect()
    for n, id in ipairs(self.itemIDs) do
      local record = self.cpnItems[shapeID(id)]
      local shape = KVFSprite.new()
      shape:init(id, KVFAssets:getImage(shapeID(id)), 0, 0)
      shape:enableMouse(false)
      record.item = shape
      if n <= self.itemsInRow then
        showShape(self, id, math.floor(rect.x + n * rect.w / 5), rect.y + rect.h / 2 - 100)
      end
    end
  end

  function game:addListeners()
    base_addListeners(self)
    for id, item in pairs(self.items) do item:enableMouse(self.cpnVisibleShps[shapeID(id)] == true) end
  end

  local function nextHidden(self)
    for _, id in ipairs(self.itemIDs) do
      if not self.cpnVisibleShps[shapeID(id)] then return id end
    end
  end

  -- The silhouette pulses and fades; the next hidden one takes its place.
  function game:onActionFinish(item)
    self:finishFlight(item)
    -- Flights overlap: only the one that found the last object ends the game.
    local last = self.itemsLeft == 0
    local shape = self.cpnItems[shapeID(item.id)].item
    shape:queueAction({ ms = 0.05 }, 0.15, "SOFT_EASE_IN")
    shape:queueAction({ ms = -0.1 }, 0.25, "SOFT_EASE_OUT")
    shape:queueAction({ ms = 0.08 }, 0.25, "SOFT_EASE_IN")
    shape:queueAction({ ms = -0.03 }, 0.15, "SOFT_EASE_OUT")
    shape:queueAction({ alpha = 0 }, 1, "SOFT_SMOOTH")
    shape:startActionSequence(0, function()
      local x, y = shape:getLoc()
      self.layerCPN:removeItem(shape)
      shape:destroy()
      local id = nextHidden(self)
      if id then
        local revealed = showShape(self, id, x, y)
        revealed:setAlpha(0)
        revealed:doAction({ alpha = 1 }, 0.5, 0, "SOFT_SMOOTH", true, function()
          local object = self.items[id]
          if object and self.hasListeners then object:enableMouse(true) end
        end)
      end
      if last then self:onHOGComplete() else base_onActionFinish(self) end
    end)
  end

  return game
end
