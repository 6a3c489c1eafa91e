-- The pirates' table: the curry in its tureen, then the forks, and the
-- spirits of good and evil dance over the meal.
KVFZoom__lay_the_table = {}

local TRAILS = { "DIA_CSC__trail_good", "DIA_CSC__trail_evil" }

function KVFZoom__lay_the_table:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__lay_the_table>")
    self:createItem("tureen")
    self:createItem("forkL")
    self:createItem("forkR")
  end

  function zoom:armStep(step)
    if step == 0 then
      self:showOnly()
      self:armBackground(self.onBowlUse)
    else
      self:showOnly("tureen")
      self:armBackground(self.onForksUse)
    end
  end

  function zoom:onBowlUse() self:checkItem("CPN_INV__curry bowl", self.serve) end

  function zoom:serve()
    self:commitStep(1)
    self:disarmBackground()
    KVFAudio:playSound("GLB_ZOM__tureen")
    KVFMessages:sendMessage("activate_scene_HST", self, { sceneID = "L02_S04", id = "open_HOT" }, true)
    KVFMessages:sendMessage("CPN_show_info", self, self.id .. "__info2", true)
    KVFMessages:sendMessage("FGD_show_item", self, { id = "tureen", time = 0 }, true)
    self.items.tureen:doAction({ alpha = 1 }, 1, 0, "SOFT_SMOOTH", true, function() self:setStep(1) end)
  end

  function zoom:onForksUse() self:checkItem("CPN_INV__forks", self.dance) end

  -- Two trails circle each other over the tureen for 12 s.
  function zoom:dance()
    self:complete()
    self:disarmBackground()
    KVFMessages:sendMessage("CPN_hide_info", self, nil, true)
    KVFAudio:playSound("GLB_ZOM__forks")
    self.items.forkL:doAction({ alpha = 1 }, 1)
    self.items.forkR:doAction({ alpha = 1 }, 1)
    local x, y = self.items.tureen:getLoc()
    self.pilots = {}
    for n, configID in ipairs(TRAILS) do
      local id = self:runParticles(configID, x, y, 12)
      local pilot = KAMOTransform.new()
      pilot:setLoc(x, y, 0)
      pilot:setRot(0, 0, n == 2 and 180 or 0)
      local emitter = KVFParticles:getEmitter(id)
      emitter:setParent(pilot)
      emitter:setLoc(0, 0, 0)
      emitter:seekLoc(180, 0, 0, 8, KAMOEaseType.SOFT_SMOOTH)
      pilot:moveRot(0, 0, 2160, 12, KAMOEaseType.SOFT_SMOOTH)
      self.pilots[n] = pilot
    end
    self:after(2, function() KVFAudio:playSound("GLB_ZOM__spirits") end)
    self:performWithDelay(12, function()
      self.pilots = nil
      self:runParticles("L07_S02_ZOM2__exploder", x, y, 1)
      self.items.forkL:doAction({ mx = -160 }, 1)
      self.items.forkR:doAction({ mx = 160 }, 1)
      self:performWithDelay(1, self.onGameCompleted)
    end)
  end

  return zoom
end
