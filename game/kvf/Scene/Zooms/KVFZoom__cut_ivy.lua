-- The ivy over the path: eight cuts with the secateurs, which stay on the
-- cursor until the last one.
KVFZoom__cut_ivy = {}

local CUTS = 8

function KVFZoom__cut_ivy:new()
  local zoom = KVFZoomBase:new()
  local super_init, super_hide = zoom.init, zoom.hide
  zoom.firstRunMessages = { { "activate_HST", { id = "open_COL__1" } } }

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__cut_ivy>")
    for n = 0, CUTS - 1 do self:createItem(tostring(n)) end
  end

  function zoom:hide() super_hide(self, 0.3) end

  function zoom:armStep(step)
    local stage = tostring(step)
    self:showOnly(stage)
    self:arm(self.items[stage], self.onStageClick)
  end

  function zoom:onStageClick()
    self:checkItem("CPN_INV__secateurs", self.cut, self.savePhase == CUTS - 1 and "remove" or "keep")
  end

  function zoom:cut()
    local old = self.items[tostring(self.savePhase)]
    self:disarm(old)
    KVFAudio:playSound("GLB_ZOM__scissors")
    if self.savePhase == CUTS - 1 then
      self.savePhase = CUTS
      self:complete()
      old:doAction({ alpha = 0 }, 0.75)
      KVFMessages:sendMessage("FGD_hide_item", self, { id = "bushes" }, true)
      self:performWithDelay(3, self.onGameCompleted, 0.5)
      return
    end
    local step = self.savePhase + 1
    self:commitStep(step)
    self.items[tostring(step)]:doAction({ alpha = 1 }, 0.75, 0, "SOFT_SMOOTH", true, function()
      old:setAlpha(0)
      self:setStep(step)
    end)
  end

  return zoom
end
