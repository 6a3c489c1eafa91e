-- The items lying in a scene that one click takes (a letter, a bottle), or
-- invisible spots that start something when clicked: every catcher of the
-- scene ("CAT1" to "CAT5") in one layer. A taken catcher bounces away, hands
-- its result on and is gone for good: the save keeps only those still there.
KVFCatchers = {}

local LOCKS = { HST_full_lock = true, HST_lock_click = true, HST_lock_click_for_HOG = true }
local UNLOCKS = { HST_full_unlock = true, HST_unlock_click = true, HST_unlock_click_for_HOG = true }
-- Drawn under and over the item; they go when it is taken.
local EXTRAS = { "shadow", "overlay" }

function KVFCatchers:new()
  local layout = KVFLayout:new()
  local layout_init, layout_destroy = layout.init, layout.destroy
  KVFLayout.addPieceOperations(layout)
  layout.lItems = nil
  layout.items = {}
  layout.isLocked, layout.isActivated = false, false
  layout.msgTypes = { "HST_lock_click", "HST_unlock_click", "HST_full_lock", "HST_full_unlock",
    "HST_lock_click_for_HOG", "HST_unlock_click_for_HOG", "FGD_show_item", "FGD_hide_item" }

  function layout:init(sceneID, priority, cfg)
    layout_init(self, sceneID .. "_Catchers", priority, cfg)
    self:setType("<KVFCatchers>")
    self.sceneID = sceneID
    self:create()
  end

  -- The item itself is pixel-exact; every sprite of a catcher has its key as id.
  local PRIORITY = { shadow = 1, item = 2, overlay = 3 }

  function layout:create()
    self.lItems = self:addHiddenLayer("_Layer")
    for _, key in ipairs(sortedKeys(self.sceneCfg)) do
      local cfg = self.sceneCfg[key]
      local entry = { active = cfg.active ~= false, visible = cfg.visible ~= false, animStarter = cfg.animStarter,
        resultMsg = tableDeepCopy(cfg.result and cfg.result.messages or {}) }
      for _, record in ipairs(cfg.images or {}) do
        local sprite = KVFSprite.new()
        sprite:init(key, KVFAssets:getImage(self.sceneID .. "_" .. key .. "__" .. record.id), record.x, record.y)
        sprite:enableMouse(false)
        entry[record.id] = sprite
        if PRIORITY[record.id] then
          sprite:setPriority(PRIORITY[record.id])
          sprite:setPixelPerfect(record.id == "item")
          sprite:setVisible(entry.visible)
          self.lItems:insertChild(sprite)
        end
      end
      self.items[key] = entry
    end
  end

  function layout:save()
    local state = {}
    for key, entry in pairs(self.items) do state[key] = { active = entry.active, visible = entry.visible } end
    return state
  end

  function layout:getHintLoc()
    local locs = {}
    for _, key in ipairs(sortedKeys(self.items)) do
      local entry = self.items[key]
      if entry.active and entry.visible and entry.item then locs[#locs + 1] = KVFPoint:new(entry.item:getLoc()) end
    end
    return locs
  end

  local HANDLERS = { mClick = "onClick", mOver = "onOver", mOut = "onOut" }

  local function setHandlers(self, entry, on)
    if entry.item then self:armSprite(entry.item, HANDLERS, on) end
  end

  local function setShown(entry, visible)
    for _, part in ipairs({ "item", "shadow", "overlay" }) do
      if entry[part] then entry[part]:setVisible(visible) end
    end
  end

  -- A catcher shown while its scene is on screen can be taken at once when
  -- it is active.
  function layout:showCatcher(key)
    local entry = self.items[key]
    if not entry then return end
    entry.visible = true
    setShown(entry, true)
    if entry.active and self.isActivated then setHandlers(self, entry, true) end
  end

  function layout:activateCatcher(key)
    local entry = self.items[key]
    if not entry then return end
    entry.active = true
    setHandlers(self, entry, true)
  end

  function layout:deactivateCatcher(key)
    local entry = self.items[key]
    if not entry then return end
    entry.active = false
    setHandlers(self, entry, false)
  end

  function layout:activate() self.lItems:activate() end
  function layout:deactivate() self.lItems:deactivate() end

  function layout:onEnter()
    self.lItems:onEnter()
    self.lItems:enableMouse(true)
    self.lItems:show()
    self:activate()
    self.isActivated = true
    self:listenTo(self.msgTypes)
    for _, entry in pairs(self.items) do
      if entry.active and entry.visible then setHandlers(self, entry, true) end
      if entry.animStarter and entry.item then
        entry.item:setAlpha(0)
        entry.item:setVisible(true)
      end
    end
  end

  function layout:onExit()
    if self.isDestroyed then return end
    self:stopListeningTo(self.msgTypes)
    for _, entry in pairs(self.items) do setHandlers(self, entry, false) end
    self.lItems:hide()
    self:deactivate()
    self.lItems:onExit()
    self.isActivated = false
  end

  -- The hotspots' locks hold the catchers too; the foreground's messages
  -- are heard and left alone.
  function layout:onMessage(msg)
    if LOCKS[msg.type] then
      self.isLocked = true
    elseif UNLOCKS[msg.type] then
      self.isLocked = false
    end
  end

  local function startsCutscene(entry)
    for _, rec in ipairs(entry.resultMsg) do
      if rec.action == "show_CSC" then return true end
    end
    return false
  end

  function layout:onClick(event)
    if self.isLocked then return end
    local key = event.target.id
    local entry = self.items[key]
    -- The pointer is held while the catcher bounces away: what else frees
    -- the pointer meanwhile leaves it locked.
    self:holdPointer()
    KVFAudio:playSound("GLB_ZOM__success")
    self:send("csr_change_state", "")
    for _, part in ipairs(EXTRAS) do
      if entry[part] then entry[part]:setVisible(false) end
    end
    local function taken()
      self:releasePointer()
      self:dispatchMessages(key)
      self:destroyItem(key)
    end
    setHandlers(self, entry, false)
    if startsCutscene(entry) then
      entry.item:setVisible(false)
      taken()
      return
    end
    local item = entry.item
    item:queueAction({ ms = 0.25 }, 0.2, "SOFT_EASE_IN")
    item:queueAction({ ms = -0.5 }, 0.2, "SOFT_EASE_OUT")
    item:queueAction({ ms = 0.35 }, 0.2, "SOFT_EASE_IN")
    item:queueAction({ ms = -0.15 }, 0.2, "SOFT_EASE_OUT")
    item:queueAction({ alpha = 0 }, 0.5, "SOFT_SMOOTH")
    item:startActionSequence(0, taken)
  end

  function layout:onOver()
    if not self.isLocked then self:send("csr_change_state", "grab") end
  end

  function layout:onOut()
    if not self.isLocked then self:send("csr_change_state", "") end
  end

  -- The save keeps a catcher until this runs (it is destroyed right after),
  -- so a game left while it bounces finds it lying there again. A catcher
  -- never touches the curtain.
  function layout:dispatchMessages(key)
    local entry = self.items[key]
    self:runResultRecords("CAT", entry.resultMsg, entry.result)
  end

  function layout:destroyItem(key)
    local entry = self.items[key]
    if not entry then return end
    setHandlers(self, entry, false)
    for _, part in ipairs({ "item", "shadow", "overlay" }) do
      local sprite = entry[part]
      if sprite then
        self.lItems:removeChild(sprite)
        sprite:destroy()
      end
    end
    self.items[key] = nil
  end

  function layout:destroy()
    if self.isDestroyed then return end
    -- Destroyed while a catcher bounced away.
    self:releasePointer()
    self:onExit()
    for _, key in ipairs(sortedKeys(self.items)) do self:destroyItem(key) end
    layout_destroy(self)
  end

  return layout
end
