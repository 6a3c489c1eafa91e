-- Concentric rings turned by the pointer until each stands upright; an
-- upright ring fades and shows the solved picture below it.
KVFMiniGameConcentric = {}

-- The pointer's angle about (x0, y0), in degrees.
function KVFMiniGameConcentric.pointerAngle(x0, y0, x, y)
  return 180 - math.deg(math.atan2(x - x0, y - y0))
end

-- The rotation a released ring snaps to, or nil when it is not upright.
-- Rotations are not normalised: only 0 to 10 and 350 to 360 count.
function KVFMiniGameConcentric.snapTarget(rotation)
  if rotation >= 10 and rotation <= 350 then return nil end
  return rotation > 180 and 360 or 0
end

-- Where a ring snaps when the game is skipped.
function KVFMiniGameConcentric.skipTarget(rotation) return rotation > 180 and 360 or 0 end

function KVFMiniGameConcentric:new()
  local game = KVFMiniGameBase:new()
  local super_init, super_open, super_reset, super_completed, super_skip =
    game.init, game.open, game.reset, game.onGameCompleted, game.onGameSkip
  game.gameID = "concentric"
  game.successSound, game.skipSound = false, false
  game.puzzle, game.puzzleFinal, game.puzzleMax, game.puzzleRotOffset = {}, {}, 0, 0
  game.final = nil
  game.turning = nil

  function game:init(sceneID, priority, cfg)
    super_init(self, sceneID, priority, cfg)
    self:setType("<KVFMiniGameConcentric>")
    math.randomseed(KAMOSim.getElapsedFrames())
    for _, record in ipairs(self:getElementConfigs("^puzzle_%d+$")) do
      local copy = self:createSprite(record.id .. "__ok", record.id .. "__ok")
      self.lGame:insertChild(copy)
      local ring = self:createSprite(record.id, record.id)
      ring:setPixelPerfect(true)
      ring:setConsumesEvent(false)
      ring:setScissorRect(self.mask)
      self.lGame:insertChild(ring)
      self.puzzle[#self.puzzle + 1] = ring
      self.puzzleFinal[#self.puzzleFinal + 1] = copy
      ring.copy = copy
    end
    self.puzzleMax = #self.puzzle
    self.final = self:createSprite("puzzle_c", "puzzle_c")
    self.lGame:insertChild(self.final)
  end

  local function randomRotation() return math.random(15, 345) end

  local ringHandlers = { mPressed = "onRingPressed", mReleased = "onRingReleased", mDrag = "onRingDragged",
    mOver = "onRingOver", mOut = "onRingOut" }
  local function armRing(self, ring, arm) self:armSprite(ring, ringHandlers, arm) end

  local function turnTo(ring, rotation)
    ring:setRot(rotation)
    ring.copy:setRot(rotation)
  end

  function game:open()
    if self.isOpened then return end
    for _, ring in ipairs(self.puzzle) do
      if ring:getVisible() then
        turnTo(ring, randomRotation())
        armRing(self, ring, true)
      end
    end
    super_open(self)
  end

  function game:onRingOver(event)
    if not self.turning then event.target:setBlendMode(KAMOProp.GL_SRC_ALPHA, KAMOProp.GL_ONE) end
  end

  function game:onRingOut(event)
    if self.turning ~= event.target then event.target:setBlendMode(KAMOProp.BLEND_NORMAL) end
  end

  -- The press passes through the rings: the topmost takes it.
  function game:onRingPressed(event)
    if self.turning then return end
    local ring = event.target
    self.turning = ring
    for _, other in ipairs(self.puzzle) do
      other:setBlendMode(KAMOProp.BLEND_NORMAL)
      other:enableMouseOver(false)
    end
    ring:setAlpha(1)
    ring:setBlendMode(KAMOProp.GL_SRC_ALPHA, KAMOProp.GL_ONE)
    local x0, y0 = ring:getLoc()
    self.puzzleRotOffset = KVFMiniGameConcentric.pointerAngle(x0, y0, event.x, event.y) - ring:getRot()
    KVFAudio:playSound("GLB_CKG__mortar", true)
  end

  function game:onRingDragged(event)
    local ring = event.target
    if self.turning ~= ring then return end
    local x0, y0 = ring:getLoc()
    turnTo(ring, KVFMiniGameConcentric.pointerAngle(x0, y0, event.x, event.y) - self.puzzleRotOffset)
  end

  local function anyRingVisible(self)
    for _, ring in ipairs(self.puzzle) do
      if ring:getVisible() then return true end
    end
    return false
  end

  -- Whether a ring is still to be turned upright (those snapping are not).
  local function ringLeft(self)
    for _, ring in ipairs(self.puzzle) do
      if ring:getVisible() and ring:getMouseEnabled() then return true end
    end
    return false
  end

  function game:onRingReleased(event)
    local ring = event.target
    if self.turning ~= ring then return end
    self.turning = nil
    KVFAudio:stopSound("GLB_CKG__mortar")
    ring:setBlendMode(KAMOProp.BLEND_NORMAL)
    for _, other in ipairs(self.puzzle) do
      if other:getMouseEnabled() then other:enableMouseOver(true) end
    end
    local target = KVFMiniGameConcentric.snapTarget(ring:getRot())
    if not target then return end
    armRing(self, ring, false)
    -- The last ring upright wins the game at once; its fading only shows it.
    if not ringLeft(self) then
      self:lockClick()
      self:complete()
    end
    KVFAudio:playSound("GLB_GLB__matchingItem")
    ring.copy:doAction({ r = target }, 0.5, 0, "SOFT_SMOOTH")
    ring:doAction({ r = target }, 0.5, 0, "SOFT_SMOOTH", true, function()
      ring:doAction({ alpha = 0 }, 0.5, 0, "SOFT_SMOOTH", true, function()
        ring:setVisible(false)
        if not anyRingVisible(self) then self:onGameCompleted() end
      end)
    end)
  end

  function game:reset(inGame)
    super_reset(self, inGame)
    self.turning = nil
    KVFAudio:stopSound("GLB_CKG__mortar")
    for _, ring in ipairs(self.puzzle) do
      local rotation = randomRotation()
      ring:stopAllActions()
      ring.copy:stopAllActions()
      ring:setVisible(true)
      ring:setBlendMode(KAMOProp.BLEND_NORMAL)
      armRing(self, ring, false)
      if inGame then
        ring.copy:doAction({ r = rotation }, 0.5, 0, "SOFT_EASE_IN")
        ring:doAction({ alpha = 1, r = rotation }, 0.5, 0, "SOFT_EASE_IN", true, function() armRing(self, ring, true) end)
      else
        ring:setAlpha(1)
        turnTo(ring, rotation)
      end
    end
  end

  function game:onGameCompleted(closingTime)
    if self.isSolving then return end
    self.isSolving = true
    self:lockClick()
    KVFAudio:playSound("GLB_MNG__success")
    local max = self.puzzleMax
    self.final:doAction({ r = 360, ms = 0.1 }, 1, 0.3, "SOFT_EASE_IN")
    for n, copy in ipairs(self.puzzleFinal) do
      copy:setScissorRect(self.mask)
      copy:doAction({ r = 360, ms = 0.05 }, 1, 0.5 + 0.3 * n, "SOFT_SMOOTH", true, function()
        if n == math.max(max - 1, 1) then self:turnBack() end
      end)
    end
    if max == 0 then self:turnBack() end
  end

  function game:turnBack()
    local max = self.puzzleMax
    for n = max, 1, -1 do
      self.puzzleFinal[n]:doAction({ r = -360, ms = -0.05 }, 1, 0.3 * (max - n), "SOFT_SMOOTH")
    end
    self.final:doAction({ alpha = 0, ms = -0.1 }, 1.5, 1, "SOFT_EASE_OUT")
    self:performWithDelay(math.max(0.3 * (max - 1) + 1, 2.5), function()
      for _, copy in ipairs(self.puzzleFinal) do copy:setVisible(false) end
      super_completed(self, 0.5)
    end)
  end

  function game:onGameSkip()
    self:lockClick()
    KVFAudio:playSound("GLB_MNG__skip")
    KVFAudio:stopSound("GLB_CKG__mortar")
    for _, ring in ipairs(self.puzzle) do
      armRing(self, ring, false)
      local target = KVFMiniGameConcentric.skipTarget(ring:getRot())
      ring:doAction({ alpha = 0, r = target }, 0.5, 0, "SOFT_SMOOTH")
      ring.copy:doAction({ r = target }, 0.5, 0, "SOFT_SMOOTH")
    end
    performWithDelayTmp(self, 0.6, super_skip)
  end

  return game
end
