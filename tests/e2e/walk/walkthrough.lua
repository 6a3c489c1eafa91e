-- The whole game played as a player plays it, one location per process:
-- KVF_WALK_LOCATION (L01 ... L07) names the location this process plays.
-- The first one starts on an empty home: the name typed, Play, the opening
-- cut-scene watched to its end, the tutorial accepted and followed. Every
-- process plays its location's steps of the content solver's plan
-- (KVF_WALK_PLAN) in order: the walk brings the game into the step's scene
-- through the hotspots, then the kind module of the step's piece plays it.
-- The location's end leads over the travel map into the next one, where the
-- process stops at the menu's Exit (the window's quit event after L03) and
-- the next process checks that the game goes on where this one left it.
-- L07 ends the game: the final cut-scene, the restart, Exit; a last process
-- (KVF_WALK_LOCATION=END) finds the profile saved at its beginning.
--
-- Progress across processes lives in the home folder ($HOME/walk-progress.lua):
-- the step to play next and what the game showed, written at every scene
-- change the walk makes (when the game saves). With KVF_WALK_KILL_AFTER=n
-- the process prints "walk: killable" after its n-th scene change and holds
-- there for a runner to kill it (tests/e2e/walk.sh).
--
-- With KVF_WALK_SEED the process quits at the frame KVF_WALK_QUIT_FRAME
-- names (tests/e2e/walk_quit.sh has tests/e2e/walk/moments.lua choose it),
-- by the window's close button or SIGTERM as the seed chooses or
-- KVF_WALK_QUIT_BY ("window" or "sigterm") says, and starts a location other
-- than L01 on a profile set up at its beginning; KVF_WALK_NO_QUIT plays the
-- seed's location without a quit, the run a quit is compared with.
-- Each process records the frames of its own steps (steps.lua: each step's
-- decisive input among them), and fails when the game shows a step done in
-- a frame before the input the walk marked decisive; the quitting process
-- notes, from that record of the run without a quit (KVF_WALK_REFERENCE),
-- the steps whose decisive input the game had taken, and the next process,
-- going on from the save that quit left, requires those done without
-- playing them again. Each process writes, into its out folder, the profile
-- as the game would save it at the location's end (end-state.lua), the
-- last save it wrote (last-save.lua) and the location's own scenes as the
-- game leaves them (location-scenes.lua), for the comparison with the run
-- without a quit (tests/e2e/walk/compare.lua).
local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local W = setfenv(assert(loadfile(here .. "common.lua")), getfenv(1))()
local Saves = setfenv(assert(loadfile(here .. "saves.lua")), getfenv(1))(W)
local Scenes = setfenv(assert(loadfile(here .. "scenes.lua")), getfenv(1))(Saves)
local director = KVFDirector

local LOCATIONS = { "L01", "L02", "L03", "L04", "L05", "L06", "L07" }
-- The location whose process ends with the window's quit event instead of Exit.
local QUIT_BY_WINDOW = "L03"
local location = os.getenv("KVF_WALK_LOCATION") or "L01"
local killAfter = tonumber(os.getenv("KVF_WALK_KILL_AFTER") or "")
local progressPath = os.getenv("HOME") .. "/walk-progress.lua"

W.plan = dofile(assert(os.getenv("KVF_WALK_PLAN"), "KVF_WALK_PLAN names the plan"))
local plan = W.plan[location]
check(plan or location == "END", "the plan has no location " .. location)
local seed = tonumber(os.getenv("KVF_WALK_SEED") or "")
-- The quit to come in this process: { frame, how }.
local quitPlan

local function say(format, ...)
  print("walk: " .. string.format(format, ...))
  io.stdout:flush()
end

local function nextLocation(id)
  for n, candidate in ipairs(LOCATIONS) do
    if candidate == id then return LOCATIONS[n + 1] end
  end
end

---------------------------------------------------------------------------
-- What runs in every frame the walk waits through: the watch over the
-- step under way (whether the game shows it done; the saves a quit would
-- leave), then the quit to come (in that order, so that a process that
-- quits takes the same saves as one that does not).

local FRAME_HOOKS = { "done", "saves", "quit" }
local frameHooks = {}

local function runFrameHooks()
  for _, name in ipairs(FRAME_HOOKS) do
    if frameHooks[name] then frameHooks[name]() end
  end
end

local function onEveryFrame(name, hook)
  frameHooks[name] = hook
  everyFrame(next(frameHooks) and runFrameHooks or nil)
end

local function stopFrameHooks()
  frameHooks = {}
  everyFrame(nil)
  W.watcher = nil
end

---------------------------------------------------------------------------
-- What the location leaves behind, as Lua source with its keys sorted.

local OUT = assert(os.getenv("KVF_TEST_OUT"), "KVF_TEST_OUT names the out folder")

