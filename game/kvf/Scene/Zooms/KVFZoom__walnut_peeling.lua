-- The pinky walnut: four layers of husk peeled by hand, then the shell
-- cracked with the walnut hammer.
KVFZoom__walnut_peeling = {}

local PEELED = 4

function KVFZoom__walnut_peeling:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__walnut_peeling>")
    self:createItem("shadow")
    for n = 0, 5 do self:createItem(tostring(n)) end
    self:createAnimation("anim_hammer", false)
    self:createItem("spot"):setPixelPerfect(true)
  end

  function zoom:armStep(step)
    local stage = tostring(step)
    self:showOnly("shadow", stage)
    if step < PEELED then
      self:arm(self.items[stage], self.onPeelClick)
    else
      self.items.spot:setAlpha(0)
      self:arm(self.items.spot, self.onSpotClick)
    end
  end

  function zoom:onPeelClick()
    local step = self.savePhase
    self:lockClick()
    self:commitStep(step + 1)
    self:disarmAll()
    KVFAudio:playSound("GLB_HOG__remover")
    self.items[tostring(step)]:doAction({ alpha = 0 }, 0.3, 0.2)
    self.items[tostring(step + 1)]:doAction({ alpha = 1 }, 0.6, 0, "SOFT_SMOOTH", true, function()
      self:setStep(step + 1)
    end)
  end

  function zoom:onSpotClick() self:checkItem("CPN_INV__walnut hammer", self.crack) end

  function zoom:crack()
    self:complete()
    local nut = self.items["5"]
    self.items.spot:setVisible(false)
    self:showAnim("anim_hammer")
    self:playAnim("anim_hammer", false, function() self:performWithDelay(3, self.onGameCompleted) end)
    self:after(2.5, function()
      self.items[tostring(PEELED)]:setAlpha(0)
      nut:setAlpha(1)
      KVFAudio:playSound("GLB_ZOM__nut")
      KVFAudio:playSound("GLB_MNG__hole")
      local x, y = nut:getLoc()
      self:runParticles("L07_S02_ZOM2__exploder", x + 35, y + 35, 1)
    end)
  end

  return zoom
end
