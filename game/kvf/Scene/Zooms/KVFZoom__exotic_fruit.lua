-- The blue stone's hiding place: three plants rustle and can be played again;
-- the fourth opens and shows the target.
KVFZoom__exotic_fruit = {}

local SPOTS = { a1_HST = "anim1", a2_HST = "anim2", a3_HST = "anim3", ok_HST = "anim4" }

function KVFZoom__exotic_fruit:new()
  local zoom = KVFZoomBase:new()
  local super_init, super_hide = zoom.init, zoom.hide

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__exotic_fruit>")
    self:createItem("target")
    for spot, anim in pairs(SPOTS) do
      self:createAnimation(anim, false)
      self:createItem(spot):setPixelPerfect(true)
    end
  end

  function zoom:armStep(step)
    self:showOnly(step == 1 and "target" or nil)
    for spot, anim in pairs(SPOTS) do
      self:showAnim(anim)
      if step == 0 then self:arm(self.items[spot], self.onSpotClick) end
    end
    if step == 1 then self:arm(self.items.target, self.onTargetClick) end
  end

  function zoom:hide(closingTime)
    if not self.isOpened then return end
    for _, anim in pairs(SPOTS) do self:hideAnim(anim, 0.3) end
    super_hide(self, closingTime)
  end

  function zoom:onSpotClick(event)
    local spot = event.target.name
    KVFAudio:playSound("GLB_ZOM__rustle")
    if spot ~= "ok_HST" then return self:playAnim(SPOTS[spot]) end
    self:lockClick()
    self:commitStep(1)
    self:playAnim(SPOTS[spot], false, function()
      self.items.target:setAlpha(1)
      self:setStep(1)
    end)
  end

  function zoom:onTargetClick()
    local target = self.items.target
    self:lockClick()
    self:disarmAll()
    KVFAudio:playSound("GLB_CSR__click")
    self:pulseAway(target, 1, 1)
  end

  return zoom
end
