-- The information bar: a line of text that slides in at the top of the
-- screen, its "<b>" spans highlighted, and slides out again after 15 s.
KVFSceneLayer.extend("KVFInfoBar", function(interface, class, superInterface, superClass)
  class.height = 50
  class.timerSpan = 15
  class.slideTime = 0.1

  function interface:init(id, priority, cfg)
    superInterface.init(self, id, priority)
    self.cfg = cfg
    self.height, self.timerSpan = class.height, class.timerSpan
    self.restY = KVFCpnBackground.recordOf(cfg, "Background").y
    self.bg = KVFCpnBackground.picture(self, cfg, "CPN_IFO__", "Background", 1)
    self.bg:setAlpha(0.5)
    self.tb = KVFFactory:createTextBox("Info", "", nil, 17, nil, nil, nil, 800, 80)
    local color = cfg.textColor
    self.tb:getStyle():setColor(color[1], color[2], color[3], color[4])
    -- The text follows the bar's place but not its half alpha.
    self.tb:setAttrLink(KAMOProp2D.INHERIT_TRANSFORM, self.bg, KAMOProp2D.TRANSFORM_TRAIT)
    self.tb:setLoc(self.bg:getWidth() / 2, self.bg:getHeight() / 2)
    self.tb:setPriority(2)
    self:insertChild(self.tb)
    self.infos = KVFAssets:getInfos()
    self.currentInfo = nil
    self.isShown = false
    self:reset()
  end

  local function stopTimer(self)
    if self.timer then
      self.timer:stop()
      self.timer = nil
    end
  end

  -- Above the screen, transparent.
  local function park(self)
    self.bg:setY(self.restY - self.height)
    self:setAlpha(0)
  end

  function interface:showInfo(key) self:showInfoString(key and self.infos[key]) end

  function interface:showInfoString(text)
    if type(text) ~= "string" or text == "" then return end
    stopTimer(self)
    self.currentInfo = text
    local hl = self.cfg.textHlColor
    self.tb:setMarkedString(text, hl[1], hl[2], hl[3], hl[4])
    self.isShown = true
    self:show()
    self.bg:doAction({ y = self.restY }, class.slideTime, 0, "SOFT_EASE_OUT")
    -- A slide the other way stopping one leaves the bar to it: the one
    -- stopped neither hides the bar nor starts the time it stays.
    self:doAction({ alpha = 1 }, class.slideTime, 0, "SOFT_EASE_OUT", true, function()
      if self:wasActionStopped() then return end
      stopTimer(self)
      self.timer = performWithDelayTmp(self, self.timerSpan, function()
        self.timer = nil
        self:hideInfo()
      end)
    end)
  end

  function interface:hideInfo()
    stopTimer(self)
    if not self.isShown then return end
    self.isShown = false
    self.bg:doAction({ y = self.restY - self.height }, class.slideTime, 0, "SOFT_EASE_OUT")
    self:doAction({ alpha = 0 }, class.slideTime, 0, "SOFT_EASE_OUT", true, function()
      if not self:wasActionStopped() then self:hide() end
    end)
  end

  -- Leaving a scene: no timer, hidden, no text.
  function interface:reset()
    stopTimer(self)
    self:stopAllActions()
    self.bg:stopAllActions()
    park(self)
    self:hide()
    self.isShown = false
    self.currentInfo = nil
    self.tb:setString("")
  end

  function interface:destroy(releaseImages)
    if self.isDestroyed then return end
    stopTimer(self)
    superInterface.destroy(self, releaseImages)
  end
end)
