-- The stone rosette: pieces dragged onto slots; when every slot holds a
-- piece the board is checked, and a wrong board sends all pieces back.
KVFMiniGameMensa = {}

-- Scenes whose lights ring as they come on.
KVFMiniGameMensa.lightSounds = { L01_S03_MNG = "GLB_MNG__rosette", L04_S03_MNG = "GLB_MNG__rosette",
  L05_S02_MNG = "GLB_ZOM__key" }

-- The part of an id after its first "_": a piece fits the slot sharing it.
function KVFMiniGameMensa.suffixOf(id) return string.match(id, "^[^_]*_(.*)$") end

-- True when every slot holds a record and all of them fit.
function KVFMiniGameMensa.isSolved(activeSlots)
  for slotID, pieceID in pairs(activeSlots) do
    if not pieceID or KVFMiniGameMensa.suffixOf(pieceID) ~= KVFMiniGameMensa.suffixOf(slotID) then return false end
  end
  return true
end

function KVFMiniGameMensa.isFull(activeSlots)
  for _, pieceID in pairs(activeSlots) do
    if not pieceID then return false end
  end
  return true
end

function KVFMiniGameMensa:new()
  local game = KVFMiniGameBase:new()
  local super_init, super_open, super_reset, super_completed, super_skip =
    game.init, game.open, game.reset, game.onGameCompleted, game.onGameSkip
  game.gameID = "mensa"
  game.successSound, game.skipSound = false, false
  game.puzzle, game.puzzleStartLoc, game.slots, game.activeSlots, game.lights = {}, {}, {}, {}, {}
  game.slotOrder = {}
  game.lightsNo = 0
  game.final = nil

  local function add(self, sprite, alpha, clipped)
    sprite:setAlpha(alpha)
    if clipped then sprite:setScissorRect(self.mask) end
    self.lGame:insertChild(sprite)
    return sprite
  end

  function game:init(sceneID, priority, cfg)
    super_init(self, sceneID, priority, cfg)
    self:setType("<KVFMiniGameMensa>")
    for _, record in ipairs(self:getElementConfigs("^slot_%d+$")) do
      local slot = add(self, self:createSprite(record.id, record.id), 0)
      slot:setPixelPerfect(true)
      self.slots[record.id] = slot
      self.slotOrder[#self.slotOrder + 1] = slot
      self.activeSlots[record.id] = false
    end
    for _, record in ipairs(self:getElementConfigs("^mPuzzle_%d+$")) do
      local piece = add(self, self:createSprite(record.id, record.id), 0, true)
      piece:setPixelPerfect(true)
      self.puzzle[#self.puzzle + 1] = piece
      self.puzzleStartLoc[record.id] = { x = record.x, y = record.y }
    end
    for _, record in ipairs(self:getElementConfigs("^light_%d+$")) do
      local light = add(self, self:createSprite(record.id, record.id), 0)
      light:setVisible(false)
      light:setBlendMode(KAMOProp.GL_SRC_ALPHA, KAMOProp.GL_ONE)
      self.lights[#self.lights + 1] = light
    end
    self.lightsNo = #self.lights
    self.final = add(self, self:createSprite("final", "final"), 0)
    self.final:setVisible(false)
    if not self.gameCfg.cfg then self.final:setBlendMode(KAMOProp.GL_SRC_ALPHA, KAMOProp.GL_ONE) end
  end

  local pieceHandlers = { mPressed = "onPiecePressed", mReleased = "onPieceReleased", mDrag = "onPieceDragged",
    mOver = "onPieceOver", mOut = "onPieceOut" }
  local function armPiece(self, piece, arm) self:armSprite(piece, pieceHandlers, arm) end

  local function armPieces(self, arm)
    for _, piece in ipairs(self.puzzle) do armPiece(self, piece, arm) end
  end

  function game:open()
    if self.isOpened then return end
    for _, piece in ipairs(self.puzzle) do piece:setAlpha(1) end
    for _, slot in pairs(self.slots) do slot:setAlpha(1) end
    armPieces(self, true)
    super_open(self)
  end

  function game:onPieceOver(event)
    self.send(self, "csr_change_state", "grab")
    event.target:setScl(1.1, 1.1)
  end

  function game:onPieceOut(event)
    self.send(self, "csr_change_state", "")
    event.target:setScl(1, 1)
  end

  -- While dragged no piece takes the hover, so the drag reaches the piece.
  function game:onPiecePressed(event)
    KVFAudio:playSound("GLB_CSR__itemIntake")
    self.send(self, "csr_change_state", "grab")
    for _, piece in ipairs(self.puzzle) do piece:enableMouseOver(false) end
    event.target:setLoc(event.x, event.y)
  end

  function game:onPieceDragged(event) event.target:setLoc(event.x, event.y) end

  function game:slotAt(x, y)
    for _, slot in ipairs(self.slotOrder) do
      if slot:isInside(x, y) then return slot end
    end
    return nil
  end

  local function rearm(self)
    armPieces(self, true)
    self:unlockClick()
  end

  function game:onPieceReleased(event)
    local piece, x, y = event.target, event.x, event.y
    self:lockClick()
    self.send(self, "csr_change_state", "")
    piece:setScl(1, 1)
    local slot = self:slotAt(x, y)
    if not slot then
      KVFAudio:playSound("GLB_GLB__wrongItem")
      if not self:isInFrame(x, y) then
        local start = self.puzzleStartLoc[piece.id]
        piece:setLoc(start.x, start.y)
      end
      rearm(self)
      return
    end
    KVFAudio:playSound("GLB_GLB__matchingItem")
    self.activeSlots[slot.id] = piece.id
    armPiece(self, piece, false)
    -- The last stone in its right place wins the game at once.
    if KVFMiniGameMensa.isFull(self.activeSlots) and KVFMiniGameMensa.isSolved(self.activeSlots) then
      self:complete()
    end
    piece:doAction({ x = slot:getX(), y = slot:getY() }, 0.1, 0, "SOFT_SMOOTH", true, function()
      if not KVFMiniGameMensa.isFull(self.activeSlots) then
        rearm(self)
      elseif KVFMiniGameMensa.isSolved(self.activeSlots) then
        self:onGameCompleted()
      else
        self:reset(true)
      end
    end)
  end

  function game:reset(inGame)
    super_reset(self, inGame)
    for id in pairs(self.activeSlots) do self.activeSlots[id] = false end
    for _, piece in ipairs(self.puzzle) do
      local start = self.puzzleStartLoc[piece.id]
      piece:stopAllActions()
      piece:setScl(1, 1)
      if inGame then
        armPiece(self, piece, false)
        piece:doAction({ x = start.x, y = start.y }, 0.5, 0, "SOFT_SMOOTH", true, function() armPiece(self, piece, true) end)
      else
        piece:setLoc(start.x, start.y)
        armPiece(self, piece, false)
      end
    end
    self:unlockClick()
  end

  local function lightUp(self, n)
    local light = self.lights[n]
    local sound = KVFMiniGameMensa.lightSounds[self.id]
    if sound then KVFAudio:playSound(sound) end
    light:setVisible(true)
    light:setAlpha(0)
    light:setBlendMode(KAMOProp.GL_SRC_ALPHA, KAMOProp.GL_ONE)
    local goal = self.id == "L06_S02_MNG" and { alpha = 1 } or { alpha = 1, r = 360 }
    light:doAction(goal, 1.5, 0, "SOFT_EASE_OUT", true, function()
      light:setBlendMode(KAMOProp.GL_SRC_ALPHA, KAMOProp.GL_ONE)
      if n == self.lightsNo then self:showFinal() end
    end)
  end

  function game:onGameCompleted(closingTime)
    if self.isSolving then return end
    self.isSolving = true
    self:lockClick()
    armPieces(self, false)
    if self.lightsNo == 0 then return self:showFinal() end
    for n = 1, self.lightsNo do performWithDelayTmp(self, 0.8 * (n - 1) + 1e-3, lightUp, n) end
  end

  function game:showFinal()
    self.final:setVisible(true)
    self.final:doAction({ alpha = 1 }, 3, 0, "SOFT_EASE_OUT")
    performWithDelayTmp(self, 2.5, function() KVFAudio:playSound("GLB_MNG__success") end)
    for _, sprite in ipairs(self.puzzle) do sprite:doAction({ alpha = 0 }, 1.5, 0.5, "SOFT_EASE_IN") end
    for _, sprite in ipairs(self.slotOrder) do sprite:doAction({ alpha = 0 }, 1.5, 0.5, "SOFT_EASE_IN") end
    self:performWithDelay(5, function() super_completed(self, 1.5) end)
  end

  function game:onGameSkip()
    self:lockClick()
    armPieces(self, false)
    KVFAudio:playSound("GLB_MNG__skip")
    for _, piece in ipairs(self.puzzle) do
      local slot = self.slots["slot_" .. string.match(piece.id, "%d+")]
      if slot then piece:doAction({ x = slot:getX(), y = slot:getY() }, 0.7, 0, "SOFT_EASE_IN") end
    end
    performWithDelayTmp(self, 1, super_skip)
  end

  return game
end
