-- Catching what the storm throws down: 25 falling items caught in a basket.
KVFMiniGameCatchingItems = {}

function KVFMiniGameCatchingItems:new()
  local game = KVFMiniGameCatchingStars.newCatching({
    gameID = "catchingItems",
    typeTag = "<KVFMiniGameCatchingItems>",
    objects = "^drop_%d+$",
    startY = 0,
    needed = 25,
    collisionSpan = 0.1,
    catchSound = "GLB_CSR__itemReturn",
    onOpen = function() KVFAudio:playSound("GLB_ZOM__earthquake") end,
    launch = function(self, item, landed)
      item:doAction({ y = self.frameDims.BRY + 100, r = 720 }, 2.5, 0, "SOFT_SMOOTH", true, landed)
    end,
    testPoint = function(self, item)
      local x, y = item:getLoc()
      return x, y + item:getHeight() / 2 - 20
    end,
    release = function(self, item, freed)
      local start = self.starts[item]
      item:setRot(0)
      item:setLoc(start.x, start.y)
      freed()
    end,
    finish = function(self)
      for _, item in ipairs(self.objects) do
        item:stopAllActions()
        item:doAction({ alpha = 0 }, 1, 0.5, "SOFT_SMOOTH")
      end
      self.catcher:doAction({ alpha = 0 }, 1, 0.5, "SOFT_SMOOTH")
      KVFAudio:playSound("GLB_ZOM__glass")
      self.counter:doAction({ alpha = 0 }, 1, 0.5, "SOFT_SMOOTH", true, function()
        performWithDelayTmp(self, 2.5, function() self:completeBase(0.5) end)
      end)
    end,
  })
  game.successSound, game.dummyClick = false, false
  return game
end
