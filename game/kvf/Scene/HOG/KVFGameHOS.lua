-- Hidden objects by silhouette: the strip shows up to four silhouettes; each
-- object found gives its place to the next silhouette still hidden, and only
-- objects whose silhouette is shown can be clicked.
KVFGameHOS = {}

function KVFGameHOS:new()
  local game = KVFGameHOBase:new()
  local base_init, base_createCPNLayer = game.init, game.createCPNLayer
  game.itemsInRow = 4
  game:useStripRota()

  function game:init(id, priority, cfg)
    base_init(self, id .. "_HOS", priority, cfg)
    self:setType("<KVFGameHOS>")
  end

  local function shapeID(objectID) return objectID .. "___shp" end

  function game:placeStripEntry(objectID, x, y)
    local shape = self.cpnItems[shapeID(objectID)].item
    shape:setLoc(x, y)
    shape:setScl(0.8, 0.8)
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
        self:showInStrip(id, math.floor(rect.x + n * rect.w / 5), rect.y + rect.h / 2 - 100)
      end
    end
  end

  -- The silhouette pulses and fades; the next hidden one takes its place.
  function game:retireStripEntry(item, done)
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
      done(x, y)
    end)
  end

  return game
end
