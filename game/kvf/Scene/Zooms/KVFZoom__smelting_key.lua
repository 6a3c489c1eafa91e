-- The key in the candle: the tavern matches light it, the wax melts away,
-- and the tweezers pick the key out.
KVFZoom__smelting_key = {}

function KVFZoom__smelting_key:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__smelting_key>")
    self:createItem("key")
    self:createItem("candle")
    self:createItem("match")
    self:createAnimation("anim_tweezers", false)
  end

  function zoom:armStep(step)
    if step == 0 then
      self:showOnly("key", "candle")
      self:arm(self.items.candle, self.onCandleClick)
    else
      self:showOnly("key")
      self:arm(self.items.key, self.onKeyClick)
    end
  end

  function zoom:onCandleClick() self:checkItem("CPN_INV__tavern matches", self.lightCandle, "return") end

  -- A particle system riding on a holder.
  function zoom:carried(configID, holder, duration)
    local x, y = holder:getLoc()
    local id = self:runParticles(configID, x, y, duration)
    local emitter = KVFParticles:getEmitter(id)
    emitter:setParent(holder)
    emitter:setLoc(0, 0, 0)
    return id
  end

  -- The candle is lit for good from here: the scene's candle melts away
  -- as the close-up shows it.
  function zoom:lightCandle()
    self:commitStep(1)
    self:disarm(self.items.candle)
    KVFMessages:sendMessage("FGD_hide_item", self, { id = "candle", time = 9 }, true)
    KVFMessages:sendMessage("CPN_hide_info", self, nil, true)
    KVFAudio:playSound("GLB_ZOM__match")
    local holder = KAMOTransform.new()
    holder:setLoc(185, 127, 0)
    self.holder = holder
    self:carried(self.id .. "__match", holder, 3)
    holder:seekLoc(425, 150, 0, 3, KAMOEaseType.SOFT_SMOOTH)
    local match = self.items.match
    match:setAlpha(1)
    match:doAction({ x = 350, y = 133 }, 3, 0, "SOFT_SMOOTH", true, function()
      match:doAction({ mx = -300 }, 2, 1.5)
    end)
    self:performWithDelay(3, self.meltWax)
  end

  function zoom:meltWax()
    local fire = self:carried(self.id .. "__candle_fire", self.holder, 10)
    KVFAudio:playSound("GLB_GLB__fire", true)
    self:performWithDelay(6, function()
      KVFAudio:stopSound("GLB_GLB__fire")
      KVFAudio:playSound("GLB_ZOM__sss")
      self.holder:moveLoc(0, -90, 0, 3, KAMOEaseType.SOFT_SMOOTH)
      self.items.candle:doAction({ alpha = 0 }, 3, 0, "SOFT_SMOOTH", true, function()
        KVFParticles:destroySystem(fire)
        self.holder = nil
        KVFMessages:sendMessage("CPN_show_info", self, self.id .. "__info2", true)
        self:setStep(1)
      end)
    end)
  end

  function zoom:showInfo2() KVFMessages:sendMessage("CPN_show_info", self, self.id .. "__info2", true) end

  function zoom:onKeyClick() self:checkItem("CPN_INV__tweezers", self.pickKey, nil, self.showInfo2) end

  function zoom:pickKey()
    self:complete()
    self:showAnim("anim_tweezers")
    self:playAnim("anim_tweezers", false, function() self:performWithDelay(2, self.onGameCompleted) end)
    self:after(1, function()
      KVFAudio:playSound("GLB_ZOM__key")
      self.items.key:setAlpha(0)
    end)
  end

  return zoom
end
