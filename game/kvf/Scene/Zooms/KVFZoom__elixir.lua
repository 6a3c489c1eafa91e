-- Gaya's mirror at the end: the resurrection elixir brings the island back.
KVFZoom__elixir = {}

function KVFZoom__elixir:new()
  local zoom = KVFZoomBase:new()
  local super_init, super_hide, super_save = zoom.init, zoom.hide, zoom.save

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

  -- Once the elixir is poured the save keeps the close-up done and the
  -- resurrection to come, while the close-up still fades out.
  function zoom:pour()
    self.isPoured = true
    KVFResurrection:expect()
    KVFAudio:playSound("GLB_ZOM__match")
    self:onGameCompleted(1)
  end

  function zoom:save()
    if self.isPoured then return nil end
    return super_save(self)
  end

  return zoom
end
