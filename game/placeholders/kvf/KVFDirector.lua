-- Stand-in until the director is written: it registers the message types,
-- loads the save, shows the splash screen and stops once the interface group
-- is loaded; Exit (and closing the window) saves and ends the game.
KVFDirector = {
  id = "KVFDirector",
  scenes = {},
  firstRun = true,
  isPlaying = false,
  pointerLock = false,
  interfaceLoaded = false,
}

function KVFDirector:getID() return self.id end
function KVFDirector:getSceneID() return KVFAssets.sceneID end
function KVFDirector:isFirstRun() return self.firstRun end
function KVFDirector:setFirstRun(v) self.firstRun = v end

function KVFDirector:enablePointerLock(enable)
  if enable == nil then enable = true end
  self.pointerLock = enable
end

function KVFDirector:init()
  for messageType in pairs(KVFAssets:getAllowedMessageTypes()) do KVFMessages:registerMessageType(messageType) end
  self:loadSavedGame(false)
  self.isInitialised = true
end

function KVFDirector:loadSavedGame(reload)
  KVFAssets:loadSavedGame(reload)
  KVFSplashLoader:start()
end

function KVFDirector:onInterfaceAssetsLoaded()
  KVFUserLoader:init()
  KVFLocationLoader:init()
  self.interfaceLoaded = true
  print("The interface group is loaded.")
  io.stdout:flush()
end

function KVFDirector:update() end
function KVFDirector:onPointerEvent() end
function KVFDirector:onMouseLeftEvent() end
function KVFDirector:onKeyboardEvent() end

function KVFDirector:exitGame()
  KVFAssets:saveGame()
  KVFEnvironment:onExitGame()
end

function KVFDirector:destroy()
  self.scenes = {}
  KVFSplashLoader:destroy()
  KVFUserLoader:destroy()
  KVFLocationLoader:destroy()
end
