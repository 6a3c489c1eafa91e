-- A scene's foreground: still items that results show and hide, and
-- animations that play on entry. Its state (what is visible, which
-- animations are done) is what the scene saves.
KVFForeground = {}

function KVFForeground:new()
  local layout = KVFLayout:new()
  local super_init, super_destroy = layout.init, layout.destroy
  layout.items = {}
  layout.anims = {}
  layout.masks = {}
  layout.tSave = { anims = {}, items = {} }
  layout.isOnStage = false
  layout.msgTypes = { "FGD_pause_anims", "FGD_show_item", "FGD_hide_item", "FGD_show_anim", "FGD_hide_anim" }

  function layout:init(sceneID, priority, cfg)
    super_init(self, sceneID .. "_FGD", priority, cfg)
    self.lAnims = self:addHiddenLayer("_lAnims")
    self.lItems = self:addHiddenLayer("_lItems")
    local saved = cfg.save
    if saved then
      self.tSave = { anims = tableDeepCopy(saved.anims or {}), items = tableDeepCopy(saved.items or {}) }
    end
    for _, record in ipairs(cfg.images or {}) do
      if record.anim then
        if not saved or self.tSave.anims[record.id] then self:createAnimation(record, saved ~= nil) end
      elseif not saved or self.tSave.items[record.id] ~= nil then
        self:createItem(record, saved ~= nil)
      end
    end
  end

  function layout:createAnimation(record, fromSave)
    local state = self.tSave.anims[record.id]
    if not fromSave then
      state = { visible = record.visible ~= false, loop = record.loop, autostart = record.autostart,
        autoremove = record.autoremove, rTime = record.rTime or false, isBusy = false, isDone = record.isDone or false }
      self.tSave.anims[record.id] = state
    end
    state.id = KVFAnimations:createAnimation(self.id .. "__" .. record.id, self.lAnims, state.visible,
      record.flipbook, record.x, record.y)
    state.isBusy = false
    if record.blend == 1 then
      KVFAnimations:setAnimationBlendMode(state.id, KAMOProp.GL_SRC_ALPHA, KAMOProp.GL_ONE)
    end
    if record.mask then
      local mask = KAMOScissorRect.new()
      mask:setRect(0, 0, record.mask.w, record.mask.h)
      mask:setLoc(record.mask.x, record.mask.y, 0)
      KVFAnimations:setMaskOnAnimation(state.id, mask)
      self.masks[record.id] = mask
    end
    self.anims[record.id] = state
  end

  function layout:createItem(record, fromSave)
    local visible = record.visible ~= false
    if fromSave then
      visible = self.tSave.items[record.id]
    else
      self.tSave.items[record.id] = visible
    end
    local item = KVFSprite.new()
    item:init(record.id, KVFAssets:getImage(self.id .. "__" .. record.id), record.x, record.y)
    item:setConsumesEvent(false)
    if record.blend == 1 then item:setBlendMode(KAMOProp.GL_SRC_ALPHA, KAMOProp.GL_ONE) end
    item:setVisible(visible)
    self.lItems:insertChild(item)
    self.items[record.id] = item
  end

  function layout:onEnter()
    if self.isOnStage then return end
    self.isOnStage = true
    self.lAnims:show()
    self.lItems:show()
    KVFMessages:addListeners(self.msgTypes, self, self.onMessage, false)
    for id, item in pairs(self.items) do item:setVisible(self.tSave.items[id] == true) end
    for id, state in pairs(self.anims) do
      if state.visible and state.autostart and not state.isDone then self:play(id) end
    end
  end

  function layout:play(id)
    local state = self.anims[id]
    state.isBusy = true
    if state.loop then
      KVFAnimations:playAnimation(state.id, true)
    else
      KVFAnimations:playAnimation(state.id, false, self, self.onAnimationEnd, id)
    end
  end

  function layout:onAnimationEnd(id)
    local state = self.anims[id]
    if not state then return end
    state.isBusy = false
    if not state.autoremove then
      state.isDone = true
      return
    end
    if state.rTime and state.rTime > 0 then
      KVFAnimations:hideAnimation(state.id, state.rTime, "SOFT_SMOOTH", true)
    else
      KVFAnimations:removeAnimation(state.id)
    end
    self.anims[id], self.tSave.anims[id] = nil, nil
  end

  -- An item still fading out turns back from where it stands.
  function layout:showItem(payload)
    local item = self.items[payload.id]
    if not item or (item:getVisible() and self.tSave.items[payload.id] == true) then return end
    local hiding = item:getVisible()
    item:setVisible(true)
    if payload.time and payload.time > 0 then
      if not hiding then item:setAlpha(0) end
      item:doAction({ alpha = 1 }, payload.time, 0, "SOFT_SMOOTH")
    else
      item:stopAllActions()
      item:setAlpha(1)
    end
    self.tSave.items[payload.id] = true
  end

  -- The item's record takes its end state at once (dropped with remove):
  -- a save written while it fades out has it gone.
  function layout:hideItem(payload)
    local id = payload.id
    local item = self.items[id]
    if not item or not item:getVisible() or self.tSave.items[id] ~= true then return end
    if payload.remove then
      self.tSave.items[id] = nil
    else
      self.tSave.items[id] = false
    end
    local function done()
      if payload.remove then
        self.lItems:removeChild(item)
        item:destroy(false)
        self.items[id] = nil
      else
        item:setVisible(false)
      end
    end
    if payload.time and payload.time > 0 then
      -- Shown again while it faded, the item stays.
      item:doAction({ alpha = 0 }, payload.time, 0, "SOFT_SMOOTH", true, function(host)
        if not host:wasActionStopped() then done() end
      end)
    else
      done()
    end
  end

  function layout:showAnimation(payload)
    local state = self.anims[payload.id]
    if not state then return end
    state.autostart = payload.autostart or false
    state.visible, state.isDone = true, false
    KVFAnimations:showAnimation(state.id)
    if not state.loop then state.autostart = false end
    self:play(payload.id)
  end

  function layout:hideAnimation(payload)
    local state = self.anims[payload.id]
    if not state or not state.visible then return end
    KVFAnimations:hideAnimation(state.id, payload.time or 0, "SOFT_SMOOTH", payload.remove)
    state.visible, state.isBusy = false, false
    if payload.remove then self.anims[payload.id], self.tSave.anims[payload.id] = nil, nil end
  end

  function layout:pauseAnimations(pause)
    for _, state in pairs(self.anims) do
      if state.visible and state.isBusy then
        if pause then
          KVFAnimations:pauseAnimation(state.id)
        else
          KVFAnimations:resumeAnimation(state.id)
        end
      end
    end
  end

  function layout:onMessage(msg)
    local kind, payload = msg.type, msg.message or {}
    if kind == "FGD_pause_anims" then
      if payload.delay then
        performWithDelayTmp(self, payload.delay, function() self:pauseAnimations(payload.pause) end)
      else
        self:pauseAnimations(payload.pause)
      end
    elseif kind == "FGD_show_item" then
      self:showItem(payload)
    elseif kind == "FGD_hide_item" then
      self:hideItem(payload)
    elseif kind == "FGD_show_anim" then
      self:showAnimation(payload)
    elseif kind == "FGD_hide_anim" then
      self:hideAnimation(payload)
    end
  end

  function layout:onExit()
    if self.isDestroyed or not self.isOnStage then return end
    self.isOnStage = false
    KVFMessages:removeListeners(self.msgTypes, self)
    for _, state in pairs(self.anims) do
      if state.isBusy then
        KVFAnimations:stopAnimation(state.id)
        state.isBusy = false
      end
    end
    self.lAnims:hide()
    self.lItems:hide()
  end

  -- What is visible and which animations are done.
  function layout:save()
    return tableDeepCopy(self.tSave)
  end

  function layout:destroy(releaseImages)
    if self.isDestroyed then return end
    self:onExit()
    for id, state in pairs(self.anims) do
      KVFAnimations:removeAnimation(state.id)
      self.anims[id] = nil
    end
    super_destroy(self, releaseImages)
  end

  return layout
end
