-- The stone dragon of the captain's cabin: two medallions set in their
-- places wake it, and it flies away in a glow.
KVFZoom__dragon_release = {}

local SHELF = { medallionA = { 746, 470 }, medallionB = { 309, 472 } }

function KVFZoom__dragon_release:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__dragon_release>")
    self:createItem("dragon")
    self:createAnimation("anim_dragon", false)
    self:createItem("glow"):setBlendMode(KAMOProp.GL_SRC_ALPHA, KAMOProp.GL_ONE)
    self:createItem("medallionA")
    self:createItem("medallionB")
  end

  function zoom:armStep(step)
    self.placed = {}
    for name, at in pairs(SHELF) do self.items[name]:setLoc(at[1], at[2]) end
    if step == 0 then
      self:showOnly("dragon", "medallionA")
      self:armBackground(self.onMedallionUse)
    else
      self:showOnly("dragon", "medallionA", "medallionB")
      for name in pairs(SHELF) do self:armMedallion(self.items[name]) end
    end
  end

  function zoom:onMedallionUse(event)
    self.dropAt = { event.x, event.y }
    self:checkItem("CPN_INV__silver medallion", self.dropMedallion)
  end

  function zoom:dropMedallion()
    self:commitStep(1)
    local medallion = self.items.medallionB
    KVFAudio:playSound("GLB_HOG__remover")
    medallion:setLoc(self.dropAt[1], self.dropAt[2])
    medallion:doAction({ alpha = 1 }, 0.3, 0, "SOFT_SMOOTH", true, function()
      medallion:doAction({ y = SHELF.medallionB[2] }, 1, 0, "SHARP_EASE_IN", true, function() self:setStep(1) end)
    end)
  end

  function zoom:armMedallion(item) self:armDrag(item, self.onGrab, self.onDrag, self.onDrop) end

  function zoom:onGrab(event)
    local item = event.target
    local x, y = item:getLoc()
    self.held = { item = item, dx = event.x - x, dy = event.y - y }
    item:setPriority(100)
    KVFAudio:playSound("GLB_COL__matchingItem")
  end

  function zoom:onDrag(event)
    local held = self.held
    if held and held.item == event.target then held.item:setLoc(event.x - held.dx, event.y - held.dy) end
  end

  function zoom:onDrop(event)
    local held = self.held
    if not held or held.item ~= event.target then return end
    self.held = nil
    local item = held.item
    item:setPriority(90)
    local target = self:getElementConfig(item.name)
    if item:isInside(target.x, target.y) then
      self:disarm(item)
      KVFAudio:playSound("GLB_GLB__itemTOinv")
      self.placed[item.name] = true
      -- The second medallion in place finishes the close-up at once.
      if self.placed.medallionA and self.placed.medallionB then self:complete() end
      item:doAction({ x = target.x, y = target.y }, 0.35, 0, "SOFT_SMOOTH", true, function()
        if self.placed.medallionA and self.placed.medallionB then self:wake() end
      end)
    else
      KVFAudio:playSound("GLB_CSR__itemReturn")
      item:doAction({ y = SHELF[item.name][2] }, 0.35)
    end
  end

  function zoom:wake()
    self:lockClick()
    self:complete()
    KVFMessages:sendMessage("CPN_hide_info", self, nil, true)
    self:performWithDelay(1.5, function()
      self.items.medallionA:doAction({ alpha = 0 }, 0.3)
      self.items.medallionB:doAction({ alpha = 0 }, 0.3)
      KVFAudio:playSound("GLB_COL__opening")
      self:showAnim("anim_dragon")
      self:playAnim("anim_dragon", false, self.glow)
    end)
  end

  function zoom:glow()
    local glow = self.items.glow
    KVFAudio:playSound("GLB_GLB__dragon", true)
    KVFAudio:playSound("GLB_GLB__sparkles", true)
    local glowAt = self:getElementConfig("glow")
    self:runParticles(self.id .. "__mist", glowAt.x, glowAt.y, 7, true)
    glow:doAction({ alpha = 1 }, 4, 0, "SOFT_SMOOTH", true, function()
      self.items.dragon:doAction({ alpha = 0 }, 3.5)
      self:hideAnim("anim_dragon", 3.5)
      glow:doAction({ alpha = 0 }, 3.6, 0, "SOFT_SMOOTH", true, function()
        KVFAudio:stopSound("GLB_GLB__dragon")
        KVFAudio:stopSound("GLB_GLB__sparkles")
        self:performWithDelay(1.5, self.onGameCompleted, 0.5)
      end)
    end)
  end

  return zoom
end
