-- The hatch of the hold: the cargo key put in and turned four times.
KVFZoom__hold_opening = {}

function KVFZoom__hold_opening:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__hold_opening>")
    for n = 1, 4 do self:createItem("shadow" .. n) end
    self:createItem("key")
  end

  function zoom:armStep(step)
    if step == 0 then
      self:showOnly()
      self:armBackground(self.onKeyUse)
    else
      self:showOnly("key", "shadow" .. step)
      self.items.key:setRot((step - 1) * 45)
      self:arm(self.items.key, self.onKeyClick)
    end
  end

  function zoom:onKeyUse() self:checkItem("CPN_INV__cargo key", self.putKey) end

  function zoom:putKey()
    self:commitStep(1)
    self:disarmBackground()
    KVFAudio:playSound("GLB_ZOM__key")
    self.items.shadow1:doAction({ alpha = 1 }, 0.75, 0, "SOFT_EASE_OUT")
    self.items.key:doAction({ alpha = 1 }, 0.75, 0, "SOFT_EASE_OUT", true, function() self:setStep(1) end)
  end

  function zoom:onKeyClick()
    local key, step = self.items.key, self.savePhase
    self:lockClick()
    if step < 3 then
      self:commitStep(step + 1)
    else
      self:complete()
    end
    self:disarm(key)
    KVFAudio:playSound("GLB_ZOM__key")
    self.items["shadow" .. step]:doAction({ alpha = 0 }, 0.5)
    self.items["shadow" .. step + 1]:doAction({ alpha = 1 }, 0.5)
    key:doAction({ r = step * 45 }, 0.5, 0, "SOFT_SMOOTH", true, function()
      if step < 3 then return self:setStep(step + 1) end
      KVFAudio:playSound("GLB_MNG__hole")
      self.items.shadow4:doAction({ alpha = 0 }, 0.5, 1)
      key:doAction({ alpha = 0 }, 0.5, 1)
      self:performWithDelay(3.5, self.onGameCompleted)
    end)
  end

  return zoom
end
