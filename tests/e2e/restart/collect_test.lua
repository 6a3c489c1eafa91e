-- Collectors and the stone across a restart of the game. Run 1: the parts
-- of the glade's collector fly into their slots, the board completes, its
-- hotspot goes and its result runs; two parts of a lodge collector are
-- found; the island turns to stone. Run 2, over that save: the finished
-- collector is not created again, the half-found one opens with its found
-- parts in place, and the island's scenes are still stone.
local director = KVFDirector
local run = os.getenv("KVF_TEST_RUN")
needsRuns(2)

local function layouts(sceneID) return director.scenes[sceneID].layouts end
local function shows(sceneID, imageID)
  return layouts(sceneID).background:getBackground().image == KVFAssets:getImage(imageID)
end
local function profile()
  local root = readSave()
  return root.p[root.playerID]
end

local function gotoScene(targetID)
  KVFMessages:sendMessage("goto_scene", director, { targetID = targetID })
  waitUntil(settled(KVFAssets:getLocationID() .. "_" .. targetID), 5, targetID)
end

-- The trail started last, by its system id "HOG__found_item_trail__<n>".
local function newestTrail()
  local newest, number = nil, -1
  for id, record in pairs(KVFParticles.systems) do
    local n = tonumber(string.match(id, "^HOG__found_item_trail__(%d+)$"))
    if n and n > number then newest, number = record, n end
  end
  return newest
end

local function ready(layout)
  return function() return not director.pointerLock and layout.items:getMouseEnabled() and not layout:isBusy() end
end

-- Whether a visible sprite of the open board lies over (x, y).
local function covered(layout, x, y)
  local board = layout:openedCollector()
  if not board then return false end
  for _, sprite in ipairs(board.children) do
    if sprite:getVisible() and sprite:isInside(x, y) then return true end
  end
  return false
end

-- Clicks part `part` of collector n where it lies and follows it to its
-- slot; a board open over the part is closed first, as a player would.
local function collect(layout, n, part)
  local id = layout.id .. n .. "__" .. part
  local sprite = layout.items.parts[id]
  check(sprite and sprite:getVisible(), "part " .. id .. " lies in the scene")
  waitUntil(ready(layout), 5, "the parts to take clicks")
  local x, y = sprite:getLoc()
  if covered(layout, x, y) then
    click(60, 700)
    waitUntil(function() return not layout:openedCollector() end, 2, "the board to close")
    waitUntil(ready(layout), 5, "the parts to take clicks")
  end
  click(x, y)
  local board = layout.collectors[n]
  local checked = waitMessage("csr_item_checked", 5)
  check(checked.message.id == id and checked.message.result == "correct", "the board is told of " .. id)
  local trail = newestTrail()
  check(trail, "a trail carries the part")
  wait(0.15)
  local ex, ey = trail.emitter:getLoc()
  local sx, sy = board:getTargetLoc(id)
  check(distance(ex, ey, sx, sy) < 1, string.format("the trail ended at (%.0f, %.0f), not at the slot (%.0f, %.0f)",
    ex, ey, sx, sy))
  check(board.foundIDs[tostring(part)] and not board.slots[part]:getMouseEnabled(), "slot " .. part .. " is filled")
  check(layout.items.parts[id] == nil, "the part left the scene")
  return board
end

