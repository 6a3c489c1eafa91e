-- The kitchen's cistern: filled from the full watering can.
KVFZoom__chimney_water = {}

function KVFZoom__chimney_water:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__chimney_water>")
    self:createAnimation("anim_water", false, true)
    self:createItem("water_mirror")
  end

  function zoom:armStep()
    self:showOnly()
    self:armBackground(self.onCanUse)
  end

  function zoom:onCanUse() self:checkItem("CPN_INV__full watering can", self.pour) end

  function zoom:pour()
    self:complete()
    self:disarmBackground()
    self:showAnim("anim_water")
    self:playAnim("anim_water", false, function() self:performWithDelay(2, self.onGameCompleted, 0.7) end)
    self:after(1.4, function()
      self.items.water_mirror:doAction({ alpha = 1 }, 1.5)
      self:runParticles(self.id .. "__water", 544, 350, 2)
      KVFAudio:playSound("GLB_ZOM__water")
    end)
  end

  return zoom
end
