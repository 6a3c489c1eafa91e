-- The collectors' parts lying in the scene, with their shadows and
-- overlays. A click on a part opens its board and sends the part along a
-- sparkling trail into its slot.
KVFSceneLayer.extend("KVFCollectorItems", function(interface, class, superInterface, superClass)
  class.trailDelay = 0.45
  class.minFlight = 0.5
  class.slowFlight = 0.8
  class.returnTime = 0.125
  -- Draw order inside the layer: shadows under parts, overlays over them.
  class.priorities = { s = 1, part = 2, ovl = 3 }
  class.msgTypes = { "csr_item_returned", "csr_item_caught" }

  -- "4" -> "4", "part"; "4___s" -> "4", "s"; "4___ovl" -> "4", "ovl".
  function class.parsePart(id)
    local number, kind = string.match(id, "^(.-)___(%a+)$")
    if number then return number, kind end
    return id, "part"
  end

  -- Seconds a part needs to reach its slot from that far away.
  function class.flightTime(distance)
    local time = roundNP(distance * 4 / 1024, 2)
    if time < class.minFlight then time = class.slowFlight end
    return time
  end

  -- items: {collector, id, x, y, visible} records; owner: the collectors layout.
  function interface:init(id, owner, items)
    superInterface.init(self, id)
    self.owner = owner
    self.parts = {}
    self.extras = {}
    for _, record in ipairs(items) do self:createItem(record) end
    self:addEventListener("mClick", self, self.onLayerClick)
  end

  function interface:createItem(record)
    local spriteID = self.owner.id .. record.collector .. "__" .. record.id
    local number, kind = class.parsePart(record.id)
    local sprite = KVFSprite.new()
    sprite:init(spriteID, KVFAssets:getImage(spriteID), record.x, record.y)
    sprite:setPixelPerfect(true)
    sprite:setPriority(class.priorities[kind] or class.priorities.part)
    sprite:setVisible(record.visible)
    sprite.collector, sprite.partNumber, sprite.home, sprite.itemsLayer = record.collector, number, record, self
    self:insertChild(sprite)
    if kind == "part" then
      self.parts[spriteID] = sprite
      sprite:addEventListener("mClick", self, self.onItemClick)
    else
      self.extras[#self.extras + 1] = sprite
    end
  end

  -- The shadow and overlay of a part.
  function interface:extrasOf(part)
    local list = {}
    for _, sprite in ipairs(self.extras) do
      if sprite.collector == part.collector and sprite.partNumber == part.partNumber then list[#list + 1] = sprite end
    end
    return list
  end

  -- Parts of collector n take clicks while that board is active.
  function interface:enableCollector(n, enable)
    for _, part in pairs(self.parts) do
      if part.collector == n then part:enableMouse(enable and part:getVisible()) end
    end
  end

  function interface:showItems(n, duration)
    for _, sprite in ipairs(self.children) do
      if sprite.collector == n and not sprite:getVisible() then
        sprite:setVisible(true)
        if duration and duration > 0 then
          sprite:setAlpha(0)
          sprite:doAction({ alpha = 1 }, duration, 0, "SOFT_SMOOTH")
        end
      end
    end
  end

  function interface:onItemClick(event)
    if self.owner:isBusy() then return end
    if Cursor:hasItem() then
      KVFMessages:sendMessage("csr_return_item", self, nil, true)
      self.owner:closeOpened()
      return
    end
    local part = event.target
    local x, y = part:getLoc()
    part:enableMouse(false)
    self:enableMouse(false)
    lockClick()
    local board = self.owner:openCollectorByIndex(part.collector)
    KVFAudio:playSound("GLB_CSR__click")
    self:vanish(part)
    performWithDelayTmp(self, class.trailDelay, function() self:sendToSlot(board, part.id, x, y) end)
  end

  -- The part settles with a little bounce, then fades and is gone.
  function interface:vanish(part)
    self.parts[part.id] = nil
    for _, step in ipairs(KVFCollector.bounce) do part:queueAction({ ms = step[1] }, step[2], "SOFT_SMOOTH") end
    part:queueAction({ alpha = 0 }, 0.3, "SOFT_SMOOTH")
    part:startActionSequence(0, function()
      self:removeChild(part)
      part:destroy(false)
    end)
    for _, extra in ipairs(self:extrasOf(part)) do
      extra:doAction({ alpha = 0 }, 0.25, 0, "SOFT_EASE_IN", true, function()
        for i, sprite in ipairs(self.extras) do
          if sprite == extra then
            table.remove(self.extras, i)
            break
          end
        end
        self:removeChild(extra)
        extra:destroy(false)
      end)
    end
  end

  -- A sparkling trail from where the part lay to its slot; the board
  -- takes the part just before the trail arrives.
  function interface:sendToSlot(board, partID, x, y)
    if self.isDestroyed then return end
    local tx, ty = board:getTargetLoc(partID)
    local time = class.flightTime(distance(x, y, tx, ty))
    local trail = KVFParticles:createSystem("HOG__found_item_trail", board, x, y)
    KVFParticles:startSystem(trail)
    KVFParticles:moveTo(trail, tx, ty, time, AnimEaseTypes.FLAT)
    KVFAudio:playSound("GLB_GLB__sparkles", true)
    performWithDelayTmp(self, time - 0.1, function()
      KVFAudio:stopSound("GLB_GLB__sparkles")
      KVFAudio:playSound("GLB_GLB__itemTOinv")
      KVFMessages:sendMessage("csr_item_checked", self, { id = partID, result = "correct" }, true)
      self:enableMouse(true)
    end)
    performWithDelayTmp(self, time + 0.5, function() KVFParticles:destroySystem(trail) end)
  end

  -- A click beside the parts while a board is open closes it.
  function interface:onLayerClick()
    local open = self.owner:openedCollector()
    if not open or self.owner:isBusy() then return end
    KVFMessages:sendMessage("csr_return_item", self, nil, true)
    open:close()
  end

  function interface:onEnter()
    KVFMessages:addListeners(class.msgTypes, self, self.onMessage, false)
  end

  function interface:onExit()
    KVFMessages:removeListeners(class.msgTypes, self)
  end

  -- A part the cursor gave back returns to its place.
  function interface:putBack(part)
    local home = part.home
    part:setLoc(home.x, home.y)
    part:setScl(1, 1)
    part:setPriority(class.priorities.part)
    part:setAlpha(0)
    part:setVisible(true)
    part:enableMouse(true)
    self:insertChild(part)
    self.parts[part.id] = part
    part:doAction({ alpha = 1 }, class.returnTime, 0, "SOFT_EASE_IN", true, unlockClick)
  end

  function interface:onMessage(msg)
    if msg.type == "csr_item_caught" then
      self:enableMouse(true)
      return
    end
    local item = (msg.message or {}).item
    if item and item.itemsLayer == self and not string.find(item.id, "CPN_INV", 1, true) then self:putBack(item) end
  end

  function interface:getHintLoc()
    local locs = {}
    for _, sprite in ipairs(self.children) do
      if self.parts[sprite.id] and sprite:getMouseEnabled() and sprite:getVisible() then
        local x, y = sprite:getLoc()
        locs[#locs + 1] = { x = x, y = y }
      end
    end
    return locs
  end
end)
