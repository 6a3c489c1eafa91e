-- Stand-in until the control panel is written: an empty layout without a
-- sparkle hint; its save holds the inventory of the player's working map.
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
  return panel
end
