-- The inventory strip: the items the player carries, newest first, one per
-- slot from the left. Seven slots show; further items are clipped by the
-- strip's mask and cannot be clicked. A clicked item goes onto the cursor;
-- an item the cursor gives back returns to the first slot.

-- What the first island's tutorial teaches once an item is the player's:
-- its phase, and the bubble shown when the item has arrived in its slot.
local TUTORIAL_LESSONS = {
  ["CPN_INV__dragon charmer"] = { phase = "collector", bubble = "Dragon_A" },
  ["CPN_INV__ladder"] = { phase = "ladder", bubble = "Bridge_A" },
}

KVFSceneLayer.extend("KVFInventory", function(interface, class, superInterface, superClass)
  class.msgTypes = { "csr_item_returned", "csr_remove_item" }
  class.tutorialLessons = TUTORIAL_LESSONS
  class.slotMargin = 8

  function interface:init(id, priority, cfg)
    superInterface.init(self, id, priority)
    self.items = {}
    self.pending = {}
    -- Items on their way in (waiting, or the strip making room), first come first.
    self.arriving = {}
    -- Items shrinking away to the cursor, still in items until they have gone.
    self.leaving = {}
    -- item -> the x of the slot it stands in or is on its way to.
    self.placeX = setmetatable({}, { __mode = "k" })
    -- How far below its place the strip stands, or is sliding to (away).
    self.slideOffset = 0
    self.isBusy = false
    self.bg = KVFCpnBackground.picture(self, cfg, "CPN_INV__", "Background", 1)
    local record = KVFCpnBackground.recordOf(cfg, "Background")
    local x, y, w, h = record.x, record.y, record.w, record.h
    self.mask = KAMOScissorRect.new()
    self.mask:setRect(0, 0, w, h)
    self.mask:setLoc(x - w / 2, y - h / 2, 0)
    self.bg:setScissorRect(self.mask)
    self.stripHeight = h
    self.slotOffset = roundNP(0.9 * h, 4)
    self.noItems = math.floor(w / self.slotOffset)
    self.slotY = y
    self.slotXMin = x - w / 2 + self.slotOffset / 2 + class.slotMargin
    self.slotLocs = {}
    for n = 1, self.noItems do self.slotLocs[n] = self:slotX(n) end
    self.slotXMax = self.slotLocs[self.noItems]
  end

  function interface:slotX(n) return self.slotXMin + (n - 1) * self.slotOffset end

  -- The y of the slots where the strip stands or is sliding to.
  function interface:restY() return self.slotY + self.slideOffset end

  -- Items move to a slot of the strip wherever it stands or slides.
  local function moveToSlot(self, item, n, duration, easing, onFinish)
    local x = self:slotX(n)
    self.placeX[item] = x
    item:doAction({ x = x, y = self:restY() }, duration, 0, easing, true, onFinish)
  end

  -- The longer side becomes 0.8 of the strip's height.
  function interface:itemScale(item)
    local w, h = item:getSize()
    return self.stripHeight / math.max(w, h, 1) * 0.8
  end

  function interface:getItemIDs()
    local ids = {}
    for n, item in ipairs(self.items) do ids[n] = item.id end
    return ids
  end

  -- The items as they will stand once those on their way in have arrived:
  -- what the save keeps.
  function interface:getSavedItemIDs()
    local ids = {}
    for n = #self.arriving, 1, -1 do ids[#ids + 1] = self.arriving[n].id end
    for _, item in ipairs(self.items) do ids[#ids + 1] = item.id end
    return ids
  end

  function interface:onEnter()
    KVFMessages:addListeners(class.msgTypes, self, self.onMessage, false)
  end

  function interface:onExit()
    KVFMessages:removeListeners(class.msgTypes, self)
  end

  function interface:onMessage(msg)
    if msg.type ~= "csr_item_returned" then return end
    local item = msg.message and msg.message.item
    if item and string.find(tostring(item.id), "CPN_INV", 1, true) then self:extendItems(item, false) end
  end

  local function indexOf(list, item)
    for n, entry in ipairs(list) do
      if entry == item then return n end
    end
    return nil
  end

  local function adopt(self, item)
    for _, child in ipairs(self.children) do
      if child == item then return end
    end
    self:insertChild(item)
  end

  local function makeItem(self, id, n)
    local item = KVFSprite.new()
    item:init(id, KVFAssets:getImage(id), self:slotX(n), self:restY())
    self.placeX[item] = self:slotX(n)
    local scale = self:itemScale(item)
    item:setScl(scale, scale)
    item:setPriority(2)
    item:setScissorRect(self.mask)
    self:insertChild(item)
    return item
  end

  function interface:clearItems()
    for _, item in ipairs(self.items) do
      self:removeChild(item)
      item:destroy(false)
    end
    self.items = {}
    self.arriving = {}
    self.leaving = {}
  end

  -- The saved list, in order; ids met twice and ids without an image are
  -- skipped.
  function interface:updateItems()
    self:clearItems()
    local saved = KVFAssets:getSavedCPN() or {}
    local seen = {}
    for _, id in ipairs(saved.invItems or {}) do
      if seen[id] then
        -- a duplicate in the save keeps its first place
      elseif not KVFAssets:getImage(id) then
        KVFAssets:logSaveProblem("the inventory item '" .. tostring(id) .. "' is unknown; left out")
      else
        seen[id] = true
        self.items[#self.items + 1] = makeItem(self, id, #self.items + 1)
      end
    end
    self:updateClickable()
  end

  -- Clickable: the items within half a slot of the first to the last slot
  -- (by the slot an item stands in or is on its way to).
  function interface:updateClickable()
    local half = self.slotOffset / 2
    for _, item in ipairs(self.items) do
      local x = self.placeX[item] or item:getX()
      local shown = x >= self.slotXMin - half and x <= self.slotXMax + half
      item:setActive(shown)
      item:enableMouse(shown)
      if shown then
        item:addEventListener("mClick", self, self.onItemClick)
      else
        item:removeEventListener("mClick", self)
      end
    end
  end

  function interface:putItemInINV(item, parent)
    -- The lesson is the player's with the item, before it has flown in: a
    -- save written meanwhile keeps both.
    local lesson = TUTORIAL_LESSONS[item.id]
    if lesson and KVFTutorial.runs() then Tutorial.phases[lesson.phase] = true end
    if parent and parent ~= self then parent:removeChild(item) end
    item:setParent(nil)
    adopt(self, item)
    self:extendItems(item, true)
  end

  -- Every item moves one slot right, then the new one comes first. An item
  -- arriving while the strip is busy waits for its turn. One shrinking away
  -- to the cursor is left to go; the others move to where they stand once
  -- it has gone.
  function interface:extendItems(item, intercept)
    if not indexOf(self.arriving, item) then self.arriving[#self.arriving + 1] = item end
    if self.isBusy then
      self.pending[#self.pending + 1] = { item = item, intercept = intercept }
      return
    end
    self.isBusy = true
    lockClick()
    local staying = {}
    for _, present in ipairs(self.items) do
      if not self.leaving[present] then staying[#staying + 1] = present end
    end
    local count = #staying
    if count == 0 then
      unlockClick()
      return self:addItem(item, intercept)
    end
    for n, present in ipairs(staying) do
      moveToSlot(self, present, n + 1, 0.24, "SOFT_EASE_IN", n == count and function()
        unlockClick()
        self:addItem(item, intercept)
      end or nil)
    end
  end

  local function takeNextPending(self)
    local waiting = table.remove(self.pending, 1)
    if waiting then self:extendItems(waiting.item, waiting.intercept) end
  end

  function interface:addItem(item, intercept)
    lockClick()
    local arriving = indexOf(self.arriving, item)
    if arriving then table.remove(self.arriving, arriving) end
    table.insert(self.items, 1, item)
    adopt(self, item)
    item:setPriority(2)
    item:setVisible(true)
    local scale = self:itemScale(item)
    self.placeX[item] = self.slotXMin
    local function arrived()
      self:updateClickable()
      if not Cursor.sthIsOpened then KVFMessages:sendMessage("CPN_unlock_buttons", self, nil, true) end
      item:setScissorRect(self.mask)
      self.isBusy = false
      local lesson = TUTORIAL_LESSONS[item.id]
      if lesson and KVFTutorial.runs() then
        Tutorial.phases[lesson.phase] = true
        Tutorial:showBubble(lesson.bubble, false)
      end
      unlockClick()
      takeNextPending(self)
    end
    if intercept then
      item:setScissorRect(nil)
      item:doAction({ x = self.slotXMin, y = self:restY(), s = scale, r = 360 }, 0.7, 0, "SOFT_EASE_IN", true, arrived)
      KVFAudio:playSound("GLB_GLB__itemTOinv")
    else
      item:setScissorRect(self.mask)
      item:setLoc(self.slotXMin, self:restY())
      item:setScl(scale, scale)
      item:setRot(0)
      item:setAlpha(0)
      item:doAction({ alpha = 1 }, 0.2, 0, "SOFT_EASE_IN", true, arrived)
    end
  end

  function interface:onItemClick(event)
    if Cursor:hasItem() then
      KVFMessages:sendMessage("csr_return_item", self, nil, true)
      return
    end
    self:removeItem(event.target)
  end

  -- The item shrinks away from its slot and goes onto the cursor.
  function interface:removeItem(item)
    lockClick()
    item:removeEventListener("mClick", self)
    item:enableMouse(false)
    self.leaving[item] = true
    item:doAction({ s = 0.2, alpha = 0 }, 0.15, 0, "SOFT_EASE_IN", true, function()
      self.leaving[item] = nil
      unlockClick()
      local index = indexOf(self.items, item)
      if index then self:compressItems(index) end
      self:updateClickable()
      if KVFTutorial.runs() and item.id == "CPN_INV__dragon charmer" and Tutorial.currentID ~= "Dragon_A" then
        Tutorial:showBubble("Dragon_C", false, 0.5)
      end
      KVFMessages:sendMessage("csr_catch_item", self, { item = item, parent = self }, true)
    end)
  end

  -- The gap closes; the items then in the seven slots become clickable.
  function interface:compressItems(index)
    table.remove(self.items, index)
    local last = #self.items
    if self.isBusy or index > last then return end
    self.isBusy = true
    lockClick()
    for n = index, last do
      moveToSlot(self, self.items[n], n, 0.25, "EASE_IN", n == last and function()
        self.isBusy = false
        unlockClick()
        self:updateClickable()
        takeNextPending(self)
      end or nil)
    end
  end

  -- A whole turn for an item still turning on its way in: where it rests.
  local function restingTurn(item) return math.ceil(item:getRot() / 360 - 1e-6) * 360 end

  -- Slides the strip with its items to its place (offset 0) or offset below
  -- it, away, where it takes no input. Whatever slide or move was under way,
  -- each item goes to the slot it stands in or was on its way to, whole
  -- (an arrival ends there); one shrinking away to the cursor is left to go.
  -- callback(owner) once the strip has arrived, not when a newer slide has
  -- taken over.
  function interface:slide(offset, duration, owner, callback)
    local away = offset > 0
    self.slideOffset = offset
    if away then
      self:enableMouse(false)
      self:setActive(false)
    end
    local y = self:restY()
    for _, item in ipairs(self.items) do
      if not self.leaving[item] then
        local place = { x = self.placeX[item] or item:getX(), y = y, s = self:itemScale(item), alpha = 1,
          r = restingTurn(item) }
        item:doAction(place, duration, 0, "SOFT_EASE_IN")
      end
    end
    self.bg:doAction({ y = y }, duration, 0, "SOFT_EASE_IN", true, function(bg)
      if bg:wasActionStopped() then return end
      if not away then
        self:enableMouse(true)
        self:setActive(true)
      end
      if callback then callback(owner) end
    end)
  end

  function interface:destroy(releaseImages)
    if self.isDestroyed then return end
    self:onExit()
    self:clearItems()
    self.bg:setScissorRect(nil)
    superInterface.destroy(self, releaseImages)
  end
end)
