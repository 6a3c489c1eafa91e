-- A mini-game: a puzzle in a framed 640 by 480 window over the scene, with
-- close, reset and skip buttons. The base owns the window, its fades, the
-- lock behind an inventory item, the skip timer, completion and the result
-- actions; each game adds its board to the game layer and overrides the hooks.
KVFMiniGameBase = {}

KVFMiniGameBase.openTime = 0.25
KVFMiniGameBase.playArea = { x = 192, y = 80, w = 640, h = 480 }

function KVFMiniGameBase:new()
  local game = KVFLayout:new()
  local super_init, super_onExit, super_destroy = game.init, game.onExit, game.destroy
  KVFLayout.addPieceOperations(game)
  game.gameID = nil
  game.gameCfg = nil
  game.mngCfg = nil
  game.lBackground, game.lGame, game.lFrame, game.lCounter = nil, nil, nil, nil
  game.bg, game.frame, game.closeBtn, game.resetBtn, game.skipBtn = nil, nil, nil, nil, nil
  game.frameDims = nil
  game.mask = nil
  game.timer = nil
  game.lock, game.lockCfg, game.isLocked, game.lockFgdHide = {}, nil, false, nil
  game.infoID, game.lockInfoID, game.firstRun = false, false, true
  -- How much the open piece takes off the music: 0 none, 1 all of it.
  game.musicReduction = 0.7
  game.successSound, game.skipSound = true, true
  game.dummyClick, game.playDummySound = false, false
  game.isOpened, game.isOpening, game.isActivated, game.isFinished = false, false, false, false

  -- The game record of this game in the scene's "MNG" actor.
  local function findGameRecord(cfg, gameID)
    for _, record in ipairs(cfg.games or {}) do
      if record.id == gameID then return record end
    end
    error("KVF ERROR: no mini-game record '" .. tostring(gameID) .. "'", 3)
  end

  function game:init(sceneID, priority, cfg)
    self.mngCfg = cfg
    self.gameCfg = findGameRecord(cfg, self.gameID)
    super_init(self, sceneID .. "_MNG", priority, cfg)
    self:setType("<KVFMiniGameBase>")
    self.mask = KAMOScissorRect.new()
    local area = KVFMiniGameBase.playArea
    self.mask:setRect(0, 0, area.w, area.h)
    self.mask:setLoc(area.x, area.y, 0)
    self:createBackgroundLayer()
    self:createGameLayer()
    self:createFrameLayer()
    self:lockTheGame()
    local prefix = self.id .. "_" .. self.gameID
    self.infoID = self.gameCfg.info and prefix .. "__info" or false
    self.lockInfoID = self.gameCfg.lockInfo and prefix .. "__lock_info" or false
    self.firstRun = self.gameCfg.firstRun ~= false
    self:guardOpening()
    self:guardCompletion()
  end

  -- The move that wins the game (or the skip) finishes it at once: its
  -- hotspot goes and its results wait as pending outcomes while the game's
  -- own closing show and the fade run. Put in front of the game's
  -- completion as it stands once the game is made.
  function game:complete()
    local result = self.gameCfg.result
    if not self:finish(result and result.messages) then return false end
    self:send("deactivate_HST", { id = "open_MNG__" .. self.gameID })
    return true
  end

  function game:guardCompletion()
    local completed = self.onGameCompleted
    function self:onGameCompleted(...)
      self:complete()
      return completed(self, ...)
    end
  end

  function game:getGameCfg() return self.gameCfg.cfg or {} end

  -- The image record with that id among the scene's mini-game images.
  function game:getElementConfig(id)
    for _, record in ipairs(self.mngCfg.images or {}) do
      if record.id == id then return record end
    end
    return nil
  end

  -- The records whose id matches the pattern, in map order.
  function game:getElementConfigs(pattern)
    local list = {}
    for _, record in ipairs(self.mngCfg.images or {}) do
      if string.match(record.id, pattern) then list[#list + 1] = record end
    end
    return list
  end

  function game:createSprite(id, imgID, record)
    record = record or self:getElementConfig(imgID)
    if not record then error("KVF ERROR: no mini-game image '" .. tostring(imgID or id) .. "'", 2) end
    local sprite = KVFSprite.new()
    sprite:init(id, KVFAssets:getImage(self.id .. "__" .. (imgID or id)), record.x, record.y)
    sprite:enableMouse(false)
    sprite:enableMouseOver(false)
    sprite:setPixelPerfect(false)
    return sprite
  end

  function game:createBackgroundLayer()
    self.lBackground = self:addHiddenLayer("_BackgroundLayer")
    self.bg = self:createSprite("BGD_" .. self.gameID, "BGD_" .. self.gameID)
    self.bg:setConsumesEvent(true)
    self.lBackground:insertChild(self.bg)
    local x, y = self.bg:getLoc()
    local w, h = self.bg:getSize()
    self.frameDims = { ULX = x - w / 2, ULY = y - h / 2, BRX = x + w / 2, BRY = y + h / 2 }
  end

  function game:createGameLayer()
    self.lGame = self:addHiddenLayer("_Layer")
    self.lGame:setConsumesEvent(true)
  end

  function game:createFrameLayer()
    self.lFrame = self:addHiddenLayer("_frameLayer")
    local zaz = KVFAssets:getMinigamesZAZConfig().actors.ZAZ
    local records = {}
    for _, record in ipairs(zaz.images) do records[record.id] = record end
    local frame = records.frame
    self.frame = KVFSprite.new()
    self.frame:init("frame", KVFAssets:getImage("MNG_ZAZ__frame"), frame.x, frame.y)
    self.lFrame:insertChild(self.frame)
    local function button(name)
      local at = records[name .. "_mOut"]
      local prefix = "MNG_ZAZ__" .. name
      local btn = KVFFactory:createButton(name, prefix .. "_mOut", prefix .. "_mOver", prefix .. "_mClick", at.x, at.y,
        true)
      self.lFrame:insertChild(btn)
      return btn
    end
    self.closeBtn, self.resetBtn, self.skipBtn = button("close"), button("reset"), button("skip")
  end

  function game:isInFrame(x, y)
    local d = self.frameDims
    return x >= d.ULX and x <= d.BRX and y >= d.ULY and y <= d.BRY
  end

  ---------------------------------------------------------------- the lock

  function game:lockTheGame()
    local lock = self.gameCfg.lock
    if not lock then return end
    self.isLocked = true
    self.lockCfg = lock
    self.lockFgdHide = lock.fgdHide
    for _, kind in ipairs({ "image", "indicator" }) do
      if lock[kind] then
        local id = self.gameID .. "_lock_" .. kind
        local sprite = self:createSprite(id, id)
        sprite:setAlpha(1)
        sprite:setVisible(true)
        self.lBackground:insertChild(sprite)
        self.lock[kind] = sprite
      end
    end
  end

  function game:onInLockClick()
    self:lockClick()
    if KVFEnvironment.isDebugEnabled then
      self:onLockMessage({ type = "csr_item_checked", message = { id = self.lockCfg.key, result = "correct" } })
      return
    end
    self:send("csr_check_item", self.lockCfg.key)
  end

  local function fadeInLayer(layer, time)
    if not layer then return end
    layer:enableMouse(true)
    layer:show()
    layer:fadeIn(time, "SOFT_EASE_OUT", nil, nil, true)
  end

  function game:onLockMessage(msg)
    local payload = msg.message or {}
    if payload.result ~= "correct" then
      self:send("csr_return_item")
      KVFAudio:playSound("GLB_GLB__wrongItem")
      self:unlockClick()
      return
    end
    if self.infoID then self:send("CPN_show_info", self.infoID) end
    for _, id in ipairs(self.lockFgdHide or {}) do self:send("FGD_hide_item", { remove = true, time = 0, id = id }) end
    if self.gameID == "concentric" then
      self:send("show_TUT_bubble", { id = "MNG_conc", delay = 0.6, autohide = true })
    end
    self:send("csr_remove_item")
    KVFMessages:removeListener("csr_item_checked", self)
    KVFAudio:playSound("GLB_GLB__unlocked")
    local indicator = self.lock.indicator
    if indicator then
      indicator:removeEventListener("mClick", self)
      indicator:enableMouse(false)
    end
    fadeInLayer(self.lGame, 0.5)
    fadeInLayer(self.lCounter, 0.5)
    self.isLocked = false
    self.skipBtn:setAlpha(0)
    self.skipBtn:doAction({ alpha = 1 }, 0.5, 0, "SOFT_EASE_OUT", true, function()
      for kind, sprite in pairs(self.lock) do
        self.lBackground:removeChild(sprite)
        sprite:destroy(false)
        self.lock[kind] = nil
      end
      self:unlockTheGame()
      self:unlockClick()
    end)
  end

  function game:unlockTheGame() SkipTimer:run() end

  ---------------------------------------------------------------- opening

  function game:activate()
    if self.isActivated then return end
    self.isActivated = true
    for _, layer in ipairs({ self.lBackground, self.lGame, self.lFrame }) do layer:activate() end
  end

  function game:deactivate()
    if not self.isActivated then return end
    self.isActivated = false
    for _, layer in ipairs({ self.lBackground, self.lGame, self.lFrame }) do layer:deactivate() end
  end

  local buttonHandlers = { closeBtn = "onCloseBtnClick", resetBtn = "onResetBtnClick", skipBtn = "onSkipBtnClick" }

  local function armButtons(self, arm)
    for field, handler in pairs(buttonHandlers) do
      local btn = self[field]
      if arm then
        btn:addEventListener("mClick", self, self[handler])
        btn:enable()
      else
        btn:removeEventListener("mClick", self)
        btn:disable()
      end
    end
  end

  -- Opened through guardOpening: never twice at a time. The game holds the
  -- pointer through its opening and its closing: what else frees the
  -- pointer meanwhile leaves it locked.
  function game:open()
    local aTime = KVFMiniGameBase.openTime
    self.firstRun = false
    Cursor.sthIsOpened = true
    self:holdPointer()
    KVFAudio:turnDownMusicVolume(self.musicReduction, aTime)
    self:send("HST_full_lock")
    self:send("CPN_lock_buttons")
    self:send("show_curtain", { alpha = 0.9, time = aTime })
    if self.dummyClick then
      self.bg:addEventListener("mClick", self, self.onDummyClick)
      self.bg:enableMouse(true)
      self.playDummySound = true
      self.lGame:setConsumesEvent(false)
    end
    self:activate()
    self.lGame:enableMouse(true)
    self.lFrame:enableMouse(true)
    armButtons(self, true)
    KVFAudio:playSound("GLB_MNG__opening")
    for _, sprite in ipairs({ self.bg, self.frame, self.closeBtn, self.resetBtn, self.skipBtn }) do sprite:setAlpha(1) end
    if self.isLocked then
      self.lBackground:enableMouse(true)
      self.lGame:enableMouse(false)
      self.lGame:hide()
      self.skipBtn:disable()
      local indicator = self.lock.indicator
      if indicator then
        indicator:enableMouse(true)
        indicator:addEventListener("mClick", self, self.onInLockClick)
      end
      KVFMessages:addListener("csr_item_checked", self, self.onLockMessage, false)
      for _, sprite in pairs(self.lock) do
        sprite:setVisible(true)
        sprite:setAlpha(1)
      end
      if self.lockInfoID then self:send("CPN_show_info", self.lockInfoID) end
    elseif self.infoID then
      self:send("CPN_show_info", self.infoID)
    end
    self:performWithDelay(aTime, self.onOpened)
  end

  -- Keeps the pointer locked after the opening fade (the tutorial's own
  -- mini-game sequence does).
  function game:keepsPointerLocked() return false end

  -- The opening's hold ends with the frame's fade in; a pointer kept locked
  -- passes to the plain lock, which the tutorial's sequence frees.
  function game:endOpeningHold()
    if self:keepsPointerLocked() then self:lockClick() end
    self:releasePointer()
  end

  function game:onOpened()
    local aTime = KVFMiniGameBase.openTime
    self:send("FGD_pause_anims", { pause = true })
    self.lBackground:show()
    self.lFrame:show()
    self.lBackground:fadeIn(aTime, "SOFT_EASE_OUT")
    -- Closed while it faded in, the game holds the pointer until it has closed.
    self.lFrame:fadeIn(aTime, "SOFT_EASE_OUT", self, function(owner)
      if not owner.lFrame:wasActionStopped() then owner:endOpeningHold() end
    end)
    if self.isLocked then
      SkipTimer:add(self.lFrame, self.skipBtn, false)
    else
      fadeInLayer(self.lGame, aTime)
      fadeInLayer(self.lCounter, aTime)
      SkipTimer:add(self.lFrame, self.skipBtn, true)
    end
    self:setOpened(true)
  end

  ---------------------------------------------------------------- closing

  -- The counter layer is a game's own and may be missing: walked by name,
  -- so the layers after it still fade.
  local function fadeOutLayers(self, aTime)
    for _, name in ipairs({ "lCounter", "lBackground", "lGame", "lFrame" }) do
      local layer = self[name]
      if layer then layer:fadeOut(aTime, "SOFT_EASE_IN") end
    end
  end

  local function removeDummyClick(self)
    self.bg:removeEventListener("mClick", self)
    self.bg:enableMouse(false)
  end

  function game:hide(closingTime)
    if not self.isOpened then return end
    local aTime = (closingTime or 0.5) / 2
    self:holdPointer()
    KVFAudio:revertMusicVolume(aTime)
    self:send("csr_change_state", "")
    self:send("CPN_hide_info")
    self:send("FGD_pause_anims", { pause = false })
    removeDummyClick(self)
    KVFAudio:playSound("GLB_MNG__closing")
    if self.isLocked and self.lock.indicator then self.lock.indicator:removeEventListener("mClick", self) end
    KVFMessages:removeListener("csr_item_checked", self)
    fadeOutLayers(self, aTime)
    self:cancelDelay()
    self:performWithDelay(aTime, function(owner)
      owner:send("hide_curtain", { time = aTime })
      owner:performWithDelay(aTime, function(again)
        again:onExit()
        again:setOpened(false)
        Cursor.sthIsOpened = false
        again:send("run_sHint")
      end)
    end)
  end

  -- The scene exits every layout when it is left; what the window's own
  -- exit does applies only when it was opened. An unfinished board goes
  -- back to its start, hidden. The hold of the opening or the close ends
  -- here (processMessages frees the plain lock of a finished game's end).
  function game:onExit()
    if self.isDestroyed then return end
    if self.isActivated then
      if not self.isFinished then self:reset(false) end
      self:send("HST_full_unlock")
      self:send("CPN_unlock_buttons")
      self:send("csr_change_state", "")
      armButtons(self, false)
      self:deactivate()
      for _, layer in ipairs({ self.lBackground, self.lGame, self.lFrame }) do layer:enableMouse(false) end
      SkipTimer:remove()
    end
    self:releasePointer()
    for _, layer in ipairs({ self.lBackground, self.lGame, self.lFrame, self.lCounter }) do
      if layer then layer:hide() end
    end
    super_onExit(self)
  end

  function game:reset(inGame)
    if inGame then KVFAudio:playSound("GLB_MNG__reset") end
  end

  function game:onCloseBtnClick() self:hide() end
  function game:onResetBtnClick() self:reset(true) end
  function game:onSkipBtnClick()
    self:complete()
    self:onGameSkip()
  end

  function game:onDummyClick()
    self:send("csr_return_item")
    if self.playDummySound then KVFAudio:playSound("GLB_GLB__wrongItem") end
  end

  ---------------------------------------------------------------- the end

  function game:onGameSkip()
    self:lockClick()
    self:send("CPN_hide_info")
    if self.skipSound then KVFAudio:playSound("GLB_MNG__skip") end
    self:onGameCompleted()
  end

  -- The game has finished (guardCompletion, or the game's own winning
  -- move): this is its window closing.
  function game:onGameCompleted(closingTime)
    if self.isClosingDone then return end
    self.isClosingDone = true
    self:complete()
    local aTime = (closingTime or 0.6) / 2
    KVFAudio:revertMusicVolume(aTime)
    self:send("csr_change_state", "")
    self:send("CPN_hide_info")
    self:send("FGD_pause_anims", { pause = false })
    removeDummyClick(self)
    if self.successSound then KVFAudio:playSound("GLB_MNG__success") end
    fadeOutLayers(self, aTime)
    self:cancelDelay()
    self:performWithDelay(aTime, self.processMessages)
  end

  -- The result sprite: the game's result image.
  local function resultSprite(self)
    local sprite = KVFSprite.new()
    sprite:init("result", KVFAssets:getImage(self.id .. "__" .. self.gameCfg.result.item))
    return sprite
  end

  -- The board goes back to its start as the window leaves, as a closed
  -- game's does.
  function game:processMessages()
    if self.isActivated then self:reset(false) end
    self:onExit()
    Cursor.sthIsOpened = false
    self:setOpened(false)
    self:runResults("MNG", resultSprite, 0.3)
    self:unlockClick()
  end

  -- Whether the game's first opening does something of its own (switches
  -- hotspots on): only such a game's save keeps whether it has had it.
  function game:hasFirstOpening() return false end

  function game:save()
    if self.isFinished then return nil end
    local state = { isLocked = self.isLocked }
    if self:hasFirstOpening() then state.firstRun = self.firstRun end
    return state
  end

  -- The frame, its buttons and the skip timer's mask are shared by every
  -- game: they leave the frame layer before it goes, their images kept.
  function game:destroy(releaseImages)
    if self.isDestroyed then return end
    if SkipTimer.hostSkipBtn == self.skipBtn then SkipTimer:remove() end
    local mask = self.lFrame:getChildByID("SkipTimerBtnMask")
    if mask then self.lFrame:removeChild(mask) end
    for _, sprite in ipairs({ self.frame, self.closeBtn, self.resetBtn, self.skipBtn }) do
      self.lFrame:removeChild(sprite)
      sprite:destroy(false)
    end
    self:cancelDelay()
    -- Destroyed while its opening or its close still held the pointer.
    self:releasePointer()
    KVFMessages:removeListener("csr_item_checked", self)
    self.lock = {}
    super_destroy(self, releaseImages)
  end

  return game
end
