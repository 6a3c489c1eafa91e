-- Wild dragons fly at the mast from the left; the player's catcher moves up
-- and down to stop 30 of them. Dragons reaching the mast leave holes that
-- vanish after a while.
KVFMiniGameCatchingDragons = {}

KVFMiniGameCatchingDragons.launched = 30

local function startPoint(self)
  local d = self.frameDims
  return d.ULX - 50, math.random(d.ULY + 50, d.BRY - 50)
end

local function addHole(self, x, y)
  local hole = self:createSprite("hole", "hole")
  hole:setLoc(x, y)
  hole:setScissorRect(self.mask)
  self.lGame:insertChild(hole)
  self.holes[hole] = true
  hole:doAction({ s = 0, alpha = 0 }, 2, 3, "SOFT_SMOOTH", true, function()
    self.holes[hole] = nil
    self.lGame:removeChild(hole)
    hole:destroy(false)
  end)
end

local function removeHoles(self)
  for hole in pairs(self.holes) do
    self.lGame:removeChild(hole)
    hole:destroy(false)
  end
  self.holes = {}
end

function KVFMiniGameCatchingDragons:new()
  local game = KVFMiniGameCatchingStars.newCatching({
    gameID = "catchingDragons",
    typeTag = "<KVFMiniGameCatchingDragons>",
    objects = "^attacker_%d+$",
    image = "attacker",
    needed = 30,
    vertical = true,
    collisionSpan = 0.025,
    catchSound = "GLB_GLB__dragon",
    build = function(self)
      self.target = self:createSprite("target", "target")
      self.target:setPixelPerfect(true)
      self.lGame:insertChild(self.target)
      self.holes = {}
    end,
    prepare = function(self)
      -- Only the first 30 fly.
      local launched = {}
      for _, dragon in ipairs(self.objects) do
        local n = tonumber(string.match(dragon.id, "%d+$"))
        if n <= KVFMiniGameCatchingDragons.launched then launched[#launched + 1] = dragon end
        dragon:setLoc(startPoint(self))
        dragon:setAlpha(n <= KVFMiniGameCatchingDragons.launched and 1 or 0)
      end
      self.objects = launched
      self.handle = self:createSprite("catcherHandle", "catcherHandle")
      self.lGame:insertChild(self.handle)
    end,
    onOpen = function(self)
      if self.firstRun then self.send(self, "activate_HST", { id = "open_COL__1" }) end
    end,
    onCatcherMoved = function(self, _, y) self.handle:setY(y) end,
    launch = function(self, dragon, landed)
      dragon:doAction({ x = self.frameDims.BRX + 100 }, 3.5, 0, "SOFT_EASE_IN", true, landed)
    end,
    testPoint = function(self, dragon)
      local x, y = dragon:getLoc()
      return x + 10, y
    end,
    onMissed = function(self, dragon)
      local x, y = dragon:getLoc()
      if not self.target:isInside(x, y) then return end
      KVFAudio:playSound("GLB_MNG__hole")
      dragon.inFlight = false
      dragon:stopAllActions()
      addHole(self, x + 10, y)
      self.kind.release(self, dragon, function() self.moving[dragon] = nil end, true)
    end,
    release = function(self, dragon, freed, caught)
      dragon:setAlpha(0)
      dragon:setRot(0)
      dragon:setLoc(startPoint(self))
      if caught then
        dragon:setAlpha(1)
        return freed()
      end
      dragon:doAction({ alpha = 1 }, 1, 0, "SOFT_SMOOTH", true, freed)
    end,
    stopObject = function(self, dragon)
      dragon:setAlpha(0)
      dragon:setRot(0)
    end,
    onExit = function(self) removeHoles(self) end,
    finish = function(self)
      self:stopObjects()
      if string.find(self.id, "^L04_S01") then
        self.send(self, "show_CAT", { id = "CAT1" })
        for k = 2, 4 do self.send(self, "show_items", { id = "COL__" .. k }) end
      end
      for _, sprite in ipairs({ self.catcher, self.counter, self.target }) do
        sprite:doAction({ alpha = 0 }, 1, 0.5, "SOFT_SMOOTH")
      end
      self.handle:doAction({ alpha = 0 }, 0.5, 0.5, "SOFT_SMOOTH", true, function()
        performWithDelayTmp(self, 0.5, function() self:completeBase(0.5) end)
      end)
    end,
  })
  -- The first opening switches the collector on.
  function game:hasFirstOpening() return true end
  return game
end
