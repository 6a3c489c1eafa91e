-- The hint button: it charges (revealed from the bottom by a growing mask),
-- glows when charged, and on a click sends a dragon of particles to the
-- place the scene names, then charges again.
KVFButton.extend("KVFHint", function(interface, class, superInterface, superClass)
  class.startLoc = KVFPoint:new(180, 750)
  class.maxFlightTime = 3

  local function now() return KAMOSim.getElapsedTime() end

  -- btnsLayer holds the button and its glow; the outline is drawn in overlay.
  function interface:init(id, imgOut, imgOver, imgClick, x, y, btnsLayer, overlay, bgdCfg)
    superInterface.init(self, id, imgOut, imgOver, imgClick, x, y)
    self.type = "KVFHint"
    self.btnsLayer, self.overlay = btnsLayer, overlay
    self.maxFlightTime, self.startLoc = class.maxFlightTime, class.startLoc
    self.isReady, self.isBusy, self.isLocked = false, false, false
    self.btnGlow = KVFSprite.new()
    self.btnGlow:init(id .. "_glow", imgOver, x, y)
    self.outline = KVFCpnBackground.picture(nil, bgdCfg, "CPN_BGD__", "dragon_outline", 2)
    self.outGlow = KVFCpnBackground.picture(nil, bgdCfg, "CPN_BGD__", "dragon_outline_glow", 1)
    for _, sprite in ipairs({ self.btnGlow, self.outline, self.outGlow }) do sprite:setVisible(false) end
    local w, h = self:getSize()
    self.maskHeight = h
    self.mask = KAMOScissorRect.new()
    self.mask:setRect(0, 0, w, h)
    self.mask:setPiv(0, h, 0)
    self.mask:setLoc(x - w / 2, y + h / 2, 0)
    self.mask:setScl(1, 0, 1)
    self:setScissorRect(self.mask)
    self.pilot = KAMOTransform.new()
    self.pilot:setLoc(self.startLoc.x, self.startLoc.y, 0)
  end

  function interface:getCharge()
    local _, sy = self.mask:getScl()
    return sy
  end

  local function stopTimer(self)
    if not self.timer then return end
    self.timer:stop()
    self.timer:setListener(KAMOTimer.EVENT_TIMER_END_SPAN, nil)
    self.timer = nil
  end

  -- Charging: 5 s on a first run, else 120 s of game time.
  function interface:resetHint()
    if self.isBusy or self.isReady then return end
    self.maxTime = KVFDirector:isFirstRun() and 5 or 120
    self.isBusy = true
    self.outline:setVisible(false)
    self.outGlow:setVisible(false)
    self.mask:setScl(1, 0, 1)
    self.sclDelta = roundNP((1 / 60) / self.maxTime, 4)
    self.startTime = now()
    stopTimer(self)
    self.timer = kvfTimer(1 / 60, true, function() self:onCharging() end)
    self.timer:start()
  end

  function interface:onCharging()
    self.elapsedTime = now() - self.startTime
    if self.elapsedTime < self.maxTime then
      self.mask:setScl(1, math.min(1, self:getCharge() + self.sclDelta), 1)
      return
    end
    stopTimer(self)
    self.mask:setScl(1, 1, 1)
    self:activate()
  end

  -- Charged at once when still charging: the tutorial's bubble that asks
  -- for the hint finds it ready, whatever the charge's length.
  function interface:finishCharging()
    if self.isReady or not self.timer then return end
    stopTimer(self)
    self.mask:setScl(1, 1, 1)
    self:activate()
  end

  local function glowIn(sprite, layer, time)
    sprite:setAlpha(0)
    sprite:setVisible(true)
    layer:insertChild(sprite)
    sprite:doAction({ alpha = 1 }, time, 0, "SOFT_EASE_IN")
    sprite:setBlendMode(KAMOProp.BLEND_ADD)
  end

  -- Charged: the outline and the glows light up, the glows go out again.
  function interface:activate()
    glowIn(self.outGlow, self.overlay, 0.5)
    glowIn(self.btnGlow, self.btnsLayer, 0.4)
    self.outline:setAlpha(0)
    self.outline:setVisible(true)
    self.overlay:insertChild(self.outline)
    self.outline:doAction({ alpha = 1 }, 0.4, 0, "SOFT_EASE_IN")
    performWithDelayTmp(self, 0.5, function()
      self.outGlow:setBlendMode(KAMOProp.BLEND_ADD)
      self.btnGlow:setBlendMode(KAMOProp.BLEND_ADD)
      self.btnGlow:doAction({ alpha = 0 }, 0.4, 0.5, "SOFT_EASE_OUT")
      self.outGlow:doAction({ alpha = 0 }, 0.5, 0.5, "SOFT_EASE_OUT", true, function()
        self.overlay:removeChild(self.outGlow)
        self.btnsLayer:removeChild(self.btnGlow)
        self.isReady, self.isBusy = true, false
        if not self.isLocked then self:enable() end
      end)
    end)
  end

  -- An enable while charging still clears the lock, so that the charged
  -- hint is not left disabled by a lock already released.
  function interface:enable()
    self.isLocked = false
    if not self.isReady then return end
    superInterface.enable(self)
  end

  function interface:disable(lock)
    superInterface.disable(self)
    if lock then self.isLocked = true end
  end

  -- Where the particles leave the screen after circling the target.
  function class.offTarget(x)
    if x > 512 then return x / 2, -200 end
    return 2 * x, -200
  end

  local function noHint(hog)
    if hog then return end
    local sprite = KVFSprite.new()
    sprite:init("CPN_HNT__popup_result", KVFAssets:getImage("CPN_HNT__popup_result"))
    KVFMessages:createAndSend_showPopUpWithResult_Message(KVFHint,
      { action = "show_PopUp_with_result", info = "CPN_HNT__popup_noHint" }, sprite)
  end

  function interface:showHint(loc)
    if self.isBusy then return end
    local x, y = loc.x or 0, loc.y or 0
    if x == 0 and y == 0 then return noHint(loc.hog) end
    self.isBusy = true
    lockClick()
    self:disable()
    self.outline:doAction({ alpha = 0 }, 0.5, 0, "SOFT_EASE_OUT", true, function(outline)
      self.overlay:removeChild(outline)
    end)
    self.mask:seekScl(1, 0, 1, 1, KAMOEaseType.SOFT_EASE_OUT)
    local start = self.startLoc
    self.pilot:setLoc(start.x, start.y, 0)
    self.pilot:setRot(0, 0, 270)
    self.pfx = KVFParticles:createSystem("CPN_BGD__hint", self.overlay, 130, 700)
    local emitter = KVFParticles:getEmitter(self.pfx)
    emitter:setParent(self.pilot)
    emitter:setLoc(0, 0, 0)
    local dist = roundNP(distance(start.x, start.y, x, y), 2)
    local flightTime = roundNP(dist * self.maxFlightTime / 1000, 2)
    local changeTime = roundNP(dist * 1.5 / 1000, 2)
    local startDelay = roundNP(dist * (3 / 7) / 1000, 3)
    local pfx = self.pfx
    performWithDelayTmp(self, startDelay, function() KVFParticles:startSystem(pfx) end)
    self.pilot:seekLoc(x, y, 0, flightTime, KAMOEaseType.SOFT_SMOOTH)
    KVFAudio:playSound("GLB_GLB__hint")
    performWithDelayTmp(self, changeTime, function()
      emitter:seekLoc(80, 0, 0, 1, KAMOEaseType.SOFT_SMOOTH)
      self.pilot:seekRot(0, 0, 2400, 4, KAMOEaseType.SOFT_SMOOTH)
      performWithDelayTmp(self, 3, function() self:flyOff(x, pfx) end)
    end)
  end

  function interface:flyOff(x, pfx)
    local offX, offY = class.offTarget(x)
    self.offLoc = KVFPoint:new(offX, offY)
    self.pilot:seekLoc(offX, offY, 0, 2, KAMOEaseType.SOFT_SMOOTH)
    unlockClick()
    performWithDelayTmp(self, 2.2, function()
      KVFParticles:destroySystem(pfx)
      self.pfx = nil
      self.pilot:setLoc(self.startLoc.x, self.startLoc.y, 0)
      self.pilot:setRot(0, 0, 0)
      self.isReady, self.isBusy = false, false
      self:resetHint()
    end)
  end

  function interface:destroy(releaseImages)
    if self.isDestroyed then return end
    stopTimer(self)
    if self.pfx then KVFParticles:destroySystem(self.pfx) end
    for _, sprite in ipairs({ self.btnGlow, self.outline, self.outGlow }) do sprite:destroy(false) end
    self:setScissorRect(nil)
    superInterface.destroy(self, releaseImages)
  end
end)
