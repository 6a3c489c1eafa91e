-- The game's flow: owns the scenes, changes between them behind a black
-- curtain (saving the game at the black moment once play has started),
-- builds the engine's render table from the current scene and routes the
-- pointer, button and keys into its layers from the top down.
KVFDirector = {
  id = "KVFDirector",
  isInitialised = false,
  scenes = {},
  scene = nil,
  sceneMenu = nil,
  sceneIDs = {},
  renderTable = {},
  lCurtain = nil,
  curtain = nil,
  -- The pointer is locked now: by the plain lock or by any hold.
  pointerLock = false,
  -- The plain lock: whoever locks the pointer for a while sets it, and
  -- whoever frees it clears it.
  plainPointerLock = false,
  -- owner -> true: each holds the pointer locked until it lets go itself, or
  -- leaves the scene.
  pointerHolds = {},
  mouseX = 0,
  mouseY = 0,
  prevMouseDown = false,
  msg = { "goto_scene", "activate_scene_HST", "activate_scene_CAT", "scene_PFX_show" },
  newLocation = false,
  clickCheckEnabled = false,
  clickCounter = 0,
  lastClickTime = 0,
  minDistance = 0.05,
  maxDistance = 0.5,
  allowedClicks = 3,
  firstRun = true,
  isPlaying = false,
  curtainTime = 0.6,
  curtainDelay = 0.2,
  -- From the end of a location until the next one's scenes are built.
  isLocationChange = false,
  nextLocationID = nil,
  -- From the start of a scene change until its curtain is gone.
  isSceneChange = false,
  -- The piece whose opening began last.
  openingPiece = nil,
}
KVFDirector.__index = KVFDirector

function KVFDirector:getID() return self.id end
function KVFDirector:getSceneID() return KVFAssets.sceneID end
function KVFDirector:getMouseLoc() return self.mouseX, self.mouseY end
function KVFDirector:getMouseX() return self.mouseX end
function KVFDirector:getMouseY() return self.mouseY end
function KVFDirector:isFirstRun() return self.firstRun end
function KVFDirector:setFirstRun(v) self.firstRun = v end

local function refreshPointerLock(self)
  self.pointerLock = self.plainPointerLock or next(self.pointerHolds) ~= nil
end

function KVFDirector:enablePointerLock(enable)
  if enable == nil then enable = true end
  self.plainPointerLock = enable
  refreshPointerLock(self)
end

