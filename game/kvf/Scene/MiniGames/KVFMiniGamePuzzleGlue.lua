-- Gluing a torn picture: glue from the pot on a piece's spot, then the piece
-- dragged there before the glue dries (12 s).
KVFMiniGamePuzzleGlue = {}

KVFMiniGamePuzzleGlue.dryingTime = 12
KVFMiniGamePuzzleGlue.tutorialScene = "L01_S02_MNG"

function KVFMiniGamePuzzleGlue:new()
  local game = KVFMiniGameBase:new()
  local super_init, super_open, super_hide, super_reset, super_completed, super_skip, super_unlock =
    game.init, game.open, game.hide, game.reset, game.onGameCompleted, game.onGameSkip,
    game.onLockMessage
  game.gameID = "puzzleGlue"
  game.successSound, game.skipSound = false, false
  game.dummyClick = true
  game.puzzle, game.puzzleArea, game.slotLocs, game.activeSlots, game.glueHeaps = {}, nil, {}, {}, {}
  game.glue, game.glue_hl, game.final = nil, nil, nil
  game.dragged = nil

  local function inTutorialScene(self) return self.id == KVFMiniGamePuzzleGlue.tutorialScene end
  local function bubble(self, id, autohide, delay)
    if inTutorialScene(self) then self.send(self, "show_TUT_bubble", { id = id, autohide = autohide, delay = delay }) end
  end

  local function place(self, sprite, offset, clipped)
    sprite:setPriority(self.lGame.priority + offset)
    if clipped then sprite:setScissorRect(self.mask) end
    self.lGame:insertChild(sprite)
    return sprite
  end

  local function randomPoint(self)
    local area = self.puzzleArea
    return math.random(area.x0, area.x1), math.random(area.y0, area.y1)
  end

  function game:init(sceneID, priority, cfg)
    super_init(self, sceneID, priority, cfg)
    self:setType("<KVFMiniGamePuzzleGlue>")
    math.randomseed(KAMOSim.getElapsedFrames())
    local d = self.frameDims
    self.puzzleArea = { x0 = d.ULX + 20, x1 = (d.ULX + d.BRX) / 2 - 100, y0 = d.ULY + 20, y1 = d.BRY - 20 }
    self.glue = place(self, self:createSprite("gGlue", "gGlue"), 2)
    self.glue_hl = place(self, self:createSprite("gGlue_hl", "gGlue_hl"), 3)
    self.glue_hl:setVisible(false)
    for _, record in ipairs(self:getElementConfigs("^gGlue_%d+$")) do
      local spot = place(self, self:createSprite(record.id, record.id), 4)
      spot:setPixelPerfect(true)
      spot:setAlpha(0)
      self.glueHeaps[string.match(record.id, "%d+$")] = spot
    end
    for i, record in ipairs(self:getElementConfigs("^gPuzzle_%d+$")) do
      local piece = place(self, self:createSprite(record.id, record.id), 9 + i, true)
      piece:setPixelPerfect(true)
      piece:setLoc(randomPoint(self))
      self.puzzle[#self.puzzle + 1] = piece
      self.slotLocs[record.id] = { x = record.x, y = record.y }
      self.activeSlots[record.id] = true
    end
    self.final = place(self, self:createSprite("gFinal", "gFinal"), 50, true)
    self.final:setAlpha(0)
    self.final:setVisible(false)
  end

  local function spotOf(self, piece) return self.glueHeaps[string.match(piece.id, "%d+$")] end

  local pieceHandlers = { mPressed = "onPiecePressed", mReleased = "onPieceReleased", mDrag = "onPieceDragged",
    mOver = "onPieceOver", mOut = "onPieceOut" }
  local function armPiece(self, piece, arm) self:armSprite(piece, pieceHandlers, arm) end

  local function armLoosePieces(self)
    for _, piece in ipairs(self.puzzle) do armPiece(self, piece, self.activeSlots[piece.id]) end
  end

  local function armSpot(self, spot, arm) self:armSprite(spot, { mClick = "onSpotClick" }, arm) end

  function game:hasFirstOpening() return inTutorialScene(self) end

  function game:open()
    if self.isOpened then return end
    if self:hasFirstOpening() and self.firstRun then self.send(self, "activate_HST", { id = "open_COL__1" }) end
    super_open(self)
    if inTutorialScene(self) then self.send(self, "show_TUT_MNG") end
    self.glue:removeEventListener("mClick", self)
    self.glue:addEventListener("mClick", self, self.onPotClick)
    self.glue:enableMouse(true)
    self.glue:setAlpha(1)
    for _, piece in ipairs(self.puzzle) do piece:setVisible(true) end
    armLoosePieces(self)
    for _, spot in pairs(self.glueHeaps) do armSpot(self, spot, true) end
  end

  -- The tutorial's mini-game sequence, started on opening, frees the
  -- pointer itself once its bubbles are through.
  function game:keepsPointerLocked()
    return inTutorialScene(self) and Tutorial ~= nil and Tutorial.isMngSequence == true
  end

  function game:onLockMessage(msg)
    super_unlock(self, msg)
    if not self.isLocked then bubble(self, "Mirror_A", false) end
  end

  function game:onPotClick()
    KVFAudio:playSound("GLB_CSR__click")
    self.glue_hl:setVisible(true)
    bubble(self, "Mirror_B", false)
  end

  function game:onSpotClick(event)
    if not self.glue_hl:getVisible() then return end
    local spot = event.target
    KVFAudio:playSound(self.id == "L04_S02_MNG" and "GLB_MNG__stitch" or "GLB_MNG__glue")
    self.glue_hl:setVisible(false)
    spot:stopAllActions()
    spot:setAlpha(1)
    spot:doAction({ alpha = 0 }, 0.5, KVFMiniGamePuzzleGlue.dryingTime, "SOFT_SMOOTH")
    bubble(self, "Mirror_C", false)
  end

  -- The piece takes the highest priority among the loose pieces; the piece
  -- that had it takes the piece's.
  function game:bringOnTop(piece)
    local top
    for _, other in ipairs(self.puzzle) do
      if self.activeSlots[other.id] and (not top or other:getPriority() > top:getPriority()) then top = other end
    end
    if not top or top == piece then return end
    local mine = piece:getPriority()
    piece:setPriority(top:getPriority())
    top:setPriority(mine)
  end

  function game:onPieceOver(event)
    if self.dragged then return end
    event.target:setScl(1.1, 1.1)
    self:bringOnTop(event.target)
  end

  function game:onPieceOut(event)
    if self.dragged then return end
    event.target:setScl(1, 1)
  end

  -- The grabbed piece alone keeps the pointer, so the drag reaches it.
  function game:onPiecePressed(event)
    local piece = event.target
    self.dragged = piece
    self.playDummySound = false
    KVFAudio:playSound(inTutorialScene(self) and "GLB_MNG__mirrPuzCatch" or "GLB_CSR__itemIntake")
    for _, other in ipairs(self.puzzle) do
      other:enableMouseOver(false)
      if other ~= piece then other:enableMouse(false) end
    end
    local mx, my = piece:worldToModel(event.x, event.y)
    piece:setPiv(mx, my)
    piece:setLoc(event.x, event.y)
    self:bringOnTop(piece)
    bubble(self, "Mirror_D", true, 0.5)
  end

  function game:onPieceDragged(event)
    if self.dragged == event.target then event.target:setLoc(event.x, event.y) end
  end

  -- Sticks when the piece covers its own spot while the glue there is fresh.
  function game:sticks(piece)
    local spot = spotOf(self, piece)
    local x0, y0, _, x1, y1 = piece:getWorldBounds()
    local x, y = spot:getLoc()
    return x >= x0 and x <= x1 and y >= y0 and y <= y1 and spot:getAlpha() == 1
  end

  function game:onPieceReleased(event)
    local piece = event.target
    self.dragged = nil
    self.playDummySound = true
    piece:setScl(1, 1)
    piece:forceUpdate()
    local cx, cy = piece:modelToWorld(piece:getWidth() / 2, piece:getHeight() / 2)
    piece:setPiv(piece:getWidth() / 2, piece:getHeight() / 2)
    piece:setLoc(cx, cy)
    piece:forceUpdate()
    if not self:sticks(piece) then
      KVFAudio:playSound(inTutorialScene(self) and "GLB_MNG__mirrPuzDrop" or "GLB_CSR__itemReturn")
      armLoosePieces(self)
      return
    end
    KVFAudio:playSound("GLB_GLB__matchingItem")
    self.activeSlots[piece.id] = false
    armPiece(self, piece, false)
    piece:setPriority(self.lGame.priority + 5)
    local spot = spotOf(self, piece)
    armSpot(self, spot, false)
    local target = self.slotLocs[piece.id]
    piece:doAction({ x = target.x, y = target.y }, 0.3, 0, "SOFT_SMOOTH")
    for _, loose in pairs(self.activeSlots) do
      if loose then
        armLoosePieces(self)
        return
      end
    end
    self:onGameCompleted()
  end

  function game:hide(closingTime)
    if self.isOpened and inTutorialScene(self) then self.send(self, "hide_TUT_bubble") end
    super_hide(self, closingTime)
  end

  function game:reset(inGame)
    super_reset(self, inGame)
    self.glue_hl:setVisible(false)
    self.dragged = nil
    for i, piece in ipairs(self.puzzle) do
      self.activeSlots[piece.id] = true
      piece:stopAllActions()
      piece:setScl(1, 1)
      piece:setPiv(piece:getWidth() / 2, piece:getHeight() / 2)
      piece:setPriority(self.lGame.priority + 9 + i)
      local x, y = randomPoint(self)
      if inGame then
        armPiece(self, piece, false)
        piece:doAction({ x = x, y = y }, 0.5, 0, "SOFT_SMOOTH", true, function() armPiece(self, piece, true) end)
      else
        piece:setLoc(x, y)
        armPiece(self, piece, false)
      end
    end
    for _, spot in pairs(self.glueHeaps) do
      spot:stopAllActions()
      if inGame then
        armSpot(self, spot, true)
        spot:doAction({ alpha = 0 }, 0.5, 0, "SOFT_SMOOTH")
      else
        armSpot(self, spot, false)
        spot:setAlpha(0)
      end
    end
    if inGame then
      self:lockClick()
      performWithDelayTmp(self, 0.6, function() self:unlockClick() end)
    end
  end

  local function disarmBoard(self)
    for _, piece in ipairs(self.puzzle) do armPiece(self, piece, false) end
    for _, spot in pairs(self.glueHeaps) do armSpot(self, spot, false) end
    self.glue:removeEventListener("mClick", self)
    self.glue:enableMouse(false)
  end

  function game:onGameCompleted(closingTime)
    if self.isSolving then return end
    self.isSolving = true
    self:lockClick()
    disarmBoard(self)
    self.final:setVisible(true)
    self.glue_hl:setVisible(false)
    performWithDelayTmp(self, 2.5, function() KVFAudio:playSound("GLB_MNG__success") end)
    self.glue:doAction({ alpha = 0 }, 0.3, 0, "SOFT_SMOOTH")
    self.final:doAction({ alpha = 1 }, 1, 0, "SOFT_SMOOTH", true, function() self:runFinal() end)
  end

  function game:runFinal()
    for _, piece in ipairs(self.puzzle) do piece:setVisible(false) end
    for _, spot in pairs(self.glueHeaps) do spot:setVisible(false) end
    if self.id == "L01_S02_MNG" then self.bg:doAction({ red = 0, green = 0, blue = 0 }, 1.5, 0, "SOFT_SMOOTH") end
    local final = self.final
    for i, d in ipairs({ 0.2, -0.3, 0.2, -0.1 }) do
      final:queueAction({ ms = d }, 0.2, i % 2 == 1 and "SOFT_EASE_IN" or "SOFT_EASE_OUT")
    end
    local last = { ms = 6, r = 720 }
    if self.id ~= "L02_S03_MNG" then last.alpha = 0 end
    final:queueAction(last, 3, "SOFT_EASE_IN")
    final:startActionSequence(1.5, function() super_completed(self, 0.6) end)
  end

  function game:onGameSkip()
    self:lockClick()
    disarmBoard(self)
    KVFAudio:playSound("GLB_MNG__skip")
    for _, piece in ipairs(self.puzzle) do
      local target = self.slotLocs[piece.id]
      piece:doAction({ x = target.x, y = target.y }, 0.5, 0, "SOFT_EASE_IN")
    end
    for _, spot in pairs(self.glueHeaps) do spot:setVisible(false) end
    performWithDelayTmp(self, 0.7, super_skip)
  end

  return game
end
