-- The base of the hidden-object games: a full-screen picture with objects to
-- find, masks to click away and an invisible return button. A found object
-- spins and flies to its entry in the panel strip (KVFGameHOGinCPN); the kind
-- (KVFGameHON, HOS, HOF, HOT) fills the strip and decides what a finished
-- flight does there. Progress lives as long as the scene: a game left
-- half-way keeps its found objects, and nothing of it but "not finished" is
-- saved.
--
-- Sections: rules (roles of the image records, flight and scale); result
-- actions; the game: building the layers; opening, listeners and clicks;
-- the strip rota of names and silhouettes; masks, the return button, the end
-- of the game.
KVFGameHOBase = {}

---------------------------------------------------------------------------
-- Rules.

-- The roles of the image records by id; the order of the tests matters
-- ("___shp" contains "___s").
function KVFGameHOBase.classify(id)
  if id == "Background" or id == "result" then return "skip" end
  if id == "ReturnHST" then return "return" end
  if string.find(id, "___shp", 1, true) then return "shape" end
  if string.find(id, "_F_", 1, true) then return "fragment" end
  local owner = string.match(id, "^(.-)___ovl")
  if owner then return "overlay", owner end
  owner = string.match(id, "^(.-)___s")
  if owner then return "shadow", owner end
  if string.find(id, "___msk", 1, true) then return "mask" end
  if string.find(id, "CPN_Background", 1, true) then return "skip" end
  return "object", id
end

-- The scale an object shrinks to at the end of its flight, as the game has
-- always computed it: a side shorter than its box also scales by its ratio.
function KVFGameHOBase.fitScale(maxW, maxH, w, h)
  local scaleW = w > maxW and maxW / w or w / maxW
  local scaleH = h > maxH and maxH / h or h / maxH
  return math.min(scaleW, scaleH)
end

-- The spin of a found object: to the right of the middle it turns back.
function KVFGameHOBase.spinOf(x)
  return x > 512 and -720 or 720
end

-- Seconds of flight for a distance: 1024 units take 4 s.
function KVFGameHOBase.flightTime(fromX, fromY, toX, toY)
  local dist = roundNP(distance(fromX, fromY, toX, toY), 2)
  return roundNP(dist * 4 / 1024, 2)
end

---------------------------------------------------------------------------
-- The game.