-- A hold keeps the pointer locked until its owner lets go: what frees the
-- plain lock meanwhile (a stopped action's finish callback, another piece)
-- leaves it locked.
function KVFDirector:holdPointer(owner)
  self.pointerHolds[owner] = true
  refreshPointerLock(self)
end

function KVFDirector:releasePointer(owner)
  self.pointerHolds[owner] = nil
  refreshPointerLock(self)
end

-- The holds of the pieces of a scene left go with it.
function KVFDirector:releasePointerHolds()
  self.pointerHolds = {}
  refreshPointerLock(self)
end

function KVFDirector:registerMessages()
  for messageType in pairs(KVFAssets:getAllowedMessageTypes()) do KVFMessages:registerMessageType(messageType) end
  KVFMessages:addListeners(self.msg, self, self.onMessage, false)
end

function KVFDirector:init()
  if self.isInitialised then return end
  self:registerMessages()
  self:loadSavedGame(false)
  self.isInitialised = true
end

function KVFDirector:loadSavedGame(reload)
  KVFAssets:loadSavedGame(reload)
  self.sceneIDs = { KVFAssets.menuID }
  KVFSplashLoader:start()
end

function KVFDirector:update()
  if self.scene then self.scene:update() end
end

---------------------------------------------------------------------------
-- Flow.

function KVFDirector:onInterfaceAssetsLoaded()
  print("The interface group is loaded.")
  io.stdout:flush()
  KVFUserLoader:init()
  KVFLocationLoader:init()
  self:createScenes(false)
end

function KVFDirector:createScenes(inGame)
  self:createCurtain()
  for _, sceneID in ipairs(self.sceneIDs) do
    if not self.scenes[sceneID] then
      local scene
      if sceneID == KVFAssets.menuID then
        if not self.sceneMenu then
          self.sceneMenu = KVFMenu:new()
          self.sceneMenu:init(sceneID)
        end
        scene = self.sceneMenu
      else
        scene = KVFScene:new()
        scene:init(sceneID)
      end
      self.scenes[sceneID] = scene
    end
  end
  if self.newLocation then
    KVFAssets:checkLoadedInventory(true)
    CPN:updateInventory()
    self.newLocation = false
  end
  if inGame then
    KVFAssets.prevSceneID = KVFAssets.menuID
    self:changeScene(KVFAssets.sceneID)
  else
    self:showMenu()
  end
end

function KVFDirector:playGame()
  self.isPlaying = true
  self:enablePointerLock(true)
  KVFAudio:stopAudio(self.curtainTime)
  self:refreshRenderTable(true)
  self.curtain:setAlpha(0)
  self.lCurtain:setVisible(true)
  self.curtain:doAction({ alpha = 1 }, self.curtainTime, 0, "SOFT_EASE_IN", true, function()
    if self.scene then self.scene:onExit() end
    self.scene = nil
    self.sceneMenu:disableUserChange()
    self:setRenderTable({})
    KAMOSim.forceGarbageCollection()
    self.curtain:setAlpha(0)
    self.lCurtain:setVisible(false)
    KVFUserLoader:start()
  end)
end

function KVFDirector:onUserAssetsLoaded()
  KVFAssets.prevSceneID = KVFAssets.menuID
  KVFAssets.sceneID = KVFAssets:getSavedSceneID()
  self.sceneIDs = KVFAssets:getSceneIDs()
  table.insert(self.sceneIDs, 1, KVFAssets.menuID)
  self:createScenes(true)
end

function KVFDirector:showMenu() self:changeScene(KVFAssets.menuID) end

function KVFDirector:returnToGame()
  local sceneID = KVFAssets.prevSceneID
  KVFAssets.prevSceneID = KVFAssets.menuID
  self:changeScene(sceneID)
end

-- The menu's Exit and the window's quit: the game is saved, then the
-- environment ends the process in order once this step is over.
function KVFDirector:exitGame()
  KVFAssets:saveGame()
  KVFEnvironment:onExitGame()
end

function KVFDirector:restartGame() self:changeScene(KVFAssets.menuID, true) end

---------------------------------------------------------------------------
-- The curtain and the render table.

function KVFDirector:createCurtain()
  if self.lCurtain then return end
  local layer = KVFSceneLayer.new()
  layer:init(self.id .. "_curtainLayer", 5000)
  layer:setViewport(KVFEnvironment:getViewport())
  layer:setActive(false)
  layer:enableMouse(false)
  local sprite = KVFSprite.new()
  sprite:init(self.id .. "_courtain", KVFAssets:getImage("POP_BGD__Curtain"), 512, 384)
  sprite:setVisible(true)
  sprite:setActive(false)
  sprite:enableMouse(false)
  layer:insertChild(sprite)
  self.lCurtain, self.curtain = layer, sprite
end

function KVFDirector:setRenderTable(list)
  KAMORenderMgr.clearRenderStack()
  self.renderTable = list
  KAMORenderMgr.setRenderTable(list)
end

-- The current scene's layers, flattened, with the curtain on top when asked.
function KVFDirector:refreshRenderTable(withCurtain)
  if not self.scene then return end
  KAMORenderMgr.clearRenderStack()
  KAMORenderMgr.setRenderTable({})
  local list = {}
  for _, entry in ipairs(self.scene:getRenderTable()) do
    if entry.getMouseEnabled then
      list[#list + 1] = entry
    else
      for _, layer in ipairs(entry) do list[#list + 1] = layer end
    end
  end
  if withCurtain then list[#list + 1] = self.lCurtain end
  self.renderTable = list
  KAMORenderMgr.setRenderTable(list)
end

-- Fades to black, swaps the scenes, saves while playing and fades back.
function KVFDirector:setCurtain(sceneID, restart)
  local time, delay = self.curtainTime, self.curtainDelay
  local closing = time
  self:enablePointerLock(true)
  KVFAudio:stopAudio(self.curtainTime)
  KVFAssets.prevSceneID = KVFAssets.sceneID
  KVFAssets.sceneID = sceneID
  self.curtain:setAlpha(0)
  self.lCurtain:setVisible(true)
  if self.scene then
    self:refreshRenderTable(true)
  else
    self:setRenderTable({ self.lCurtain })
    closing = 0.2
  end
  self.curtain:doAction({ alpha = 1 }, closing, 0, "SOFT_EASE_IN", true, function()
    if self.scene then self.scene:onExit() end
    -- An opening and the holds of the pointer belong to the scene left.
    self.openingPiece = nil
    self:releasePointerHolds()
    self.scene = self.scenes[sceneID]
    if self.scene then
      if sceneID == "L01_S01" and self.firstRun then delay = 0.75 end
      if restart then
        self:dropLocationScenes()
        self.firstRun = true
        self.isPlaying = false
        KVFAssets:restartGame()
      end
      self.scene:onEnter()
      self:refreshRenderTable(true)
    end
    if self.isPlaying then KVFAssets:saveGame() end
    self.curtain:doAction({ alpha = 0 }, time + 0.1, delay, "SOFT_EASE_OUT", true, function()
      self.lCurtain:setVisible(false)
      self:refreshRenderTable(false)
      self:enablePointerLock(false)
      self.isSceneChange = false
      if self.isPlaying and self.scene ~= self.sceneMenu then self:carryOutPendingOutcomes() end
    end)
  end)
  -- Set once the fade has started: starting it ends a fade still running.
  self.isSceneChange = true
end

function KVFDirector:changeScene(sceneID, restart) self:setCurtain(sceneID, restart) end

-- Every scene but the menu is destroyed and forgotten.
function KVFDirector:dropLocationScenes()
  for sceneID, scene in pairs(self.scenes) do
    if sceneID ~= KVFAssets.menuID then scene:destroy(true) end
  end
  self.scenes = { [KVFAssets.menuID] = self.sceneMenu }
end

-- What the loaded save still had to carry out when the game was left: done
-- in the first scene played, once.
function KVFDirector:carryOutPendingOutcomes()
  for _, record in ipairs(KVFAssets:takePendingOutcomes()) do
    print("KVF SAVE: carrying out the pending outcome " .. tostring(record.action))
    KVFMessages:carryOutResult(self, record)
  end
end

function KVFDirector:isChangingLocation() return self.isLocationChange end

function KVFDirector:noteOpening(piece) self.openingPiece = piece end

-- From its start until the piece is open and the pointer free again: some
-- kinds count as open at once and fade in after.
function KVFDirector:isOpeningUnderWay()
  local piece = self.openingPiece
  if not piece or piece.isDestroyed then return false end
  return piece.isOpening == true or (piece.isOpened == true and self.pointerLock)
end

-- One way out or opening at a time: while a scene change or a piece's
-- opening runs, a further "goto_scene" or open message does nothing, so
-- clicks reaching the game in one step neither enter a scene twice nor open
-- a piece in the scene being left. True when the message may go on.
function KVFDirector:admits(what)
  local busy = (self.isSceneChange or self.isLocationChange) and "a scene change"
    or self:isOpeningUnderWay() and "an opening"
  if not busy then return true end
  print("KVF: " .. what .. " does nothing while " .. busy .. " runs")
  return false
end

-- The location moves on to the next one and the player's map is made fresh
-- for it: once per change, when the old scenes are gone or when the game
-- saves before that (the change is then saved whole).
function KVFDirector:enterNextLocation()
  local locationID = self.nextLocationID
  if not locationID then return end
  self.nextLocationID = nil
  KVFAssets.locationID = locationID
  KVFAssets.sceneID = locationID == "L07" and "L07_S06" or locationID .. "_S01"
  KVFAssets:prepareNewLocation()
end

-- The end of a location: all its scenes go behind the curtain and the next
-- location loads with the travel map; after the last comes the first.
function KVFDirector:changeLocation()
  if self.isLocationChange then return end
  local locNo = tonumber(string.match(KVFAssets.locationID, "L0(%d)"))
  self.isLocationChange = true
  self.nextLocationID = "L0" .. (locNo % 7 + 1)
  self:enablePointerLock(true)
  KVFAudio:stopAudio(self.curtainTime)
  self.curtain:setAlpha(0)
  self.lCurtain:setVisible(true)
  local list = {}
  for _, layer in ipairs(self.renderTable) do
    if layer ~= self.lCurtain then list[#list + 1] = layer end
  end
  list[#list + 1] = self.lCurtain
  self:setRenderTable(list)
  self.curtain:doAction({ alpha = 1 }, self.curtainTime, 0, "SOFT_SMOOTH", true, function()
    if self.scene then self.scene:onExit() end
    self.scene = nil
    self:releasePointerHolds()
    self:dropLocationScenes()
    self:setRenderTable({ self.lCurtain })
    self.sceneIDs = {}
    KAMOSim.forceGarbageCollection()
    self.curtain:doAction({ alpha = 1 }, 0.5, 0, "SOFT_SMOOTH", true, function()
      self.lCurtain:setVisible(false)
      self:registerMessages()
      self:enterNextLocation()
      KVFLocationLoader:start()
    end)
  end)
end

function KVFDirector:onLocationAssetsLoaded()
  self.isLocationChange = false
  self.newLocation = true
  self.sceneIDs = KVFAssets:getSceneIDs()
  table.insert(self.sceneIDs, 1, KVFAssets.menuID)
  if KVFAssets.locationID ~= KVFAssets.defaultLocationID then KVFPetrification.isPetrificated = true end
  self:createScenes(true)
end

---------------------------------------------------------------------------
-- Messages.

function KVFDirector:onMessage(msg)
  local payload = msg.message or {}
  if msg.type == "goto_scene" then
    if not self:admits("goto_scene " .. tostring(payload.targetID)) then return end
    KVFAssets.prevSceneID = KVFAssets.sceneID
    self:changeScene(KVFAssets.locationID .. "_" .. payload.targetID)
    return
  end
  local scene = self.scenes[payload.sceneID]
  if not scene then return end
  if msg.type == "activate_scene_HST" then
    scene:remoteActivateHST(payload.id)
  elseif msg.type == "activate_scene_CAT" then
    scene:remoteActivateCAT(payload.id)
  elseif msg.type == "scene_PFX_show" then
    scene:showPFX(payload.id)
  end
end

---------------------------------------------------------------------------
-- Input.

function KVFDirector:onPointerEvent(x, y)
  self.mouseX, self.mouseY = x, y
  if self.pointerLock then return end
  local list = self.renderTable
  for i = #list, 1, -1 do
    local entry = list[i]
    if entry.getMouseEnabled and entry:getMouseEnabled() and entry:onMouseMoved(x, y) then break end
  end
  KVFEventModule.settlePointer(x, y)
end

function KVFDirector:onMouseLeftEvent(down, x, y)
  self.mouseX, self.mouseY = x, y
  if not down and self.prevMouseDown and self.clickCheckEnabled then self:checkClick() end
  if self.pointerLock then return end
  local list = self.renderTable
  for i = #list, 1, -1 do
    local entry = list[i]
    if entry.getMouseEnabled and entry:getMouseEnabled() then
      if down then
        if entry:onMousePressed(x, y) then break end
      else
        entry:onMouseReleased(x, y)
        if entry:onMouseClick(x, y) then break end
      end
    end
  end
  self.prevMouseDown = down
end

function KVFDirector:onKeyboardEvent(key, down)
  local list = self.renderTable
  for i = #list, 1, -1 do
    local entry = list[i]
    if down then
      entry:onKeyPressed(key)
    else
      entry:onKeyReleased(key)
    end
  end
end

function KVFDirector:enableCheckClick()
  self.clickCheckEnabled = true
  self.clickCounter = 0
end

function KVFDirector:disableCheckClick()
  self.clickCheckEnabled = false
  self.clickCounter = 0
end

-- Four releases in quick succession (three gaps between minDistance and
-- maxDistance) freeze the cursor.
function KVFDirector:checkClick()
  local now = KAMOSim.getDeviceTime()
  local dT = now - self.lastClickTime
  self.lastClickTime = now
  if dT > self.minDistance and dT < self.maxDistance then
    self.clickCounter = self.clickCounter + 1
  else
    self.clickCounter = 0
  end
  if self.clickCounter >= self.allowedClicks then
    Cursor:freeze()
    self.lastClickTime = 0
    self.clickCounter = 0
  end
end

function KVFDirector:destroy()
  for _, scene in pairs(self.scenes) do scene:destroy(true) end
  self.scenes = {}
  self.scene, self.sceneMenu = nil, nil
  KVFSplashLoader:destroy()
  KVFUserLoader:destroy()
  KVFLocationLoader:destroy()
  -- The shared pieces exist once a scene or the menu has made them.
  for _, name in ipairs({ "SkipTimer", "Diary", "PopUps", "CPN", "Cursor" }) do
    if _G[name] then _G[name]:destroy() end
  end
  Diary, PopUps, CPN, Cursor = nil, nil, nil, nil
  KAMOSim.forceGarbageCollection()
end
