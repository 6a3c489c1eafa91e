-- The game ended from outside at a moment with progress not yet saved, as
-- a player's desktop ends it: its display lost (the server ended, or it
-- closed the game's connection; at the moment, or while the game ends after
-- its window closed), its window destroyed by another client, a hangup
-- (SIGHUP, heard or ignored, or the terminal the game was started from
-- closed), its sound server stopped or its sink suspended before the window
-- closes, or, for the reference, its window closed.
-- Run by tests/e2e/ends_from_outside.sh, which judges how each process ends:
-- - KVF_TEST_STAGE "moment": brings the game to the moment of the case
--   KVF_TEST_CASE names, then ends it the way KVF_TEST_END names (a key of
--   the ends table below);
-- - KVF_TEST_STAGE "after": a new start over the save that left, which
--   must equal, field by field, the save of the window closed at the same
--   moment (KVF_TEST_REFERENCE_SAVE), and plays on from it.
local director = KVFDirector
local caseName = os.getenv("KVF_TEST_CASE")
local stage = os.getenv("KVF_TEST_STAGE")

local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local compare = assert(loadfile(here .. "walk/compare.lua"))()

local function layouts(sceneID) return director.scenes[sceneID].layouts end
local function collectors() return layouts("L01_S01").collectors end

local function partsFound(board)
  local found = {}
  for part in pairs(board.foundIDs) do found[#found + 1] = part end
  table.sort(found)
  return table.concat(found, " ")
end

-- A sprite of a layer as the frame draws it: its alpha times the layer's,
-- 0 when either is hidden or the layer is not drawn.
local function drawnAlpha(layer, sprite)
  if not (layer:getVisible() and inRenderTable(layer) and sprite:getVisible()) then return 0 end
  return sprite:getAlpha() * layer:getAlpha()
end

-- The diary opened by the panel's button on the Shaman's page, Play clicked:
-- its scene plays, the figure drawn.
local function playShaman()
  local pages = Diary.cutscenes
  clickOn("Diary")
  waitUntil(function() return drawnAlpha(Diary.lButtons, Diary.buttons.Play) >= 0.99 and not director.pointerLock end,
    8, "the book open with Play")
  check(pages:current() == pages.cutscenes.Shaman, "the book opens on the Shaman's page")
  clickOn("Play")
  waitUntil(function() return drawnAlpha(pages:current().layer, pages:current().layer.character) > 0.5 end, 8,
    "the Shaman's scene to play")
end

local cases = {
  -- A new profile made at the menu: only the window close saves it.
  menu = {
    moment = function()
      waitUntil(settled("MNU"), 60, "the menu")
      KVFAssets:updateUsers({ "Leaver__#3" }, 1)
      check(readSave() == nil, "nothing is saved before the game ends")
    end,
    after = function()
      waitUntil(settled("MNU"), 60, "the menu")
      check(KVFAssets.playerID == "Leaver__#3", "the profile made before the end is the player's")
      director:playGame()
      waitUntil(settled("L01_S01"), 60, "L01_S01")
      skipCutscene()
      declineTutorial()
    end,
  },
  -- Two parts of the glade's collector picked since the scene was entered.
  location = {
    moment = function()
      startNewGame()
      for part = 1, 2 do collectPart(collectors(), 1, part) end
      waitUntil(function() return not director.pointerLock and not collectors():isBusy() end, 5, "the parts to land")
    end,
    after = function()
      playOn("L01_S01")
      local board = collectors().collectors[1]
      check(partsFound(board) == "1 2", "the parts picked before the end are in their slots: " .. partsFound(board))
      collectPart(collectors(), 1, 3)
    end,
  },
  -- A part picked and the Shaman's page given, then its scene played.
  diary = {
    moment = function()
      startNewGame()
      collectPart(collectors(), 1, 1)
      -- The board the part opened keeps the panel's buttons locked.
      closeCollectorBoard(collectors())
      KVFMessages:sendMessage("update_DIA", director, { id = "Shaman" })
      wait(0.1)
      playShaman()
      wait(0.5)
    end,
    after = function()
      playOn("L01_S01")
      check(partsFound(collectors().collectors[1]) == "1", "the part picked before the end is in its slot")
      playShaman()
    end,
  },
}
local case = cases[caseName] or fail("no case " .. tostring(caseName))

-- The end from outside, from inside this frame: the game meets it in the
-- next one, or at the step of its end a way names.
local function closeWindow() KAMOTestSim.pushQuit() end
local function envPid(name, what) return os.getenv(name) or fail(name .. " is not set: " .. what) end
-- Shell commands: the display server ended, returning once it is gone; the
-- server asked to close the game's connection.
local function killDisplay()
  local server = envPid("KVF_TEST_DISPLAY_PID", "the display server")
  return string.format("kill %s; while kill -0 %s 2>/dev/null; do sleep 0.02; done", server, server)
end
local function windowTool(command)
  local tool = os.getenv("KVF_TEST_WINDOW_TOOL") or fail("KVF_TEST_WINDOW_TOOL is not set")
  return string.format("'%s' %s '%s'", tool, command, KVFEnvironment.gameTitle)
end
local function ownPid() return string.match(io.open("/proc/self/stat"):read("*l"), "^(%d+)") end
local function soundServer() return envPid("KVF_TEST_PULSE_PID", "the test's own sound server") end
local function playsSound()
  check(KVFAudio.isInitialised and KAMOThrumSystem.getSampleRate() > 0, "the game plays into the test's own sound server")
end
-- The window closed, and the display server ended while the game ends.
local function atEndStep(step, command)
  return function()
    KAMOTestHost.runAtEndStep(step, command())
    closeWindow()
  end
end
local function closedThenKilled(seconds)
  return function()
    closeWindow()
    os.execute(string.format("(sleep %.3f; %s) >/dev/null 2>&1 &", seconds, killDisplay()))
  end
end
local ends = {
  window = closeWindow,
  display = function() os.execute(killDisplay()) end,
  connection = function() check(os.execute(windowTool("kill")) == 0, "the window tool closed the game's connection") end,
  hangup = function() os.execute("kill -HUP " .. ownPid()) end,
  terminal = function()
    local shell = os.getenv("PTY_SHELL_PID") or fail("the game does not run on pty_shell's terminal")
    os.execute("kill -USR1 " .. shell)
  end,
  -- The display ended while the quit's save is under way.
  display_in_save = function()
    local saveGame = KVFAssets.saveGame
    KVFAssets.saveGame = function(...)
      KVFAssets.saveGame = saveGame
      os.execute(killDisplay())
      return saveGame(...)
    end
    closeWindow()
  end,
  display_at_teardown = atEndStep("window teardown", killDisplay),
  display_at_video_end = atEndStep("video end", killDisplay),
  connection_at_teardown = atEndStep("window teardown", function() return windowTool("kill") end),
  display_0ms_after_close = closedThenKilled(0),
  display_100ms_after_close = closedThenKilled(0.1),
  display_300ms_after_close = closedThenKilled(0.3),
  -- Another client destroys the game's window: its next requests fail.
  window_destroyed = function() check(os.execute(windowTool("destroy")) == 0, "the window tool destroyed the window") end,
  -- Started with SIGHUP ignored (nohup): the game plays on, then its window
  -- closes.
  hangup_ignored = function()
    os.execute("kill -HUP " .. ownPid())
    KAMOTestAudio.sleep(5)
    wait(0.5)
    screenshot("played_on")
    print("e2e: the game plays on 5 s after the hangup")
    closeWindow()
  end,
  -- The sound server stopped, or its sink suspended, then the window closed.
  sound_stopped = function()
    playsSound()
    os.execute("kill -STOP " .. soundServer())
    closeWindow()
  end,
  sink_suspended = function()
    playsSound()
    check(os.execute("pactl suspend-sink nullsink 1") == 0, "the test's own sink is suspended")
    closeWindow()
  end,
  -- Started while its sound server is stopped (by the runner): silent.
  sound_stopped_at_start = function()
    check(not KVFAudio.isInitialised and KAMOThrumSystem.getSampleRate() == 0, "the game runs silent")
    closeWindow()
  end,
}
-- The reference of these ways has the sound their end takes away.
local soundWays = { sound_stopped = true, sink_suspended = true, sound_stopped_at_start = true }

if stage == "moment" then
  local way = os.getenv("KVF_TEST_END")
  local endGame = ends[way] or fail("no way to end " .. tostring(way))
  case.moment()
  if way == "window" and soundWays[os.getenv("KVF_TEST_REFERENCE_FOR")] then playsSound() end
  screenshot("moment")
  -- What the runner times the end from.
  print("e2e: driver finished with status 0")
  print("e2e: the game is ended by " .. way)
  io.stdout:flush()
  endGame()
  wait(10)
  fail("the game outlived its end by " .. way)
elseif stage == "after" then
  local reference = KAMODeserializer.deserializeFromFile(os.getenv("KVF_TEST_REFERENCE_SAVE"))
  local saved = readSave()
  check(saved and reference, "both saves read")
  local found = compare.differences(nil, saved, reference, compare.LEFT_OUT)
  check(#found == 0, "the save differs from the window close's (ended vs closed):\n  " .. table.concat(found, "\n  "))
  case.after()
else
  fail("KVF_TEST_STAGE is neither moment nor after: " .. tostring(stage))
end
