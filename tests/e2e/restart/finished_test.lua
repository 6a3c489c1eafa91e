-- A finished piece's hotspot stays off, whatever switches it on later. Run 1,
-- in the glade as a new player plays it where the sparkle hint points: the
-- charmer's parts picked up first (the collector completes, its bag goes),
-- then the bridge's close-up and the dragon's, whose first opening switches
-- the collector's hotspot on: the bag does not come back. The dragon takes
-- the charmer and gives the ladder. Run 2, over that save: neither piece is
-- created again, and clicks where they were, late activations and open
-- messages for them do nothing while the game goes on. Both runs also try
-- the finished pieces with a late activation and an open message.
local walk = string.match(debug.getinfo(1, "S").source, "^@(.*/)restart/") .. "walk/"
local function loadWalk(file, ...) return setfenv(assert(loadfile(walk .. file)), getfenv(1))(...) end
local W = loadWalk("common.lua")
local collect = loadWalk("collect.lua", W)
local zooms = loadWalk("zooms.lua", W)

local director = KVFDirector
local run = os.getenv("KVF_TEST_RUN")
needsRuns(2)
local GLADE = "L01_S01"
local BAG, DRAGON = "open_COL__1", "open_ZOM__1"

local function layouts() return director.scenes[GLADE].layouts end

-- One piece of the glade played as the walkthrough plays it.
local function play(module, piece, id, does, uses)
  W.step = { location = "L01", index = 0, scene = GLADE, piece = piece, id = id, does = does, uses = uses }
  module.play(W.step)
  W.waitSettled(piece .. " " .. does)
  W.step = nil
end

-- The field is off: not recorded on, taking no clicks, not drawn.
local function checkOff(fieldID, what)
  local hotspots = layouts().hotspots
  local field = hotspots.hotspots[fieldID]
  check(hotspots.activeFields[fieldID] ~= true, what .. ": " .. fieldID .. " is recorded on")
  check(not field:getMouseEnabled() and field:getAlpha() == 0, what .. ": " .. fieldID .. " can be clicked")
end

-- A click where the field lies reaches nothing: no message opens a piece.
local function clickNothing(fieldID)
  local x, y = layouts().hotspots.hotspots[fieldID]:getLoc()
  local mark = W.mark()
  move(x, y)
  click(x, y)
  wait(0.5)
  for _, messageType in ipairs({ "open_COL", "open_ZOM" }) do
    check(not W.sentSince(mark, messageType), "a click on " .. fieldID .. " sent " .. messageType)
  end
  W.waitSettled("the glade after a click on " .. fieldID)
end

if run == "1" then
  startNewGame()
  play(collect, "COL1", "COL1", "done")
  checkOff(BAG, "the completed collector")
  play(zooms, "ZOM2", "ladder_bridge", "open")
  local mark = W.mark()
  play(zooms, "ZOM1", "ladder_dragon", "done", "CPN_INV__dragon charmer")
  local late = W.sentSince(mark, "activate_HST")
  check(late and (late.message == BAG or late.message.id == BAG), "the dragon's first opening switches the bag on")
  checkOff(BAG, "after the dragon's first opening")
  checkOff(DRAGON, "the finished close-up")
  W.shot("glade_without_bag")
  clickNothing(BAG)
  check(W.inventoryItem("CPN_INV__ladder"), "the dragon gave the ladder")
  W.checkStaysShut(BAG, layouts().collectors.collectors[1])
  W.checkStaysShut(DRAGON, layouts().ZOM1)
  -- The window closes: the game saves as the menu's Exit does.
  print("e2e: driver finished with status 0")
  io.stdout:flush()
  KAMOTestSim.pushQuit()
  wait(5)
  fail("the process outlived the window's quit event")
end

-- Run 2: Play over the save.
waitUntil(function()
  local menu = director.sceneMenu
  return menu and director.scene == menu and not director.pointerLock and menu.layouts.buttons.buttons.Play:getVisible()
end, 60, "the menu's Play")
wait(0.6)
clickOn("Play")
waitUntil(settled(GLADE), 90, GLADE .. " after the restart")
W.waitSettled(GLADE)
local saved = readSave()
local fields = saved.p[saved.playerID].scenes.S01.actors.HST
check(fields[BAG] == false and fields[DRAGON] == false, "the save keeps both hotspots off")
check(layouts().collectors == nil and layouts().ZOM1 == nil, "finished pieces are not created again")
for _, fieldID in ipairs({ BAG, DRAGON }) do
  checkOff(fieldID, "after the restart")
  clickNothing(fieldID)
  -- What a first opening or a result that comes only now would send, and
  -- a click's open message on its way.
  W.checkStaysShut(fieldID, nil)
  checkOff(fieldID, "switched on after the restart")
  clickNothing(fieldID)
end
W.shot("glade_after_restart")
quit(0)
