-- The flip and pair games of the pirates' town as a player meets them,
-- and the skip countdown of its web: opened from their hotspot's message,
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

waitUntil(settled("MNU"), 60, "the menu")
KVFAssets:updateUsers({}, 1)
director:playGame()
waitUntil(settled("L01_S01"), 60, "L01_S01")
skipCutscene()
declineTutorial()
local mark

---------------------------------------------------------------- medallions (L03)
KVFAssets.locationID = "L02"
KVFMessages:sendMessage("show_map_LDR", director, {})
waitUntil(function() return KVFAssets:getLocationID() == "L03" and director.scene and free() end, 60, "L03")
KVFMessages:sendMessage("goto_scene", director, { targetID = "S03" })
waitUntil(settled("L03_S03"), 5, "L03_S03")
local tiles = gameOf("L03_S03", "medallions")
openGame(tiles)
screenshot("medallions")

-- The clicks that turn every tile good: a linear system over GF(2).
local function solveTiles()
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
  local clicks = {}
  for i, col in pairs(pivots) do
    if rows[i].rhs == 1 then clicks[#clicks + 1] = col end
  end
  return clicks
end
local function clickTile(n)
  clickSprite(tiles.tiles[n][tiles.states[n] == 1 and "good" or "evil"])
  wait(0.2)
end

local before = table.concat(tiles.states, "")
clickTile(6)
check(table.concat(tiles.states, "") ~= before, "a click flips tiles")
click(tiles.resetBtn:getLoc())
wait(0.3)
check(table.concat(tiles.states, "") == before, "reset turns the tiles back to the pattern")
clickTile(1)
closeGame(tiles)
openGame(tiles)
check(table.concat(tiles.states, "") == before, "reopened with the pattern")
mark = #messages()
for _, n in ipairs(solveTiles()) do clickTile(n) end
waitUntil(function() return tiles.isFinished end, 15, "the medallions' finale")
check(sentSince(mark, "deactivate_HST", "id", "open_MNG__medallions"), "the tiles' hotspot goes")
check(sentSince(mark, "POP_show_RES"), "the tiles' result pops up")
closeResult(mark)
waitUntil(free, 5, "the pointer after the tiles")

-- The skip timer: the web of this square is skipped after 150 s.
local web2 = gameOf("L03_S03", "steps")
KVFMessages:sendMessage("open_MNG", director, { targetID = "steps" })
-- The countdown starts as the window has opened.
waitUntil(function() return web2.isOpened end, 5, "the square's web")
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

---------------------------------------------------------------- pairs (L03_S06)
KVFMessages:sendMessage("goto_scene", director, { targetID = "S06" })
waitUntil(settled("L03_S06"), 5, "L03_S06")
local pairs_ = gameOf("L03_S06", "pairs")
openGame(pairs_)
screenshot("pairs")
local function item(id)
  for _, each in ipairs(pairs_.items) do
    if each.id == id then return each end
  end
end
local function pick(id)
  click(mg.pointOn(item(id), pairs_.items))
  wait(0.2)
end

pick("pair_moon_f")
pick("pair_moon_f")
check(pairs_.pairsLeft == 5 and pairs_.selection == nil, "the same item twice is no pair")
pick("pair_moon_f")
pick("pair_sun_f")
check(pairs_.pairsLeft == 5, "two of one gender are no pair")
pick("pair_moon_f")
pick("pair_moon_m")
waitUntil(free, 3, "the first pair to go")
check(pairs_.pairsLeft == 4 and item("pair_moon_m"):getAlpha() == 0, "a pair goes")
click(pairs_.resetBtn:getLoc())
waitUntil(function() return free() and item("pair_moon_m"):getAlpha() == 1 end, 2, "the pairs' reset")
check(pairs_.pairsLeft == 5, "reset brings the pairs back")
pick("pair_sun_f")
pick("pair_sun_m")
waitUntil(free, 3, "the sun pair")
closeGame(pairs_)
openGame(pairs_)
check(pairs_.pairsLeft == 5 and item("pair_sun_m"):getAlpha() == 1, "reopened with every pair")
mark = #messages()
for _, name in ipairs({ "moon", "sun", "key", "bird", "fish" }) do
  pick("pair_" .. name .. "_f")
  pick("pair_" .. name .. "_m")
  waitUntil(free, 3, "the " .. name .. " pair")
end
clickSprite(pairs_.single)
waitUntil(function() return pairs_.isFinished end, 15, "the odd item's flight")
check(sentSince(mark, "deactivate_HST", "id", "open_MNG__pairs"), "the pairs' hotspot goes")
check(sentSince(mark, "POP_show_RES"), "the prisoner's words pop up")
closeResult(mark)
waitUntil(free, 5, "the pointer after the pairs")

quit(0)
