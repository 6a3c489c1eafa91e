-- The game ended from outside at a moment with progress not yet saved, as
-- a player's desktop ends it: its display lost (the server ended, or it
-- closed the game's connection), a hangup (SIGHUP, or the terminal the game
-- was started from closed), or, for the reference, its window closed.
-- Run by tests/e2e/ends_from_outside.sh, which judges how each process ends:
-- - KVF_TEST_STAGE "moment": brings the game to the moment of the case
--   KVF_TEST_CASE names, then ends it the way KVF_TEST_END names (window,
--   display, connection, hangup, terminal);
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
-- next one.
local function killDisplay()
  local server = os.getenv("KVF_TEST_DISPLAY_PID") or fail("KVF_TEST_DISPLAY_PID is not set")
  os.execute(string.format("kill %s; while kill -0 %s 2>/dev/null; do sleep 0.02; done", server, server))
end
local function ownPid() return string.match(io.open("/proc/self/stat"):read("*l"), "^(%d+)") end
local ends = {
  window = function() KAMOTestSim.pushQuit() end,
  display = killDisplay,
  connection = function()
    local tool = os.getenv("KVF_TEST_WINDOW_TOOL") or fail("KVF_TEST_WINDOW_TOOL is not set")
    check(os.execute(string.format("'%s' kill '%s'", tool, KVFEnvironment.gameTitle)) == 0,
      "the window tool closed the game's connection")
  end,
  hangup = function() os.execute("kill -HUP " .. ownPid()) end,
  terminal = function()
    local shell = os.getenv("PTY_SHELL_PID") or fail("the game does not run on pty_shell's terminal")
    os.execute("kill -USR1 " .. shell)
  end,
}

if stage == "moment" then
  local way = os.getenv("KVF_TEST_END")
  local endGame = ends[way] or fail("no way to end " .. tostring(way))
  case.moment()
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
