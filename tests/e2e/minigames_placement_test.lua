-- The placement puzzles as a player meets them: the framed window opened
-- from its hotspot's message, the lock behind an inventory item, closing
-- (a fresh board when reopened), reset, the skip timer and a solution by
-- dragging, which runs the result actions and switches the hotspot off.
local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local mg = setfenv(assert(loadfile(here .. "minigames.lua")), getfenv(1))()
local director, settled, free, played, soundsSince, sentSince, gameOf, openGame, closeGame, dragSprite, carry =
  mg.director, mg.settled, mg.free, mg.played, mg.soundsSince, mg.sentSince, mg.gameOf, mg.openGame, mg.closeGame,
  mg.dragSprite, mg.carry
local walk = mg.walk

local function near(a, b) return math.abs(a - b) < 0.5 end
local function atStart(game, piece)
  local x, y = piece:getLoc()
  local start = game.puzzleStartLoc[piece.id]
  return near(x, start.x) and near(y, start.y)
end

-- Opens an unlocked rosette, drops a piece, closes, reopens, resets and
-- solves it by dragging every piece onto its slot.
local function playMensa(sceneID, name)
  local game = gameOf(sceneID, "mensa")
  openGame(game)
  screenshot(name)
  local first = game.puzzle[1]
  dragSprite(first, game.slots.slot_1)
  check(game.activeSlots.slot_1 == first.id, "the slot records the piece dropped on it")
  closeGame(game)
  check(atStart(game, first) and not game.activeSlots.slot_1, "closing resets the board")
  openGame(game)
  dragSprite(first, game.slots.slot_1)
  click(game.resetBtn:getLoc())
  waitUntil(function() return atStart(game, first) and free() end, 2, "the reset of " .. sceneID)
  check(not game.activeSlots.slot_1, "reset clears the records")
  local mark = #messages()
  walk.solve.mensa(game)
  waitUntil(function() return game.isFinished and not game:hasUnrunResults() end, 20, "the rosette of " .. sceneID)
  check(sentSince(mark, "deactivate_HST", "id", "open_MNG__mensa"), "the rosette's hotspot goes")
  check(sentSince(mark, "POP_show_RES"), "the rosette's result pops up")
  closeResult(mark)
  waitUntil(free, 5, "the pointer after the rosette of " .. sceneID)
end

startNewGame()
KVFMessages:sendMessage("goto_scene", director, { targetID = "S03" })
waitUntil(settled("L01_S03"), 5, "L01_S03")

---------------------------------------------------------------- mensa, locked
local mensa = gameOf("L01_S03", "mensa")
check(mensa.isLocked, "the rosette starts locked")
openGame(mensa)
check(mensa.lBackground:getVisible() and mensa.lFrame:getVisible(), "background and frame show")
check(not mensa.lGame:getVisible(), "the board stays hidden while locked")
check(mensa.lock.image:getVisible() and mensa.lock.indicator:getVisible(), "both lock sprites show")
check(not mensa.skipBtn.isEnabled and not SkipTimer.isBusy, "skip is disabled and its countdown waits")
screenshot("mensa_locked")

local mark, soundMark = #messages(), #played
carry("CPN_INV__tweezers")
clickOn("mensa_lock_indicator")
waitUntil(free, 2, "the wrong item's answer")
check(sentSince(mark, "csr_return_item"), "the wrong item goes back to the inventory")
check(soundsSince(soundMark):find("GLB_GLB__wrongItem", 1, true), "the wrong item sounds wrong")
check(mensa.isLocked, "the wrong item leaves the lock")
wait(0.3)

carry("CPN_INV__moon stone")
clickOn("mensa_lock_indicator")
waitUntil(function() return not mensa.isLocked and free() end, 3, "the lock to open")
local unlocked = gameTime()
check(mensa.lGame:getVisible() and SkipTimer.isBusy, "unlocking shows the board and starts the countdown")
check(mensa.lock.indicator == nil, "the lock sprites are gone")
-- Only a game whose first opening does something saves whether it has had it.
check(mensa:save().isLocked == false and mensa:save().firstRun == nil, "the rosette saves its lock alone")
screenshot("mensa")

