-- The path, difference and melody games of every location as a player
-- meets them: opened from their hotspot's message (locked ones behind their
-- item), closed (a fresh board when reopened), reset, and solved by clicks
-- and drags, which runs the result actions and switches the hotspot off.
local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local mg = setfenv(assert(loadfile(here .. "minigames.lua")), getfenv(1))()
local director, settled, free, played, soundsSince, sentSince, gameOf, openGame, closeGame =
  mg.director, mg.settled, mg.free, mg.played, mg.soundsSince, mg.sentSince, mg.gameOf, mg.openGame, mg.closeGame

local walk = mg.walk

startNewGame()
KVFMessages:sendMessage("goto_scene", director, { targetID = "S02" })
waitUntil(settled("L01_S02"), 5, "L01_S02")


-- Opens the book (unlocked already when locked), finds a difference on the
-- side where it is not shown, resets, closes, reopens and finds them all.
local function playDifferences(book, name)
  if not book.isOpened then openGame(book) end
  wait(1.1)
  if name then screenshot(name) end
  local function find(pair, hidden) walk.findDifference(book, pair, hidden) end
  local first = book.diffs[1]
  find(first, true)
  check(first.found and book.left == #book.diffs - 1, "a click where the difference is not shown finds it")
  wait(1.2)
  click(book.resetBtn:getLoc())
  waitUntil(function() return free() and not first.found end, 3, "the book's reset")
  check(book.left == #book.diffs, "reset counts every difference again")
  find(first)
  wait(1.2)
  closeGame(book)
  openGame(book)
  check(not first.found and book.left == #book.diffs, "reopened with every difference")
  local mark = #messages()
  walk.solve.differences(book)
  waitUntil(function() return book.isFinished and not book:hasUnrunResults() end, 20, "the differences of " .. book.id)
  check(sentSince(mark, "deactivate_HST", "id", "open_MNG__differences"), "the differences' hotspot goes")
  check(sentSince(mark, "POP_show_RES"), "the differences' result pops up")
  closeResult(mark)
  waitUntil(free, 5, "the pointer after the differences")
end

-- The progress bar and its background as drawn, in every frame the bar
-- shows: the bar lies inside its background, growing from its left edge;
-- full, it covers it. Returns what ends the watch.
local function watchBar(bells)
  local full = false
  local function edges(sprite)
    local x0, y0, _, x1, y1 = sprite:getWorldBounds()
    return { x0 = x0, y0 = y0, x1 = x1, y1 = y1 }
  end
  everyFrame(function()
    if not bells.bar:getVisible() then return end
    local bar, bgd = edges(bells.bar), edges(bells.barBgd)
    local where = string.format("%s: the bar at x %.1f..%.1f, y %.1f..%.1f, its background at x %.1f..%.1f, "
      .. "y %.1f..%.1f", bells.id, bar.x0, bar.x1, bar.y0, bar.y1, bgd.x0, bgd.x1, bgd.y0, bgd.y1)
    check(bar.x0 >= bgd.x0 - 0.5 and bar.x1 <= bgd.x1 + 0.5 and bar.y0 >= bgd.y0 - 0.5 and bar.y1 <= bgd.y1 + 0.5,
      where .. ": not inside")
    check(math.abs(bar.x0 - bgd.x0) <= 1, where .. ": not from the background's left edge")
    if bells.bar:getScl() >= 1 - 1e-6 then
      full = true
      check(math.abs(bar.x1 - bgd.x1) <= 1, where .. ": full, it does not cover the background")
    end
  end)
  return function()
    everyFrame(nil)
    check(full, bells.id .. ": the bar was never full")
  end
end

-- Opens the bells (unlocked already when locked), hangs one, resets,
-- closes, reopens, hangs them all and plays the melody back, once wrong,
-- watching the progress bar (seen half full and full with barShots).
local function playMelody(bells, name, barShots)
  local endWatch = watchBar(bells)
  if not bells.isOpened then openGame(bells) end
  if name then screenshot(name) end
  local function hangAny() return walk.hangAny(bells) end
  local first = hangAny()
  check(bells.filled[first.number], "a bell dropped on its slot hangs")
  click(bells.resetBtn:getLoc())
  waitUntil(function() return free() and not bells.filled[first.number] end, 2, "the bells' reset")
  local second = hangAny()
  closeGame(bells)
  openGame(bells)
  check(not bells.filled[second.number] and bells.phase == 1, "reopened with loose bells")
  for _ = 1, #bells.bells do hangAny() end
  waitUntil(function() return bells.phase == 2 end, 3, "the second phase")
  if not KVFMiniGameMelody.glowOnlyScenes[bells.id] then
    waitUntil(function()
      for _, bell in ipairs(bells.bells) do
        if math.abs(bell:getRot()) > 1 then return true end
      end
    end, 3, "a played bell to swing")
  end
  local function listen() walk.listen(bells) end
  local function answer(notes) walk.answer(bells, notes) end
  listen()
  answer({ bells.sequence[1] })
  listen()
  check(bells.length == 2, "a right answer lengthens the melody")
  answer({ bells.sequence[2], bells.sequence[1] })
  listen()
  check(bells.length == 2 and math.abs(bells.bar:getScl() - 1 / #bells.bells) < 1e-3, "a wrong answer replays the same length, the bar unchanged")
  local mark = #messages()
  if barShots then
    local sequence = bells.sequence
    for length = bells.length, #sequence do
      listen()
      answer({ unpack(sequence, 1, length) })
      if length == #sequence / 2 or length == #sequence then
        waitUntil(function() return bells.bar:getScl() >= length / #sequence - 1e-6 end, 2, "the bar's step")
        screenshot(name .. "_bar_" .. length .. "_of_" .. #sequence)
      end
    end
  else
    walk.solve.melody(bells)
  end
  waitUntil(function() return bells.isFinished and not bells:hasUnrunResults() end, 30,
    "the final melody of " .. bells.id)
  endWatch()
  check(sentSince(mark, "deactivate_HST", "id", "open_MNG__melody"), "the bells' hotspot goes")
  check(sentSince(mark, "POP_show_RES"), "the bells' result pops up")
  closeResult(mark)
  -- A card may send the player on to the next island.
  waitUntil(free, 60, "the pointer after the bells")
end

---------------------------------------------------------------- steps (L01_S02)
local mark = mg.playSteps("L01_S02", "steps")
check(sentSince(mark, "activate_HST", "id", "goto_scene_R__S03"), "the door opens")
waitUntil(free, 5, "the pointer after the web")

---------------------------------------------------------------- differences (L01_S04)
KVFMessages:sendMessage("goto_scene", director, { targetID = "S04" })
waitUntil(settled("L01_S04"), 5, "L01_S04")
playDifferences(gameOf("L01_S04", "differences"), "differences")

---------------------------------------------------------------- melody (L01_S06)
KVFMessages:sendMessage("goto_scene", director, { targetID = "S06" })
waitUntil(settled("L01_S06"), 5, "L01_S06")
local bells = gameOf("L01_S06", "melody")

-- Fault fixtures: with six or nine bells, a reset releases the pointer once
-- the last bell has arrived.
for _, count in ipairs({ 6, 9 }) do
  local cfg = tableDeepCopy(bells.mngCfg)
  local images = {}
  for _, record in ipairs(cfg.images) do
    local n = tonumber(string.match(record.id, "^bell_(%d+)$") or string.match(record.id, "^glow_(%d+)$") or "")
    if not n or n <= count then images[#images + 1] = record end
  end
  for n = 9, count do
    for _, kind in ipairs({ "bell_", "glow_" }) do
      images[#images + 1] = { id = kind .. n, x = 300 + 40 * n, y = 300, w = 56, h = 80 }
    end
  end
  for _, record in ipairs(images) do
    local image = KVFAssets:getImage("L01_S06_MNG__" .. string.gsub(record.id, "_9$", "_8"))
    KVFAssets.assets.images["FIX" .. count .. "_MNG__" .. record.id] = image
  end
  cfg.images = images
  local fixture = KVFMiniGameMelody:new()
  fixture:init("FIX" .. count, 500, cfg)
  check(#fixture.bells == count, count .. " bells in the fixture")
  fixture:reset(true)
  check(director.pointerLock, "the reset holds the pointer while the bells fly")
  waitUntil(free, 2, "the pointer after resetting " .. count .. " bells")
  fixture:destroy(false)
end

playMelody(bells, "melody", true)

---------------------------------------------------------------- the rigging (L02_S01)
mg.reach("L01", "L02_S01")
mg.playSteps("L02_S01", "steps_rigging")
waitUntil(free, 5, "the pointer after the rigging")

---------------------------------------------------------------- the portrait, locked (L02_S06)
KVFMessages:sendMessage("goto_scene", director, { targetID = "S06" })
waitUntil(settled("L02_S06"), 5, "L02_S06")
local portrait = gameOf("L02_S06", "differences")
mg.unlock(portrait, "CPN_INV__matches", "CPN_INV__rum bottle", "differences_portrait")
playDifferences(portrait)

---------------------------------------------------------------- swinging bells, locked (L03_S02)
mg.reach("L02", "L03_S02")
local port = gameOf("L03_S02", "melody")
mg.unlock(port, "CPN_INV__matches", "CPN_INV__brass bell", "melody_port")
playMelody(port)

---------------------------------------------------------------- the tribe's and the fish's bells (L05_S01, L06_S01)
mg.reach("L04", "L05_S01")
playMelody(gameOf("L05_S01", "melody"), "melody_tribe")
mg.reach("L05", "L06_S01")
playMelody(gameOf("L06_S01", "melody"), "melody_fish")

quit(0)