-- What no save holds (a function, an object) is written as its type alone,
-- so that no address differs between two runs.
local function dump(value, indent)
  indent = indent or ""
  local kind = type(value)
  if kind == "string" then return string.format("%q", value) end
  if kind == "number" then return string.format("%.14g", value) end
  if kind == "boolean" or kind == "nil" then return tostring(value) end
  if kind ~= "table" then return string.format("%q", "<" .. kind .. ">") end
  local keys = {}
  for key in pairs(value) do keys[#keys + 1] = key end
  table.sort(keys, function(a, b)
    if type(a) ~= type(b) then return type(a) < type(b) end
    if type(a) == "number" or type(a) == "string" then return a < b end
    return tostring(a) < tostring(b)
  end)
  local lines = {}
  for _, key in ipairs(keys) do
    local name = type(key) == "string" and string.format("[%q]", key) or "[" .. dump(key) .. "]"
    lines[#lines + 1] = indent .. "  " .. name .. " = " .. dump(value[key], indent .. "  ") .. ","
  end
  return "{\n" .. table.concat(lines, "\n") .. "\n" .. indent .. "}"
end

local function writeDump(name, value)
  local file = assert(io.open(OUT .. "/" .. name, "w"))
  file:write("return ", dump(value), "\n")
  file:close()
end

-- The frames of the walk's own inputs, per step of the location
-- (steps.lua): when the step began, the step in which the game took its
-- decisive input, and when a part or catcher it played had landed; then the
-- diary's pages once the step was over; `named` is the frame the game
-- took the name typed on the first start, `ended` the frame of the
-- location's end state. A quit is judged by the run
-- without a quit's record: the two are the same frame for frame until then.
local stepFrames = {}
local function writeStepFrames() writeDump("steps.lua", stepFrames) end

-- Every save the game writes, the last one kept (the one at the exit too).
local writeSavedPlayers = KVFAssets.writeSavedPlayers
KVFAssets.writeSavedPlayers = function(self, players)
  local written = writeSavedPlayers(self, players)
  writeDump("last-save.lua", players)
  return written
end

-- How the location ends. The game as it leaves (the profile as the game
-- saves it when the last card's route calls the travel map, or when the
-- ending restarts the game, with how it leaves) is what the last step's
-- saves are held against; over the travel map they are watched on through
-- the curtain's fade, until the next location has started. The end state
-- the quit walk compares (end-state.lua) is the profile as the game saves
-- it then: as the ending restarts the game, or once the next location has
-- started (a quit in the fade goes on there). The location's scenes are
-- gone from it by then: they are compared as the game leaves
-- (location-scenes.lua, tests/e2e/walk/scenes.lua).
local leaving = nil
-- The game as it left and what it showed then, for the check of the
-- location's last step.
local endState, endShown
-- Run once the location's end state is taken (below, with the saves'
-- check of each step).
local checkLastStep

-- Writes the end state, which ends the location's play and its watch.
local function takeEndState(profile)
  if stepFrames.ended then return end
  if not Saves.hasProfile(profile) then W.fail("the game saves nothing at the location's end") end
  onEveryFrame("saves", nil)
  W.watcher = nil
  writeDump("end-state.lua", profile)
  stepFrames.ended = steps()
  writeStepFrames()
  print(string.format("walk: the end state of %s taken at frame %d", location, steps()))
end

local function leave(how)
  if leaving or not director.isPlaying then return end
  leaving = how
  -- The location's own scenes as its last step left them, while they are
  -- still there: the end state, taken in the next location, holds none.
  writeDump("location-scenes.lua", Scenes.shown())
  local profile = Saves.take()
  if how == "ending" then takeEndState(profile) end
  endState, endShown = profile, Saves.shown()
  -- How the location ends, which no field of the profile tells.
  if endState then endState[Saves.LEAVES] = how end
end
for name, how in pairs({ changeLocation = "travel map", restartGame = "ending" }) do
  local original = director[name]
  director[name] = function(self, ...)
    leave(how)
    return original(self, ...)
  end
end

---------------------------------------------------------------------------
-- Kind modules, loaded on first use.

local moduleFiles = { ZOM = "zooms.lua", MNG = "minigames.lua", HOS = "hogs.lua", HON = "hogs.lua", HOF = "hogs.lua",
  HOT = "hogs.lua", CKG = "hogs.lua", COL = "collect.lua", CAT = "collect.lua" }
local modules = {}

-- KVF_WALK_MODULES: another folder of kind modules (stand-ins that try the
-- walk's own parts, with KVF_WALK_STUBS set: then finished pieces are not
-- looked for in the save).
local moduleDir = os.getenv("KVF_WALK_MODULES") or here

local function moduleFor(step)
  local file = moduleFiles[string.sub(step.piece, 1, 3)]
  if not file then W.fail("no kind module plays pieces like " .. step.piece) end
  if modules[file] == nil then
    local chunk = loadfile(moduleDir .. "/" .. file)
    if not chunk then W.fail("the kind module " .. file .. " is not there yet: the walk stops here") end
    modules[file] = setfenv(chunk, getfenv(1))(W)
  end
  return modules[file]
end

---------------------------------------------------------------------------
-- What the game shows and has saved, as the next process must find it.

local function profile()
  local root = readSave()
  return root and root.p[root.playerID], root
end

local function inventoryShown() return CPN.lInventory:getItemIDs() end

local function snapshot()
  local saved, root = profile()
  return {
    profile = root.playerID,
    location = saved.locationID,
    scene = saved.sceneID,
    inventory = saved.cpn.invItems,
    diary = saved.dia.cutscenes,
  }
end

local function serialize(value, indent)
  indent = indent or ""
  if type(value) == "string" then return string.format("%q", value) end
  if type(value) ~= "table" then return tostring(value) end
  local keys = {}
  for key in pairs(value) do keys[#keys + 1] = key end
  table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
  local lines = {}
  for _, key in ipairs(keys) do
    local name = type(key) == "number" and ("[" .. key .. "]") or string.format("[%q]", key)
    lines[#lines + 1] = indent .. "  " .. name .. " = " .. serialize(value[key], indent .. "  ") .. ","
  end
  return "{\n" .. table.concat(lines, "\n") .. "\n" .. indent .. "}"
end

-- The scenes entered so far in the whole walk, carried across processes.
local entered = {}
local ALL_SCENES = 30

local function enteredList()
  local list = {}
  for sceneID in pairs(entered) do list[#list + 1] = sceneID end
  table.sort(list)
  return list
end

-- The step whose piece the walk has begun to play (its hotspot on), or nil.
local playing

local function writeProgress(progress)
  progress.entered = enteredList()
  progress.playing = progress.playing or playing
  local file = assert(io.open(progressPath, "w"))
  file:write("return ", serialize(progress), "\n")
  file:close()
end

local function readProgress()
  local chunk = loadfile(progressPath)
  local progress = chunk and chunk() or nil
  for _, sceneID in ipairs(progress and progress.entered or {}) do entered[sceneID] = true end
  return progress
end

local function sameList(a, b)
  if #a ~= #b then return false end
  for n = 1, #a do
    if a[n] ~= b[n] then return false end
  end
  return true
end

-- The save and the screen hold what the last process left.
local function checkContinued(expect)
  local now = snapshot()
  for _, field in ipairs({ "profile", "location", "scene", "diary" }) do
    check(now[field] == expect[field], string.format("the save's %s is %s, not %s as left", field,
      tostring(now[field]), tostring(expect[field])))
  end
  check(sameList(now.inventory, expect.inventory), "the saved inventory is {" .. table.concat(now.inventory, ", ")
    .. "}, not {" .. table.concat(expect.inventory, ", ") .. "} as left")
  check(W.currentScene() == expect.scene, "the game shows " .. tostring(W.currentScene()) .. ", not " .. expect.scene)
  check(sameList(inventoryShown(), expect.inventory), "the inventory shows {" .. table.concat(inventoryShown(), ", ")
    .. "}")
  for _, itemID in ipairs(expect.inventory) do check(find(itemID), itemID .. " is not drawn in the inventory") end
  check(Diary.cutscenes.lastCscNo == expect.diary, "the diary opens " .. Diary.cutscenes.lastCscNo .. " pages, not "
    .. expect.diary)
  say("%s continues in %s with %d items and %d diary pages, as left", expect.profile, expect.scene,
    #expect.inventory, expect.diary)
end

---------------------------------------------------------------------------
-- Pieces completed are gone from the save.

-- The actor a finished piece leaves out of its scene's save, or nil for
-- pieces whose save does not tell.
local function savedPiece(actors, step)
  local kind = string.sub(step.piece, 1, 3)
  if kind == "MNG" then return actors.MNG and actors.MNG[step.id] end
  if kind == "CAT" or kind == "COL" or kind == "ZOM" then return actors[step.piece] end
  return nil
end

local completed = {}

local function checkCompletedGone()
  if os.getenv("KVF_WALK_STUBS") then return end
  local saved = profile()
  for _, step in ipairs(completed) do
    local scene = saved.scenes[string.sub(step.scene, 5)]
    check(scene and savedPiece(scene.actors, step) == nil, string.format("%s %s of %s is finished but still saved",
      step.piece, tostring(step.id), step.scene))
  end
end

---------------------------------------------------------------------------
-- The start: the menu, a first player, the opening and the tutorial.

local SHIFT, ENTER = 481, 13
local NAME = "Walker"

local function menuShown()
  local menu = director.sceneMenu
  return menu and director.scene == menu and not director.pointerLock
end

-- The start, watched as a step is from the first key of the name on: the
-- name typed, Play, the opening, the tutorial; it fails naming this.
local START = { name = "L01's start (the name, Play, the opening, the tutorial)" }

local function typeName(name)
  for c in string.gmatch(name, ".") do
    if string.match(c, "%u") then
      key(SHIFT, true)
      key(string.byte(string.lower(c)))
      key(SHIFT, false)
    else
      key(string.byte(c))
    end
  end
end

local function firstStart()
  local input = director.sceneMenu.layouts.userManager.board.input
  waitUntil(function() return input:getVisible() and input:getAlpha() >= 1 end, 5, "the menu to ask for a name")
  W.shot("menu_name_entry")
  typeName(NAME)
  check(input.text == NAME, "typed [" .. tostring(input.text) .. "]")
  key(ENTER)
  -- From the frame the game took the name on, a quit keeps the profile.
  stepFrames.named = W.lastInput
  waitUntil(function() return KVFAssets.players ~= nil and not input:getVisible() end, 3, "the new profile")
  check(KVFAssets:getPlayerName(KVFAssets:getPlayerID()) == NAME, "the profile carries the name typed")
end

-- The opening cut-scene of a first run, watched to its end.
local function watchOpening()
  waitUntil(function() return Diary.isOpened and Diary.cutscenes.isPlaying end, 10, "the opening cut-scene")
  check(Diary.currentMode == "CSC", "the opening plays as a story cut-scene")
  wait(8)
  W.shot("opening")
  waitUntil(function() return not Diary.cutscenes.isPlaying end, 120, "the opening to end")
  waitUntil(function() return not Diary.isOpened and not director:isFirstRun() end, 5,
    "the book to close after the opening, ending the first run")
end

local function questionShown()
  return Tutorial.popup and Tutorial.popup.btnYes.isEnabled and not director.pointerLock
end

local function cursorPageShown()
  return Tutorial.cursors and Tutorial.cursors.btnClose.isEnabled and not director.pointerLock
end

-- Yes to the tutorial; the cursor page closed; the panel's bubbles read
-- until the last, which asks for the hint: the hint used. After a restart
-- the tutorial may go on from its cursor page or its panel's tour (from).
-- Clicks the element `id`: until `landed` holds (within `timeout` s, as
-- `what` says), a quit may still leave the game before the click.
local function clickLanding(id, landed, timeout, what)
  local sent = W.inputsSent
  clickOn(id)
  W.takes(sent)
  waitUntil(landed, timeout, what)
  W.landed()
end

local function followTutorial(from)
  if not from or from == "question" then
    waitUntil(questionShown, 10, "the tutorial's question")
    W.shot("tutorial_question")
    clickOn("btnYes")
  end
  if from ~= "panel" then
    waitUntil(cursorPageShown, 5, "the cursor page")
    W.shot("tutorial_cursors")
    -- The page fades out before the tour begins: until its first bubble
    -- shows, a quit may still find the page.
    clickLanding("btnClose", function() return Tutorial.currentID ~= nil end, 5, "the tour's first bubble")
  end
  waitUntil(function() return Tutorial.currentID == "Hint" and not director.pointerLock end, 60,
    "the bubble that asks for the hint")
  waitUntil(function() return CPN.lButtons.hint.isEnabled end, 5, "the hint to be ready")
  W.shot("tutorial_hint")
  -- The tour ends as the bubble has faded out.
  clickLanding("Hint", function() return Tutorial.currentID == nil end, 3, "the hint bubble to go")
  check(Tutorial.phases.panel, "the panel's part of the tutorial is done")
end

-- A location other than the first, begun on a profile made for it, as the
-- game makes one when the travel map brings the player there: its start
-- scene, fresh pieces, its start inventory.
local function setUpLocation()
  firstStart()
  KVFAssets.locationID, KVFAssets.sceneID = location, plan.start
  KVFAssets:prepareNewLocation()
  KVFAssets:checkLoadedInventory(true)
  director:setFirstRun(false)
  KVFPetrification.isPetrificated = true
  director:playGame()
  waitUntil(function() return director.isPlaying and W.currentScene() == plan.start end, 90, plan.start)
end

-- Play from the menu: the user loader, then the saved scene.
local function play()
  local menu = director.sceneMenu
  waitUntil(function() return menu.layouts.buttons.buttons.Play:getVisible() end, 3, "the menu's Play")
  wait(0.6)
  -- Until the player's scene shows, a quit leaves the game the menu left.
  clickLanding("Play", function() return director.isPlaying and W.currentScene() ~= nil end, 90,
    "the player's scene")
end

-- After a quit in L01 before its first step, the start as the game takes
-- it up again: the opening once more while the save still holds the first
-- run, then the tutorial from the question, the cursor page or the panel's
-- tour, as the game restored it from the save (none: the walk goes on).
local function resumeStart()
  if director:isFirstRun() then watchOpening() end
  -- The question or the cursor page still waiting for an answer, or the
  -- tour under way, comes back once the scene has settled.
  local tutorial = Tutorial ~= nil and not Tutorial.isDestroyed and Tutorial
  if not (tutorial and (tutorial.step ~= nil or tutorial.isPanelSequence)) then
    return say("the tutorial does not come back after the restart")
  end
  local from = waitUntil(function()
    return questionShown() and "question" or cursorPageShown() and "cursors"
      or Tutorial.isPanelSequence and Tutorial.currentID ~= nil and "panel"
  end, 10, "the tutorial after the restart")
  say("the tutorial goes on from its %s after the restart", from == "cursors" and "cursor page" or from)
  followTutorial(from)
end

-- A quit before the game took the first start's name writes nothing: the
-- restart finds no profile and the menu asks for a name again, which the
-- walk types; the start then goes on from the opening (resumeStart).
local function nameAgain(quit)
  if quit.named then
    fail(string.format("the game took the name before the quit at frame %d, yet the restart finds no profile",
      quit.at))
  end
  check(location == "L01", string.format("the quit at frame %d came before the profile made for %s: it tests "
    .. "nothing of its play", quit.at, location))
  say("no profile was saved before the quit at frame %d: the menu asks for a name again", quit.at)
  firstStart()
end

---------------------------------------------------------------------------
-- Diary: a cut-scene played again from the book.

local function shown(id)
  local x, _, sprite = find(id)
  return x ~= nil and sprite:getVisible()
end

local function replayCutscene()
  W.waitSettled("the game before opening the diary")
  clickOn("Diary")
  waitUntil(function() return Diary.isOpened and shown("Close") and not director.pointerLock end, 8, "the diary")
  while not shown("Play") do
    check(shown("L"), "no page of the diary can be played")
    clickOn("L")
    waitUntil(function() return not director.pointerLock and shown("Close") end, 3, "the page before")
  end
  local page = Diary.cutscenes.cutsceneID
  clickOn("Play")
  waitUntil(function() return Diary.cutscenes.isPlaying end, 3, "the replay of " .. tostring(page))
  wait(6)
  W.shot("diary_replay_" .. tostring(page))
  waitUntil(function() return not Diary.cutscenes.isPlaying end, 120, "the replay's end")
  waitUntil(function() return shown("Play") and not director.pointerLock end, 5, "the page after the replay")
  clickOn("Close")
  W.waitSettled("the diary to close")
  say("replayed the cut-scene %s from the diary", tostring(page))
end

---------------------------------------------------------------------------
-- Progress marks, checkpoints and the end of the game.

local stepIndex = 1
local sceneChanges = 0

W.onScene = function(sceneID)
  sceneChanges = sceneChanges + 1
  entered[sceneID] = true
  checkCompletedGone()
  writeProgress({ location = location, step = stepIndex, expect = snapshot() })
  say("scene %s entered before step %d of %s", sceneID, stepIndex, location)
  if killAfter and sceneChanges == killAfter then
    say("killable")
    -- The runner kills the process here; the game runs on meanwhile.
    wait(600)
    fail("the process was not killed")
  end
end

local wallStart = KAMOTestHost.getWallTime()
local gameStart = gameTime()

local function reportTime()
  say("%s took %.1f s of game time and %.1f s of wall time", location, gameTime() - gameStart,
    KAMOTestHost.getWallTime() - wallStart)
  if quitPlan then say("the quit frame lay past the end of %s", location) end
end

-- The checkpoint at a location change: the save and screen noted for the
-- next process, then the game left through the menu's Exit or the window.
local function checkpoint(next)
  writeProgress({ location = next, step = 1, expect = snapshot() })
  reportTime()
  print("e2e: driver finished with status 0")
  io.stdout:flush()
  if location == QUIT_BY_WINDOW then
    KAMOTestSim.pushQuit()
    wait(5)
    fail("the process outlived the window's quit event")
  end
  clickOn("Menu")
  waitUntil(menuShown, 10, "the menu")
  wait(0.6)
  clickOn("Exit")
  wait(5)
  fail("the process outlived Exit")
end

-- The end: the final cut-scene closes the book, the game starts anew at
-- the menu with the profile back at its beginning; Exit saves that.
local function checkRestart()
  waitUntil(function() return lastMessage("show_CSC") and lastMessage("show_CSC").message.id == "final" end, 60,
    "the final cut-scene")
  check(not KVFPetrification.isPetrificated, "the island lives again")
  waitUntil(function() return Diary.cutscenes.isPlaying end, 10, "the final cut-scene to play")
  wait(10)
  W.shot("final_cutscene")
  waitUntil(menuShown, 120, "the menu after the final cut-scene")
  checkLastStep()
  local fresh = KVFAssets.players.p[KVFAssets.playerID]
  check(fresh.locationID == "L01" and fresh.sceneID == "L01_S01" and fresh.firstRun == true and director:isFirstRun(),
    "the profile starts anew at L01_S01")
  local buttons = director.sceneMenu.layouts.buttons.buttons
  check(buttons.Play:getVisible() and not buttons.Return:getVisible(), "the menu offers Play")
  wait(3) -- the menu fades in from black
  W.shot("restarted_menu")
  local scenes = enteredList()
  check(seed or #scenes == ALL_SCENES, string.format("%d scenes were entered, not %d: %s", #scenes, ALL_SCENES,
    table.concat(scenes, " ")))
  writeProgress({ location = "END" })
  reportTime()
  say("the game was played to its end")
  print("e2e: driver finished with status 0")
  io.stdout:flush()
  wait(0.6)
  clickOn("Exit")
  wait(5)
  fail("the process outlived Exit")
end

-- After the end, a new process finds the profile saved at its beginning.
local function checkSavedAnew()
  local saved, root = profile()
  check(saved and saved.locationID == "L01" and saved.sceneID == "L01_S01" and saved.firstRun == true,
    "the save starts anew at L01_S01")
  check(KVFAssets:getPlayerName(root.playerID) == NAME, "the profile kept its name")
  check(director.sceneMenu.layouts.buttons.buttons.Play:getVisible(), "the menu offers Play")
  say("the save of %s starts the game anew", root.playerID)
  quit(0)
end

---------------------------------------------------------------------------
-- Run.

-- The last step of a location leads over the travel map into the next one;
-- the last of the game ends in the resurrection and the final cut-scene,
-- which closes the book by itself and restarts the game.
local function isLast(step) return step.index == #plan.steps end

-- The hotspots of finished pieces that the step switched on (a close-up's
-- first opening, a result) stay off: the pieces do not come back.
local function checkLateActivations(step)
  for _, late in ipairs(step.late or {}) do
    local scene = director.scenes[late.scene]
    local hotspots = scene and scene.layouts.hotspots
    check(hotspots, W.where() .. ": no hotspots in " .. late.scene)
    local field = hotspots.hotspots[late.field]
    check(hotspots.activeFields[late.field] ~= true and not field:getMouseEnabled(), string.format(
      "%s: the finished piece's hotspot %s of %s was switched on again", W.where(), late.field, late.scene))
    say("%s of %s stays off after %s %s", late.field, late.scene, step.piece, step.does)
  end
end

-- The order of play lets activations reach finished pieces, as a player's
-- order may.
local function countLateActivations()
  local count = 0
  for _, locationPlan in pairs(W.plan) do
    for _, step in ipairs(locationPlan.steps) do count = count + #(step.late or {}) end
  end
  return count
end
check(countLateActivations() > 0, "the plan has no activation of a finished piece's hotspot")

-- Once the resurrection has begun the game runs to its end by itself: the
-- steps left are played where the game is, without walking or waiting.
local ending = false

-- The saves a quit would leave while the step is played
-- (tests/e2e/walk/saves.lua), from its start on. Returns what stops the
-- watch and gives it.
local function watchSaves()
  local watch = Saves.watch(Saves.shown)
  W.watcher = watch
  -- Once the next location is under way its saves are the next process's.
  onEveryFrame("saves", function()
    if KVFAssets.locationID == location then watch.frame() end
  end)
  return function()
    onEveryFrame("saves", nil)
    W.watcher = nil
    return watch
  end
end

-- The way into the step's piece ("open_ZOM__2"), or nil for a catcher.
local function openField(step)
  local kind = string.sub(step.piece, 1, 3)
  if kind == "MNG" then return "open_MNG__" .. step.id end
  if kind == "ZOM" or kind == "COL" then return "open_" .. kind .. "__" .. string.sub(step.piece, 4) end
  if kind == "CAT" then return nil end
  return "open_" .. step.piece
end

-- Whether the walk has finished the piece the field opens, by the step
-- given or one before it in the location's order of play.
local function finishedBy(step)
  return function(sceneID, fieldID)
    for index = 1, step.index do
      local earlier = plan.steps[index]
      if earlier.does == "done" and earlier.scene == sceneID and openField(earlier) == fieldID then return true end
    end
    return false
  end
end

-- The start's watch, held against the game settled after the tutorial.
local function checkStart(watch)
  local inputs, saves = watch.check(Saves.take(), steps(), function() return false end, Saves.shown())
  say("the start: %d different saves a quit would leave after %d inputs hold at their inputs' ends", saves, inputs)
end

local function checkSaves(step, watch, late, lateFrame, lateShown)
  local inputs, saves = watch.check(late, lateFrame, finishedBy(step), lateShown)
  say("step %d (%s %s %s): %d different saves a quit would leave after %d inputs hold at their inputs' ends",
    step.index, step.piece, tostring(step.id or ""), step.does, saves, inputs)
end

-- The last step's watch (and the ending's, which goes on in it), held
-- against the location's end state.
local lastStepSave

function checkLastStep()
  if not lastStepSave then return end
  local step, watch = lastStepSave.step, lastStepSave.stop()
  lastStepSave = nil
  W.step = step
  if not endState then W.fail("the location ended without an end state to hold the last step's saves against") end
  checkSaves(step, watch, endState, stepFrames.ended, endShown)
  W.step = nil
end

---------------------------------------------------------------------------
-- Quitting at the seed's frame, and going on after it.

-- The seed's numbers in [0, 1), the same for the same seed and location.
local random
if seed then
  local state = seed % 2147483646 + 1
  random = function()
    state = state * 16807 % 2147483647
    return state / 2147483647
  end
  for _ = 1, 3 + (tonumber(string.match(location, "%d+")) or 0) do random() end
end

-- The steps whose decisive input the game took before this frame, as the
-- run without a quit took them ({index = frame}), those of them whose part
-- or catcher had not landed yet ({index = frame it lands}), the steps whose
-- decisive input came later ({index = frame}), the diary's pages after
-- each step ({index = pages}), and whether it took the name typed on the
-- first start (its profile made). An input the game took in the quit's own
-- frame races the quit: what it queued for the next step (a close-up's
-- opening) never comes, what it did at once stays, so such a step is in
-- neither list and the game's state tells. The steps this process has
-- played agree with that run's.
local function decidedBefore(frame)
  local path = os.getenv("KVF_WALK_REFERENCE")
  if not path then return nil end
  local reference = dofile(path)
  local decided, landing, later, pages = {}, {}, {}, {}
  for index, record in pairs(reference) do
    if type(index) == "number" then
      pages[index] = record.pages
      if record.decisive and record.decisive < frame then
        decided[index] = record.decisive
        if record.finished and record.finished >= frame then landing[index] = record.finished end
      elseif record.decisive and record.decisive > frame then
        later[index] = record.decisive
      end
    end
  end
  for index, record in pairs(stepFrames) do
    if type(index) == "number" and record.decisive then
      check(reference[index] and reference[index].decisive == record.decisive, string.format(
        "step %d took its decisive input at frame %d, the run without a quit at %s", index, record.decisive,
        tostring(reference[index] and reference[index].decisive)))
    end
  end
  return decided, landing, later, pages, reference.named ~= nil and reference.named < frame
end

-- The window closed, or SIGTERM sent, as a player or the system ends the
-- game; the game saves on its way out. The progress notes where, and what
-- the walk had decided by then.
local function quitNow()
  stopFrameHooks()
  quitPlan.at = steps()
  quitPlan.decided, quitPlan.landing, quitPlan.later, quitPlan.pages, quitPlan.named = decidedBefore(quitPlan.at)
  writeProgress({ location = location, step = stepIndex, quit = quitPlan })
  local where = W.step and string.format("in step %d of %s (%s, %s)", stepIndex, location, W.where(),
    playing == stepIndex and "its piece begun" or "its piece not begun yet") or ("outside the steps of " .. location)
  if W.step == START then where = "in L01's start" end
  say("quit at frame %d by %s %s", steps(), quitPlan.how, where)
  leaveGame(quitPlan.how)
end

-- KVF_WALK_QUIT_FRAME gives the frame (walk_quit.sh chooses it from the
-- run without a quit); the seed chooses the way out.
local function chooseQuit()
  local frame = tonumber(os.getenv("KVF_WALK_QUIT_FRAME") or "")
  check(frame, "KVF_WALK_QUIT_FRAME names no frame to quit at")
  local how = random() < 1 / 3 and "sigterm" or "window"
  quitPlan = { frame = frame, how = os.getenv("KVF_WALK_QUIT_BY") or how }
  say("seed %d: the quit comes at frame %d by %s", seed, frame, quitPlan.how)
  onEveryFrame("quit", function()
    if steps() >= frame then quitNow() end
  end)
end

-- The hotspot that opens the step's piece, for pieces whose save keeps no
-- more of them than that.
local function pieceField(step)
  local kind = string.sub(step.piece, 1, 3)
  if kind == "MNG" or moduleFiles[kind] == "hogs.lua" then return openField(step) end
  return nil
end

-- Whether the step under way when the game quit came through: the game's
-- state after the restart tells (of a piece the save keeps only by its
-- hotspot, once the step had begun to play it).
local function doneBeforeQuit(step, progress)
  if pieceField(step) and progress.playing ~= step.index then return false end
  local done = moduleFor(step).done(step)
  say("step %d (%s %s %s) %s before the quit", step.index, step.piece, tostring(step.id or ""), step.does,
    done and "came through" or "was still to do")
  return done
end

-- Whether a step counts as done after the restart: by the walk's own record
-- when its decisive input came before the quit (the game must show it
-- done), by the game's state for a step the record does not know (one the
-- resurrection plays by itself).
local function keptBeforeQuit(step, progress)
  local quit = progress.quit
  local decided, later = quit.decided and quit.decided[step.index], quit.later and quit.later[step.index]
  if later then
    say("step %d (%s %s %s) is played again: its decisive input comes at frame %d, after the quit",
      step.index, step.piece, tostring(step.id or ""), step.does, later)
    return false
  end
  if not decided then return doneBeforeQuit(step, progress) end
  W.step = step
  if moduleFor(step).done(step) then
    say("step %d (%s %s %s) came through: its decisive input went at frame %d, before the quit", step.index,
      step.piece, tostring(step.id or ""), step.does, decided)
    return true
  end
  local landing = quit.landing and quit.landing[step.index]
  if landing then
    say("step %d (%s %s %s) is played again: the quit came before its %s landed (frame %d)", step.index,
      step.piece, tostring(step.id or ""), step.does, string.sub(step.piece, 1, 3) == "CAT" and "catcher" or "part",
      landing)
    return false
  end
  W.fail(string.format("its decisive input went at frame %d, before the quit at frame %d, and the game after "
    .. "the restart shows it undone", decided, quit.frame))
end

-- After the restart: the outcome a save kept pending (its card, its
-- story cut-scene) closed, or the ending found under way.
local function settleAfterRestart()
  local function resurrecting() return lastMessage("resurrect") ~= nil or lastMessage("show_CSC") ~= nil
      and lastMessage("show_CSC").message.id == "final" end
  for _ = 1, 5 do
    waitUntil(function()
      return W.settled() or resurrecting() or Diary.isOpened or PopUps.popUp.btn.isEnabled
    end, 60, "the game to settle after the restart")
    if resurrecting() then
      ending = true
      return say("the ending goes on after the restart")
    end
    if W.settled() then return W.waitSettled("the game after the restart") end
    closeResult(0)
  end
end

-- The walk's marks, checked in every run: a step the game did not show
-- done as its piece's play began must not show done in a frame before the
-- decisive input the walk marked (a quit between the two would expect the
-- step undone). Polled from then on, once the piece's hotspot is on (what
-- done() asks of hidden-object games and mini-games); a step an earlier
-- step's input has done is not watched.
local function watchDone(step)
  if moduleFor(step).done(step) then return nil end
  local watch = {}
  onEveryFrame("done", function()
    if not watch.frame and moduleFor(step).done(step) then watch.frame = steps() end
  end)
  return watch
end

local function checkMark(step, watch)
  if not watch then return end
  onEveryFrame("done", nil)
  local decisive = stepFrames[step.index].decisive
  if watch.frame and decisive and watch.frame < decisive then
    W.fail(string.format("the game showed the step done at frame %d, before the walk's decisive input of it at "
      .. "frame %d: the walk marks a later input than the one that does the step", watch.frame, decisive))
  end
end

local function playStep(step)
  W.step = step
  W.decisiveFrame, W.finishedFrame, W.undecidedWhy = nil, nil, nil
  stepFrames[step.index] = { start = steps() }
  if ending then
    if moduleFor(step).done(step) then return end
    -- It goes on in the last step's watch.
    W.nextStep()
    return moduleFor(step).play(step)
  end
  -- Every input of the step counts, the walk to its scene's too.
  local stopWatch = watchSaves()
  W.gotoScene(step.scene)
  if string.find(step.piece, "^CAT") then W.switchOnCatcher(step.scene, step.piece) end
  local field = pieceField(step)
  if field then W.switchOn(field) end
  playing = step.index
  if seed then writeProgress({ location = location, step = step.index }) end
  local mark, stone = W.mark(), KVFPetrification.isPetrificated
  local watch = watchDone(step)
  moduleFor(step).play(step)
  local record = stepFrames[step.index]
  record.decisive, record.finished, record.undecided = W.decisiveFrame, W.finishedFrame, W.undecidedWhy
  checkMark(step, watch)
  writeStepFrames()
  ending = W.sentSince(mark, "resurrect") ~= nil
  if isLast(step) or ending then
    lastStepSave = { step = step, stop = stopWatch }
    return checkLateActivations(step)
  end
  -- A story cut-scene's route may turn the island to stone half a second
  -- after the book has closed: the settling waits through it.
  W.waitSettled("the step's end")
  -- The diary's pages once the step and its story are over.
  record.pages = Diary.cutscenes.lastCscNo
  writeStepFrames()
  checkSaves(step, stopWatch(), Saves.take(), steps(), Saves.shown())
  checkLateActivations(step)
  if KVFPetrification.isPetrificated and not stone then W.shot("petrified") end
  if step.does == "done" then
    completed[#completed + 1] = step
    W.shot(string.format("%s_%s_%s", step.scene, step.piece, tostring(step.id or "")))
  end
end

waitUntil(menuShown, 60, "the menu")
local progress = readProgress()
local resumed = progress and progress.quit and progress.location == location
if location == "END" then
  check(progress and progress.location == "END", "the home holds no finished game")
  checkSavedAnew()
end
say("sound output %s", KVFAudio.isInitialised and "open" or "closed")
if seed and not progress and not os.getenv("KVF_WALK_NO_QUIT") then
  chooseQuit()
end
if location == "L01" and not progress then
  check(readSave() == nil, "a first start has no save")
  W.step = START
  local stopWatch = watchSaves()
  firstStart()
  play()
  waitUntil(function() return W.currentScene() == plan.start end, 10, plan.start)
  watchOpening()
  followTutorial()
  -- The hint used, the tour's last answer, is the start's decisive input.
  W.watcher.decisive(W.lastInputNumber)
  W.waitSettled(plan.start)
  checkStart(stopWatch())
  W.step = nil
  W.shot(plan.start)
  entered[plan.start] = true
elseif seed and not progress then
  setUpLocation()
  W.waitSettled(plan.start)
  entered[plan.start] = true
  say("%s begun on a profile made for it", location)
elseif resumed then
  stepIndex = progress.step
  if readSave() == nil then nameAgain(progress.quit) end
  play()
  if location == "L01" and stepIndex == 1 and not progress.playing then resumeStart() end
  settleAfterRestart()
  -- A quit as the travel map led on goes on in the next location.
  if KVFAssets.locationID ~= location then
    say("the game goes on in %s after the quit at frame %d (%s): %s is over", tostring(W.currentScene()),
      progress.quit.frame, progress.quit.how, location)
    stepIndex = #plan.steps + 1
  else
    say("the game goes on in %s after the quit at frame %d (%s), from step %d", tostring(W.currentScene()),
      progress.quit.frame, progress.quit.how, stepIndex)
  end
  -- A step whose decisive input the game took before the quit is done, and
  -- is not played again (a part or catcher still landing aside); the first
  -- one whose input came after it is played from there.
  while plan.steps[stepIndex] do
    local step = plan.steps[stepIndex]
    step.index, step.location = stepIndex, location
    if not keptBeforeQuit(step, progress) then break end
    stepIndex = stepIndex + 1
  end
  -- The story the steps before brought is in the diary, as without the quit.
  local pages = progress.quit.pages and progress.quit.pages[stepIndex - 1]
  if pages and Diary.cutscenes.lastCscNo ~= pages then
    local last = plan.steps[stepIndex - 1]
    fail(string.format("after the restart the diary holds %d pages, without the quit %d after step %d of %s "
      .. "(%s %s %s): a story cut-scene was lost", Diary.cutscenes.lastCscNo, pages, stepIndex - 1, location,
      last.piece, tostring(last.id or ""), last.does))
  end
else
  check(progress and progress.location == location, "the home holds no progress into " .. location)
  check(readSave() ~= nil, "the game's save is there")
  stepIndex = progress.step
  play()
  W.waitSettled(progress.expect.scene)
  checkContinued(progress.expect)
  W.shot("continued_" .. progress.expect.scene)
  if location == "L02" and stepIndex == 1 then replayCutscene() end
end

for index = stepIndex, #plan.steps do
  stepIndex = index
  local step = plan.steps[index]
  step.index, step.location = index, location
  playStep(step)
  playing = nil
  if seed then writeProgress({ location = location, step = index + 1 }) end
end
W.step = nil

local next = nextLocation(location)
if next then
  local start = W.plan[next].start
  say("%s played; the travel map leads to %s", location, next)
  waitUntil(function()
    W.watchTravelMap()
    return W.currentScene() == start
  end, 90, "the start of " .. next)
  W.waitSettled(start)
  takeEndState(Saves.take())
  checkLastStep()
  W.shot(start)
  entered[start] = true
  checkpoint(next)
else
  checkRestart()
end
