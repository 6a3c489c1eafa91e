-- Stand-in until the control panel is written: its save holds the inventory
-- of the player's working map.
KVFControlPanel = {}

function KVFControlPanel:new()
  local panel = KVFObject:new()
  function panel:save()
    local cpn = KVFAssets:getSavedCPN() or {}
    return { invItems = cpn.invItems or {} }
  end
  function panel:updateInventory() end
  function panel:onEnter() end
  return panel
end
