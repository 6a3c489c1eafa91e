-- The flip and pair games of every location as a player meets them, and
-- the skip countdown of the pirates' square's web: opened from their hotspot's message,
-- closed (a fresh board when reopened), reset, and solved by clicks, which
-- runs the result actions and switches the hotspot off.
local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local mg = setfenv(assert(loadfile(here .. "minigames.lua")), getfenv(1))()
local director, settled, free, played, soundsSince, sentSince, gameOf, openGame, closeGame =
  mg.director, mg.settled, mg.free, mg.played, mg.soundsSince, mg.sentSince, mg.gameOf, mg.openGame, mg.closeGame

local walk = mg.walk

startNewGame()
local mark

-- Opens the tiles, flips, resets, closes, reopens and solves them.
local function playTiles(sceneID, name)
  local tiles = gameOf(sceneID, "medallions")
  openGame(tiles)
  screenshot(name)
  local function clickTile(n) walk.clickTile(tiles, n) end
  local before = table.concat(tiles.states, "")
  clickTile(math.min(6, #tiles.tiles))
  check(table.concat(tiles.states, "") ~= before, "a click flips tiles")
  click(tiles.resetBtn:getLoc())
  wait(0.3)
  check(table.concat(tiles.states, "") == before, "reset turns the tiles back to the pattern")
  clickTile(1)
  closeGame(tiles)
  openGame(tiles)
  check(table.concat(tiles.states, "") == before, "reopened with the pattern")
  local mark = #messages()
  walk.solve.medallions(tiles)
  waitUntil(function() return tiles.isFinished and not tiles:hasUnrunResults() end, 15,
    "the medallions' finale in " .. sceneID)
  check(sentSince(mark, "deactivate_HST", "id", "open_MNG__medallions"), "the tiles' hotspot goes")
  check(sentSince(mark, "POP_show_RES"), "the tiles' result pops up")
  closeResult(mark)
  waitUntil(free, 5, "the pointer after the tiles")
end

-- Opens the pairs, tries the mismatches, resets, closes, reopens and
-- matches them all; elsewhere than on the ship the odd item is clicked last.
local function playPairs(sceneID, name)
  local game = gameOf(sceneID, "pairs")
  openGame(game)
  screenshot(name)
  local names, count = walk.pairNames(game), game.pairsCount
  local function item(id) return walk.pairItem(game, id) end
  local function pick(n, gender) walk.pickPair(game, names[n], gender) end
  pick(1, "f")
  pick(1, "f")
  check(game.pairsLeft == count and game.selection == nil, "the same item twice is no pair")
  pick(1, "f")
  pick(2, "f")
  check(game.pairsLeft == count, "two of one gender are no pair")
  pick(1, "f")
  pick(1, "m")
  waitUntil(free, 3, "the first pair to go")
  check(game.pairsLeft == count - 1 and item("pair_" .. names[1] .. "_m"):getAlpha() == 0, "a pair goes")
  click(game.resetBtn:getLoc())
  waitUntil(function() return free() and item("pair_" .. names[1] .. "_m"):getAlpha() == 1 end, 2, "the pairs' reset")
  check(game.pairsLeft == count, "reset brings the pairs back")
  pick(2, "f")
  pick(2, "m")
  waitUntil(free, 3, "the second pair")
  closeGame(game)
  openGame(game)
  check(game.pairsLeft == count and item("pair_" .. names[2] .. "_m"):getAlpha() == 1, "reopened with every pair")
  local mark = #messages()
  walk.solve.pairs(game)
  waitUntil(function() return game.isFinished and not game:hasUnrunResults() end, 15, "the odd item in " .. sceneID)
  check(sentSince(mark, "deactivate_HST", "id", "open_MNG__pairs"), "the pairs' hotspot goes")
  check(sentSince(mark, "POP_show_RES"), "the pairs' result pops up")
  closeResult(mark)
  waitUntil(free, 5, "the pointer after the pairs")
end

---------------------------------------------------------------- pairs on the ship (L02_S01)
mg.reach("L01", "L02_S01")
playPairs("L02_S01", "pairs_ship")

---------------------------------------------------------------- medallions (L03)
mg.reach("L02", "L03_S03")
playTiles("L03_S03", "medallions")

-- The skip timer, on a second board of the square's web; the web itself is
-- then cleared by clicks.
local web = gameOf("L03_S03", "steps")
local web2 = KVFMiniGameSteps:new()
web2:init("L03_S03", 500, tableDeepCopy(web.mngCfg))
director.scene:addLayout("games_skipFixture", web2)
director:refreshRenderTable()
web2:open()
-- The countdown starts as the window has opened.
waitUntil(function() return web2.isOpened end, 5, "the square's second web")
mark = mg.skipAfterCountdown(web2, gameTime())
check(sentSince(mark, "POP_show_RES"), "the skipped web's result pops up")
closeResult(mark)
waitUntil(free, 5, "the pointer after the skip")
KVFMessages:sendMessage("activate_HST", director, { id = "open_MNG__steps" }, true)
mg.playSteps("L03_S03", "steps_square")
waitUntil(free, 5, "the pointer after the square's web")
-- Finished, the web stays shut whatever switches its hotspot on.
mg.checkStaysShut("open_MNG__steps", web)

---------------------------------------------------------------- pairs (L03_S06, L04_S03)
KVFMessages:sendMessage("goto_scene", director, { targetID = "S06" })
waitUntil(settled("L03_S06"), 5, "L03_S06")
playPairs("L03_S06", "pairs")
mg.reach("L03", "L04_S03")
playPairs("L04_S03", "pairs_cabin")

---------------------------------------------------------------- medallions (L06_S02, L07_S05)
mg.reach("L05", "L06_S02")
playTiles("L06_S02", "medallions_fish")
mg.reach("L06", "L07_S05")
playTiles("L07_S05", "medallions_forest")

quit(0)
