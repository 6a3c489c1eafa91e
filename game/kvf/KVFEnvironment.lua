-- Start-up and the window: opens the 1024 by 768 window, keeps the design
-- space letter-boxed in it, maps pointer positions into game units, runs the
-- per-step update and ends the process in order.
KVFEnvironment = {
  name = "Environment",
  gameTitle = "Mistvale. The Nightbloom",
  publisher = "tandro",
  dScreenDim = KVFRect:new(0, 0, 1024, 768),
  screenUnits = KVFPoint:new(0, 0),
  realScreenDim = KVFRect:new(0, 0, 0, 0),
  screenScale = KVFPoint:new(1, 1),
  aspectRatio = true,
  offsetX = 0,
  viewport = nil,
  hasRenderWindow = false,
  isFullscreen = false,
  updateCoroutine = nil,
  fps = 60,
  pointerLoc = KVFPoint:new(0, 0),
  prevPointerLoc = KVFPoint:new(0, 0),
  debug = false,
  isDebugEnabled = false,
  savePath = nil,
}
KVFEnvironment.__index = KVFEnvironment

function KVFEnvironment:getViewport() return self.viewport end
function KVFEnvironment:getPointerLoc() return self.pointerLoc.x, self.pointerLoc.y end
function KVFEnvironment:getDefaultDims() return self.dScreenDim end
function KVFEnvironment:getScreenWidth() return self.dScreenDim.w end
function KVFEnvironment:getScreenHeight() return self.dScreenDim.h end
function KVFEnvironment:getScreenScale() return self.screenScale.x, self.screenScale.y end
function KVFEnvironment:getFullscreen() return self.isFullscreen end
function KVFEnvironment:getAspectRatio() return self.aspectRatio end
function KVFEnvironment:getScreenOffset() return self.offsetX end

function KVFEnvironment:setAspectRatio(b)
  if b == nil then b = true end
  self.aspectRatio = b
  self:rescaleViewport()
end

-- The save folder: APPDATA (the host sets it when unset) and "Mistvale".
-- When it cannot be made the game plays on without saving.
function KVFEnvironment:affirmSavePath()
  local appData = os.getenv("APPDATA")
  if not appData or appData == "" then
    print("KVF SAVE: APPDATA is not set; the game will not be saved")
    self.savePath = nil
    return
  end
  local path = string.gsub(appData, "/+$", "") .. "/Mistvale"
  if not KAMOFileSystem.checkPathExists(path) then KAMOFileSystem.affirmPath(path) end
  if KAMOFileSystem.checkPathExists(path) then
    self.savePath = path
  else
    print("KVF SAVE: the save folder " .. path .. " could not be made; the game will not be saved")
    self.savePath = nil
  end
end

function KVFEnvironment:initEngine(title, gameWidth, gameHeight)
  self.gameTitle = title
  self.dScreenDim.w, self.dScreenDim.h = gameWidth, gameHeight
  self.realScreenDim.w = KAMOEnvironment.horizontalResolution or 1024
  self.realScreenDim.h = KAMOEnvironment.verticalResolution or 768
  self.screenUnits.x, self.screenUnits.y = self.realScreenDim.w, self.realScreenDim.h
  self:affirmSavePath()
  if not self.hasRenderWindow then
    KAMOSim.openWindow(self.gameTitle, self.dScreenDim.w, self.dScreenDim.h)
    self.hasRenderWindow = true
  end
  KAMOSim.forceGarbageCollection = KAMOSim.forceGC
  if not self.viewport then
    self.viewport = KAMOViewport.new()
    self:rescaleViewport()
  end
  KAMOLogMgr.setLogLevel(KAMOLogMgr.LOG_ERROR)
  KAMOSim.setStep(1 / self.fps)
  KAMOSim.clearLoopFlags()
  KAMOSim.setLoopFlags(KAMOSim.SIM_LOOP_ALLOW_BOOST)
  KAMOSim.setBoostThreshold(0)
  KAMOGfxDevice.setListener(KAMOGfxDevice.EVENT_RESIZE, function(width, height) self:onResize(width, height) end)
  KAMOSim.setListener(KAMOSim.EVENT_PAUSE, function() print("KAMOSim.EVENT_PAUSE", "TODO") end)
  KAMOSim.setListener(KAMOSim.EVENT_RESUME, function() print("KAMOSim.EVENT_RESUME", "TODO") end)
  KAMOSim.setListener(KAMOSim.EVENT_QUIT, function() self:onQuit() end)
  local frameBuffer = KAMOGfxDevice.getFrameBuffer()
  frameBuffer:setClearColor(0, 0, 0, 1)
  frameBuffer:setClearDepth(true)

  KVFSplashLoader:init()
  KVFAudio:init()
  KVFParticles:init()
  KVFMessages:init()
  KVFAnimations:init()
  KVFDirector:init()

  self.updateCoroutine = KAMOCoroutine.new()
  self.updateCoroutine:run(function()
    while true do
      self:update()
      coroutine.yield()
    end
  end)
  self:installInput()
  return true