if run == "1" then
  startNewGame()

  -- The glade's collector: four parts, the result is the dragon charmer.
  local glade = layouts("L01_S01").collectors
  -- Four slots from -135 degrees, 41 degrees apart (the slot radius), 110
  -- from the centre (radii 72 + 41 less 3); y grows downward.
  local centre, slotLocs = glade.collectors[1].centreLoc, glade.collectors[1].slotLocs
  for n, degrees in ipairs({ -135, -94, -53, -12 }) do
    local a = math.rad(degrees)
    check(distance(slotLocs[n].x, slotLocs[n].y, centre.x + 110 * math.sin(a), centre.y - 110 * math.cos(a)) < 1e-6,
      "slot " .. n .. " sits at " .. degrees .. " degrees")
  end
  local board = collect(glade, 1, 1)
  waitUntil(function() return board.isOpened and math.abs(board.targets[1]:getAlpha() - 1) < 1e-3 end, 1,
    "the first part to shine in its slot")
  check(math.abs(board.targets[2]:getAlpha() - 0.5) < 1e-3, "a missing part shows pale")
  screenshot("collector_board")
  for part = 2, 3 do collect(glade, 1, part) end
  local mark = #messages()
  collect(glade, 1, 4)
  -- The last part finishes the board at once, before it closes: its hotspot
  -- goes and the save already has its result to come.
  local gone
  for i = mark + 1, #messages() do
    if messages()[i].type == "deactivate_HST" then gone = messages()[i] end
  end
  check(gone and gone.message == "open_COL__1", "the collector's hotspot goes with the last part")
  check(board.isFinished and board.isOpened and board:hasUnrunResults(), "the board finished while it shows")
  check(glade:save().COL1 == nil, "a finished collector leaves the save at once")
  waitUntil(function() return not board:hasUnrunResults() and not director.pointerLock end, 5, "the result")
  local result = lastMessage("POP_show_RES").message
  check(result.message.action == "CPN_put_item_in_INV" and result.message.id == "CPN_INV__dragon charmer"
    and result.item == board.result, "the result gives the dragon charmer with its picture")
  -- The result's card closes; the charmer flies into the inventory.
  waitUntil(function() return PopUps.popUp.btn.isEnabled and not director.pointerLock end, 3, "the result's card")
  clickOn("POPBtn")
  waitMessage("CPN_put_item_in_INV", 2)
  waitUntil(function() return CPN:save().invItems[1] == "CPN_INV__dragon charmer" and not director.pointerLock end, 3,
    "the charmer in the inventory")
  check(layouts("L01_S01").hotspots.activeFields["open_COL__1"] == false, "the hotspot stays off")
  check(glade:save().COL1 == nil and not Cursor.sthIsOpened, "a finished collector leaves the save")

  -- Two of the five parts of the lodge's fireplace kit. A slot refuses an
  -- item that is not its part; a click on a part while carrying an item
  -- gives the item back and closes the board.
  gotoScene("S02")
  local saved = profile().scenes.S01.actors
  check(saved.COL1 == nil and saved.HST["open_COL__1"] == false, "the save has no glade collector")
  local lodge = layouts("L01_S02").collectors
  collect(lodge, 2, 1)
  local kit = collect(lodge, 2, 2)
  waitUntil(function() return not director.pointerLock end, 2, "the pointer")
  local pebble = plainSprite("pebble", 40, 40)
  KVFMessages:sendMessage("csr_catch_item", director, { item = pebble }, true)
  wait(0.2)
  click(kit.slotLocs[3].x, kit.slotLocs[3].y)
  local asked = lastMessage("csr_check_item")
  check(asked and asked.message == "L01_S02_COL2__3", "the slot asks the cursor for its part")
  waitUntil(function() return not Cursor.item end, 1, "the wrong item to go back")
  check(lastMessage("csr_item_checked").message.result == "wrong" and not kit.foundIDs["3"], "the slot stays open")
  KVFMessages:sendMessage("csr_catch_item", director, { item = pebble }, true)
  wait(0.2)
  click(lodge.items.parts["L01_S02_COL2__4"]:getLoc())
  waitMessage("run_sHint", 2)
  check(not Cursor.item and not kit.isOpened and not kit:getVisible(), "the item went back and the board closed")
  check(lodge.items.parts["L01_S02_COL2__4"], "the part still lies in the scene")

  KVFMessages:sendMessage("petrificate", director, {})
  waitUntil(function() return KVFPetrification.isPetrificated and not director.pointerLock end, 25, "the stone")
  gotoScene("S01")
  local p = profile()
  local found = p.scenes.S02.actors.COL2.foundIDs
  check(p.petrification == true and found["1"] and found["2"] and not found["3"], "the save keeps the stone and the kit")
  quit(0)
end

-- Run 2: the game starts again over that save.
waitUntil(settled("MNU"), 60, "the menu")
check(KVFPetrification.isPetrificated, "the stone came back with the profile")
director:playGame()
waitUntil(settled("L01_S01"), 60, "L01_S01 after the restart")
check(layouts("L01_S01").collectors == nil, "the finished collector is not created again")
check(layouts("L01_S01").hotspots.activeFields["open_COL__1"] == false, "its hotspot is still off")
check(shows("L01_S01", "L01_S01_BGD__Background_s2"), "L01_S01 is stone")
check(layouts("L01_S01").background.currTrackIndex == 2, "L01_S01 plays its second track")
gotoScene("S02")
check(shows("L01_S02", "L01_S02_BGD__Background_s2"), "L01_S02 is stone")
check(layouts("L01_S02").background.currTrackIndex == 2, "L01_S02 plays its second track")

local lodge = layouts("L01_S02").collectors
for part = 1, 5 do
  local lying = lodge.items.parts["L01_S02_COL2__" .. part] ~= nil
  check(lying == (part > 2), "part " .. part .. (lying and " lies" or " is gone"))
end
KVFMessages:sendMessage("open_COL", director, { targetID = "2" })
local kit = lodge.collectors[2]
waitUntil(function() return kit.isOpened and not director.pointerLock end, 3, "the kit's board")
for part = 1, 5 do
  local placed = part <= 2
  local alpha = placed and 1 or 0.5
  check(math.abs(kit.targets[part]:getAlpha() - alpha) < 1e-3, "part " .. part .. " shows at " .. alpha)
  check(kit.slots[part]:getMouseEnabled() == not placed, "slot " .. part .. (placed and " is filled" or " is open"))
end
screenshot("restored_board")
quit(0)
