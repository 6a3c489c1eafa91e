-- The casket in the sand: three layers of sand swept away, then the box.
KVFZoom__casket = {}

local LAYERS = { "phaseA", "phaseB", "phaseC" }

function KVFZoom__casket:new()
  local zoom = KVFZoomBase:new()
  local super_init, super_hide = zoom.init, zoom.hide

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__casket>")
    self:createItem("boxHST"):setPixelPerfect(true)
    for i = #LAYERS, 1, -1 do self:createItem(LAYERS[i]) end
    self:createItem("hitArea")
  end

  function zoom:hide() super_hide(self, 0.6) end

  function zoom:armStep(step)
    self:showOnly("boxHST", unpack(LAYERS, step + 1))
    if step < #LAYERS then
      self:arm(self.items.hitArea, self.onSandClick)
    else
      self:arm(self.items.boxHST, self.onBoxClick)
    end
  end

  function zoom:onSandClick()
    self:lockClick()
    self:disarm(self.items.hitArea)
    KVFAudio:playSound("GLB_ZOM__sand")
    local step = self.savePhase + 1
    self:commitStep(step)
    if step == #LAYERS then KVFMessages:sendMessage("FGD_hide_item", self, { id = "sand", time = 0.75 }, true) end
    self.items[LAYERS[step]]:doAction({ alpha = 0 }, 0.75, 0, "SOFT_SMOOTH", true, function() self:setStep(step) end)
  end

  function zoom:onBoxClick()
    self:lockClick()
    self:complete()
    self:disarm(self.items.boxHST)
    KVFAudio:playSound("GLB_CSR__click")
    self:performWithDelay(1, self.onGameCompleted, 0.5)
  end

  return zoom
end
