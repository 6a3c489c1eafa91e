-- The flip and pair games of every location as a player meets them, and
-- the skip countdown of the pirates' square's web: opened from their hotspot's message,
-- closed (a fresh board when reopened), reset, and solved by clicks, which
-- runs the result actions and switches the hotspot off.
local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local mg = setfenv(assert(loadfile(here .. "minigames.lua")), getfenv(1))()
local director, settled, free, played, soundsSince, sentSince, gameOf, openGame, closeGame =
  mg.director, mg.settled, mg.free, mg.played, mg.soundsSince, mg.sentSince, mg.gameOf, mg.openGame, mg.closeGame

local function centreOf(sprite) return sprite:modelToWorld(sprite:getWidth() / 2, sprite:getHeight() / 2) end
local function clickSprite(sprite)
  local x, y = centreOf(sprite)
  click(x, y)
end

startNewGame()
local mark

-- The clicks that turn every tile good: a linear system over GF(2).
local function solveTiles(tiles)
  local count, columns = #tiles.tiles, tiles.columns
  local rows = {}
  for t = 1, count do
    local row = { rhs = 1 - tiles.states[t] }
    for n = 1, count do
      for _, m in ipairs(KVFMiniGameMedallions.flipsOf(n, columns, count)) do
        if m == t then row[n] = true end
      end
    end
    rows[t] = row
  end
  local pivots, r = {}, 1
  for col = 1, count do
    local p
    for i = r, count do
      if rows[i][col] then
        p = i
        break
      end
    end
    if p then
      rows[r], rows[p] = rows[p], rows[r]
      for i = 1, count do
        if i ~= r and rows[i][col] then
          for n = 1, count do rows[i][n] = (rows[i][n] or false) ~= (rows[r][n] or false) end
          rows[i].rhs = (rows[i].rhs + rows[r].rhs) % 2
        end
      end
      pivots[r], r = col, r + 1
    end
  end
  for i = r, count do check(rows[i].rhs == 0, "the pattern of " .. tiles.id .. " can be solved") end
  local clicks = {}
  for i, col in pairs(pivots) do
    if rows[i].rhs == 1 then clicks[#clicks + 1] = col end
  end
  return clicks
end

-- Opens the tiles, flips, resets, closes, reopens and solves them.
local function playTiles(sceneID, name)
  local tiles = gameOf(sceneID, "medallions")
  openGame(tiles)
  screenshot(name)
  local function clickTile(n)
    clickSprite(tiles.tiles[n][tiles.states[n] == 1 and "good" or "evil"])
    wait(0.2)
  end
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
  for _, n in ipairs(solveTiles(tiles)) do clickTile(n) end
  waitUntil(function() return tiles.isFinished end, 15, "the medallions' finale in " .. sceneID)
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
  local names, count = {}, game.pairsCount
  for _, each in ipairs(game.items) do
    local itemName, gender = KVFMiniGamePairs.partsOf(each.id)
    if gender == "f" then names[#names + 1] = itemName end
  end
  local function item(id)
    for _, each in ipairs(game.items) do
      if each.id == id then return each end
    end
  end
  local function pick(n, gender)
    click(mg.pointOn(item("pair_" .. names[n] .. "_" .. gender), game.items))
    wait(0.2)
  end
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
  for n = 1, #names do
    pick(n, "f")
    pick(n, "m")
    if n < #names then waitUntil(free, 3, "the " .. names[n] .. " pair") end
  end
  if sceneID ~= "L02_S01" then
    waitUntil(free, 3, "the last pair")
    clickSprite(game.single)
  end
  waitUntil(function() return game.isFinished end, 15, "the odd item in " .. sceneID)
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
local opened = gameTime()
waitUntil(function() return gameTime() - opened >= 149.9 end, 151, "nearly 150 s")
check(not web2.skipBtn.isEnabled, "skip is disabled before 150 s")
waitUntil(function() return web2.skipBtn.isEnabled end, 1, "the skip button")
mark = #messages()
click(web2.skipBtn:getLoc())
waitUntil(function() return web2.isFinished end, 15, "the skipped web")
check(sentSince(mark, "deactivate_HST", "id", "open_MNG__steps"), "the skipped web's hotspot goes")
check(sentSince(mark, "POP_show_RES"), "the skipped web's result pops up")
closeResult(mark)
waitUntil(free, 5, "the pointer after the skip")
KVFMessages:sendMessage("activate_HST", director, { id = "open_MNG__steps" }, true)
mg.playSteps("L03_S03", "steps_square")
waitUntil(free, 5, "the pointer after the square's web")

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
