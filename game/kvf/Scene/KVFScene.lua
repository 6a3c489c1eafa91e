-- One location screen: builds its layouts from its map entry, binds the
-- shared pop-ups, panel and tutorial while current, routes the bus's scene
-- messages to its layouts and collects their saves.
KVFScene = {}

KVFScene.msgTypes = { "petrificate", "resurrect", "get_hint_loc", "get_sHint_loc", "run_sHint", "show_map_LDR",
  "PFX_show", "PFX_hide", "show_CSC", "open_COL", "open_ZOM", "open_MNG", "open_CKG", "open_HON", "open_HOS",
  "open_HOF", "open_HOT", "show_curtain", "hide_curtain", "show_items", "show_DIA", "show_CAT", "activate_CAT",
  "deactivate_CAT", "POP_show_RES" }

KVFScene.hogKinds = { "HON", "HOS", "HOF", "HOT" }
KVFScene.hogPriorities = { 700, 800, 900, 1000 }
-- Pop-ups, panel and tutorial are shared by every scene: bound, never owned.
KVFScene.sharedLayouts = { popups = "PopUps", panel = "CPN", tutorial = "Tutorial" }

-- The layers of a scene's layouts in their order (the debug layout only
-- while debugging is on), then the cursor's: the menu draws the same way.
function KVFScene.renderTableOf(owner)
  local list = {}
  for _, name in ipairs(owner.layoutsNames) do
    if name ~= "debug" or KVFEnvironment.isDebugEnabled then
      local layers = owner.layouts[name]:getRenderTable()
      if #layers > 0 then list[#list + 1] = layers end
    end
  end
  list[#list + 1] = Cursor:getLayer()
  return list
end

function KVFScene:new()
  local scene = KVFObject:new()
  local super_init = scene.init
  scene.layouts = {}
  scene.layoutsNames = {}
  scene.msgTypes = KVFScene.msgTypes
  scene.sceneCfg = nil
  scene.isDestroyed = false

  -- The shared globals, made by the first scene of the run.
  local function createShared()
    if not PopUps then
      PopUps = KVFPopUps:new()
      PopUps:init("PopUps", 1200)
    end
    if not CPN then
      CPN = KVFControlPanel:new()
      CPN:init("CPN", 1400)
    end
    if not Diary then
      Diary = KVFDiary:new()
      Diary:init(1500)
    end
    if not SkipTimer then
      SkipTimer = KVFSkipTimer:new()
      SkipTimer:init()
    end
  end

  function scene:addLayout(name, layout)
    self.layouts[name] = layout
    self.layoutsNames[#self.layoutsNames + 1] = name
    return layout
  end

  function scene:actors() return self.sceneCfg.actors end

  function scene:createLayout(name, class, priority, cfg, unchecked)
    if not unchecked and self.layouts[name] then return self.layouts[name] end
    local layout = class:new()
    layout:init(self.id, priority, cfg)
    return self:addLayout(name, layout)
  end

  function scene:createBackground()
    local cfg = self:actors().BGD
    if cfg then self:createLayout("background", KVFBackground, 100, cfg) end
  end

  function scene:createForeground()
    local cfg = self:actors().FGD
    if cfg then self:createLayout("foreground", KVFForeground, 110, cfg) end
  end

  function scene:createParticles()
    local cfg = self:actors().PFX
    if cfg then self:createLayout("particles", KVFParticlesLayout, 150, cfg, true) end
  end

  function scene:createHotspots()
    if not self:actors().HST then return end
    local hotspots = self:createLayout("hotspots", KVFHotspots, 200, self.sceneCfg)
    hotspots.scene = self
  end

  function scene:createCatchers()
    local present = {}
    for n = 1, 5 do present["CAT" .. n] = self:actors()["CAT" .. n] end
    if next(present) then self:createLayout("catchers", KVFCatchers, 280, present) end
  end

  function scene:createCollectors()
    for n = 1, 5 do
      if self:actors()["COL" .. n] then
        self:createLayout("collectors", KVFCollectors, 300, self:actors())
        return
      end
    end
  end

  function scene:createCurtain() self:createLayout("curtain", KVFBgdCurtain, 400, nil) end

  function scene:createZooms()
    for n = 1, 5 do
      local name = "ZOM" .. n
      local cfg = self:actors()[name]
      if cfg then
        local zoom = KVFFactory:createZoom(cfg.id)
        zoom:init(self.id, 500, cfg, name)
        self:addLayout(name, zoom)
      end
    end
  end

  function scene:createMiniGames()
    local cfg = self:actors().MNG
    if not cfg then return end
    for _, gameCfg in ipairs(cfg.games or {}) do
      local game = KVFFactory:createMiniGame(gameCfg)
      if game then
        game:init(self.id, 500, cfg)
        self:addLayout("games_" .. gameCfg.id, game)
      end
    end
  end

  function scene:createCooking()
    local cfg = self:actors().CKG
    if cfg then self:createLayout("cooking", KVFCooking, 500, cfg, true) end
  end

  function scene:createHOGs()
    local classes = { HON = KVFGameHON, HOS = KVFGameHOS, HOF = KVFGameHOF, HOT = KVFGameHOT }
    local next = 1
    for _, kind in ipairs(KVFScene.hogKinds) do
      local cfg = self:actors()[kind]
      if cfg then
        self:createLayout(kind, classes[kind], KVFScene.hogPriorities[next], cfg, true)
        next = next + 1
      end
    end
  end

  function scene:createDebug()
    if KVFEnvironment.isDebugEnabled then self:createLayout("debug", KVFDebugInfo, 1600, self.sceneCfg) end
  end

  function scene:init(sceneID)
    super_init(self, sceneID)
    self:setType("<KVFScene>")
    self.sceneCfg = KVFAssets:getSceneConfig(sceneID)
    createShared()
    self:createBackground()
    self:createForeground()
    self:createParticles()
    self:createHotspots()
    self:createCatchers()
    self:createCollectors()
    self:createCurtain()
    self:createZooms()
    self:createMiniGames()
    self:createCooking()
    self:createHOGs()
    self:createDebug()
    if KVFAssets:getLocationID() == "L01" and not Tutorial then
      Tutorial = KVFTutorial:new()
      Tutorial:init(5000)
    end
  end

  local function bind(self, name)
    local shared = _G[KVFScene.sharedLayouts[name]]
    if not shared or self.layouts[name] then return end
    self:addLayout(name, shared)
  end

  local function unbind(self, name)
    if not self.layouts[name] then return end
    self.layouts[name] = nil
    for i, entry in ipairs(self.layoutsNames) do
      if entry == name then
        table.remove(self.layoutsNames, i)
        break
      end
    end
  end

  function scene:bindPopUps() bind(self, "popups") end
  function scene:unbindPopUps() unbind(self, "popups") end
  function scene:bindPanel()
    bind(self, "panel")
  end
  function scene:unbindPanel()
    if self.layouts.panel then
      CPN:removeSparkleHint()
      CPN:onExit()
    end
    unbind(self, "panel")
  end
  function scene:bindTutorial() bind(self, "tutorial") end
  function scene:unbindTutorial() unbind(self, "tutorial") end

  function scene:onEnter()
    self:bindPopUps()
    self:bindPanel()
    self:bindTutorial()
    KVFMessages:addListeners(self.msgTypes, self, self.onMessage, false)
    for _, name in ipairs(self.layoutsNames) do
      if name ~= "panel" then self.layouts[name]:onEnter() end
    end
    CPN:onEnter()
    if self.id == "L01_S01" and KVFDirector:isFirstRun() then
      KVFMessages:sendMessage("show_CSC", self, { id = "intro" }, true)
    else
      CPN:runSparkleHint()
    end
  end

  function scene:onExit()
    KVFMessages:removeListeners(self.msgTypes, self)
    for _, name in ipairs(self.layoutsNames) do
      if name ~= "panel" then self.layouts[name]:onExit() end
    end
    self:unbindPopUps()
    self:unbindPanel()
    self:unbindTutorial()
  end

  function scene:update()
    Cursor:update()
    for _, name in ipairs(self.layoutsNames) do self.layouts[name]:update() end
  end

  function scene:getRenderTable() return KVFScene.renderTableOf(self) end

  function scene:remoteActivateHST(id) self.layouts.hotspots:remoteFieldActivation(id) end
  -- Taken catchers leave the save: after a restart a scene may have none.
  function scene:remoteActivateCAT(id)
    if self.layouts.catchers then self.layouts.catchers:activateCatcher(id) end
  end
  function scene:showPFX(id) self.layouts.particles:showPfx(id) end
  function scene:hidePFX(id, remove, delay) self.layouts.particles:hidePfx(id, remove, delay) end

  function scene:openHOG()
    for _, kind in ipairs(KVFScene.hogKinds) do
      local layout = self.layouts[kind]
      if layout and layout.isOpened then return layout end
    end
    return nil
  end

  -- A place to hint at: one of an open hidden-object game's at random, or
  -- else the first of the catchers', collectors' and hotspots'.
  function scene:getHintLoc()
    local hog = self:openHOG()
    if hog then
      local locs = hog:getHintLoc()
      if #locs > 0 then
        local loc = locs[math.random(#locs)]
        return loc.x, loc.y, true
      end
      return 0, 0, true
    end
    local locs = {}
    for _, name in ipairs({ "catchers", "collectors", "hotspots" }) do
      if self.layouts[name] then addElementsFromArrayToArray(self.layouts[name]:getHintLoc(), locs) end
    end
    if locs[1] then return locs[1].x, locs[1].y, false end
    return 0, 0, false
  end

  function scene:showCollectorItems(id, duration)
    if not string.find(id, "COL", 1, true) or not self.layouts.collectors then return end
    local n = tonumber(string.match(id, "__(%d+)"))
    self.layouts.collectors:showCollectorItems(n, duration)
  end

  local opens = { open_HON = "HON", open_HOS = "HOS", open_HOF = "HOF", open_HOT = "HOT" }

  -- The piece a hotspot field opens (a collector board, a close-up, a
  -- mini-game, a hidden-object game, the cooking board), or nil when the
  -- scene has none: a piece finished before a restart is not created again.
  function scene:pieceOf(fieldID)
    local _, messageType, target = KVFHotspots.parseField(fieldID)
    local layouts = self.layouts
    if messageType == "open_COL" then
      return layouts.collectors and layouts.collectors.collectors[tonumber(target)]
    elseif messageType == "open_ZOM" then
      return layouts["ZOM" .. tostring(target)]
    elseif messageType == "open_MNG" then
      return layouts["games_" .. tostring(target)]
    elseif messageType == "open_CKG" then
      return layouts.cooking
    end
    return opens[messageType] and layouts[opens[messageType]]
  end

  -- Whether a click on the field leads anywhere: a way out always, a piece
  -- while the scene has it and it has not finished.
  function scene:canOpen(fieldID)
    local _, messageType = KVFHotspots.parseField(fieldID)
    if messageType == "goto_scene" then return true end
    local piece = self:pieceOf(fieldID)
    return piece ~= nil and not piece.isFinished
  end

  local openKinds = { open_COL = true, open_ZOM = true, open_MNG = true, open_CKG = true, open_HON = true,
    open_HOS = true, open_HOF = true, open_HOT = true }

  -- The field an "open_" message stands for: "open_COL" {targetID "1"} is
  -- "open_COL__1", "open_HOS" {} is "open_HOS".
  local function openedField(kind, payload)
    return payload.targetID and (kind .. "__" .. payload.targetID) or kind
  end

  local function openPiece(self, kind, msg, fieldID)
    if kind == "open_COL" then
      self.layouts.collectors:openCollectorByIndex(tonumber(msg.message.targetID))
    elseif kind == "open_ZOM" or kind == "open_MNG" or kind == "open_CKG" then
      self:pieceOf(fieldID):open()
    else
      self:pieceOf(fieldID):open(msg)
    end
  end

  function scene:onMessage(msg)
    local kind, payload = msg.type, msg.message or {}
    -- A piece finished or gone stays shut: an open message may still be on
    -- its way when it finishes. Nothing else changes, the hint included.
    local fieldID = openKinds[kind] and openedField(kind, payload)
    if fieldID and not self:canOpen(fieldID) then
      print("KVF: " .. tostring(self.id) .. " - " .. fieldID .. " opens nothing: its piece is finished")
      return
    end
    if fieldID and not KVFDirector:admits(tostring(self.id) .. " - " .. fieldID) then return end
    local removesHint = self:openHOG() ~= nil
    for _, remover in ipairs(CPN.sparkleHintRemovers) do removesHint = removesHint or remover == kind end
    if removesHint then
      CPN:removeSparkleHint()
    elseif kind == "hide_curtain" then
      CPN:runSparkleHint()
    end
    if fieldID then
      openPiece(self, kind, msg, fieldID)
    elseif kind == "show_curtain" then
      self.layouts.curtain:showCurtain(payload.time, payload.alpha)
    elseif kind == "hide_curtain" then
      self.layouts.curtain:hideCurtain(payload.time)
    elseif kind == "show_CAT" and self.layouts.catchers then
      self.layouts.catchers:showCatcher(payload.id)
    elseif kind == "activate_CAT" then
      self:remoteActivateCAT(payload.id)
    elseif kind == "deactivate_CAT" and self.layouts.catchers then
      self.layouts.catchers:deactivateCatcher(payload.id)
    elseif kind == "PFX_show" then
      self:showPFX(payload.id)
    elseif kind == "PFX_hide" then
      self:hidePFX(payload.id, payload.remove, payload.delay)
    elseif kind == "petrificate" then
      KVFPetrification:start(self)
    elseif kind == "resurrect" then
      KVFResurrection:start(self)
    elseif kind == "show_map_LDR" then
      KVFDirector:changeLocation()
    elseif kind == "show_items" then
      self:showCollectorItems(payload.id, payload.time)
    elseif kind == "show_CSC" then
      Diary:showDiary(payload.id, payload.route)
    elseif kind == "show_DIA" then
      Diary:showDiary(nil)
    elseif kind == "get_hint_loc" then
      local x, y, hog = self:getHintLoc()
      KVFMessages:sendMessage("return_hint_loc", self, { x = x, y = y, hog = hog }, true)
    elseif kind == "get_sHint_loc" then
      local x, y = self:getHintLoc()
      KVFMessages:sendMessage("return_sHint_loc", self, { x = x, y = y }, true)
    elseif kind == "run_sHint" then
      CPN:runSparkleHint()
    elseif kind == "POP_show_RES" then
      PopUps:showPopUp(msg)
    end
  end

  -- What each layout keeps: a finished piece gives nothing and is absent.
  function scene:save()
    local actors = {}
    local layouts = self.layouts
    if layouts.foreground then actors.FGD = layouts.foreground:save() end
    if layouts.hotspots then actors.HST = layouts.hotspots:save() end
    if layouts.particles then actors.PFX = layouts.particles:save() end
    for _, name in ipairs({ "catchers", "collectors" }) do
      if layouts[name] then
        for key, value in pairs(layouts[name]:save()) do actors[key] = value end
      end
    end
    for _, name in ipairs(self.layoutsNames) do
      local gameID = string.match(name, "^games_(.+)$")
      if gameID then
        local state = layouts[name]:save()
        if state ~= nil then
          actors.MNG = actors.MNG or {}
          actors.MNG[gameID] = state
        end
      elseif string.match(name, "^ZOM%d$") or opens["open_" .. name] then
        actors[name] = layouts[name]:save()
      end
    end
    return actors
  end

  function scene:destroy(releaseImages)
    if self.isDestroyed then return end
    self.isDestroyed = true
    for _, name in ipairs({ "popups", "tutorial", "panel" }) do unbind(self, name) end
    for _, name in ipairs(self.layoutsNames) do
      local layout = self.layouts[name]
      layout:onExit()
      layout:destroy(releaseImages)
    end
    self.layouts, self.layoutsNames = {}, {}
  end

  return scene
end
