-- The playthrough driver library of the game's test build (mistvale_test).
--
-- The test build runs this file after the game's last module, with the path
-- of a driver script (KVF_TEST_DRIVER). It taps the message bus, seeds the
-- random generators from the elapsed steps and runs the driver script as a
-- KAMOCoroutine in the game's own script state, with the functions below in
-- its environment. Input goes through the window system's event queue, so the
-- host, the pointer mapping, the director's routing and the misclick rule see
-- it as they see a player's. Time is game time: every frame is one step.
--
-- Whatever ends the script ends the process: returning or quit(0) with status
-- 0, an error or a wait that times out with 1, after printing the error, the
-- tail of the message trace and a screenshot "failure". The trace is written
-- as it grows to <out>/trace.txt, screenshots to <out>/<name>.png, where <out>
-- is KVF_TEST_OUT (default "e2e-out" in the working folder).
local driverPath = ...

local OUT = os.getenv("KVF_TEST_OUT") or "e2e-out"
-- Game seconds a driver may run at most, whatever its own waits say.
local TIME_LIMIT = tonumber(os.getenv("KVF_TEST_TIME_LIMIT") or "") or 900
local TRACE_TAIL = 20
local FINISHED_MARK = "e2e: driver finished"

local api = {}
local trace = {}
local traceFile
local quitting = false

local function gameTime() return KAMOSim.getElapsedTime() end
local function steps() return math.floor(KAMOSim.getElapsedFrames() + 0.5) end

---------------------------------------------------------------------------
-- The message tap: every sendMessage, with the step it was sent in.

-- A value as the trace shows it: objects by their id, never by address.
local function describe(value)
  local kind = type(value)
  if kind == "number" then return string.format("%.6g", value) end
  if kind == "string" or kind == "boolean" or kind == "nil" then return tostring(value) end
  if kind == "table" or kind == "userdata" then
    local ok, id = pcall(function() return value.getID and value:getID() or value.id end)
    if ok and id ~= nil then return "<" .. tostring(id) .. ">" end
    return "<" .. kind .. ">"
  end
  return "<" .. kind .. ">"
end

