-- The ship's flag: tied to the rope, then hoisted by eleven turns of the winch.
KVFZoom__bandera = {}

local TURNS = 10

function KVFZoom__bandera:new()
  local zoom = KVFZoomBase:new()
  local super_init, super_hide = zoom.init, zoom.hide

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__bandera>")
    self:createAnimation("anim_flag", false, true)
    self:createAnimation("anim_winch", false, true)
    self:createItem("knob")
  end

  function zoom:armStep(step, opening)
    self.turns = 0
    self:showOnly()
    if opening then
      self.items.knob:doAction({ alpha = 1 }, 0.6)
      self:showAnim("anim_winch", 0.6)
      if step == 1 then self:showAnim("anim_flag", 0.6) end
    end
    if step == 0 then
      self:armBackground(self.onFlagUse)
    else
      self.items.knob:setAlpha(1)
      self:arm(self.items.knob, self.onKnobClick)
    end
  end

  function zoom:hide(closingTime)
    if not self.isOpened then return end
    self.items.knob:doAction({ alpha = 0 }, 0.6)
    self:hideAnim("anim_winch", 0.6)
    self:hideAnim("anim_flag", 0.6)
    super_hide(self, closingTime)
  end

  function zoom:onFlagUse() self:checkItem("CPN_INV__bandera", self.tieFlag) end

  function zoom:tieFlag()
    self:commitStep(1)
    KVFAudio:playSound("GLB_MNG__stitch")
    self:showAnim("anim_flag", 1)
    self:performWithDelay(1.2, function() self:setStep(1) end)
  end

  function zoom:onKnobClick()
    self.turns = self.turns + 1
    self:lockClick()
    if self.turns > TURNS then
      self:disarmAll()
      self:complete()
      self:hideAnim("anim_winch", 0.7)
      return self:performWithDelay(1.5, self.onGameCompleted, 0.5)
    end
    KVFAudio:playSound("GLB_ZOM__key", true)
    if self.turns == 1 then
      self:playAnim("anim_flag", true)
    else
      KVFAnimations:resumeAnimation(self.anims.anim_flag)
    end
    self:playAnim("anim_winch", false, function()
      KVFAudio:stopSound("GLB_ZOM__key")
      KVFAnimations:pauseAnimation(self.anims.anim_flag)
      self:unlockClick()
    end)
  end

  return zoom
end
