-- The control panel at the bottom of every play scene: background, the
-- menu, hint and diary buttons, the inventory and its frame, the story
-- scroll and the information bar. One panel serves the whole run; each
-- scene binds it while current. It also runs the sparkle hint and the
-- diary-update sparkles, and gives its strip to a hidden-object game.
KVFControlPanel = {}

KVFControlPanel.msgTypes = { "CPN_bind_layer", "CPN_unbind_layer", "CPN_show_INV", "CPN_lock_click",
  "CPN_lock_buttons", "CPN_unlock_click", "CPN_unlock_buttons", "CPN_put_item_in_INV", "CPN_show_info_string",
  "CPN_show_info", "CPN_hide_info", "CPN_show_scroll", "CPN_hide_scroll", "return_sHint_loc", "update_DIA",
  "found_REC", "update_REC" }
KVFControlPanel.sparkleHintRemovers = { "show_CSC", "open_HON", "open_HOF", "open_HOS", "open_HOT", "open_MNG",
  "open_ZOM", "open_CKG", "POP_show_RES", "show_map_LDR", "show_CSC", "show_DIA" }
KVFControlPanel.sparkleQuiet = 6
KVFControlPanel.sparkleTime = 12
KVFControlPanel.diarySparkleTime = 12
KVFControlPanel.stripOffset = 100
KVFControlPanel.slideTime = 0.5
-- A modal card dims the panel as deeply as the scene's curtain dims the
-- scene, from just above the tallest button down.
KVFControlPanel.veilAlpha = 0.95
KVFControlPanel.veilTop = 636

