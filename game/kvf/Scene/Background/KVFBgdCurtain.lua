-- The dimming curtain behind close-ups, puzzles and pop-ups: a click on it
-- gives a carried item back.
KVFBgdCurtain = {}

function KVFBgdCurtain:new()
  local layout = KVFLayout:new()
  local super_init, super_onExit = layout.init, layout.onExit
  layout.isShown = false

  function layout:init(sceneID, priority, cfg)
    super_init(self, sceneID .. "_BGC", priority, cfg)
    self.layer = KVFSceneLayer.new()
    self.layer:init(self.id .. "_staticLayer")
    self:addLayer(self.layer, nil, false, true, false)
    self.layer:setConsumesEvent(true)
    self.layer:setColor(1, 1, 1, 0)
    self.sprite = KVFSprite.new()
    self.sprite:init(self.id .. "__Curtain", KVFAssets:getImage("POP_BGD__Curtain"), 512, 384)
    self.layer:insertChild(self.sprite)
  end

  -- Never lighter than 0.95.
  function layout:showCurtain(time, alpha)
    if self.isShown then return end
    self.isShown = true
    alpha = math.max(alpha or 0, 0.95)
    self.layer:show()
    self.layer:enableMouse(true)
    self.layer:addEventListener("mClick", self, self.onClick)
    self.layer:doAction({ alpha = alpha }, time or 0, 0, "SOFT_EASE_OUT")
  end

  function layout:onClick()
    KVFMessages:sendMessage("csr_return_item", self, nil, true)
    KVFAudio:playSound("GLB_GLB__wrongItem")
  end

  function layout:hideCurtain(time)
    if not self.isShown then return end
    self.isShown = false
    self.layer:removeEventListener("mClick", self)
    self.layer:doAction({ alpha = 0 }, time or 0, 0, "SOFT_EASE_IN", true, function(layer)
      -- A show stopped this hide: the curtain stays as the show leaves it.
      if layer:wasActionStopped() then return end
      layer:hide()
      layer:enableMouse(false)
    end)
  end

  function layout:getAlpha() return self.layer:getAlpha() end

  function layout:onExit()
    if self.isDestroyed then return end
    self.layer:stopAllActions()
    self.layer:removeEventListener("mClick", self)
    self.layer:setColor(1, 1, 1, 0)
    self.layer:enableMouse(false)
    self.layer:hide()
    self.isShown = false
    super_onExit(self)
  end

  return layout
end
