-- The software cursor: one sprite per state, following the pointer, and the
-- inventory item the player carries on it. Its replies to the bus go out at
-- once; while an item animation runs it ignores every message.
KVFCursor = {}

KVFCursor.stateIDs = { "default", "grab", "zoom", "goto_U", "goto_D", "goto_L", "goto_R", "make", "hidden" }
KVFCursor.animTime = 0.12

function KVFCursor:new()
  local cursor = KVFLayout:new()
  local super_init, super_onEnter, super_onExit, super_destroy = cursor.init, cursor.onEnter, cursor.onExit,
    cursor.destroy
  cursor.isInit = false
  cursor.isBusy = false
  cursor.csrLayer = nil
  cursor.item = nil
  -- A used item shrinking away: no longer the player's, only its picture.
  cursor.usedItem = nil
  -- The item a swap catches once the carried one is back.
  cursor.nextItem = nil
  cursor.slotDims = KVFRect:new(0, 0, 60, 60)
  cursor.slotOffset = KVFPoint:new(78, 62)
  cursor.states = {}
  cursor.stateIDs = KVFCursor.stateIDs
  cursor.currState = nil
  cursor.currStateID = nil
  cursor.listenerIDs = { "csr_change_state", "csr_catch_item", "csr_return_item", "csr_check_item", "csr_remove_item",
    "csr_holds_item" }
  cursor.sthIsOpened = false
  cursor.isFrozen = false

  function cursor:init(id, priority)
    if self.isInit then return end
    self.isInit = true
    super_init(self, id .. "_CSR", priority, KVFAssets:getCursorConfig())
    self.csrLayer = KVFSceneLayer.new()
    self.csrLayer:init(self.id .. "_csrLayer")
    self:addLayer(self.csrLayer, nil, true, true, true)
    for _, record in ipairs(self.sceneCfg.actors.STA.images) do
      local sprite = KVFSprite.new()
      sprite:init(record.id, KVFAssets:getImage("CSR_STA__" .. record.id), 0, 0)
      sprite:setConsumesEvent(false)
      self.states[record.id] = sprite
    end
    self:changeState(self.stateIDs[1])
    KVFMessages:addListeners(self.listenerIDs, self, self.onMessage, false)
  end

  function cursor:getLayer() return self.csrLayer end
  function cursor:hasItem() return self.item ~= nil end

  -- The items on the cursor that are still the player's, for the save: the
  -- carried one (also while it shrinks on its way back) and the one a swap
  -- catches next.
  function cursor:heldItems()
    local items = {}
    if self.item then items[#items + 1] = self.item end
    if self.nextItem then items[#items + 1] = self.nextItem end
    return items
  end

  function cursor:changeState(id)
    if id == nil or id == "" then id = self.stateIDs[1] end
    if id == self.currStateID then return end
    if self.currState then self.csrLayer:removeChild(self.currState) end
    self.currStateID = id
    self.currState = self.states[id]
    if not self.currState then return end
    local x, y = KVFEnvironment:getPointerLoc()
    self.currState:setPriority(self.priority + 10)
    self.currState:setPiv(5, 5)
    self.currState:setLoc(x, y)
    self.currState:setVisible(true)
    self.csrLayer:insertChild(self.currState)
  end

  function cursor:update()
    if self.isFrozen or not self.currState then return end
    self.currState:setLoc(KVFEnvironment:getPointerLoc())
  end

  function cursor:onEnter()
    self.csrLayer:show()
    super_onEnter(self)
  end

  function cursor:onExit()
    self.csrLayer:hide()
    super_onExit(self)
  end

  local function lockClicks(self, lock)
    if self.sthIsOpened then return end
    local suffix = lock and "lock_click" or "unlock_click"
    KVFMessages:sendMessage("CPN_" .. suffix, self, nil, true)
    KVFMessages:sendMessage("HST_" .. suffix, self, nil, true)
  end

  -- The item scaled to fit the 60 by 60 slot by its longer side.
  function cursor:itemScale(item)
    local w, h = item:getSize()
    return w > h and self.slotDims.w / w or self.slotDims.h / h
  end

  function cursor:catchItem(parent, item)
    if self.isBusy then return end
    self.isBusy = true
    self.item = item
    KVFDirector:enablePointerLock(true)
    KVFAudio:playSound("GLB_CSR__itemIntake")
    self:changeState("withItem")
    local scale = self:itemScale(item)
    lockClicks(self, true)
    if parent then parent:removeChild(item) end
    item:setPriority(self.priority + 1)
    item:setScissorRect(nil)
    self.csrLayer:insertChild(item)
    item:setParent(self.currState)
    item:setLoc(self.slotOffset.x, self.slotOffset.y)
    item:doAction({ alpha = 1, s = scale }, KVFCursor.animTime, 0, "SOFT_EASE_IN", true, function()
      KVFDirector:enablePointerLock(false)
      KVFMessages:sendMessage("csr_item_caught", self, { item = item }, true)
      self.isBusy = false
    end)
  end

  -- The item shrinks away, then done(item) runs.
  local function shrinkItem(self, item, ease, done)
    self.isBusy = true
    item:doAction({ alpha = 0, s = 0.2 }, KVFCursor.animTime, 0, ease, true, function()
      self.csrLayer:removeChild(item)
      done(item)
    end)
  end

  function cursor:returnItem()
    if not self.item or self.isBusy then return end
    KVFDirector:enablePointerLock(true)
    KVFAudio:playSound("GLB_CSR__itemReturn")
    shrinkItem(self, self.item, "SOFT_EASE_IN", function(item)
      KVFDirector:enablePointerLock(false)
      lockClicks(self, false)
      KVFMessages:sendMessage("csr_item_returned", self, { item = item }, true)
      self.item = nil
      self:changeState(self.stateIDs[1])
      self.isBusy = false
    end)
  end

  -- The piece that asked has taken the item: it is no longer carried from
  -- this moment (a save made meanwhile does not give it back), and only its
  -- picture shrinks away.
  function cursor:removeItem()
    if not self.item or self.isBusy then return end
    self.usedItem, self.item = self.item, nil
    shrinkItem(self, self.usedItem, "SOFT_EASE_IN", function(item)
      item:destroy(false)
      self.usedItem = nil
      lockClicks(self, false)
      self:changeState(self.stateIDs[1])
      self.isBusy = false
    end)
  end

  -- Another item caught while one is carried: the first goes back to its
  -- owner, then the message is handled again and catches the second. The
  -- clicks stay locked by the first catch until its item is back, so the
  -- panel's and the hotspots' lock counts stay balanced.
  function cursor:swapItems(msg)
    if not self.item or self.isBusy then return end
    -- The bus clears a message delivered at once: keep what it asked.
    msg = { type = msg.type, sender = msg.sender, message = msg.message }
    self.nextItem = msg.message.item
    KVFDirector:enablePointerLock(true)
    shrinkItem(self, self.item, "SOFT_SMOOTH", function(item)
      lockClicks(self, false)
      KVFMessages:sendMessage("csr_item_returned", self, { item = item }, true)
      self.item, self.nextItem = nil, nil
      self.currStateID = nil
      KVFDirector:enablePointerLock(false)
      self.isBusy = false
      self:onMessage(msg)
    end)
  end

  -- The misclick penalty: the cursor flies off spinning and comes back.
  function cursor:freeze()
    local sprite = self.currState
    KVFDirector:enablePointerLock(true)
    self.isFrozen = true
    KVFAudio:playSound("GLB_CSR__freeze")
    if not sprite then
      self.isFrozen = false
      KVFDirector:enablePointerLock(false)
      return
    end
    local x, y = math.random(100, 900), math.random(100, 500)
    sprite:doAction({ x = x, y = y, r = 720, alpha = 0.5 }, 1, 0, "SOFT_EASE_OUT", true, function()
      local px, py = KVFEnvironment:getPointerLoc()
      sprite:doAction({ x = px, y = py, alpha = 1 }, 1, 0, "SOFT_EASE_IN", true, function()
        local nx, ny = KVFEnvironment:getPointerLoc()
        sprite:doAction({ x = nx, y = ny }, 0.2, 0, "SOFT_EASE_OUT", true, function()
          sprite:stopAllActions()
          sprite:setRot(0)
          KVFDirector:enablePointerLock(false)
          self.isFrozen = false
        end)
      end)
    end)
  end

  function cursor:onMessage(msg)
    if self.isBusy then return end
    local kind, payload = msg.type, msg.message
    if kind == "csr_change_state" then
      if not self.item then self:changeState(payload) end
    elseif kind == "csr_holds_item" then
      KVFMessages:sendMessage("csr_holds_item_respond", self, self.item and "yes" or "no", true)
    elseif kind == "csr_catch_item" then
      if self.item then
        self:swapItems(msg)
      else
        self:catchItem(payload.parent, payload.item)
      end
    elseif kind == "csr_check_item" then
      local result = self.item and self.item.id == payload and "correct" or "wrong"
      KVFMessages:sendMessage("csr_item_checked", self, { id = payload, result = result }, true)
    elseif kind == "csr_return_item" then
      self:returnItem()
    elseif kind == "csr_remove_item" then
      self:removeItem()
    end
  end

  function cursor:destroy()
    if self.isDestroyed then return end
    KVFMessages:removeListeners(self.listenerIDs, self)
    for _, field in ipairs({ "item", "usedItem" }) do
      if self[field] then
        self[field]:destroy(false)
        self[field] = nil
      end
    end
    for id, sprite in pairs(self.states) do
      if sprite ~= self.currState then sprite:destroy(false) end
      self.states[id] = nil
    end
    super_destroy(self, false)
  end

  return cursor
end
