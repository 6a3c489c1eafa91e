-- The dark corner of the cargo: the oil lamp lights it.
KVFZoom__dark_place = {}

function KVFZoom__dark_place:new()
  local zoom = KVFZoomBase:new()
  local super_init, super_hide = zoom.init, zoom.hide
  zoom.firstRunMessages = { { "activate_HST", { id = "open_COL__1" } } }

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__dark_place>")
    self:createItem("shadow")
  end

  function zoom:hide() super_hide(self, 0.6) end

  function zoom:armStep()
    self:showOnly("shadow")
    self:arm(self.items.shadow, self.onShadowClick)
  end

  function zoom:onShadowClick() self:checkItem("CPN_INV__oil lamp", self.light) end

  function zoom:light()
    self:complete()
    self:disarm(self.items.shadow)
    KVFAudio:playSound("GLB_ZOM__match")
    KVFMessages:sendMessage("FGD_hide_item", self, { id = "hog_shadow", remove = true, time = 0.5 }, true)
    KVFMessages:sendMessage("FGD_show_item", self, { id = "hog_light", time = 0.5 }, true)
    self.items.shadow:doAction({ alpha = 0 }, 1)
    self:performWithDelay(3, self.onGameCompleted)
  end

  return zoom
end
