-- The result card: a picture and a text over a dark curtain, closed by its
-- button; closing carries the outcome into the game (an item into the
-- inventory, a cut-scene, a recipe, hotspots switched on...).
KVFSceneLayer.extend("KVFPopUp", function(interface, class, superInterface, superClass)
  class.aTime = 0.3

  local function send(messageType, sender, payload) KVFMessages:sendMessage(messageType, sender, payload, true) end

  function interface:init(id, priority, cfg)
    superInterface.init(self, id, priority)
    self.cfg = cfg
    local p = self.priority
    self.bg = KVFCpnBackground.picture(self, cfg.actors.BGD, "POP_BGD__", "Background", p + 2)
    self.bg:setLoc(cfg.bgLoc.x, cfg.bgLoc.y)
    self.tb = KVFFactory:createTextBox("Info", "", cfg.fontID, cfg.fontSize, nil, nil, nil, cfg.textDim.w,
      cfg.textDim.h)
    local color = cfg.textColor
    self.tb:getStyle():setColor(color[1], color[2], color[3], color[4])
    self.tb:setLoc(cfg.textLoc.x, cfg.textLoc.y)
    self.tb:setPriority(p + 3)
    self:insertChild(self.tb)
    self.btn = KVFFactory:createButton("POPBtn", "POP_BTN__mOut", "POP_BTN__mOver", "POP_BTN__mClick", cfg.btnLoc.x,
      cfg.btnLoc.y)
    self.btn:setPriority(p + 4)
    self.btn:disable()
    self:insertChild(self.btn)
    self.infos = KVFAssets:getInfos()
    self:setConsumesEvent(true)
  end

  function interface:addListeners()
    self.btn:enable()
    self.btn:addEventListener("mClick", self, self.onClick)
  end

  function interface:removeListeners()
    self.btn:removeEventListener("mClick", self)
    self.btn:disable()
  end

  function interface:removeResult()
    if not self.result then return end
    self:removeChild(self.result)
    self.result = nil
  end

  -- The card asked for again while the last one closes: what that close
  -- still owes the game (its locks released, its outcome) comes at once, and
  -- the card, still fading out, turns back from where it stands.
  function interface:showPopUp(payload)
    local turnsBack = self.closing ~= nil and not self.closing.faded
    if self.closing then self:finishClosing() end
    self:removeResult()
    lockClick()
    self.result, self.message = payload.item, payload.message or {}
    local result = self.result
    if result then
      result:stopAllActions()
      result:removeAllListeners()
      result:setVisible(true)
      result:setAlpha(1)
      result:enableMouse(false)
      result:setLoc(self.cfg.resultLoc.x, self.cfg.resultLoc.y)
      result:setPriority(self.priority + 3)
      self:insertChild(result)
    end
    if self.message.info then
      local hl = self.cfg.textHlColor
      self.tb:setMarkedString(self.infos[self.message.info] or "", hl[1], hl[2], hl[3], hl[4])
    end
    self:addListeners()
    self:enableMouse(true)
    send("show_curtain", self, { alpha = 0.9, time = class.aTime })
    CPN:dimPanel(class.aTime)
    send("CPN_lock_buttons", self)
    KVFAudio:playSound("GLB_ZOM__opening")
    if turnsBack then return self:fadeIn(class.aTime, "SOFT_EASE_OUT", self, self.onShown) end
    self.opening = performWithDelayTmp(self, class.aTime, function()
      self.opening = nil
      self:fadeIn(class.aTime, "SOFT_EASE_OUT", self, self.onShown)
    end)
  end

  -- A close asked during the fade holds the pointer until it has closed.
  function interface:onShown()
    if not self:wasActionStopped() then unlockClick() end
  end

  function interface:onClick()
    KVFAudio:playSound("GLB_CSR__click")
    self:hidePopUp()
  end

  -- The card fades to black; then the curtain goes, and once it has gone
  -- the outcome is carried out.
  function interface:hidePopUp()
    lockClick()
    if self.opening then
      self.opening:stop()
      self.opening = nil
    end
    self.tb:setString("")
    self:enableMouse(false)
    self:removeListeners()
    self:fadeOut(class.aTime, "SOFT_EASE_IN")
    local closing = { faded = false }
    self.closing = closing
    closing.timer = performWithDelayTmp(self, class.aTime, function()
      closing.faded = true
      self:releaseScene()
      self:hide()
      closing.timer = performWithDelayTmp(self, class.aTime, self.closed)
    end)
  end

  function interface:releaseScene()
    send("hide_curtain", self, { time = class.aTime })
    CPN:undimPanel(class.aTime)
    send("FGD_pause_anims", self, { pause = false })
  end

  function interface:closed()
    self.closing = nil
    send("HST_full_unlock", self)
    send("CPN_unlock_buttons", self)
    self:fireOnCloseMessages()
  end

  -- The close cut short by a new card: the curtain and the veil stay for it.
  function interface:finishClosing()
    local closing = self.closing
    closing.timer:stop()
    if not closing.faded then send("FGD_pause_anims", self, { pause = false }) end
    self:closed()
  end

  -- The outcome, then the route's messages in order, all sent at once. An
  -- item flies into the inventory from the card's place.
  function interface:fireOnCloseMessages()
    local m = self.message or {}
    self.message = nil
    self:removeResult()
    unlockClick()
    send("csr_change_state", self, "")
    if not m.action then return end
    local item
    if m.action == "CPN_put_item_in_INV" then
      item = KVFSprite.new()
      item:init(m.id, KVFAssets:getImage(m.id), self.cfg.resultLoc.x, self.cfg.resultLoc.y)
      self:insertChild(item)
    end
    KVFMessages:carryOutResult(self, m, item, item and self)
  end

  -- The outcome the card holds until it has been carried out, as plain
  -- data; nil when it holds none.
  function interface:pendingOutcome()
    local m = self.message
    if not m or not m.action then return nil end
    if m.action == "show_PopUp_with_result" and not (m.cutscene or m.foundREC or m.updateREC or m.route) then
      return nil
    end
    return tableDeepCopy(m)
  end

  function interface:destroy(releaseImages)
    if self.isDestroyed then return end
    self:removeListeners()
    self:removeResult()
    superInterface.destroy(self, releaseImages)
  end
end)