---------------------------------------------------------------- close and reopen: a fresh board
local first, second = mensa.puzzle[1], mensa.puzzle[2]
dragSprite(first, mensa.slots.slot_1)
check(mensa.activeSlots.slot_1 == first.id, "the slot records the piece dropped on it")
closeGame(mensa)
check(atStart(mensa, first) and not mensa.activeSlots.slot_1, "closing resets the board")
openGame(mensa)
check(not mensa.isLocked and mensa.lGame:getVisible(), "reopened unlocked")

---------------------------------------------------------------- reset, and a full wrong board
dragSprite(first, mensa.slots.slot_1)
soundMark = #played
click(mensa.resetBtn:getLoc())
waitUntil(function() return atStart(mensa, first) and free() end, 2, "the reset")
check(not mensa.activeSlots.slot_1, "reset clears the records")
check(soundsSince(soundMark):find("GLB_MNG__reset", 1, true), "reset sounds")

dragSprite(second, mensa.slots.slot_1)
dragSprite(first, mensa.slots.slot_2)
for n = 3, #mensa.puzzle do dragSprite(mensa.puzzle[n], mensa.slots["slot_" .. n]) end
waitUntil(function() return atStart(mensa, first) and atStart(mensa, second) and free() end, 2, "the wrong board's reset")
check(not mensa.isFinished, "a wrong board does not solve")

---------------------------------------------------------------- solved by dragging
mark = #messages()
walk.solve.mensa(mensa)
check(gameTime() - unlocked < 150, "solved before the skip")
waitUntil(function() return mensa.isFinished and not mensa:hasUnrunResults() end, 20, "the rosette's light show")
check(sentSince(mark, "deactivate_HST", "id", "open_MNG__mensa"), "the hotspot goes")
check(sentSince(mark, "FGD_show_item", "id", "mensa_result"), "the result shows the glowing rosette")
check(sentSince(mark, "POP_show_RES"), "the recipe result pops up")
closeResult(mark)
check(not mensa.isOpened and not SkipTimer.isBusy, "the window is closed")
check(mensa:save() == nil, "a finished game saves nothing")
waitUntil(free, 5, "the pointer after the result")

---------------------------------------------------------------- puzzle glue
KVFMessages:sendMessage("goto_scene", director, { targetID = "S02" })
waitUntil(settled("L01_S02"), 5, "L01_S02")
local glue = gameOf("L01_S02", "puzzleGlue")
check(glue:save().firstRun == true, "the tutorial's glue saves its first opening to come")
openGame(glue)
check(glue:save().firstRun == false, "the tutorial's glue saves its first opening had")
carry("CPN_INV__mirror shard")
clickOn("puzzleGlue_lock_indicator")
waitUntil(function() return not glue.isLocked and free() end, 3, "the mirror's lock to open")
screenshot("puzzleGlue")

local spotOf, glueSpot, dropPiece = walk.glueSpotOf, walk.glueSpot, walk.dropPiece

-- Glues every spot, then drops every piece on its own; returns the mark
-- before the last drop, after which the picture completes.
local function solveGlue(glue)
  local mark = #messages()
  walk.solve.puzzleGlue(glue)
  check(glue.isSolving and glue:hasUnrunResults(), "the last piece completes the picture at once")
  waitUntil(function() return glue.isFinished and not glue:hasUnrunResults() end, 15, "the finale of " .. glue.id)
  check(sentSince(mark, "deactivate_HST", "id", "open_MNG__puzzleGlue"), "the glued picture's hotspot goes")
  return mark
end

-- Glue, then reset: the glue is gone.
local first = glue.puzzle[1]
glueSpot(glue, first)
check(spotOf(glue, first):getAlpha() == 1, "the glue shows on the spot")
click(glue.resetBtn:getLoc())
waitUntil(function() return free() and spotOf(glue, first):getAlpha() == 0 end, 2, "the reset")
-- A dry spot holds nothing; neither does glue older than 12 s, which has
-- started to dry.
local piece = dropPiece(glue)
check(glue.activeSlots[piece.id], "a piece on a dry spot stays loose")
closeGame(glue)
openGame(glue)
for _, each in ipairs(glue.puzzle) do glueSpot(glue, each) end
wait(12.1)
piece = dropPiece(glue)
check(glue.activeSlots[piece.id], "a piece on drying glue stays loose")
wait(0.6)
click(glue.resetBtn:getLoc())
waitUntil(free, 2, "the second reset")