function KVFGameHOBase:new()
  local game = KVFLayout:new()
  local layout_init, layout_destroy = game.init, game.destroy
  KVFLayout.addPieceOperations(game)
  game.layerBG, game.layerBG_Bg, game.layerItems, game.layerCPN = nil, nil, nil, nil
  game.items, game.itemShadows, game.itemOvls = {}, {}, {}
  game.itemIDs, game.itemLocs = {}, {}
  game.itemsLeft = 0
  game.cpnItems, game.cpnLabels, game.stripShown = {}, {}, {}
  game.cpnMask = nil
  game.mskItems = {}
  game.currPrio = 0
  game.timer = nil
  game.result = nil
  game.turnDownMusicVolumePercent = 75
  game.hasListeners, game.isActivated, game.isFinished, game.isDestroyed = false, false, false, false
  game.isOpened, game.isOpening = false, false
  game.isBusy, game.returnBtnLocks = false, 0
  game.returnBtn = nil
  function game:init(id, priority, cfg)
    layout_init(self, id, priority, cfg)
    self:setType("<KVFGameHOBase>")
    self:createBGLayer()
    self:createItemsLayer()
    self:createCPNLayer()
    self:createResultItem()
    self:setActive(false)
    self:setVisible(false)
    self:guardOpening()
  end

  function game:save()
    if self.isFinished then return nil end
    return true
  end

  function game:getHintLoc()
    local locs = {}
    for _, id in ipairs(self.itemIDs) do
      local item = self.items[id]
      if item and item:getMouseEnabled() then locs[#locs + 1] = KVFPoint:new(item:getLoc()) end
    end
    return locs
  end

  function game:getIsOpened() return self.isOpened end
  function game:kind() return string.match(self.type, "^<KVFGame(HO%u)>$") end

  -------------------------------------------------------------------------
  -- Building the layers.

  local function newSprite(id, imageID, x, y, pixelPerfect)
    local sprite = KVFSprite.new()
    sprite:init(id, KVFAssets:getImage(imageID), x, y)
    sprite:enableMouse(false)
    sprite:setPixelPerfect(pixelPerfect == true)
    return sprite
  end

  function game:createBGLayer()
    self.layerBG = self:addHiddenLayer("_layerBG")
    self.layerBG_Bg = newSprite(self.id .. "__BGD", self.id .. "__Background", 512, 384)
    self.layerBG:insertChild(self.layerBG_Bg)
  end

  function game:fullID(id) return self.id .. "__" .. id end

  function game:createReturnButton(cfg)
    if self.returnBtn then return end
    local id = self:fullID("ReturnHST")
    local button = KVFButton.new()
    button:init(id, KVFAssets:getImage(id), nil, nil, cfg.x, cfg.y)
    button:setConsumesEvent(true)
    button:disable()
    button:setAlpha(0)
    button:setPixelPerfect(true)
    self.returnBtn = button
    self.layerItems:insertChild(button)
  end

  function game:createResultItem()
    local id = self.sceneCfg.resultItem
    if id then self.result = newSprite(id, id, 0, 0) end
  end

  local function sortedRecords(images)
    local records = {}
    for i, record in ipairs(images or {}) do records[i] = record end
    table.sort(records, function(a, b) return a.id < b.id end)
    return records
  end

  local function nextPriority(self)
    local priority = self.currPrio
    self.currPrio = self.currPrio + 1
    return priority
  end

  -- Shadow, object, overlay of one object, each drawn over the one before.
  local function createObject(self, set)
    if set.shadow then
      local shadow = newSprite(set.shadow.id, self:fullID(set.shadow.id), set.shadow.x, set.shadow.y)
      shadow:setPriority(nextPriority(self))
      self.layerItems:insertChild(shadow)
      self.itemShadows[self:fullID(set.object.id)] = shadow
    end
    local record = set.object
    local id = self:fullID(record.id)
    local item = newSprite(id, id, record.x, record.y, true)
    self.itemLocs[#self.itemLocs + 1] = KVFPoint:new(record.x, record.y)
    self.itemIDs[#self.itemIDs + 1] = id
    self.items[id] = item
    self.itemsLeft = self.itemsLeft + 1
    self.currPrio = self.currPrio + 1
    item:setPriority(self.currPrio)
    self.layerItems:insertChild(item)
    if set.overlay then
      local overlay = newSprite(set.overlay.id, self:fullID(set.overlay.id), set.overlay.x, set.overlay.y)
      overlay:setPriority(nextPriority(self))
      self.layerItems:insertChild(overlay)
      self.itemOvls[id] = overlay
    end
  end

  function game:createItemsLayer()
    self.currPrio = self.priority + 1
    self.layerItems = self:addHiddenLayer("_layer")
    self.itemsLeft = 0
    local sets, setOrder, masks = {}, {}, {}
    local shapes, objects = 0, 0
    local function setOf(owner)
      if not sets[owner] then
        sets[owner] = {}
        setOrder[#setOrder + 1] = owner
      end
      return sets[owner]
    end
    for _, record in ipairs(sortedRecords(self.sceneCfg.images)) do
      local role, owner = KVFGameHOBase.classify(record.id)
      if role == "return" then
        self:createReturnButton(record)
      elseif role == "shape" or role == "fragment" then
        self.cpnItems[self:fullID(record.id)] = record
        if role == "shape" then shapes = shapes + 1 end
      elseif role == "object" then
        setOf(owner).object = record
        objects = objects + 1
      elseif role == "shadow" or role == "overlay" then
        setOf(owner)[role] = record
      elseif role == "mask" then
        masks[#masks + 1] = record
      end
    end
    if shapes > 0 and shapes ~= objects then error("KVF ERROR: HOG - Wrong items or shapes number.", 0) end
    table.sort(setOrder)
    for _, owner in ipairs(setOrder) do
      if sets[owner].object then createObject(self, sets[owner]) end
    end
    for _, record in ipairs(masks) do
      local mask = newSprite(record.id, self:fullID(record.id), record.x, record.y, true)
      mask:setPriority(nextPriority(self))
      self.layerItems:insertChild(mask)
      self.mskItems[record.id] = mask
    end
  end

  function game:createCPNLayer()
    self.layerCPN = KVFGameHOGinCPN.new()
    self.layerCPN:init(self.id .. "_CPNLayer", self, self.sceneCfg)
    self.cpnMask = self.layerCPN:getMask()
  end

  -- A strip entry: clipped to the strip and added to it.
  function game:addToStrip(entry)
    entry:setScissorRect(self.cpnMask)
    self.layerCPN:addItem(entry)
  end

  -------------------------------------------------------------------------
  -- Opening, listeners and clicks.

  function game:onEnter() end

  function game:onExit()
    if self.isDestroyed then return end
    self:deactivate()
    for _, layer in ipairs({ self.layerBG, self.layerItems, self.layerCPN }) do layer:hide() end
  end

  function game:activate()
    if self.isActivated then return end
    self.isActivated = true
    for _, layer in ipairs({ self.layerBG, self.layerItems, self.layerCPN }) do layer:activate() end
  end

  function game:deactivate()
    if not self.isActivated then return end
    self.isActivated = false
    for _, layer in ipairs({ self.layerBG, self.layerItems, self.layerCPN }) do layer:deactivate() end
  end

  -- Opened through guardOpening: never twice at a time, never finished.
  -- The game holds the pointer through its opening and its closing: what
  -- else frees the pointer meanwhile leaves it locked.
  function game:open(msg)
    self:setOpened(true)
    Cursor.sthIsOpened = true
    KVFDirector:enableCheckClick()
    self:holdPointer()
    self:addListeners()
    KVFAudio:turnDownMusicVolume(self.turnDownMusicVolumePercent / 100, 0.3)
    self:activate()
    self:send("HST_lock_click_for_HOG", { type = "HOG" })
    self:send("CPN_lock_buttons", { hintOff = false, hintLock = false })
    self:send("show_curtain", { time = 0.5, alpha = 1 })
    self:after(0.6, self.fadeIn)
  end

  function game:fadeIn()
    for _, layer in ipairs({ self.layerItems, self.layerBG }) do
      layer:show()
      layer:setColor(0, 0, 0, 1)
    end
    self.layerItems:doAction({ red = 1, green = 1, blue = 1 }, 0.5, 0, "SOFT_SMOOTH")
    self.layerBG:doAction({ red = 1, green = 1, blue = 1 }, 0.5, 0, "SOFT_SMOOTH", true, function()
      self:onOpened()
    end)
    KVFMessages:sendMessage("CPN_bind_layer", self, { type = "HOG", layer = self.layerCPN })
    self:send("FGD_pause_anims", { pause = true })
  end

  function game:onOpened()
    self:addListeners()
    self:send("hide_curtain", { time = 0.2 })
    if KVFAssets:getLocationID() == "L01" then
      self:send("show_TUT_bubble", { delay = 0.5, autohide = true, id = self:kind() })
    end
    self:releasePointer()
  end

  function game:lockReturnBtn()
    self.returnBtnLocks = self.returnBtnLocks + 1
    self.isBusy = true
  end

  function game:unlockReturnBtn()
    self.returnBtnLocks = math.max(0, self.returnBtnLocks - 1)
    self.isBusy = self.returnBtnLocks > 0
  end

  local RETURN_EVENTS = { mOver = "onReturnBtnOver", mOut = "onReturnBtnOut", mClick = "onReturnBtnClick" }

  function game:addListeners()
    if self.hasListeners then return end
    self.hasListeners = true
    self.layerBG:enableMouse(false)
    self.layerBG_Bg:enableMouse(false)
    self.layerItems:enableMouse(true)
    for _, id in ipairs(self.itemIDs) do
      local item = self.items[id]
      if item then
        item:enableMouse(true)
        item:addEventListener("mClick", self, self.onItemClick)
      end
    end
    for _, mask in pairs(self.mskItems) do
      mask:addEventListener("mClick", self, self.onMaskClick)
      mask:enableMouse(true)
      self:addHandToMask(mask)
    end
    self:armSprite(self.returnBtn, RETURN_EVENTS, true)
    self.returnBtn:enable()
  end

  function game:removeListeners()
    if not self.hasListeners then return end
    self.hasListeners = false
    for _, item in pairs(self.items) do
      item:enableMouse(false)
      item:removeEventListener("mClick", self)
    end
    for _, mask in pairs(self.mskItems) do
      mask:removeEventListener("mClick", self)
      self:removeHandFromMask(mask)
    end
    self.layerItems:enableMouse(false)
    self:armSprite(self.returnBtn, RETURN_EVENTS, false)
    self.returnBtn:disable()
  end

  function game:addHandToMask(mask)
    mask:enableMouseOver(true)
    mask:addEventListener("mOver", self, self.onMouseOverMask)
    mask:addEventListener("mOut", self, self.onMouseOutMask)
  end

  function game:removeHandFromMask(mask)
    mask:removeEventListener("mOver", self)
    mask:removeEventListener("mOut", self)
    mask:enableMouseOver(false)
    self:send("csr_change_state", "")
  end

  function game:onMouseOverMask() self:send("csr_change_state", "grab") end
  function game:onMouseOutMask() self:send("csr_change_state", "") end

  -- Where a found object flies: its entry in the strip.
  function game:getItemTarget(item)
    local entry = self.layerCPN:getChildByName(item.id)
    local x, y = entry:getWorldLoc()
    return x, y
  end

  -- Objects the player has not clicked yet (those in flight are inactive).
  function game:unclickedObjects()
    local count = 0
    for _, item in pairs(self.items) do
      if item.active then count = count + 1 end
    end
    return count
  end

  function game:onItemClick(event)
    local item = event.target
    self:lockReturnBtn()
    item:enableMouse(false)
    item:removeEventListener("mClick", self)
    item:setActive(false)
    if self:unclickedObjects() == 0 then self:complete() end
    item:setPriority(self.priority + 30)
    for _, extras in ipairs({ self.itemShadows, self.itemOvls }) do
      local extra = extras[item.id]
      if extra then
        self.layerItems:removeChild(extra)
        extra:destroy()
        extras[item.id] = nil
      end
    end
    local tx, ty = self:getItemTarget(item)
    tx, ty = math.floor(tx), math.floor(ty)
    local x, y = item:getLoc()
    local scale = KVFGameHOBase.fitScale(60, 40, item:getWidth(), item:getHeight())
    local fTime = KVFGameHOBase.flightTime(x, y, tx, ty)
    item:queueAction({ ms = 0.25 }, 0.1, "SOFT_EASE_OUT")
    item:queueAction({ ms = -0.5 }, 0.2, "SOFT_EASE_IN")
    item:queueAction({ ms = 0.35 }, 0.2, "SOFT_EASE_OUT")
    item:queueAction({ ms = -0.15 }, 0.1, "SOFT_EASE_IN")
    item:queueAction({ alpha = 0.5, x = tx, y = ty, ms = -(1 - scale), r = KVFGameHOBase.spinOf(x) }, fTime,
      "SOFT_SMOOTH")
    item:queueAction({ alpha = 0 }, 0.25, "SOFT_SMOOTH")
    item:startActionSequence()
    KVFAudio:playSound("GLB_HOG__itemFound")
    self:after(0.6, function()
      local trail = KVFParticles:createSystem("HOG__found_item_trail", self.layerItems, x, y)
      KVFParticles:startSystem(trail, true, fTime + 1)
      KVFParticles:moveTo(trail, tx, ty, fTime + 0.5, KAMOEaseType.FLAT)
      KVFAudio:playSound("GLB_GLB__sparkles")
      self:after(fTime, function() self:onActionFinish(item) end)
    end)
  end

  -- What every kind does when a flight ends: the object is gone for good.
  -- Flights overlap: only the one that found the last object ends the game,
  -- so this returns whether it was that one.
  function game:finishFlight(item)
    KVFAudio:playSound("GLB_GLB__itemTOinv")
    self.itemsLeft = self.itemsLeft - 1
    item:setVisible(false)
    self.layerItems:removeChild(item)
    self.items[item.id] = nil
    item:destroy()
    return self.itemsLeft == 0
  end

  -- The base's part of a finished flight: one animation less holds the
  -- return button.
  function game:onActionFinish()
    self:unlockReturnBtn()
  end
  local base_onActionFinish = game.onActionFinish

  -------------------------------------------------------------------------
  -- The strip rota of names and silhouettes.

  -- Strips that show a few entries at a time (names, silhouettes): the kind
  -- calls useStripRota() and gives placeStripEntry(id, x, y), which puts an
  -- object's entry at x, y, and retireStripEntry(item, done), which takes a
  -- found object's entry away and then calls done(x, y) with the place it
  -- left. Only objects whose entry is shown can be clicked; an entry that
  -- leaves gives its place to the first object not shown yet.
  function game:useStripRota()
    local base_addListeners = self.addListeners
    function self:addListeners()
      base_addListeners(self)
      self:enableShownObjects()
    end
    function self:onActionFinish(item)
      local last = self:finishFlight(item)
      self:retireStripEntry(item, function(x, y) self:passStripPlace(x, y, last) end)
    end
  end

  function game:showInStrip(id, x, y)
    local entry = self:placeStripEntry(id, x, y)
    self.stripShown[id] = true
    self:addToStrip(entry)
    return entry
  end

  function game:enableShownObjects()
    for id, item in pairs(self.items) do item:enableMouse(self.stripShown[id] == true) end
  end

  -- How an entry starts before it fades in.
  function game:concealStripEntry(entry) entry:setAlpha(0) end

  -- The entry that left x, y: the next object's entry fades in there (its
  -- object clickable once it is in); then the game ends after the last
  -- object, or the flight ends as every flight does.
  function game:passStripPlace(x, y, last)
    for _, id in ipairs(self.itemIDs) do
      if not self.stripShown[id] then
        local revealed = self:showInStrip(id, x, y)
        self:concealStripEntry(revealed)
        revealed:doAction({ alpha = 1 }, 0.5, 0, "SOFT_SMOOTH", true, function()
          local object = self.items[id]
          if object and self.hasListeners then object:enableMouse(true) end
        end)
        break
      end
    end
    if last then self:onHOGComplete() else base_onActionFinish(self) end
  end

  -------------------------------------------------------------------------
  -- Masks, the return button, the end of the game.

  function game:onMaskClick(event)
    local mask = event.target
    self:lockReturnBtn()
    KVFAudio:playSound("GLB_HOG__remover")
    mask:removeEventListener("mClick", self)
    self:removeHandFromMask(mask)
    mask:setActive(false)
    mask:doAction({ alpha = 0 }, 0.5, 0, "SOFT_SMOOTH", true, function()
      self.layerItems:removeChild(mask)
      self.mskItems[mask.id] = nil
      mask:destroy()
      self:unlockReturnBtn()
    end)
  end

  function game:onReturnBtnOver()
    if self.isBusy then return end
    KVFAudio:playSound("GLB_GLB__menuOver")
    self:send("csr_change_state", "goto_D")
  end

  function game:onReturnBtnOut()
    if self.isBusy then return end
    self:send("csr_change_state", "")
  end

  function game:onReturnBtnClick()
    if self.isBusy then return end
    KVFAudio:playSound("GLB_CSR__click")
    self:hide()
  end

  -- The click on the last object finishes the game at once: its hotspot
  -- goes and its results wait as pending outcomes while the flights, the
  -- strip and the fade show it.
  function game:complete()
    return self:finish(self.sceneCfg.resultMsg, "open_HO" .. string.match(self.id, "_HO(%u)"))
  end

  function game:onHOGComplete()
    self:complete()
    self:holdPointer()
    self:send("csr_change_state", "")
    self:send("CPN_hide_info", "")
    self:send("CPN_unlock_buttons", "")
    KVFAudio:playSound("GLB_HOG__success")
    Cursor.sthIsOpened = false
    self:hide(false, true)
  end

  local function releaseLocks(self)
    self:send("FGD_pause_anims", { pause = false })
    self:send("HST_unlock_click_for_HOG", { type = "HOG" })
    self:send("CPN_unlock_buttons", "")
  end

  function game:hide(fast, showResult)
    if not self.isOpened then return end
    self:holdPointer()
    KVFDirector:disableCheckClick()
    self:removeListeners()
    if fast then
      self:send("CPN_unbind_layer", { type = "HOG", layer = self.layerCPN })
      releaseLocks(self)
      KVFAudio:revertMusicVolume(0.3)
      self:onExit()
      self:releasePointer()
      self:setOpened(false)
      return
    end
    KVFAudio:revertMusicVolume(0.3)
    self.layerItems:doAction({ red = 0, green = 0, blue = 0 }, 0.5, 0, "SOFT_SMOOTH")
    self.layerBG:doAction({ red = 0, green = 0, blue = 0 }, 0.5, 0, "SOFT_SMOOTH", true, function()
      self:send("hide_curtain", { time = 0.5 })
      releaseLocks(self)
      self:onExit()
      Cursor.sthIsOpened = false
      self:setOpened(false)
      self:after(0.6, function()
        self:releasePointer()
        if showResult then
          self:showResult()
        else
          self:send("run_sHint", "")
        end
      end)
    end)
    self:send("show_curtain", { alpha = 1, time = 0.5 })
    self:send("CPN_unbind_layer", { type = "HOG", layer = self.layerCPN })
  end

  function game:showResult()
    self:runResults("HOG", self.result, 0.3)
    self.result = nil
    for id, mask in pairs(self.mskItems) do
      self.layerItems:removeChild(mask)
      mask:destroy()
      self.mskItems[id] = nil
    end
  end

  function game:destroy()
    if self.isDestroyed then return end
    self:hide(true)
    self:stopDelays()
    -- Destroyed while its close still held the pointer.
    self:releasePointer()
    self.layerCPN:destroy()
    if self.result then self.result:destroy() end
    self.items, self.itemShadows, self.itemOvls, self.mskItems, self.cpnItems, self.cpnLabels = {}, {}, {}, {}, {},
      {}
    self.stripShown = {}
    self.returnBtn, self.result = nil, nil
    layout_destroy(self)
  end

  return game
end
