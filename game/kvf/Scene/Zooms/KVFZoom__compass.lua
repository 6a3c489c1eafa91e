-- The captain's compass: the dirty compass set in its case goes to be
-- cleaned (the concentric puzzle); then the needle swings to rest.
KVFZoom__compass = {}

-- The needle's swing after its first turn to 330: turns and their times.
local SWING = { { 180, 1.2 }, { -180, 1.2 }, { -180, 1 }, { 45, 1 }, { 45, 1 }, { -45, 1 }, { -45, 1 }, { 30, 1 },
  { 30, 1 }, { -30, 1 }, { -30, 1 }, { 10, 0.7 }, { -10, 0.7 }, { 10, 0.7 }, { -10, 0.7 }, { 5, 0.5 }, { -5, 0.5 },
  { 5, 0.5 }, { -5, 0.5 }, { 3, 0.4 }, { 3, 0.4 }, { -3, 0.3 }, { -3, 0.3 }, { 2, 0.2 }, { -2, 0.2 }, { 2, 0.2 },
  { -2, 0.2 }, { 1, 0.15 }, { -1, 0.15 }, { 1, 0.15 }, { -1, 0.15 }, { 1, 0.1 }, { -1, 0.1 }, { 1, 0.1 },
  { -1, 0.1 }, { 0, 0.1 } }

function KVFZoom__compass:new()
  local zoom = KVFZoomBase:new()
  local super_init, super_open = zoom.init, zoom.open
  zoom.firstRunMessages = { { "activate_HST", { id = "open_MNG__pairs" } } }

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__compass>")
    self:createItem("compass")
    self:createItem("needle")
  end

  function zoom:open(duration)
    if self.isOpened then return end
    self.showInfoFromCfg = self.savePhase == 0
    super_open(self, duration)
    if self.savePhase == 1 then KVFMessages:sendMessage("CPN_show_info", self, self.id .. "__info2", true) end
  end

  function zoom:armStep(step)
    if step == 0 then
      self:showOnly()
      self:armBackground(self.onCompassUse)
    else
      self:showOnly("compass")
      self:armBackground(self.onNeedleUse)
    end
  end

  function zoom:onCompassUse() self:checkItem("CPN_INV__compass", self.placeCompass) end

  -- The compass goes to the concentric puzzle: the zoom's field makes way
  -- for the puzzle's at once, then the zoom closes itself and opens the
  -- puzzle; it is opened again from that puzzle's result.
  function zoom:placeCompass()
    self:commitStep(1)
    self:disarmBackground()
    KVFMessages:sendMessage("deactivate_HST", self, self:getFieldID(), true)
    KVFMessages:sendMessage("activate_HST", self, { id = "open_MNG__concentric" }, true)
    KVFAudio:playSound("GLB_GLB__itemTOinv")
    self.items.compass:doAction({ alpha = 1 }, 1, 0, "SOFT_SMOOTH", true, function()
      KVFMessages:sendMessage("CPN_hide_info", self, nil, true)
      self:performWithDelay(2, function()
        self:hide(0.5)
        performWithDelayTmp(self, 1.5, function() KVFMessages:sendMessage("open_MNG", self, { targetID = "concentric" }) end)
      end)
    end)
  end

  function zoom:onNeedleUse() self:checkItem("CPN_INV__needle", self.placeNeedle) end

  -- The needle is the last step: the close-up is done from here, the swing
  -- only shows it.
  function zoom:placeNeedle()
    self:complete()
    local needle = self.items.needle
    needle:setRot(math.random(30, 170))
    needle:doAction({ alpha = 1 }, 1, 0, "SOFT_SMOOTH", true, function()
      needle:queueAction({ r = 330 }, 1.2)
      for _, swing in ipairs(SWING) do needle:queueAction({ mr = swing[1] }, swing[2]) end
      needle:startActionSequence(0, function() self:performWithDelay(1.5, self.onGameCompleted) end)
    end)
  end

  return zoom
end
