-- The broken bridge: the ladder laid over the gap.
KVFZoom__ladder_bridge = {}

function KVFZoom__ladder_bridge:new()
  local zoom = KVFZoomBase:new()
  local super_init, super_open, super_hide = zoom.init, zoom.open, zoom.hide
  zoom.dummyClick = true
  zoom.firstRunMessages = { { "activate_HST", { id = "open_ZOM__1" } } }

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__ladder_bridge>")
    self:createItem("ladder")
    self:createItem("spot")
  end


  function zoom:open(duration)
    if self.isOpened then return end
    if self:tutorialPhase("ladder") then
      self:bubble("Bridge_B")
    elseif self:tutorialRuns() then
      self:bubble("Info", 1, true)
    end
    super_open(self, duration)
  end

  function zoom:hide(closingTime)
    if self.isOpened and self:tutorialRuns() and not self:tutorialPhase("ladder") then self:bubble("Dragon_E", 1, true) end
    super_hide(self, closingTime)
  end

  function zoom:armStep()
    self:showOnly()
    self:arm(self.items.spot, self.onSpotClick)
  end

  function zoom:onSpotClick() self:checkItem("CPN_INV__ladder", self.layLadder) end

  function zoom:layLadder()
    self:complete()
    self:disarm(self.items.spot)
    KVFMessages:sendMessage("hide_TUT_bubble", self, nil, true)
    KVFAudio:playSound("GLB_GLB__unlocked")
    self.items.ladder:doAction({ alpha = 1 }, 1, 0, "SOFT_EASE_OUT")
    self:performWithDelay(2.5, self.onGameCompleted)
  end

  return zoom
end
