-- The shaman in chains: eight cuts with the sabre, which stays on the
-- cursor until the last one. Its steps count from 1.
KVFZoom__shaman_release = {}

local CUTS = 8

function KVFZoom__shaman_release:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init
  zoom.firstRunMessages = { { "activate_scene_CAT", { sceneID = "L02_S03", id = "CAT3" } } }
  zoom.successSound = false

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__shaman_release>")
    self.savePhase = math.max(1, self.savePhase)
    for n = 1, CUTS do self:createItem("phase_" .. n) end
  end

  function zoom:armStep(step)
    local stage = "phase_" .. step
    self:showOnly(stage)
    self:arm(self.items[stage], self.onStageClick)
  end

  function zoom:onStageClick()
    self:checkItem("CPN_INV__sabre", self.cut, self.savePhase == CUTS and "remove" or "keep")
  end

  function zoom:cut()
    local step = self.savePhase
    local old = self.items["phase_" .. step]
    self:disarm(old)
    KVFAudio:playSound("GLB_ZOM__sabre")
    if step == CUTS then
      self:complete()
      old:doAction({ alpha = 0 }, 0.75)
      self:performWithDelay(2, self.onGameCompleted, 0.5)
      return
    end
    self:commitStep(step + 1)
    self.items["phase_" .. step + 1]:doAction({ alpha = 1 }, 0.75, 0, "SOFT_EASE_IN", true, function()
      old:setAlpha(0)
      self:setStep(step + 1)
    end)
  end

  return zoom
end
