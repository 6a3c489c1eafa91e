-- A collector board: a round centre with one slot per part around it. The
-- parts found in the scene fly into their slots (a slot may also take an
-- inventory item the player brings); the part that fills the last slot
-- finishes the board at once (its hotspot goes, its results wait in the
-- save), then the board closes and its result actions run.
KVFSceneLayer.extend("KVFCollector", function(interface, class, superInterface, superClass)
  class.openTime = 0.24
  class.openDelay = 0.12
  class.closeTime = 0.2
  class.targetFit = 0.7
  class.resultFit = 0.8
  -- Scale steps of a part or result settling in: {relative scale, duration, easing}.
  class.bounce = { { 0.1, 0.25, "SOFT_EASE_IN" }, { -0.15, 0.1, "SOFT_EASE_OUT" }, { 0.05, 0.1, "SOFT_EASE_IN" } }
  class.resultBounce = { { 0.1, 0.15 }, { -0.15, 0.15 }, { 0.05, 0.15 } }
  -- A board is a piece of the scene: its lockClick is the pointer lock, not
  -- the layer's own click lock. The board holds the pointer through its
  -- opening and its closing: what else frees the pointer meanwhile leaves
  -- it locked.
  KVFLayout.addPieceOperations(interface)

  -- Diameters of the slot and centre pictures, from the pop-up scene's
  -- collector records.
  local function boardSizes()
    local sizes = {}
    for _, record in ipairs(KVFAssets:getPopUpsConfig().actors.COL.images) do sizes[record.id] = record.w end
    return sizes.slot, sizes.centre
  end

  -- Slot places round the centre: the first at -135 degrees (-180 with more
  -- than four slots), each next one the slot radius further, as degrees.
  function class.slotLocations(count, cx, cy, slotDiameter, centreDiameter)
    local slotRadius, centreRadius = slotDiameter / 2, centreDiameter / 2
    local first = count > 4 and -180 or -135
    local reach = centreRadius + slotRadius - 3
    local locs = {}
    for n = 1, count do
      local a = math.rad(first + (n - 1) * slotRadius)
      locs[n] = KVFPoint:new(cx + math.sin(a) * reach, cy - math.cos(a) * reach)
    end
    return locs
  end

  local function fitScale(sprite, size)
    local w, h = sprite:getSize()
    return size / math.max(w, h, 1)
  end

  local function hidden(id, image, x, y)
    local sprite = KVFSprite.new()
    sprite:init(id, image, x, y)
    sprite:setAlpha(0)
    sprite:setVisible(false)
    return sprite
  end

  function interface:init(layoutID, number, cfg, owner)
    superInterface.init(self, layoutID .. number)
    self.number = number
    self.owner = owner
    self.cfg = cfg
    self.noSlots = cfg.noSlots
    self.slotDiameter, self.centreDiameter = boardSizes()
    local partImages = {}
    for _, record in ipairs(cfg.images) do
      if record.id == "AP" then self.centreLoc = KVFPoint:new(record.x, record.y) end
      partImages[record.id] = record
    end
    self.centreLoc = self.centreLoc or KVFPoint:new(512, 384)
    local cx, cy = self.centreLoc.x, self.centreLoc.y
    self.slotLocs = class.slotLocations(self.noSlots, cx, cy, self.slotDiameter, self.centreDiameter)
    self.centre = hidden("centre", KVFAssets:getImage("POP_COL__centre"), cx, cy)
    self.centre:setPriority(1)
    self:insertChild(self.centre)
    self.slots, self.targets, self.targetSlots = {}, {}, {}
    self.foundIDs = {}
    for key, found in pairs(cfg.foundIDs or {}) do
      if found then self.foundIDs[tostring(key)] = true end
    end
    for n = 1, self.noSlots do
      local targetID = partImages[tostring(n)] and self.id .. "__" .. n or (cfg.invItems or {})[n]
      local slot = hidden(targetID, KVFAssets:getImage("POP_COL__slot"), cx, cy)
      slot:setPriority(2)
      local target = hidden("target_" .. n, KVFAssets:getImage(targetID), cx, cy)
      target:setPriority(3)
      target.isInventoryItem = not partImages[tostring(n)]
      target.fit = fitScale(target, class.targetFit * self.slotDiameter)
      target:setScl(target.fit, target.fit)
      self:insertChild(slot)
      self:insertChild(target)
      self.slots[n], self.targets[n], self.targetSlots[targetID] = slot, target, n
    end
    self.result = hidden("result", KVFAssets:getImage(self.id .. "__result"), cx, cy)
    self.result:setPriority(4)
    self.result.fit = fitScale(self.result, class.resultFit * self.centreDiameter)
    self:insertChild(self.result)
    self.nTargets = self.noSlots
    self.tgLeft = self.noSlots
    for _ in pairs(self.foundIDs) do self.tgLeft = self.tgLeft - 1 end
    self.tgActive = cfg.active ~= false
    self.isOpened, self.isOpening, self.isClosing, self.isFinished = false, false, false, false
  end

  function interface:isBusy() return self.isOpening or self.isClosing end
  function interface:isComplete() return self.tgLeft <= 0 end

  -- Where a part flies: its slot, or the centre for a part without one.
  function interface:getTargetLoc(targetID)
    local n = self.targetSlots[targetID]
    local loc = n and self.slotLocs[n] or self.centreLoc
    return loc.x, loc.y
  end

  local function isFound(self, n) return self.foundIDs[tostring(n)] == true end

  local function flyOut(self, sprite, loc, alpha, delay, onArrival)
    sprite:setLoc(self.centreLoc.x, self.centreLoc.y)
    sprite:setAlpha(0)
    sprite:setVisible(true)
    sprite:doAction({ x = loc.x, y = loc.y, alpha = alpha }, class.openTime, delay, "SOFT_EASE_IN", true, onArrival)
  end

  function interface:open()
    if not self:beginOpening() then return end
    Cursor.sthIsOpened = true
    CPN:removeSparkleHint()
    self:holdPointer()
    self:send("CPN_lock_buttons")
    self:send("HST_lock_click")
    if self.cfg.info then self:send("CPN_show_info", self.id .. "__info") end
    self:show()
    self.centre:setVisible(true)
    self.centre:setScl(0, 0)
    self.centre:doAction({ alpha = 1, s = 1 }, class.openTime, 0, "SOFT_SMOOTH")
    local fit = self.result.fit
    self.result:setScl(fit / 2, fit / 2)
    self.result:setVisible(true)
    self.result:doAction({ alpha = 0.3, s = fit }, class.openTime, 0, "SOFT_SMOOTH")
    for n = 1, self.noSlots do
      local delay = (n - 1) * class.openDelay
      local last = n == self.noSlots and function() self:onOpened() end or nil
      flyOut(self, self.slots[n], self.slotLocs[n], 1, delay)
      flyOut(self, self.targets[n], self.slotLocs[n], isFound(self, n) and 1 or 0.5, delay, last)
    end
    KVFAudio:playSound("GLB_COL__opening")
  end

  function interface:onOpened()
    if self.isDestroyed or not self.isOpening then return end
    self:setOpened(true)
    self:enableMouse(true)
    KVFMessages:addListener("csr_item_checked", self, self.onItemChecked, false)
    for n, slot in ipairs(self.slots) do
      if not isFound(self, n) then
        slot:enableMouse(true)
        slot:addEventListener("mClick", self, self.onSlotClick)
      end
    end
    self.centre:enableMouse(true)
    self.centre:addEventListener("mClick", self, self.onCentreClick)
    -- The tutorial's board shows its lesson once; the player has had it
    -- with the first part in its slot, which the save keeps together.
    if self.id == "L01_S01_COL1" and self:tutorialRuns() and not Tutorial.phases.collOpen and not self.lessonShown then
      self.lessonShown = true
      self:send("show_TUT_bubble", { id = "Collector_B" })
    end
    -- The opening's hold ends, and the plain lock of the click on a part
    -- that opened the board.
    self:releasePointer()
    self:unlockClick()
  end

  function interface:onSlotClick(event)
    self:send("csr_check_item", event.target.id)
  end

  function interface:onCentreClick() self:send("csr_return_item") end

  -- The steps of a bounce; the first may also bring the sprite to full alpha.
  local function bounce(sprite, steps, onFinish, alpha)
    for i, step in ipairs(steps) do
      sprite:queueAction({ ms = step[1], alpha = i == 1 and alpha or nil }, step[2], step[3] or "SOFT_SMOOTH")
    end
    sprite:startActionSequence(0, onFinish)
  end

  function interface:onItemChecked(msg)
    local payload = msg.message or {}
    local n = self.targetSlots[payload.id]
    if not n or isFound(self, n) then return end
    if payload.result ~= "correct" then
      self:send("csr_return_item")
      return
    end
    KVFAudio:playSound("GLB_COL__matchingItem")
    if self.id == "L01_S01_COL1" then self:send("hide_TUT_bubble") end
    self:lockClick()
    local slot, target = self.slots[n], self.targets[n]
    slot:enableMouse(false)
    slot:removeAllListeners()
    self.tgLeft = self.tgLeft - 1
    self.foundIDs[tostring(n)] = true
    if self.id == "L01_S01_COL1" and self:tutorialRuns() then Tutorial.phases.collOpen = true end
    -- Only an item from the player's hand is used up: a part that flew in
    -- from the scene leaves whatever the player has taken meanwhile.
    if msg.sender == Cursor then self:send("csr_remove_item") end
    if self:isComplete() then self:complete() end
    bounce(target, class.bounce, function() self:onPartPlaced() end, 1)
  end

  function interface:onPartPlaced()
    if self.isDestroyed then return end
    if not self:isComplete() then
      self:unlockClick()
      return
    end
    KVFAudio:playSound("GLB_COL__success")
    self.result:doAction({ alpha = 1 }, 0.5, 0, "SOFT_SMOOTH", true, function()
      bounce(self.result, class.resultBounce, function() self:close() end)
    end)
  end

  local function clicksOff(self)
    self:enableMouse(false)
    KVFMessages:removeListener("csr_item_checked", self)
    for _, sprite in ipairs({ self.centre, unpack(self.slots) }) do
      sprite:enableMouse(false)
      sprite:removeAllListeners()
    end
  end

  -- Everything back into the centre; then done(self).
  local function flyIn(self, duration, done)
    local sprites = { self.result, self.centre }
    for n = 1, self.noSlots do
      sprites[#sprites + 1] = self.slots[n]
      sprites[#sprites + 1] = self.targets[n]
    end
    local cx, cy = self.centreLoc.x, self.centreLoc.y
    if duration <= 0 then
      for _, sprite in ipairs(sprites) do
        sprite:stopAllActions()
        sprite:setLoc(cx, cy)
        sprite:setAlpha(0)
      end
      done(self)
      return
    end
    local fit = self.result.fit
    self.result:doAction({ s = 0.1, alpha = 0 }, duration, 0, "SOFT_SMOOTH")
    self.centre:doAction({ s = fit / 2, alpha = 0 }, duration, 0, "SOFT_SMOOTH")
    local lastDelay = 0
    for n = 1, self.noSlots do
      lastDelay = (n - 1) * duration / 2
      self.slots[n]:doAction({ x = cx, y = cy, alpha = 0 }, duration, lastDelay, "SOFT_EASE_IN")
      self.targets[n]:doAction({ x = cx, y = cy, alpha = 0 }, duration, lastDelay, "SOFT_EASE_IN")
    end
    self:after(lastDelay + duration, done)
  end

  function interface:close(withoutAnimation)
    if not (self.isOpened or self.isOpening) or self.isClosing then return end
    -- A board still opening is stopped on its way: it never counts as open.
    self.isClosing, self.isOpening = true, false
    Cursor.sthIsOpened = false
    self:holdPointer()
    self:send("CPN_hide_info")
    local duration = withoutAnimation and 0 or class.closeTime
    if not withoutAnimation then KVFAudio:playSound("GLB_COL__closing") end
    clicksOff(self)
    flyIn(self, duration, function() self:onClosed() end)
  end

  function interface:onClosed()
    if self.isDestroyed then return end
    for _, child in ipairs(self.children) do child:setVisible(false) end
    self.isOpened, self.isOpening, self.isClosing = false, false, false
    self:send("CPN_unlock_buttons")
    self:send("HST_unlock_click")
    -- The close's hold ends, and the plain lock of the part that filled
    -- the last slot.
    self:releasePointer()
    self:unlockClick()
    if self:isComplete() then
      self:showResult()
    else
      self:hide()
      self:send("run_sHint")
    end
  end

  -- The board finished in the save: its field off, its results pending
  -- until showResult runs them. True the first time only.
  function interface:complete()
    local result = self.cfg.result
    return self:finish(result and result.messages, "open_COL__" .. self.number)
  end

  -- The completed board's result actions run with the result picture.
  function interface:showResult()
    self:complete()
    self:deactivate()
    self.tgActive = false
    self.result:stopAllActions()
    self.result:setScl(1, 1)
    self.result:setAlpha(1)
    self.result:setVisible(true)
    self:runResults("COL", self.result)
    Cursor.sthIsOpened = false
  end

  function interface:onExit()
    if self.isOpened or self.isOpening then self:close(true) end
  end

  -- What the save keeps of an unfinished board.
  function interface:save(itemsVisible)
    local state = { itemsVisible = itemsVisible }
    if next(self.foundIDs) then state.foundIDs = tableDeepCopy(self.foundIDs) end
    return state
  end

  -- The sprites whose pictures outlive the location: the interface's slot
  -- and centre, and the inventory items a slot takes.
  function interface:sharedSprites()
    local shared = { self.centre }
    for n = 1, self.noSlots do
      shared[#shared + 1] = self.slots[n]
      if self.targets[n].isInventoryItem then shared[#shared + 1] = self.targets[n] end
    end
    return shared
  end

  function interface:destroy(releaseImages)
    if self.isDestroyed then return end
    -- Destroyed while its opening or its close still held the pointer.
    self:releasePointer()
    KVFMessages:removeListener("csr_item_checked", self)
    for _, sprite in ipairs(self:sharedSprites()) do
      self:removeChild(sprite)
      sprite:destroy(false)
    end
    superInterface.destroy(self, releaseImages)
  end
end)
