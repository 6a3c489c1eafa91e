-- The game-wide layout of the result card (its one layer, KVFPopUp). A
-- scene forwards "POP_show_RES" to it.
KVFPopUps = {}

function KVFPopUps:new()
  local layout = KVFLayout:new()
  local super_init, super_destroy = layout.init, layout.destroy
  layout.popUp = nil
  layout.isActivated = false
  layout.isBusy = false

  -- The id is the layout's own, whatever the caller gives.
  function layout:init(_, priority)
    super_init(self, "PopUpsLayout", priority, KVFAssets:getPopUpsConfig())
    self.popUp = KVFPopUp.new()
    self.popUp:init("PopUp", self.priority + 1, self.sceneCfg)
    self:addLayer(self.popUp, nil, false, true, false)
  end

  function layout:activate()
    self.isActivated = true
    self.popUp:activate()
  end

  function layout:deactivate()
    self.isActivated = false
    self.popUp:deactivate()
  end

  -- The record is the bus message; its payload is {item, message}.
  function layout:showPopUp(msg) self.popUp:showPopUp(msg.message or {}) end

  function layout:pendingOutcome() return self.popUp:pendingOutcome() end

  function layout:destroy()
    if self.isDestroyed then return end
    super_destroy(self, false)
  end

  return layout
end
