-- A scene's invisible click areas: a field id "<type>__<target>" sends the
-- message of its type with the target, such as "goto_scene" {targetID
-- "S05"} or "open_ZOM" {targetID "1"}; hovering a field changes the cursor
-- and names the scene a way leads to.
KVFHotspots = {}

KVFHotspots.cursorStates = { open_ZOM = "zoom", goto_scene_U = "goto_U", goto_scene_D = "goto_D",
  goto_scene_L = "goto_L", goto_scene_R = "goto_R", open_HON = "make", open_HOS = "make", open_HOF = "make",
  open_HOT = "make", open_COL = "make", open_MNG = "make", open_CKG = "make" }
-- Puzzles that play their own sound when they open.
KVFHotspots.silentOpens = { open_CKG = true, open_MNG = true, open_ZOM = true }

-- The field id's message type and target ("open_HOS" has none).
function KVFHotspots.parseField(id)
  local base, target = string.match(id, "^(.-)__(.*)$")
  base = base or id
  local messageType = string.find(base, "goto_scene", 1, true) and "goto_scene" or base
  return base, messageType, target
end

function KVFHotspots:new()
  local layout = KVFLayout:new()
  local super_init, super_onExit = layout.init, layout.onExit
  layout.hotspots = {}
  layout.hstOrder = {}
  layout.activeFields = {}
  layout.stateID = nil
  layout.lockers = 0
  layout.clickLock = false
  layout.fullClickLock = false
  -- The scene whose pieces the fields open (set by the scene).
  layout.scene = nil
  layout.msgTypes = { "activate_HST", "deactivate_HST", "HST_full_lock", "HST_lock_click_for_HOG", "HST_full_unlock",
    "HST_unlock_click_for_HOG", "HST_lock_click", "HST_unlock_click" }

  function layout:init(sceneID, priority, sceneCfg)
    super_init(self, sceneID .. "_HST", priority, sceneCfg)
    local cfg = sceneCfg.actors.HST
    self.activeFields = tableDeepCopy(cfg.activeFields or {})
    self.layer = KVFSceneLayer.new()
    self.layer:init(self.id .. "_layer")
    self:addLayer(self.layer, nil, true, false, false)
    for n, record in ipairs(cfg.images) do
      local field = KVFSprite.new()
      field:init(record.id, KVFAssets:getImage(self.id .. "__" .. record.id), record.x, record.y)
      field:setPixelPerfect(true)
      field:setAlpha(0)
      field:setPriority(n)
      self.layer:insertChild(field)
      self.hotspots[record.id] = field
      self.hstOrder[n] = record.id
    end
  end

  -- A field takes clicks only while its piece can still be opened.
  function layout:enableField(id)
    local field = self.hotspots[id]
    if not field or not self.scene:canOpen(id) then return end
    field:setActive(true)
    field:enableMouse(true)
    field:enableMouseOver(true)
    field:addEventListener("mClick", self, self.onFieldClick)
    field:addEventListener("mOver", self, self.onFieldOver)
    field:addEventListener("mOut", self, self.onFieldOut)
    if string.find(id, "COL", 1, true) then field:setAlpha(1) end
  end

  function layout:disableField(id)
    local field = self.hotspots[id]
    if not field then return end
    field:setActive(false)
    field:enableMouse(false)
    field:enableMouseOver(false)
    field:removeAllListeners()
    if string.find(id, "COL", 1, true) then field:setAlpha(0) end
  end

  function layout:onEnter()
    self.layer:setActive(true)
    self.layer:enableMouse(true)
    KVFMessages:addListeners(self.msgTypes, self, self.onMessage, false)
    for _, id in ipairs(self.hstOrder) do
      if self.activeFields[id] then self:enableField(id) end
    end
  end

  function layout:onExit()
    if self.isDestroyed then return end
    KVFMessages:removeListeners(self.msgTypes, self)
    for _, id in ipairs(self.hstOrder) do self:disableField(id) end
    self.layer:setActive(false)
    self.layer:enableMouse(false)
    super_onExit(self)
  end

  function layout:onFieldClick(event)
    if self.lockers > 0 then
      KVFMessages:sendMessage("csr_return_item", self, nil, true)
      return
    end
    local base, messageType, target = KVFHotspots.parseField(event.target.id)
    KVFMessages:sendMessage(messageType, self, { targetID = target })
    KVFMessages:sendMessage("csr_change_state", self, "")
    if messageType == "goto_scene" then
      KVFAudio:playSound("GLB_CSR__itemIntake")
    elseif string.find(base, "open_", 1, true) == 1 and not KVFHotspots.silentOpens[base] then
      KVFAudio:playSound("GLB_CSR__click")
    end
  end

  function layout:onFieldOver(event)
    if self.lockers > 0 then return end
    local base, _, target = KVFHotspots.parseField(event.target.id)
    local name = target and KVFAssets:getSceneName(target)
    if name then
      KVFMessages:sendMessage("CPN_show_info_string", self, 'Go to "' .. name .. '"', true)
    else
      KVFMessages:sendMessage("CPN_hide_info", self, nil, true)
    end
    self.stateID = KVFHotspots.cursorStates[base]
    KVFMessages:sendMessage("csr_change_state", self, self.stateID, true)
  end

  function layout:onFieldOut()
    KVFMessages:sendMessage("CPN_hide_info", self, nil, true)
    KVFMessages:sendMessage("csr_change_state", self, "", true)
  end

  -- An activation may come after its piece has finished (a close-up's
  -- first opening switching on a collector already completed): the field
  -- then stays as it is.
  local function finishedTarget(self, id)
    if self.scene:canOpen(id) then return false end
    print("KVF: " .. self.id .. " - " .. tostring(id) .. " stays off: its piece is finished")
    return true
  end

  function layout:activateField(id)
    if finishedTarget(self, id) then return end
    self.activeFields[id] = true
    self:enableField(id)
    if self.id == "L01_S01_HST" and id == "goto_scene_U__S02" then
      KVFMessages:sendMessage("show_TUT_bubble", self, { id = "Entrance", autohide = false }, true)
    end
  end

  function layout:deactivateField(id)
    self.activeFields[id] = false
    self:disableField(id)
  end

  -- Another scene switched a field of this one on while it is not current.
  function layout:remoteFieldActivation(id)
    if finishedTarget(self, id) then return end
    self.activeFields[id] = true
  end

  function layout:lockAll()
    self.layer:setActive(true)
    self.layer:enableMouse(false)
    for _, id in ipairs(self.hstOrder) do
      if self.activeFields[id] then self:disableField(id) end
    end
  end

  function layout:unlockAll()
    self.layer:setActive(false)
    self.layer:enableMouse(true)
    for _, id in ipairs(self.hstOrder) do
      if self.activeFields[id] then self:enableField(id) end
    end
  end

  -- A field id comes alone, or as the id of a result action's record.
  local function fieldOf(payload) return type(payload) == "table" and payload.id or payload end

  function layout:onMessage(msg)
    local kind = msg.type
    if kind == "activate_HST" then
      self:activateField(fieldOf(msg.message))
    elseif kind == "deactivate_HST" then
      self:deactivateField(fieldOf(msg.message))
    elseif kind == "HST_full_lock" or kind == "HST_lock_click_for_HOG" then
      self:lockAll()
    elseif kind == "HST_full_unlock" or kind == "HST_unlock_click_for_HOG" then
      self:unlockAll()
    elseif kind == "HST_lock_click" then
      self.lockers = self.lockers + 1
    elseif kind == "HST_unlock_click" then
      self.lockers = math.max(0, self.lockers - 1)
    end
    self.clickLock = self.lockers > 0
  end

  -- Fields to hint at: enabled ones that are not ways out of the scene.
  function layout:getHintLoc()
    local locs = {}
    for _, id in ipairs(self.hstOrder) do
      local field = self.hotspots[id]
      if field:getMouseEnabled() and not string.find(id, "goto_", 1, true) then
        local x, y = field:getLoc()
        locs[#locs + 1] = { x = x, y = y }
      end
    end
    return locs
  end

  function layout:save() return tableDeepCopy(self.activeFields) end

  return layout
end
