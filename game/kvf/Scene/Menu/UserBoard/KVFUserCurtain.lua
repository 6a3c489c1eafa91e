-- The user board's own dimming curtain: never lighter than 0.95, and a
-- click on it does nothing.
KVFSceneLayer.extend("KVFUserCurtain", function(interface, class, superInterface, superClass)
  function interface:init(id)
    superInterface.init(self, id)
    local sprite = KVFSprite.new()
    sprite:init("Curtain", KVFAssets:getImage("POP_BGD__Curtain"), 512, 384)
    self:insertChild(sprite)
    self:setConsumesEvent(true)
  end

  -- A curtain still going turns back from where it stands.
  function interface:showCurtain(time, alpha)
    alpha = math.max(alpha or 0, 0.95)
    if not self:getVisible() then self:setAlpha(0) end
    self:show()
    self:enableMouse(true)
    self:doAction({ alpha = alpha }, time, 0, "SOFT_EASE_OUT")
  end

  function interface:hideCurtain(time)
    self:doAction({ alpha = 0 }, time, 0, "SOFT_EASE_IN", true, function(layer)
      if layer:wasActionStopped() then return end
      layer:hide()
      layer:enableMouse(false)
    end)
  end
end)