local function describePayload(payload)
  if type(payload) ~= "table" then return describe(payload) end
  local keys = {}
  for key in pairs(payload) do keys[#keys + 1] = tostring(key) end
  table.sort(keys)
  local parts = {}
  for _, key in ipairs(keys) do
    local value = payload[key]
    if value == nil then value = payload[tonumber(key)] end
    parts[#parts + 1] = key .. "=" .. describe(value)
  end
  return "{" .. table.concat(parts, " ") .. "}"
end

local function traceLine(record)
  return string.format("%d\t%s\t%s\t%s\t%s", record.step, record.type, describe(record.sender),
    record.now and "now" or "queued", describePayload(record.message))
end

local function tapMessages()
  local send = KVFMessages.sendMessage
  KVFMessages.sendMessage = function(self, messageType, sender, payload, now)
    local record = { step = steps(), type = messageType, sender = sender, message = payload, now = now and true or false }
    trace[#trace + 1] = record
    if traceFile then
      traceFile:write(traceLine(record), "\n")
      traceFile:flush()
    end
    return send(self, messageType, sender, payload, now)
  end
end

local function printTraceTail()
  local first = math.max(1, #trace - TRACE_TAIL + 1)
  print(string.format("e2e: last %d of %d messages (step, type, sender, delivery, payload):", #trace - first + 1, #trace))
  for i = first, #trace do print("  " .. traceLine(trace[i])) end
end

---------------------------------------------------------------------------
-- Time.

local function fail(message) error(message, 0) end

-- Called once a frame, before the script goes on (everyFrame).
local frameHook

-- One frame: the coroutine resumes in the next step.
local function nextFrame()
  coroutine.yield()
  if frameHook then frameHook() end
  if not quitting and gameTime() > TIME_LIMIT then
    fail(string.format("the driver ran past its limit of %g s of game time", TIME_LIMIT))
  end
end
api.nextFrame = nextFrame

-- everyFrame(fn): fn() runs in every frame the script waits through, from
-- within whatever it waits for (nil stops it); a quit at a chosen frame.
function api.everyFrame(fn) frameHook = fn end

function api.gameTime() return gameTime() end
function api.steps() return steps() end

-- wait(seconds): lets that much game time pass.
function api.wait(seconds)
  local target = gameTime() + (seconds or 0)
  while gameTime() < target - 1e-9 do nextFrame() end
end

-- waitUntil(pred, timeout, what): waits until pred() is true; the result of
-- pred is returned. Fails after timeout seconds of game time (default 10).
function api.waitUntil(pred, timeout, what)
  local deadline = gameTime() + (timeout or 10)
  while true do
    local result = pred()
    if result then return result end
    if gameTime() >= deadline then
      fail(string.format("timed out after %g s waiting for %s", timeout or 10, what or "a condition"))
    end
    nextFrame()
  end
end

-- waitMessage(type, timeout): waits for the next message of that type sent
-- from now on and returns its record {step, type, sender, message, now}.
function api.waitMessage(messageType, timeout)
  local seen = #trace
  return api.waitUntil(function()
    for i = seen + 1, #trace do
      if trace[i].type == messageType then return trace[i] end
    end
    seen = #trace
  end, timeout, 'the message "' .. tostring(messageType) .. '"')
end

-- messages(): the trace so far (records as waitMessage returns them).
function api.messages() return trace end

-- lastMessage(type): the latest record of that type in the trace, or nil.
function api.lastMessage(messageType)
  for i = #trace, 1, -1 do
    if trace[i].type == messageType then return trace[i] end
  end
end

-- settled(sceneID) -> a predicate for waitUntil: that scene is the current
-- one and the pointer is free.
function api.settled(sceneID)
  return function()
    local director = KVFDirector
    return director.scene ~= nil and director.scene == director.scenes[sceneID] and not director.pointerLock
  end
end

-- skipCutscene(): the book opened on a story cut-scene (a first run's
-- opening, a result's) is skipped; waits for it to close (the diary's own
-- driver plays them through).
function api.skipCutscene()
  local director = KVFDirector
  local function skippable()
    local x, _, button = api.find("Skip")
    return Diary.isOpened and x ~= nil and button:getVisible() and not director.pointerLock
  end
  -- A still page closes the book by itself.
  api.waitUntil(function() return skippable() or not Diary.isOpened end, 5, "the cut-scene")
  if skippable() then api.clickOn("Skip") end
  -- The scroll rolls up after the book has closed, taking clicks meanwhile.
  api.waitUntil(function()
    return not Diary.isOpened and not CPN.lScroll.isOpened and not CPN.lScroll.isBusy and not director.pointerLock
  end, 5, "the book to close")
end

-- closeResult(mark): what a result started since the trace held `mark`
-- records, closed as a player would: the pop-up's card (and the item it
-- hands into the inventory), then a story cut-scene it plays. A card that
-- sends the player on starts the travel map, which holds the pointer.
function api.closeResult(mark)
  local director = KVFDirector
  local function since(messageType)
    for i = mark + 1, #trace do
      if trace[i].type == messageType then return true end
    end
    return false
  end
  if since("POP_show_RES") then
    api.waitUntil(function() return PopUps.popUp.btn.isEnabled and not director.pointerLock end, 3, "the result's card")
    api.clickOn("POPBtn")
    api.waitUntil(function()
      return not PopUps.popUp:getVisible() and (Diary.isOpened or not director.pointerLock or since("show_map_LDR"))
        and not CPN.lInventory.isBusy
    end, 3, "the card to close")
  end
  api.wait(0.1)
  if Diary.isOpened then api.skipCutscene() end
end

-- declineTutorial(): after a first run's opening, "No" to the tutorial's
-- question; waits for it to close.
function api.declineTutorial()
  local director = KVFDirector
  api.waitUntil(function() return Tutorial.popup and Tutorial.popup.btnNo.isEnabled and not director.pointerLock end,
    5, "the tutorial's question")
  api.clickOn("btnNo")
  api.waitUntil(function() return Tutorial.isDestroyed and not director.pointerLock end, 3, "the question to close")
end

-- startNewGame(): a first start played into L01_S01 as a new player: the
-- menu waited for, the default profile, Play, the opening cut-scene skipped
-- and the tutorial declined; returns with L01_S01 settled.
function api.startNewGame()
  api.waitUntil(api.settled("MNU"), 60, "the menu")
  KVFAssets:updateUsers({}, 1)
  KVFDirector:playGame()
  api.waitUntil(api.settled("L01_S01"), 60, "L01_S01")
  api.skipCutscene()
  api.declineTutorial()
end

-- playOn(sceneID): a second start over the save: the menu waited for, Play,
-- into the scene the save names.
function api.playOn(sceneID)
  api.waitUntil(api.settled("MNU"), 60, "the menu")
  KVFDirector:playGame()
  api.waitUntil(api.settled(sceneID), 90, sceneID .. " after the restart")
end

-- closeCollectorBoard(layout) -> layout: once the parts of the scene's
-- collectors layout take clicks, the board a part left open closed.
function api.closeCollectorBoard(layout)
  local function ready() return not KVFDirector.pointerLock and not layout:isBusy() and layout.items:getMouseEnabled() end
  api.waitUntil(ready, 5, "the parts to take clicks")
  if layout:openedCollector() then
    layout:closeOpened()
    api.waitUntil(function() return ready() and not layout:openedCollector() end, 3, "the board to close")
  end
  return layout
end

-- collectPart(layout, n, part) -> board: a part of collector n lying in the
-- scene (layout: the scene's collectors layout) clicked, an open board closed
-- first; returns once its slot holds it.
function api.collectPart(layout, n, part)
  local board = layout.collectors[n]
  api.closeCollectorBoard(layout)
  api.click(layout.items.parts[layout.id .. n .. "__" .. part]:getLoc())
  api.waitUntil(function() return board.foundIDs[tostring(part)] end, 5, "part " .. part .. " in its slot")
  return board
end

-- plainSprite(id, w, h, x, y): a KVFSprite of one colour, w by h pixels, for
-- a driver to hand to the game (an item to carry, a target to click).
function api.plainSprite(id, w, h, x, y)
  local image = KAMOImage.new()
  image:init(w, h, KAMOImage.COLOR_FMT_RGBA_8888)
  image:fillRect(0, 0, w, h, 0.2, 0.6, 1, 1)
  local texture = KAMOTexture.new()
  texture:load(image)
  local sprite = KVFSprite.new()
  sprite:init(id, texture, x or 0, y or 0)
  return sprite
end

---------------------------------------------------------------------------
-- Input, in game units, through the window system's event queue.

-- The window pixel that the environment maps back to the game point (x, y).
local function toWindow(x, y)
  local scaleX, scaleY = KVFEnvironment:getScreenScale()
  local scale = KVFEnvironment:getAspectRatio() and scaleY or scaleX
  return math.ceil(x * scale + KVFEnvironment:getScreenOffset() - 1e-6), math.ceil(y * scaleY - 1e-6)
end

-- Each event is pushed, then one frame passes: the next step replays it.
function api.move(x, y)
  KAMOTestSim.pushMouseMotion(toWindow(x, y))
  nextFrame()
end

function api.press()
  KAMOTestSim.pushMouseButton(1, true)
  nextFrame()
end

function api.release()
  KAMOTestSim.pushMouseButton(1, false)
  nextFrame()
end

function api.click(x, y)
  api.move(x, y)
  api.press()
  api.release()
end

-- dragThrough(points): pressed at the first {x, y}, moved through the
-- others and released at the last.
function api.dragThrough(points)
  api.move(points[1][1], points[1][2])
  api.press()
  for i = 2, #points do api.move(points[i][1], points[i][2]) end
  api.release()
end

-- doubleClick(x, y): two clicks that reach the game in one step, as a fast
-- double click does.
function api.doubleClick(x, y)
  api.move(x, y)
  for _ = 1, 2 do
    KAMOTestSim.pushMouseButton(1, true)
    KAMOTestSim.pushMouseButton(1, false)
  end
  nextFrame()
end

-- clicksInOneStep(points): a click at each {x, y} in turn, all reaching the
-- game in one step, as on a slow frame.
function api.clicksInOneStep(points)
  for _, point in ipairs(points) do
    KAMOTestSim.pushMouseMotion(toWindow(point[1], point[2]))
    KAMOTestSim.pushMouseButton(1, true)
    KAMOTestSim.pushMouseButton(1, false)
  end
  nextFrame()
end

-- movesInOneStep(points): the pointer through each {x, y} in turn, all
-- reaching the game in one step, as a quick flick on a slow frame.
function api.movesInOneStep(points)
  for _, point in ipairs(points) do KAMOTestSim.pushMouseMotion(toWindow(point[1], point[2])) end
  nextFrame()
end

-- inRenderTable(layer): whether the window's render table, nested tables
-- included, draws the layer.
function api.inRenderTable(layer)
  local function walk(entry)
    if type(entry) == "table" then
      for _, inner in ipairs(entry) do
        if walk(inner) then return true end
      end
      return false
    end
    return entry == layer
  end
  return walk(KAMOGfxDevice.getFrameBuffer():getRenderTable())
end

-- key(code, down): a key as the engine numbers it (characters as themselves,
-- other keys 256 + scan code); without down, pressed and released.
function api.key(code, down)
  local symbol = code >= 256 and (code - 256) + 0x40000000 or code
  if down == nil then
    KAMOTestSim.pushKeyEvent(symbol, true)
    nextFrame()
    down = false
  end
  KAMOTestSim.pushKeyEvent(symbol, down)
  nextFrame()
end

---------------------------------------------------------------------------
-- Finding what the player sees: the layers the engine draws now (the current
-- scene's, the panel's, pop-ups, the cursor and any loading screen), each
-- asked for a sprite by its id.

local function eachDrawnLayer(visit)
  local function walk(entry)
    if type(entry) == "table" then
      for i = #entry, 1, -1 do
        local found = walk(entry[i])
        if found then return found end
      end
      return nil
    end
    if entry then return visit(entry) end
  end
  return walk(KAMOGfxDevice.getFrameBuffer():getRenderTable())
end

-- find(id) -> x, y, sprite: where the topmost drawn sprite with that id is
-- in the world (the centre of its world bounds, where a click hits it), or nil.
function api.find(id)
  local sprite = eachDrawnLayer(function(layer)
    if layer.getChildByName then return layer:getChildByName(id) end
  end)
  if not sprite then return nil end
  local xMin, yMin, _, xMax, yMax = sprite:getWorldBounds()
  if not xMin then
    local x, y = sprite:getWorldLoc()
    return x, y, sprite
  end
  return (xMin + xMax) / 2, (yMin + yMax) / 2, sprite
end

-- clickOn(id): clicks the sprite's location; fails when it is not drawn.
function api.clickOn(id)
  local x, y = api.find(id)
  if not x then fail('no drawn sprite "' .. tostring(id) .. '" to click') end
  api.click(x, y)
  return x, y
end

---------------------------------------------------------------------------
-- The save, screenshots, ending.

-- readSave(): the saved profiles as the game reads them, or nil.
function api.readSave()
  local path = KVFAssets:getSavePath()
  if not path then return nil end
  return KAMODeserializer.deserializeFromFile(path)
end

-- screenshot(name, folder) -> path: the next frame, rendered whatever the
-- interval, as <folder>/<name>.png (folder: the out folder by default).
function api.screenshot(name, folder)
  local path = (folder or OUT) .. "/" .. name .. ".png"
  local image = KAMOImage.new()
  local grabbed = false
  KAMOGfxDevice.getFrameBuffer():grabNextFrame(image, function() grabbed = true end)
  for _ = 1, 10 do
    if grabbed then break end
    nextFrame()
  end
  if not grabbed then fail("no frame was rendered for the screenshot " .. name) end
  if not image:writePNG(path) then fail("could not write " .. path) end
  return path
end

-- matchesGolden(name, golden, tolerance, allowed): compares the screenshot
-- <out>/<name>.png with a golden image; true when at most `allowed` pixels
-- (default 0) differ by more than `tolerance` (default 8) in a channel.
-- Also gives the count of such pixels.
function api.matchesGolden(name, golden, tolerance, allowed)
  local differing = KAMOTestHost.compareImages(OUT .. "/" .. name .. ".png", golden, tolerance or 8)
  if not differing then return false, nil end
  return differing <= (allowed or 0), differing
end

local function finish(status)
  quitting = true
  print(string.format("e2e: %d steps, %.2f s of game time in %.2f s of wall time", steps(), gameTime(),
    KAMOTestHost.getWallTime()))
  if traceFile then traceFile:close() end
  traceFile = nil
  print(FINISHED_MARK .. " with status " .. tostring(status))
  io.stdout:flush()
  os.exit(status)
end

-- quit(status): ends the process with the status (default 0).
function api.quit(status) finish(status or 0) end

-- leaveGame(how): the process ends as a player or the system ends it, by
-- the window's close button ("window") or SIGTERM ("sigterm"); the game
-- saves on its way out. The driver has finished by then.
function api.leaveGame(how)
  print(FINISHED_MARK .. " with status 0")
  io.stdout:flush()
  if how == "sigterm" then
    local stat = io.open("/proc/self/stat"):read("*l")
    os.execute("kill -TERM " .. string.match(stat, "^(%d+)"))
  else
    KAMOTestSim.pushQuit()
  end
  api.wait(5)
  print("e2e FAILED: the process outlived the " .. how)
  os.exit(1)
end

-- needsRuns(count, what): a driver that restart.sh runs `count` times fails
-- at the start of every run when restart.sh was given another count
-- (KVF_TEST_RUNS): a run it leaves out never reports, a spare one plays past
-- the driver's end. `what` names the driver (default: its file name).
function api.needsRuns(count, what)
  local given = os.getenv("KVF_TEST_RUNS")
  if tonumber(given) ~= count then
    fail(string.format("%s needs %d runs, but restart.sh was given %s", what or string.match(driverPath, "[^/]*$"),
      count, given or "none (KVF_TEST_RUNS is not set)"))
  end
end

-- check(condition, message): fails the driver when the condition is false.
function api.check(condition, message)
  if not condition then fail(message or "check failed") end
  return condition
end
api.fail = fail

---------------------------------------------------------------------------
-- Start.

local function run()
  local chunk, loadError = loadfile(driverPath)
  if not chunk then fail(loadError) end
  setfenv(chunk, setmetatable(api, { __index = _G }))
  -- The first frame is the simulation's start, a step of no length; the
  -- script begins in the first regular step.
  nextFrame()
  chunk()
end

local function onFailure(err)
  return tostring(err) .. "\n" .. debug.traceback("", 2)
end

traceFile = io.open(OUT .. "/trace.txt", "w")
tapMessages()
-- The game draws from these; seeded from the elapsed steps, a run repeats.
math.randomseed(steps())
KAMOTestSim.seedRandom(steps())
KAMOMath.seedSFMT(steps())

local driver = KAMOCoroutine.new()
driver:run(function()
  local ok, err = xpcall(run, onFailure)
  if ok then finish(0) end
  print("e2e FAILED: " .. err)
  printTraceTail()
  local shot, path = pcall(api.screenshot, "failure")
  print(shot and ("e2e: screenshot " .. path) or ("e2e: no screenshot: " .. tostring(path)))
  finish(1)
end)
