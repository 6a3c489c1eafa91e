-- Stand-in until the director is written: it registers the message types,
-- loads the save and keeps the flags and scene table the profiles read.
KVFDirector = {
  id = "KVFDirector",
  scenes = {},
  firstRun = true,
  isPlaying = false,
  pointerLocked = false,
}

function KVFDirector:getID() return self.id end
function KVFDirector:getSceneID() return KVFAssets.sceneID end
function KVFDirector:isFirstRun() return self.firstRun end
function KVFDirector:setFirstRun(v) self.firstRun = v end
function KVFDirector:enablePointerLock(b) self.pointerLocked = b end

function KVFDirector:init()
  for messageType in pairs(KVFAssets:getAllowedMessageTypes()) do KVFMessages:registerMessageType(messageType) end
  self:loadSavedGame(false)
  self.isInitialised = true
end

function KVFDirector:loadSavedGame(reload)
  KVFAssets:loadSavedGame(reload)
end

function KVFDirector:update() end
function KVFDirector:onPointerEvent() end
function KVFDirector:onMouseLeftEvent() end
function KVFDirector:onKeyboardEvent() end

function KVFDirector:destroy()
  self.scenes = {}
end
