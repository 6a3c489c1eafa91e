-- Hidden objects by name: the strip shows up to four names; each object found
-- gives its place to the next name still hidden, and only objects whose name
-- is shown can be clicked.
KVFGameHON = {}

function KVFGameHON:new()
  local game = KVFGameHOBase:new()
  local base_init, base_createCPNLayer, base_destroy = game.init, game.createCPNLayer, game.destroy
  game:useStripRota()

  function game:init(id, priority, cfg)
    base_init(self, id .. "_HON", priority, cfg)
    self:setType("<KVFGameHON>")
  end

  function game:placeStripEntry(id, x, y)
    local label = self.cpnLabels[id]
    label:setLoc(x, y)
    return label
  end

  -- A name fades in from black.
  function game:concealStripEntry(label) label:setColor(0, 0, 0, 0) end

  function game:createCPNLayer()
    base_createCPNLayer(self)
    local rect = self.layerCPN:getCPNRect()
    for n, id in ipairs(self.itemIDs) do
      local name = string.match(id, "__(.*)$")
      local label = KVFFactory:createTextBox(id, name, "AquilineTwo", 30, nil, nil, nil, rect.w / 4, rect.h)
      label:getStyle():setColor(0, 0, 0, 1)
      self.cpnLabels[id] = label
      if n <= 4 then
        self:showInStrip(id, rect.x + rect.w / 8 + (n - 1) * rect.w / 4, rect.y + rect.h / 2 - 15 - 6 - 100)
      end
    end
  end

  -- The name fades; the next hidden name takes its place.
  function game:retireStripEntry(item, done)
    local label = self.cpnLabels[item.id]
    label:doAction({ alpha = 0 }, 0.5, 0, "SOFT_SMOOTH", true, function()
      local x, y = label:getLoc()
      self.layerCPN:removeItem(label)
      self.cpnLabels[item.id] = nil
      label:destroy()
      done(x, y)
    end)
  end

  function game:destroy()
    for _, label in pairs(self.cpnLabels) do label:destroy() end
    base_destroy(self)
  end

  return game
end