-- Solved: glue every spot, then drop every piece on its own.
mark = solveGlue(glue)
check(sentSince(mark, "FGD_show_item", "id", "mirror"), "the whole mirror shows")
check(sentSince(mark, "activate_HST", "id", "open_ZOM__3"), "the close-up behind it opens up")
waitUntil(free, 5, "the pointer after the mirror")
closeResult(mark)
KVFAssets.locationID = "L01"

---------------------------------------------------------------- symbol wheel (L02)
KVFMessages:sendMessage("show_map_LDR", director, {})
waitUntil(settled("L02_S01"), 60, "L02_S01")
local wheel = gameOf("L02_S01", "mensaRot")
openGame(wheel)
screenshot("mensaRot")

local setSymbol, turnKnob = walk.setSymbol, walk.turnKnob

setSymbol(wheel, 1)
soundMark = #played
click(wheel.resetBtn:getLoc())
waitUntil(free, 2, "the wheel's reset")
check(soundsSince(soundMark):find("GLB_MNG__reset", 1, true), "the wheel's reset sounds")
closeGame(wheel)
openGame(wheel)
check(wheel.phase == 1 and wheel.switches[1]:getVisible(), "reopened in the first phase")
for d = 1, 4 do setSymbol(wheel, d) end
waitUntil(function() return wheel.phase == 2 and free() end, 5, "the knob's phase")
check(not wheel.switches[1]:getVisible(), "the switches are gone")
turnKnob(wheel, 20 - wheel.knob:getRot())
check(not wheel.isSolving, "20 degrees off is not upright")
mark = #messages()
turnKnob(wheel, 0.5 - wheel.knob:getRot())
waitUntil(function() return wheel.isFinished and not wheel:hasUnrunResults() end, 40, "the ship to steer away")
check(sentSince(mark, "deactivate_HST", "id", "open_MNG__mensaRot"), "the wheel's hotspot goes")
check(sentSince(mark, "POP_show_RES"), "the wheel's result pops up")
-- Its card sends the player on to the third island; the driver comes back.
closeResult(mark)
waitUntil(function()
  return director.scene ~= nil and free() and string.sub(director.scene.id or "", 1, 3) == "L03"
end, 60, "the third island")
KVFAssets.locationID = "L01"
KVFMessages:sendMessage("show_map_LDR", director, {})
waitUntil(settled("L02_S01"), 60, "L02_S01 again")

-- Glues a spot, resets, drops a piece on a dry spot, closes, reopens and
-- solves an open glue board.
local function playGlue(glue)
  glueSpot(glue, glue.puzzle[1])
  click(glue.resetBtn:getLoc())
  waitUntil(function() return free() and spotOf(glue, glue.puzzle[1]):getAlpha() == 0 end, 2, "the reset of " .. glue.id)
  dropPiece(glue)
  waitUntil(free, 2, "the pointer after a drop on a dry spot")
  closeGame(glue)
  openGame(glue)
  for _, each in ipairs(glue.puzzle) do
    check(glue.activeSlots[each.id] and spotOf(glue, each):getAlpha() == 0, glue.id .. " reopens torn and dry")
  end
  local mark = solveGlue(glue)
  check(sentSince(mark, "POP_show_RES"), "the glued picture's result pops up")
  closeResult(mark)
  waitUntil(free, 5, "the pointer after " .. glue.id)
end

