-- The cold kettle: water from the pail, then the fire under it.
KVFZoom__boiling_water = {}

function KVFZoom__boiling_water:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init
  zoom.firstRunMessages = { { "activate_HST", { id = "open_ZOM__1" } }, { "activate_HST", { id = "open_COL__2" } } }

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__boiling_water>")
    self:createAnimation("anim_pail", false, false)
    self:createAnimation("anim_water", false, true)
    self:createAnimation("anim_fire", false, true)
  end

  function zoom:armStep(step)
    if step == 0 then
      self:armBackground(self.onPailUse)
    else
      self:showAnim("anim_water")
      self:playAnim("anim_water", true)
      self:armBackground(self.onFireUse)
    end
  end

  function zoom:onPailUse() self:checkItem("CPN_INV__pail", self.pourWater) end

  -- The pail's animation and the water's filling both end before step 1.
  function zoom:pourWater()
    self:commitStep(1)
    self:disarmBackground()
    local done = self:joined(2, function() self:setStep(1) end)
    self:playAnim("anim_pail", false, done)
    self:performWithDelay(2.5, function()
      self:showAnim("anim_water", 3)
      self:runParticles("L01_S02_ZOM2__water", 490, 80, 3)
      KVFAudio:playSound("GLB_ZOM__water", true)
      self:performWithDelay(3, function()
        KVFAudio:stopSound("GLB_ZOM__water")
        self:playAnim("anim_water", true)
        done()
      end)
    end)
  end

  function zoom:onFireUse() self:checkItem("CPN_INV__fireplace", self.lightFire) end

  function zoom:lightFire()
    self:complete()
    self:disarmBackground()
    self:playAnim("anim_fire", true)
    KVFAudio:playSound("GLB_GLB__fire", true)
    self:performWithDelay(5, function()
      self:hideAnim("anim_fire", 0.9, "SOFT_EASE_IN")
      self:hideAnim("anim_water", 0.9, "SOFT_EASE_IN")
      KVFAudio:stopSound("GLB_GLB__fire")
      self:onGameCompleted(2)
    end)
  end

  return zoom
end
