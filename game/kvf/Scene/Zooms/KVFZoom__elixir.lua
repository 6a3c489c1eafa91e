-- Gaya's mirror at the end: the resurrection elixir brings the island back.
KVFZoom__elixir = {}

function KVFZoom__elixir:new()
  local zoom = KVFZoomBase:new()
  local super_init, super_hide = zoom.init, zoom.hide

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__elixir>")
    self:createItem("spot")
  end

  function zoom:hide() super_hide(self, 0.6) end

  function zoom:armStep()
    self:showOnly()
    self:arm(self.items.spot, self.onSpotClick)
  end

  function zoom:onSpotClick() self:checkItem("CPN_INV__resurrection elixir", self.pour) end

  function zoom:pour()
    KVFAudio:playSound("GLB_ZOM__match")
    self:onGameCompleted(1)
  end

  return zoom
end
