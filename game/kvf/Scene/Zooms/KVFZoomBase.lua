-- A close-up of part of a scene: the framed 640 by 480 window of the puzzles
-- with only a close button. The player uses inventory items and clicks on
-- things in it, step by step (savePhase), until it is done; the step survives
-- closing, saving and loading, so each close-up arms on opening only what
-- its current step needs (armStep) and disarms everything on closing. The
-- action that reaches a step or the end moves the save on at once
-- (commitStep, complete); the animation after it only shows it.
KVFZoomBase = {
  frameRecord = "frame",
  closeLoc = { 512, 585 },
  playArea = { x = 192, y = 80, w = 640, h = 480 },
}

function KVFZoomBase:new()
  local zoom = KVFLayout:new()
  local super_init, super_onExit, super_destroy = zoom.init, zoom.onExit, zoom.destroy
  KVFLayout.addPieceOperations(zoom)
  zoom.items = {}
  zoom.anims = {}
  zoom.armed = {}
  -- How much the open piece takes off the music: 0 none, 1 all of it.
  zoom.musicReduction = 0.7
  zoom.dummyClick = false
  zoom.successSound = true
  zoom.showInfoFromCfg = true
  -- {type, payload} sent when the zoom opens for the first time.
  zoom.firstRunMessages = {}
  zoom.firstRun = true
  zoom.hasListeners = false
  zoom.isOpened = false
  zoom.isOpening = false
  zoom.isActivated = false
  zoom.isFinished = false
  zoom.isDestroyed = false

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID .. "_" .. zomID, priority, cfg)
    self:setType("<KVFZoomBase>")
    self.sceneID = sceneID
    self.gameID = cfg.id
    self.savePhase = cfg.savePhase or 0
    self.firstRun = cfg.firstRun ~= false
    self.infoID = cfg.info and self.id .. "__info" or nil
    self:guardOpening()
    local area = KVFZoomBase.playArea
    self.mask = KAMOScissorRect.new()
    self.mask:setRect(0, 0, area.w, area.h)
    self.mask:setLoc(area.x, area.y, 0)
    self.frameDims = KVFRect:new(area.x, area.y, area.w, area.h)

    self.lGame = self:addHiddenLayer("_Layer")
    self.bg = self:createSprite(self.id .. "__Background", "Background")
    self.bg:setAlpha(1)
    self.bg:setPriority(1)
    self.lGame:insertChild(self.bg)

    self.lFrame = self:addHiddenLayer("_frameLayer")
    local frameCfg = self:getFrameConfig()
    self.frame = KVFSprite.new()
    self.frame:init("MNG_ZAZ__frame", KVFAssets:getImage("MNG_ZAZ__frame"), frameCfg.x, frameCfg.y)
    self.frame:setConsumesEvent(false)
    self.lFrame:insertChild(self.frame)
    local x, y = KVFZoomBase.closeLoc[1], KVFZoomBase.closeLoc[2]
    self.closeBtn = KVFFactory:createButton(self.id .. "__close", "MNG_ZAZ__close_mOut", "MNG_ZAZ__close_mOver",
      "MNG_ZAZ__close_mClick", x, y, true)
    self.closeBtn:setConsumesEvent(true)
    self.lFrame:insertChild(self.closeBtn)
  end

  -- The frame's image record of the puzzles' frame.
  function zoom:getFrameConfig()
    for _, record in ipairs(KVFAssets:getMinigamesZAZConfig().actors.ZAZ.images) do
      if record.id == KVFZoomBase.frameRecord then return record end
    end
  end

  function zoom:save()
    if self.isFinished then return nil end
    return { savePhase = self.stepReached or self.savePhase, firstRun = self.firstRun }
  end

  function zoom:getElementConfig(id)
    for _, record in ipairs(self.sceneCfg.images or {}) do
      if record.id == id then return record end
    end
    return nil
  end

  -- With imgID: at that image record, showing layout id + "__" + imgID;
  -- without: at the given record, showing the image id itself.
  function zoom:createSprite(id, imgID, record)
    local image
    if imgID then
      record = self:getElementConfig(imgID)
      image = KVFAssets:getImage(self.id .. "__" .. imgID)
    else
      image = KVFAssets:getImage(id)
    end
    local sprite = KVFSprite.new()
    sprite:init(id, image, record.x, record.y)
    sprite:enableMouse(false)
    sprite:enableMouseOver(false)
    sprite:setPixelPerfect(false)
    sprite:setAlpha(0)
    return sprite
  end

  -- An item of the close-up in the game layer, above the background and the
  -- items made before it, clipped to the play area like everything the
  -- frame shows.
  function zoom:createItem(name)
    local item = self:createSprite(self.id .. "__" .. name, name)
    item.name = name
    item:setPriority(10 + self.lGame:childrenCount())
    item:setScissorRect(self.mask)
    self.lGame:insertChild(item)
    self.items[name] = item
    return item
  end

  function zoom:destroyItem(name)
    local item = self.items[name]
    if not item then return end
    self:disarm(item)
    self.lGame:removeChild(item)
    item:setScissorRect(nil)
    item:destroy(false)
    self.items[name] = nil
  end

  -- An animation of the animation manager at its image record, paused at
  -- its start and clipped to the play area.
  function zoom:createAnimation(name, visible, flipbook)
    local record = self:getElementConfig(name)
    local animID = KVFAnimations:createAnimation(self.id .. "__" .. name, self.lGame, visible, flipbook, record.x,
      record.y)
    KVFAnimations:setAnimationPriority(animID, 10 + self.lGame:childrenCount())
    KVFAnimations:setMaskOnAnimation(animID, self.mask)
    self.anims[name] = animID
    return animID
  end

  function zoom:removeAnimation(name, destroy)
    local animID = self.anims[name]
    if not animID then return end
    if destroy then
      KVFAnimations:removeAnimation(animID)
      self.anims[name] = nil
    else
      KVFAnimations:hideAnimation(animID)
    end
  end

  function zoom:showAnim(name, duration) KVFAnimations:showAnimation(self.anims[name], duration) end
  function zoom:hideAnim(name, duration, easing) KVFAnimations:hideAnimation(self.anims[name], duration, easing) end

  -- Plays an animation; without loop, callback(self) at its end.
  function zoom:playAnim(name, loop, callback)
    KVFAnimations:playAnimation(self.anims[name], loop, callback and self, callback)
  end

  -- The named items at full alpha, every other item transparent.
  function zoom:showOnly(...)
    local shown = {}
    for _, name in ipairs({ ... }) do shown[name] = true end
    for name, item in pairs(self.items) do
      item:stopAllActions()
      item:setVisible(true)
      item:setAlpha(shown[name] and 1 or 0)
    end
  end

  -- The pulse of a taken item: scale changes +0.25, -0.5, +0.35, -0.15.
  function zoom:pulse(item, onDone, times)
    times = times or { 0.15, 0.25, 0.25, 0.15 }
    item:queueAction({ ms = 0.25 }, times[1], "SOFT_EASE_IN")
    item:queueAction({ ms = -0.5 }, times[2], "SOFT_EASE_OUT")
    item:queueAction({ ms = 0.35 }, times[3], "SOFT_EASE_IN")
    item:queueAction({ ms = -0.15 }, times[4], "SOFT_EASE_OUT")
    item:startActionSequence(0, function() if onDone then onDone(self) end end)
  end

  -- A particle system of the configuration in the game layer, running for
  -- duration seconds, then destroyed.
  function zoom:runParticles(configID, x, y, duration, clipped)
    local id = KVFParticles:createSystem(configID, self.lGame, x, y)
    local system = KVFParticles:getSystem(id)
    system:setPriority(100)
    if clipped then system:setScissorRect(self.mask) end
    KVFParticles:startSystem(id, true, duration)
    return id
  end

  function zoom:bubble(id, delay, autohide)
    self:send("show_TUT_bubble", { id = id, delay = delay, autohide = autohide })
  end

  -- A callback run once count parts running side by side have called it.
  function zoom:joined(count, callback)
    return function()
      count = count - 1
      if count == 0 then callback(self) end
    end
  end

  -- A taken item pulses and fades away: the close-up has completed, its
  -- closing follows.
  function zoom:pulseAway(item, fadeTime, delay, closingTime)
    self:complete()
    self:pulse(item, function()
      item:doAction({ alpha = 0 }, fadeTime, 0, "SOFT_SMOOTH", true, function()
        if delay > 0 then return self:performWithDelay(delay, self.onGameCompleted, closingTime) end
        self:onGameCompleted(closingTime)
      end)
    end)
  end

  -- Turning an item with the pointer round its centre: startTurn on the
  -- press, then turnBy gives the degrees the pointer has turned since.
  function zoom:startTurn(item, x, y)
    self.turning = { item = item, last = self.pointerAngle(item, x, y) }
  end

  function zoom.pointerAngle(item, x, y)
    local cx, cy = item:getLoc()
    return math.deg(math.atan2(y - cy, x - cx))
  end

  function zoom:turnBy(x, y)
    local turning = self.turning
    local angle = self.pointerAngle(turning.item, x, y)
    local delta = (angle - turning.last + 540) % 360 - 180
    turning.last = angle
    return delta
  end

  -- A clickable item: visible, with the hand, calling onClick(self, event).
  function zoom:arm(item, onClick)
    self:disarm(item)
    item:setVisible(true)
    self:addHandToItem(item)
    item:addEventListener("mClick", self, onClick)
    self.armed[item] = true
  end

  function zoom:disarm(item)
    if not self.armed[item] then return end
    self.armed[item] = nil
    for _, kind in ipairs({ "mClick", "mPressed", "mDrag", "mReleased" }) do item:removeEventListener(kind, self) end
    self:removeHandFromItem(item)
  end

  -- A draggable item: pressed, dragged and released. It takes no
  -- mouse-over, which would keep the drag from it while the pointer is on it.
  function zoom:armDrag(item, onPress, onDrag, onRelease)
    self:disarm(item)
    item:setVisible(true)
    item:enableMouse(true)
    item:addEventListener("mPressed", self, onPress)
    item:addEventListener("mDrag", self, onDrag)
    item:addEventListener("mReleased", self, onRelease)
    self.armed[item] = true
  end

  function zoom:disarmAll()
    for item in pairs(self.armed) do self:disarm(item) end
  end

  -- The background as the target of a step (it replaces wrong clicks).
  function zoom:armBackground(onClick)
    self.bg:removeEventListener("mClick", self)
    self.bg:enableMouse(true)
    self.bg:addEventListener("mClick", self, onClick)
  end

  function zoom:disarmBackground()
    self.bg:removeEventListener("mClick", self)
    self.bg:enableMouse(self.dummyClick)
    if self.dummyClick then self.bg:addEventListener("mClick", self, self.onDummyClick) end
  end

  -- Asks the cursor whether it carries itemID. Correct: the item is used up
  -- ("remove"), goes back ("return") or stays on the cursor ("keep"), then
  -- onCorrect(self) runs with the pointer locked. Wrong: the item goes back
  -- with the wrong-item sound and onWrong(self) runs when given.
  function zoom:checkItem(itemID, onCorrect, afterwards, onWrong)
    self:lockClick()
    self.pendingCheck = { id = itemID, onCorrect = onCorrect, afterwards = afterwards or "remove", onWrong = onWrong }
    self:send("csr_check_item", itemID)
  end

  function zoom:onItemChecked(msg)
    local check = self.pendingCheck
    local answer = msg.message or {}
    if not check or answer.id ~= check.id then return end
    self.pendingCheck = nil
    if answer.result == "correct" or KVFEnvironment.isDebugEnabled then
      if check.afterwards == "remove" then
        self:send("csr_remove_item")
      elseif check.afterwards == "return" then
        self:send("csr_return_item")
      end
      check.onCorrect(self)
    else
      self:send("csr_return_item")
      KVFAudio:playSound("GLB_GLB__wrongItem")
      self:unlockClick()
      if check.onWrong then check.onWrong(self) end
    end
  end

  local function armCloseButton(self, b)
    if b then
      self.closeBtn:enable()
      self.closeBtn:addEventListener("mClick", self, self.onCloseBtnClick)
    else
      self.closeBtn:removeEventListener("mClick", self)
      self.closeBtn:disable()
    end
  end

  -- The step the player's action has just reached: the save keeps it at
  -- once, while the animation leading there plays with the close button
  -- off; setStep then shows it.
  function zoom:commitStep(n)
    self.stepReached = n
    armCloseButton(self, false)
  end

  -- The next step, shown and armed: its number is what closing, saving and
  -- loading keep.
  function zoom:setStep(n)
    self.savePhase = n
    self.stepReached = nil
    armCloseButton(self, true)
    self:disarmAll()
    self:disarmBackground()
    self:armStep(n)
    self:unlockClick()
  end

  -- What a member shows and arms for a step, reached or (opening) resumed;
  -- the base arms nothing.
  function zoom:armStep() end

  function zoom:activate()
    self.isActivated = true
    self.lGame:activate()
    self.lFrame:activate()
  end

  function zoom:deactivate()
    self.isActivated = false
    self.lGame:deactivate()
    self.lFrame:deactivate()
  end

  local function setLayersMouse(self, b)
    self.lGame:enableMouse(b)
    self.lFrame:enableMouse(b)
  end

  local function stopListening(self)
    if not self.hasListeners then return end
    self.hasListeners = false
    KVFMessages:removeListener("csr_item_checked", self)
  end

  -- Opened through guardOpening: never twice at a time, never finished.
  -- The zoom holds the pointer through its opening and its closing: what
  -- else frees the pointer meanwhile leaves it locked.
  function zoom:open(duration)
    local aTime = (duration or 0.5) / 2
    self:holdPointer()
    Cursor.sthIsOpened = true
    if self.firstRun then
      for _, message in ipairs(self.firstRunMessages) do self:send(message[1], message[2]) end
    end
    self.firstRun = false
    KVFAudio:turnDownMusicVolume(self.musicReduction, aTime)
    self:send("HST_full_lock")
    self:send("CPN_lock_buttons")
    self:send("show_curtain", { alpha = 0.9, time = aTime })
    KVFAudio:playSound("GLB_ZOM__opening")
    setLayersMouse(self, true)
    armCloseButton(self, true)
    if self.infoID and self.showInfoFromCfg then self:send("CPN_show_info", self.infoID) end
    self.hasListeners = KVFMessages:addListener("csr_item_checked", self, self.onItemChecked, false)
    self:disarmBackground()
    self:activate()
    self:armStep(self.savePhase, true)
    self:performWithDelay(aTime, function()
      self:setOpened(true)
      self:send("FGD_pause_anims", { pause = true })
      self.lFrame:fadeIn(aTime, "SOFT_EASE_OUT")
      -- Closed while it faded in, the zoom holds the pointer until it has closed.
      self.lGame:fadeIn(aTime, "SOFT_EASE_OUT", self, function()
        if not self.lGame:wasActionStopped() then self:releasePointer() end
      end)
    end)
  end

  -- Leaves the zoom's own input: the close button, the background, every
  -- armed item and the cursor's answers.
  local function leave(self)
    setLayersMouse(self, false)
    armCloseButton(self, false)
    self.bg:removeAllListeners()
    self.bg:enableMouse(false)
    self:disarmAll()
    stopListening(self)
    self.pendingCheck = nil
  end

  -- Closed, the close-up stands at the step it has reached.
  function zoom:hide(closingTime)
    if not self.isOpened then return end
    if self.stepReached then self.savePhase, self.stepReached = self.stepReached, nil end
    local aTime = (closingTime or 0.5) / 2
    self:holdPointer()
    Cursor.sthIsOpened = false
    KVFAudio:revertMusicVolume(aTime)
    leave(self)
    KVFAudio:playSound("GLB_ZOM__closing")
    self:send("csr_change_state", "")
    self:send("CPN_unlock_buttons")
    self:send("CPN_hide_info")
    self.lFrame:fadeOut(aTime, "SOFT_EASE_IN")
    self.lGame:fadeOut(aTime, "SOFT_EASE_IN")
    self:performWithDelay(aTime, function()
      self:send("hide_curtain", { time = aTime })
      self:send("FGD_pause_anims", { pause = false })
      self:performWithDelay(aTime, function()
        self:exit()
        self:setOpened(false)
        KVFMessages:sendMessage("run_sHint", self)
      end)
    end)
  end

  function zoom:onCloseBtnClick() self:hide(0.6) end

  function zoom:onDummyClick()
    self:send("csr_return_item")
    KVFAudio:playSound("GLB_GLB__wrongItem")
  end

  -- The close's hold ends here, and the plain lock that the move finishing
  -- the close-up took.
  function zoom:exit()
    self:deactivate()
    self.lGame:hide()
    self.lFrame:hide()
    self:send("HST_full_unlock")
    setLayersMouse(self, false)
    self.closeBtn:disable()
    self:releasePointer()
    self:unlockClick()
    super_onExit(self)
  end

  -- The hotspot that opens this zoom: "open_ZOM__" + its number.
  function zoom:getFieldID() return "open_ZOM__" .. string.match(self.id, "ZOM(%d+)$") end

  -- The close-up finished in the save: its field off, its results pending
  -- until onFinished runs them. True the first time only.
  function zoom:complete()
    armCloseButton(self, false)
    local result = self.sceneCfg.result
    return self:finish(result and result.messages, self:getFieldID())
  end

  -- The closing of the finished close-up, once; a close-up not yet
  -- completed completes now.
  function zoom:onGameCompleted(closingTime)
    if self.isClosingDone then return end
    self.isClosingDone = true
    self:complete()
    local aTime = (closingTime or 0.6) / 2
    self:holdPointer()
    KVFAudio:revertMusicVolume(aTime)
    self:send("csr_change_state", "")
    self:send("CPN_hide_info")
    self:send("CPN_unlock_buttons")
    self:send("FGD_pause_anims", { pause = false })
    leave(self)
    if self.successSound then KVFAudio:playSound("GLB_ZOM__success") end
    self.lFrame:fadeOut(aTime, "SOFT_EASE_IN")
    self.lGame:fadeOut(aTime, "SOFT_EASE_IN")
    self:after(aTime, self.onFinished)
  end

  -- The sprite the result actions hand on: the result item, made when the
  -- zoom has none left.
  function zoom:getResultItem()
    local item = self.items.result
    if item and not item.isDestroyed then
      self.lGame:removeChild(item)
      item:setScissorRect(nil)
    else
      local record = self:getElementConfig("result")
      item = KVFSprite.new()
      item:init("result", KVFAssets:getImage(self.id .. "__result"), record.x, record.y)
    end
    item:setAlpha(1)
    item:setScl(1, 1)
    return item
  end

  function zoom:onFinished()
    Cursor.sthIsOpened = false
    self:exit()
    self:setOpened(false)
    self:runResults("ZOM", self.getResultItem, 0.3)
    self.items.result = nil
  end

  function zoom:destroy(releaseImages)
    if self.isDestroyed then return end
    stopListening(self)
    self:cancelDelay()
    -- Destroyed while its opening or its close still held the pointer.
    self:releasePointer()
    for name in pairs(self.anims) do self:removeAnimation(name, true) end
    -- The frame and its button show the interface's images, which outlive
    -- the location: they are never released with the zoom's own.
    for _, sprite in ipairs({ self.frame, self.closeBtn }) do
      self.lFrame:removeChild(sprite)
      sprite:destroy(false)
    end
    super_destroy(self, releaseImages)
  end

  return zoom
end
