-- Stand-in until the control panel is written: an empty layout without a
-- sparkle hint; its save holds the inventory of the player's working map.
-- It binds a hidden-object game's strip and slides it in and out.
KVFControlPanel = {}

function KVFControlPanel:new()
  local panel = KVFLayout:new()
  panel.sparkleHintRemovers = {}
  function panel:save()
    local cpn = KVFAssets:getSavedCPN() or {}
    return { invItems = cpn.invItems or {} }
  end
  function panel:updateInventory() end
  function panel:runSparkleHint() end
  function panel:removeSparkleHint() end
  function panel:onEnter()
    KVFMessages:addListener("CPN_bind_layer", self, self.onMessage, false)
    KVFMessages:addListener("CPN_unbind_layer", self, self.onMessage, false)
  end
  function panel:onExit()
    KVFMessages:removeListener("CPN_bind_layer", self)
    KVFMessages:removeListener("CPN_unbind_layer", self)
  end
  function panel:onMessage(msg)
    local payload = msg.message
    if payload.type ~= "HOG" then return end
    if msg.type == "CPN_bind_layer" and not self.lHOG then
      self.lHOG = payload.layer
      self.lHOG:setPriority(1441)
      self:addLayer(self.lHOG, nil, true, false, false)
      self.lHOG:slide(100, 0.5)
    elseif msg.type == "CPN_unbind_layer" and self.lHOG then
      self.lHOG:slide(-100, 0.5, true, self)
      self.lHOG = nil
    end
  end
  return panel
end
