-- Hidden objects by fragment: the strip shows the fragments of one picture;
-- each object found lights its fragment up, and when the last fragment has
-- gone the whole picture appears and the game ends 2 s after it.
KVFGameHOF = {}

-- Games whose fragments stand at full alpha from the start.
KVFGameHOF.brightGames = { L01_S06_HOF = true, L05_S02_HOF = true }

function KVFGameHOF:new()
  local game = KVFGameHOBase:new()
  local base_init, base_createCPNLayer = game.init, game.createCPNLayer
  local base_onActionFinish = game.onActionFinish
  game.fragsIDs = {}
  game.cpm_C_ID = nil

  function game:init(id, priority, cfg)
    base_init(self, id .. "_HOF", priority, cfg)
    self:setType("<KVFGameHOF>")
  end

  -- A fragment takes its object's id: "x__stone_F_3" is shown as "x__stone_3".
  function game:createCPNLayer()
    base_createCPNLayer(self)
    local alpha = KVFGameHOF.brightGames[self.id] and 1 or 0.6
    for fullID, record in pairs(self.cpnItems) do
      local number = string.match(fullID, "_F_(%d+)$")
      local sprite = KVFSprite.new()
      sprite:init(number and string.gsub(fullID, "_F_(%d+)$", "_%1") or fullID, KVFAssets:getImage(fullID), record.x,
        record.y - 100)
      sprite:enableMouse(false)
      sprite:setScissorRect(self.cpnMask)
      record.item = sprite
      if number then
        sprite:setAlpha(alpha)
        self.fragsIDs[tonumber(number)] = fullID
      else
        sprite:setAlpha(0)
        sprite:setVisible(false)
        self.cpm_C_ID = fullID
      end
    end
    local count = 0
    while self.fragsIDs[count + 1] do count = count + 1 end
    for n = count, 1, -1 do self.layerCPN:addItem(self.cpnItems[self.fragsIDs[n]].item) end
    if self.cpm_C_ID then self.layerCPN:addItem(self.cpnItems[self.cpm_C_ID].item) end
  end

  local function pulse(sprite, grow, time1, time2)
    sprite:queueAction({ ms = grow[1] }, time1, "SOFT_EASE_IN")
    sprite:queueAction({ ms = grow[2] }, time2, "SOFT_EASE_OUT")
    sprite:queueAction({ ms = grow[3] }, time2, "SOFT_EASE_IN")
    sprite:queueAction({ ms = grow[4] }, time1, "SOFT_EASE_OUT")
  end

  local function showPicture(self)
    local picture = self.cpnItems[self.cpm_C_ID].item
    picture:setVisible(true)
    KVFAudio:playSound("GLB_GLB__itemTOinv")
    picture:queueAction({ alpha = 0.9, ms = 0.2 }, 0.5, "SOFT_EASE_IN")
    picture:queueAction({ ms = -0.15 }, 0.2, "SOFT_EASE_OUT")
    picture:queueAction({ ms = 0.1 }, 0.15, "SOFT_EASE_IN")
    picture:queueAction({ ms = -0.15 }, 0.15, "SOFT_EASE_OUT")
    picture:queueAction({ alpha = 1 }, 1.2, "SOFT_SMOOTH")
    picture:startActionSequence(0, function() self:performWithDelay(2, self.onHOGComplete) end)
  end

  function game:onActionFinish(item)
    local last = self:finishFlight(item)
    local fragment = self.layerCPN:getChildByName(item.id)
    fragment:queueAction({ alpha = 1 }, 0.125, "SOFT_SMOOTH")
    pulse(fragment, { 0.25, -0.5, 0.35, -0.15 }, 0.15, 0.25)
    fragment:queueAction({ alpha = 0 }, 0.5, "SOFT_SMOOTH")
    fragment:startActionSequence(0, function()
      self.layerCPN:removeItem(fragment)
      fragment:destroy()
      if last then showPicture(self) else base_onActionFinish(self) end
    end)
  end

  return game
end
