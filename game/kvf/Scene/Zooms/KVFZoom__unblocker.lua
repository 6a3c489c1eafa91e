-- The clogged pump: the watering can under the hose, the hose on, the
-- window unclogged, the faucet turned, and the can filled.
KVFZoom__unblocker = {}

local SHOWN = {
  [0] = { "window", "hoseA", "faucet" },
  { "window", "hoseA", "faucet", "can" },
  { "window", "faucet", "can", "hoseB" },
  { "faucet", "can", "hoseB" },
  { "faucet", "hoseA", "can", "water" },
}
local TURNS = { { 90, 0.5 }, { 1, 0.3 }, { 100, 0.5 }, { 1, 0.3 }, { 90, 0.4 } }

function KVFZoom__unblocker:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init
  zoom.successSound = false

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__unblocker>")
    for _, name in ipairs({ "water", "can", "faucet", "hoseA", "hoseB", "window" }) do self:createItem(name) end
  end

  function zoom:armStep(step)
    self.showInfoFromCfg = step < 2
    self:showOnly(unpack(SHOWN[step]))
    if step < 4 then self:arm(self.items.faucet, self.onFaucetClick) end
    if step == 0 then
      self:armBackground(self.onCanUse)
      self:arm(self.items.hoseA, self.onHoseFlicker)
    elseif step == 1 then
      self:arm(self.items.hoseA, self.onHoseClick)
    elseif step == 2 then
      self:armBackground(self.onUncloggerUse)
    elseif step == 4 then
      self:arm(self.items.can, self.onCanClick)
    end
  end

  function zoom:onCanUse() self:checkItem("CPN_INV__watering can", self.placeCan) end

  function zoom:placeCan()
    self:commitStep(1)
    self:disarmBackground()
    KVFAudio:playSound("GLB_CSR__click")
    self.items.can:doAction({ alpha = 1 }, 0.7, 0, "SOFT_SMOOTH", true, function()
      self:disarmAll()
      self:setStep(1)
    end)
  end

  function zoom:onHoseFlicker()
    local hose = self.items.hoseA
    KVFAudio:playSound("GLB_ZOM__lid")
    for i, t in ipairs({ 0.1, 0.2, 0.2, 0.1 }) do hose:queueAction({ mvAlpha = i % 2 == 1 and -0.5 or 0.5 }, t) end
    hose:startActionSequence(0)
  end

  function zoom:onHoseClick()
    self:lockClick()
    self:commitStep(2)
    self:disarmAll()
    KVFMessages:sendMessage("activate_HST", self, { id = "open_COL__1" }, true)
    KVFAudio:playSound("GLB_MNG__glue")
    self.items.hoseA:doAction({ alpha = 0 }, 0.5)
    self.items.hoseB:doAction({ alpha = 1 }, 0.7, 0.4, "SOFT_SMOOTH", true, function() self:setStep(2) end)
  end

  function zoom:onUncloggerUse()
    self:checkItem("CPN_INV__unclogger", self.unclog, nil, function() KVFAudio:playSound("GLB_CSR__block") end)
  end

  function zoom:unclog()
    self:commitStep(3)
    self:disarmAll()
    self:disarmBackground()
    KVFAudio:playSound("GLB_ZOM__stuck")
    self.items.window:doAction({ alpha = 0 }, 1.5, 0.5, "SOFT_SMOOTH", true, function() self:setStep(3) end)
  end

  function zoom:onFaucetClick()
    local faucet = self.items.faucet
    if self.savePhase < 3 then
      KVFAudio:playSound("GLB_ZOM__wheel")
      for i, turn in ipairs({ 25, -50, 35, -15 }) do faucet:queueAction({ mr = turn }, ({ 0.1, 0.2, 0.2, 0.1 })[i]) end
      return faucet:startActionSequence(0)
    end
    self:lockClick()
    self:commitStep(4)
    self:disarm(faucet)
    KVFAudio:playSound("GLB_ZOM__turningStone", true)
    for _, turn in ipairs(TURNS) do faucet:queueAction({ mr = turn[1] }, turn[2], "EASE_IN") end
    faucet:startActionSequence(0, function()
      KVFAudio:stopSound("GLB_ZOM__turningStone")
      local water = self.items.water
      KVFAudio:playSound("GLB_ZOM__water")
      self:runParticles(self.id .. "__bubbles", water:getX(), water:getY(), 2, true)
      water:doAction({ alpha = 1 }, 2, 0, "SOFT_SMOOTH", true, function()
        self.items.hoseB:doAction({ alpha = 0 }, 0.5)
        self.items.hoseA:doAction({ alpha = 1 }, 0.5, 0, "SOFT_SMOOTH", true, function() self:setStep(4) end)
      end)
    end)
  end

  function zoom:onCanClick()
    self:lockClick()
    self:complete()
    self:disarmAll()
    KVFAudio:playSound("GLB_ZOM__success")
    self.items.water:doAction({ alpha = 0 }, 0.9, 0, "SOFT_EASE_OUT")
    self.items.can:doAction({ alpha = 0 }, 1, 0, "SOFT_EASE_OUT", true, function() self:onGameCompleted() end)
  end

  return zoom
end