---------------------------------------------------------------- the skip timer (L02_S03, locked)
-- On a second board of the letter's record; the letter itself is then
-- unlocked and glued together.
KVFMessages:sendMessage("goto_scene", director, { targetID = "S03" })
waitUntil(settled("L02_S03"), 5, "L02_S03")
local letter = gameOf("L02_S03", "puzzleGlue")
local letter2 = KVFMiniGamePuzzleGlue:new()
letter2:init("L02_S03", 500, tableDeepCopy(letter.mngCfg))
director.scene:addLayout("games_skipFixture", letter2)
director:refreshRenderTable()
letter2:open()
waitUntil(function() return letter2.isOpened and free() end, 5, "the second letter")
wait(5)
check(not letter2.skipBtn.isEnabled and not SkipTimer.isBusy, "a locked game's countdown waits")
carry("CPN_INV__matches")
local x0, y0, _, x1, y1 = letter2.lock.indicator:getWorldBounds()
click((x0 + x1) / 2, (y0 + y1) / 2)
waitUntil(function() return not letter2.isLocked and free() end, 3, "the second letter's lock to open")
mark = mg.skipAfterCountdown(letter2, gameTime())
check(sentSince(mark, "POP_show_RES"), "the skipped game's result pops up")
closeResult(mark)
waitUntil(free, 5, "the pointer after the skip")
KVFMessages:sendMessage("activate_HST", director, { id = "open_MNG__puzzleGlue" }, true)
mg.unlock(letter, "CPN_INV__tweezers", "CPN_INV__matches", "puzzleGlue_letter")
playGlue(letter)

-- Opens a wheel, sets a symbol, resets, closes, reopens and solves it.
local function playWheel(sceneID, name)
  local game = gameOf(sceneID, "mensaRot")
  openGame(game)
  screenshot(name)
  setSymbol(game, 1)
  click(game.resetBtn:getLoc())
  waitUntil(free, 2, "the reset of the wheel of " .. sceneID)
  closeGame(game)
  openGame(game)
  check(game.phase == 1 and game.switches[1]:getVisible(), "the wheel of " .. sceneID .. " reopens in the first phase")
  local mark = #messages()
  walk.solve.mensaRot(game)
  waitUntil(function() return game.isFinished and not game:hasUnrunResults() end, 20,
    "the wheel of " .. sceneID .. " to drop")
  check(sentSince(mark, "deactivate_HST", "id", "open_MNG__mensaRot"), "the wheel's hotspot goes")
  check(sentSince(mark, "POP_show_RES"), "the wheel's result pops up")
  closeResult(mark)
  waitUntil(free, 5, "the pointer after the wheel of " .. sceneID)
end

---------------------------------------------------------------- the tavern's wheel (L03_S05)
mg.reach("L02", "L03_S05")
playWheel("L03_S05", "mensaRot_tavern")

---------------------------------------------------------------- concentric (L04)
mg.reach("L03", "L04_S03")
local rings = gameOf("L04_S03", "concentric")
openGame(rings)
check(rings:save().firstRun == nil, "the rings save no first opening")
screenshot("concentric")

local function turn(ring, delta) walk.turnRing(rings, ring, delta) end

local outer = rings.puzzle[1]
local before = outer:getRot()
turn(outer, 45)
check(math.abs(((outer:getRot() - before - 45) + 180) % 360 - 180) < 2, "the ring follows the pointer")
click(rings.resetBtn:getLoc())
waitUntil(free, 2, "the rings' reset")
wait(0.6)
closeGame(rings)
openGame(rings)
mark = #messages()
walk.solve.concentric(rings)
waitUntil(function() return rings.isFinished and not rings:hasUnrunResults() end, 15, "the solved rose")
check(sentSince(mark, "deactivate_HST", "id", "open_MNG__concentric"), "the rose's hotspot goes")
check(sentSince(mark, "activate_HST", "id", "open_ZOM__2"), "the compass close-up opens up")
closeResult(mark)
waitUntil(free, 5, "the pointer after the rose")

playMensa("L04_S03", "mensa_cabin")

---------------------------------------------------------------- the sail (L04_S02)
KVFMessages:sendMessage("goto_scene", director, { targetID = "S01" })
waitUntil(settled("L04_S01"), 5, "L04_S01")
KVFMessages:sendMessage("goto_scene", director, { targetID = "S02" })
waitUntil(settled("L04_S02"), 5, "L04_S02")
local sail = gameOf("L04_S02", "puzzleGlue")
openGame(sail)
screenshot("puzzleGlue_sail")
playGlue(sail)

---------------------------------------------------------------- rosettes (L05_S02, L06_S02)
mg.reach("L04", "L05_S02")
playMensa("L05_S02", "mensa_hut")
mg.reach("L05", "L06_S02")
playMensa("L06_S02", "mensa_fish")

---------------------------------------------------------------- the mirror's wheel (L07_S02)
mg.reach("L06", "L07_S02")
playWheel("L07_S02", "mensaRot_mirror")

quit(0)