end

-- The input callbacks go through the game's reporter: an error in a
-- handler is reported and the next event is handled as usual.
local function reported(handler)
  return function(...) kvfCall(handler, ...) end
end

function KVFEnvironment:installInput()
  local devices = KAMOInputMgr.device
  if devices.pointer then
    devices.pointer:setCallback(reported(function(x, y) self:onPointerEvent(x, y) end))
    devices.mouseLeft:setCallback(reported(function(down) self:onMouseLeftEvent(down) end))
    devices.keyboard:setCallback(reported(function(key, down) self:onKeyboardEvent(key, down) end))
  elseif devices.touch then
    devices.touch:setCallback(reported(function(eventType, _, x, y)
      self:onPointerEvent(x, y)
      if eventType == KAMOTouchSensor.TOUCH_DOWN then
        self:onMouseLeftEvent(true)
      elseif eventType == KAMOTouchSensor.TOUCH_UP then
        self:onMouseLeftEvent(false)
      end
    end))
  end
end

-- Queued messages due this step are delivered before the scene updates.
-- An error in either is reported and the coroutine lives on: the next step
-- delivers the next messages and updates the scene again.
function KVFEnvironment:update()
  kvfGuardedCall(KVFMessages.update, KVFMessages)
  kvfGuardedCall(KVFDirector.update, KVFDirector)
end

-- Keeps the design space in the window: with the aspect ratio kept the
-- vertical scale serves both axes and the picture is centred.
function KVFEnvironment:rescaleViewport()
  if not self.viewport then return end
  local w = self.dScreenDim.w * self.screenScale.x
  local h = self.dScreenDim.h * self.screenScale.y
  if self.aspectRatio then
    w = self.dScreenDim.w * self.screenScale.y
    self.offsetX = (self.realScreenDim.w - w) / 2
  else
    self.offsetX = 0
  end
  self.viewport:setSize(self.offsetX, 0, self.offsetX + w, h)
  self.viewport:setScale(self.screenUnits.x, -self.screenUnits.y)
  self.viewport:setOffset(-1, 1)
end

function KVFEnvironment:onResize(width, height)
  self.realScreenDim.w, self.realScreenDim.h = width, height
  self.screenScale.x = width / self.screenUnits.x
  self.screenScale.y = height / self.screenUnits.y
  self:rescaleViewport()
end

function KVFEnvironment:toggleFullscreen()
  if not self.isFullscreen then
    KAMOSim.enterFullscreenMode()
  else
    KAMOSim.exitFullscreenMode()
  end
  self.isFullscreen = not self.isFullscreen
end

-- Window pixels in, whole game units out.
function KVFEnvironment:onPointerEvent(x, y)
  local scaleX = self.aspectRatio and self.screenScale.y or self.screenScale.x
  x = (x - self.offsetX) / scaleX
  y = y / self.screenScale.y
  self.prevPointerLoc = self.pointerLoc
  self.pointerLoc = KVFPoint:new(math.floor(x), math.floor(y))
  KVFDirector:onPointerEvent(self.pointerLoc.x, self.pointerLoc.y)
end

-- A button event has no position of its own: the last pointer's is used.
function KVFEnvironment:onMouseLeftEvent(down)
  KVFDirector:onMouseLeftEvent(down, self.pointerLoc.x, self.pointerLoc.y)
end

function KVFEnvironment:onKeyboardEvent(key, down)
  KVFDirector:onKeyboardEvent(key, down)
end

-- The window is being closed (or the process told to end): the game saves
-- as the menu's Exit does, then ends in order.
function KVFEnvironment:onQuit()
  KVFDirector:exitGame()
end

function KVFEnvironment:onExitGame()
  if self.updateCoroutine then self.updateCoroutine:stop() end
  self.updateCoroutine = nil
  kvfStopCallbacks()
  KVFDirector:destroy()
  KVFMessages:destroy()
  KVFAnimations:destroy()
  KVFAudio:destroy()
  KVFAssets:destroy()
  KAMOSim.forceGarbageCollection()
  -- The host ends the loop after this step and shuts down in order; ending
  -- the process here would close the script state under this very call.
  KAMORenderMgr.clearRenderStack()
  KAMORenderMgr.setRenderTable({})
  KAMOSim.requestQuit()
end
