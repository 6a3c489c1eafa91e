-- Tweezers on the captain's desk, taken with a click.
KVFZoom__tweezers = {}

function KVFZoom__tweezers:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__tweezers>")
    self:createItem("shadow")
    self:createItem("tweezers")
  end

  function zoom:armStep()
    self:showOnly("shadow", "tweezers")
    self:arm(self.items.tweezers, self.onTweezersClick)
  end

  function zoom:onTweezersClick()
    local tweezers = self.items.tweezers
    self:lockClick()
    self:complete()
    self:disarm(tweezers)
    KVFAudio:playSound("GLB_CSR__click")
    self.items.shadow:doAction({ alpha = 0 }, 0.15)
    tweezers:doAction({ x = 512, y = 300 }, 0.5, 0, "SOFT_SMOOTH", true, function()
      self:pulseAway(tweezers, 0.75, 0.5, 0.5)
    end)
  end

  return zoom
end