function KVFControlPanel:new()
  local panel = KVFLayout:new()
  local super_init, super_destroy = panel.init, panel.destroy
  panel.msgTypes = KVFControlPanel.msgTypes
  panel.sparkleHintRemovers = KVFControlPanel.sparkleHintRemovers
  panel.lockersNo = 0
  panel.sparkleHintIsBusy = false

  local function addPanelLayer(self, field, class, id, priority, visible, active, mouse, ...)
    local layer = class.new()
    layer:init(id, priority, ...)
    self[field] = layer
    self:addLayer(layer, nil, visible, active, mouse)
    return layer
  end

  function panel:init(id, priority)
    super_init(self, id, priority, KVFAssets:getCPNConfig())
    self:setType("<KVFControlPanel>")
    local actors = self.sceneCfg.actors
    addPanelLayer(self, "lBackground", KVFCpnBackground, "CPN_BGD", priority + 10, true, false, false, actors.BGD)
    addPanelLayer(self, "lOverlay", KVFCpnOverlay, id .. "_Overlay", priority + 70, true, true, true, actors.INV)
    addPanelLayer(self, "lButtons", KVFCpnButtons, id .. "_Buttons", priority + 20, true, true, true, actors.BTN,
      self.lOverlay, actors.BGD)
    addPanelLayer(self, "lInventory", KVFInventory, "CPN_INV", priority + 40, true, true, true, actors.INV)
    addPanelLayer(self, "lVeil", KVFSceneLayer, id .. "_Veil", priority + 75, false, false, false)
    self.veil = KVFSprite.new()
    self.veil:init(id .. "_veil", KVFAssets:getImage("POP_BGD__Curtain"), 512, KVFControlPanel.veilTop + 384)
    self.lVeil:insertChild(self.veil)
    self.lVeil:setColor(1, 1, 1, 0)
    addPanelLayer(self, "lScroll", KVFScroll, "CPN_SCR", priority + 80, true, false, false, actors.SCR)
    addPanelLayer(self, "lInfoBar", KVFInfoBar, "CPN_IFO", priority + 80, true, false, false, actors.IFO)
    self.lInventory:updateItems()
  end

  function panel:save() return { invItems = self.lInventory:getSavedItemIDs() } end
  function panel:updateInventory() self.lInventory:updateItems() end

  function panel:onEnter()
    KVFMessages:addListeners(self.msgTypes, self, self.onMessage, false)
    self.lButtons:onEnter()
    self.lInventory:onEnter()
    self:enableButtons()
  end

  function panel:onExit()
    if self.isDestroyed then return end
    KVFMessages:removeListeners(self.msgTypes, self)
    self.lButtons:onExit()
    self.lInventory:onExit()
    self.lInfoBar:reset()
    self.lScroll:hide(true)
    self:panelClickLock(false)
    self.lVeil:stopAllActions()
    self.lVeil:setColor(1, 1, 1, 0)
    self.lVeil:hide()
  end

  -- While a modal card is up the panel is locked; it is dimmed with the
  -- scene so that it does not look usable.
  function panel:dimPanel(time)
    self.lVeil:stopAllActions()
    self.lVeil:show()
    self.lVeil:doAction({ alpha = KVFControlPanel.veilAlpha }, time or 0, 0, "SOFT_EASE_OUT")
  end

  function panel:undimPanel(time)
    self.lVeil:stopAllActions()
    self.lVeil:doAction({ alpha = 0 }, time or 0, 0, "SOFT_EASE_IN", true, function(layer) layer:hide() end)
  end

  function panel:finishHintCharging() self.lButtons.hint:finishCharging() end
  function panel:enableButtons() self.lButtons:enableButtons() end
  function panel:disableButtons(hintOff, hintLock) self.lButtons:disableButtons(hintOff, hintLock) end

  -- Locks are counted: the first disables the buttons, the unlock that
  -- brings the count back to 0 enables them; the count never goes below 0.
  function panel:panelClickLock(lock, hintOff, hintLock)
    if hintOff == nil then hintOff = true end
    if hintLock == nil then hintLock = true end
    if lock then
      self.lockersNo = self.lockersNo + 1
      if self.lockersNo == 1 then self:disableButtons(hintOff, hintLock) end
    elseif self.lockersNo > 0 then
      self.lockersNo = self.lockersNo - 1
      if self.lockersNo == 0 then self:enableButtons() end
    end
  end

  local locks = { CPN_lock_click = true, CPN_lock_buttons = true }
  local unlocks = { CPN_unlock_click = true, CPN_unlock_buttons = true }
  local diaryNews = { update_DIA = true, found_REC = true, update_REC = true }

  function panel:onMessage(msg)
    local kind, payload = msg.type, msg.message
    local fields = type(payload) == "table" and payload or {}
    if kind == "CPN_bind_layer" then
      if fields.type == "HOG" then self:swap_INV_with_HOG(fields.layer) end
    elseif kind == "CPN_unbind_layer" then
      if fields.type == "HOG" then self:swap_HOG_with_INV() end
    elseif kind == "CPN_show_INV" then
      self:swap_HOG_with_INV()
    elseif locks[kind] then
      self:panelClickLock(true, fields.hintOff, fields.hintLock)
    elseif unlocks[kind] then
      self:panelClickLock(false)
    elseif kind == "CPN_put_item_in_INV" then
      self:panelClickLock(false)
      if fields.item then self.lInventory:putItemInINV(fields.item, fields.parent) end
    elseif kind == "CPN_show_info_string" then
      self.lInfoBar:showInfoString(payload)
    elseif kind == "CPN_show_info" then
      self.lInfoBar:showInfo(payload)
    elseif kind == "CPN_hide_info" then
      self.lInfoBar:hideInfo()
    elseif kind == "CPN_show_scroll" then
      self.lScroll:show()
    elseif kind == "CPN_hide_scroll" then
      self.lScroll:hide(false)
    elseif kind == "return_sHint_loc" then
      self:createSparkleHint(fields.x or 0, fields.y or 0)
    elseif diaryNews[kind] then
      self:runDiaryUpdateSparkles()
    end
  end

  ---------------------------------------------------------------------------
  -- The sparkle hint: 6 s quiet, then 12 s of sparkles at the scene's first
  -- hint location, then the scene is asked again.

  function panel:runSparkleHint()
    if self.sparkleHintIsBusy then return end
    KVFMessages:sendMessage("get_sHint_loc", self, nil, true)
  end

  local function stopSparkleTimer(self)
    if self.sparkleTimer then
      self.sparkleTimer:stop()
      self.sparkleTimer = nil
    end
  end

  local function destroySparkle(self)
    if self.sparkle then KVFParticles:destroySystem(self.sparkle) end
    self.sparkle = nil
  end

  function panel:createSparkleHint(x, y)
    stopSparkleTimer(self)
    destroySparkle(self)
    if not (x > 0 and y > 0) then
      self.sparkleHintIsBusy = false
      return
    end
    self.sparkleHintIsBusy = true
    self.sparkle = KVFParticles:createSystem("CPN_BGD__hint_sparkles", self.lOverlay, x, y)
    self.sparkleTimer = performWithDelayTmp(self, KVFControlPanel.sparkleQuiet, function()
      KVFParticles:startSystem(self.sparkle)
      self.sparkleTimer = performWithDelayTmp(self, KVFControlPanel.sparkleTime, function()
        self.sparkleTimer = nil
        self.sparkleHintIsBusy = false
        self:runSparkleHint()
      end)
    end)
  end

  function panel:removeSparkleHint()
    stopSparkleTimer(self)
    destroySparkle(self)
    self.sparkleHintIsBusy = false
  end

  ---------------------------------------------------------------------------
  -- Sparkles over the diary button for 12 s when the diary has news.

  function panel:removeDiaryUpdateSparkles()
    if self.diaryTimer then self.diaryTimer:stop() end
    self.diaryTimer = nil
    if self.dPfx then KVFParticles:destroySystem(self.dPfx) end
    self.dPfx = nil
  end

  function panel:runDiaryUpdateSparkles()
    self:removeDiaryUpdateSparkles()
    self.dPfx = KVFParticles:createSystem("CPN_BGD__diaryNew", self.lOverlay, 974, 665)
    KVFParticles:startSystem(self.dPfx)
    self.diaryTimer = performWithDelayTmp(self, KVFControlPanel.diarySparkleTime, self.removeDiaryUpdateSparkles)
  end

  ---------------------------------------------------------------------------
  -- A hidden-object game's strip takes the inventory's place: both slide
  -- down together, and back up when the game gives the place back. The
  -- pointer is held until the inventory has gone; the panel's hold is its
  -- own, so that it neither frees nor is freed by the game's.

  local function releaseSlideHold(self) KVFDirector:releasePointer(self) end

  function panel:swap_INV_with_HOG(layer)
    if self.lHOG or not layer then return end
    self.lHOG = layer
    layer:setPriority(self.lInventory.priority + 1)
    self:addLayer(layer, nil, true, false, false)
    KVFDirector:holdPointer(self)
    layer:slide(KVFControlPanel.stripOffset, KVFControlPanel.slideTime)
    self.lInventory:slide(KVFControlPanel.stripOffset, KVFControlPanel.slideTime, self, releaseSlideHold)
  end

  -- A slide away still under way gives way: its hold goes with it.
  function panel:swap_HOG_with_INV()
    local strip = self.lHOG
    if not strip then return end
    self.lHOG = nil
    releaseSlideHold(self)
    strip:slide(0, KVFControlPanel.slideTime, true, self)
    self.lInventory:slide(0, KVFControlPanel.slideTime)
  end

  function panel:destroy()
    if self.isDestroyed then return end
    KVFMessages:removeListeners(self.msgTypes, self)
    self:removeSparkleHint()
    self:removeDiaryUpdateSparkles()
    if self.lHOG then self:removeLayer(self.lHOG) end
    self.lHOG = nil
    releaseSlideHold(self)
    super_destroy(self, false)
  end

  return panel
end
