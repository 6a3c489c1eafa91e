-- Clicks that come while an earlier click's animation still plays, on the
-- ship's pairs game: a click decides at once, whatever the item's growing
-- still has to show. Each case is a board of the ship with one pair left
-- (A, the female, and B, the male item) and a sequence of clicks on them
-- and on the close button, with the frames between them (0: in the same
-- step). By the game's rule a click selects an item or is compared with
-- the selection, which it clears; the pair is made by the click that
-- compares A with B. In every frame the game is finished exactly when that
-- click has come; closed before it, the board opens again whole; played
-- on, it ends with its reward once. The item of the click that makes the
-- pair grows to its full size without shrinking on the way, whatever the
-- clicks before it still had to show.
-- Then two-pair boards: the second pair's female item deselected by a
-- mismatch just before the pair is made, or by a mismatch that the pair's
-- own item still has to show when the pair takes it (C, A, B, A at 1 to 12
-- frames), and a click on the second pair while the first one goes, which
-- does nothing.
-- Last, the ship's own board with four pairs taken through the game, then
-- A, A, B 3 frames later and the close button at once.
local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local mg = setfenv(assert(loadfile(here .. "minigames.lua")), getfenv(1))()
local director, free, sentSince, walk = mg.director, mg.free, mg.sentSince, mg.walk

local shipGame = mg.shipDeck()
local lastName, otherName = walk.pairNames(shipGame)[1], walk.pairNames(shipGame)[2]

local function countSince(mark, messageType)
  local count, trace = 0, messages()
  for i = mark + 1, #trace do
    if trace[i].type == messageType then count = count + 1 end
  end
  return count
end

local pairsBoard = mg.pairsBoard
local function onePairBoard() return pairsBoard({ lastName }) end

local function open(game)
  game:open()
  waitUntil(function() return game.isOpened and free() end, 5, "the board to open")
end

-- A and B, the pair of lastName; on a two-pair board also C and D, the
-- female and male items of otherName.
local function items(game)
  local function item(name, gender) return walk.pairItem(game, "pair_" .. name .. "_" .. gender) end
  return { A = item(lastName, "f"), B = item(lastName, "m"), C = item(otherName, "f"), D = item(otherName, "m") }
end

local FULL = 1.25

-- The other item of an item's pair.
local function partnerOf(game, item)
  local name, gender = KVFMiniGamePairs.partsOf(item.id)
  return walk.pairItem(game, "pair_" .. name .. "_" .. (gender == "f" and "m" or "f"))
end

-- Each sound played, with the number of messages sent before it.
local heard = {}
local playSound = KVFAudio.playSound
KVFAudio.playSound = function(audio, id, ...)
  heard[#heard + 1] = { id = id, after = #messages() }
  return playSound(audio, id, ...)
end

-- From the step of the click that makes the pair (sent next): the item
-- clicked grows to its full size in at most 10 frames and never shrinks on
-- the way (what it shows in that step may still be the animation before the
-- click); both items bounce and fade out at full size, within 2 s. On a
-- board of one pair (quiet), which that click wins (its hotspot goes), no
-- item is heard going back from then on.
local function watchPair(game, item, what, quiet)
  local partner = partnerOf(game, item)
  local last, frames, gone, mark, soundMark = nil, 0, {}, #messages(), #heard
  local growing = true
  local function checkQuiet()
    local trace, won = messages(), nil
    for i = #trace, mark + 1, -1 do
      if trace[i].type == "deactivate_HST" then won = i end
    end
    check(won, what .. ": the pair did not win the board")
    for i = soundMark + 1, #heard do
      check(heard[i].id ~= "GLB_CSR__itemReturn" or heard[i].after < won, what .. ": " .. heard[i].id
        .. " is heard after the pair was made")
    end
  end
  everyFrame(function()
    frames = frames + 1
    local scale = item:getScl()
    if growing then
      if last and scale < last - 1e-6 then
        fail(string.format("%s: %s shrinks from %.3f to %.3f as it grows for its pair", what, item.id, last, scale))
      end
      check(frames <= 10 or scale >= FULL - 1e-4, what .. ": " .. item.id .. " has not grown after 10 frames")
      last, growing = scale, scale < FULL - 1e-4
    end
    for _, each in ipairs({ item, partner }) do
      if not gone[each] and each:getAlpha() == 0 then
        gone[each] = true
        check(math.abs(each:getScl() - FULL) < 1e-3, string.format("%s: %s fades out at scale %.3f", what, each.id,
          each:getScl()))
      end
    end
    check(frames <= 120, what .. ": the pair has not gone after 2 s")
    if not (gone[item] and gone[partner]) then return end
    everyFrame(nil)
    if quiet then checkQuiet() end
  end)
end

-- The click of the sequence that makes the pair by the game's rule, or nil.
local function madeAt(clicks)
  local selected
  for i, name in ipairs(clicks) do
    if name == "close" then return nil end
    if selected == nil then
      selected = name
    elseif selected ~= name then
      return i
    else
      selected = nil
    end
  end
  return nil
end

-- Lets frames pass, checking in each that the game is finished exactly
-- when the pair has been made.
local function framesChecked(game, n, made, what)
  for _ = 1, n do
    nextFrame()
    check(game.isFinished == made, what .. ": finished " .. tostring(game.isFinished) .. " at step " .. steps())
  end
end

-- The game plays its ending; its reward comes once.
local function endsWithReward(game, mark, what)
  waitUntil(function() return not game.isOpened and not game:hasUnrunResults() end, 15, what .. ": the ending")
  check(game.isFinished and game:save() == nil, what .. ": the game is won")
  check(countSince(mark, "POP_show_RES") == 1, what .. ": one result card, not " .. countSince(mark, "POP_show_RES"))
  closeResult(mark)
  check(sentSince(mark, "update_REC"), what .. ": the ragout's recipe gets its ingredients")
  waitUntil(free, 5, what .. ": the pointer after the card")
  check(countSince(mark, "POP_show_RES") == 1, what .. ": still one result card")
end

-- Closed before the pair was made: shut, whole, and it opens again.
local function reopensWhole(game, what)
  check(not game.isFinished and not game:hasUnrunResults(), what .. ": closed unfinished")
  check(game.selection == nil and game.pairsLeft == game.pairsCount, what .. ": the board is back to its start")
  for _, item in ipairs(game.items) do
    check(item:getAlpha() == 1 and item:getScl() == 1, what .. ": " .. item.id .. " is back")
  end
  open(game)
end

-- Clicks the pair's items in turn until the pair is made, 12 frames apart.
local function playOn(game, points, what)
  local selected = game.selection
  local order = selected and { selected == points.A.item and "B" or "A" } or { "A", "B" }
  for i, name in ipairs(order) do
    if i == #order then watchPair(game, points[name].item, what, true) end
    clicksInOneStep({ points[name].at })
    check(game.isFinished == (i == #order), what .. ": finished only by the click that makes the pair")
    if i < #order then framesChecked(game, 12, false, what) end
  end
end

-- case: clicks ("A", "B", "close": the close button), gaps (the frames
-- from each click to the next).
local function runCase(case)
  local what = table.concat(case.clicks, " ") .. " (gaps " .. table.concat(case.gaps, ",") .. ")"
  local game = onePairBoard()
  open(game)
  local mark = #messages()
  local points = { close = { at = { game.closeBtn:getLoc() } } }
  for name, item in pairs(items(game)) do points[name] = { item = item, at = { walk.pointOn(item, game.items) } } end
  local made = madeAt(case.clicks)
  -- The clicks grouped by the step they reach the game in.
  local groups, waits = { { 1 } }, {}
  for i = 2, #case.clicks do
    local gap = case.gaps[i - 1]
    if gap == 0 then
      table.insert(groups[#groups], i)
    else
      groups[#groups + 1] = { i }
      waits[#groups] = gap - 1
    end
  end
  for g, group in ipairs(groups) do
    if waits[g] then framesChecked(game, waits[g], made ~= nil and made < group[1], what) end
    local step = {}
    for _, i in ipairs(group) do
      step[#step + 1] = points[case.clicks[i]].at
      if i == made then watchPair(game, points[case.clicks[i]].item, what, true) end
    end
    clicksInOneStep(step)
    local last = group[#group]
    check(game.isFinished == (made ~= nil and made <= last), what .. ": finished " .. tostring(game.isFinished)
      .. " after click " .. last)
  end
  local closed = case.clicks[#case.clicks] == "close"
  if closed then
    waitUntil(function() return (not game.isOpened and not game.isOpening and free()) or game.isFinished end, 5,
      what .. ": the board to close")
    if not game.isFinished then reopensWhole(game, what) end
  end
  if not game.isFinished then
    framesChecked(game, 12, false, what)
    playOn(game, points, what)
  end
  endsWithReward(game, mark, what)
end

-- The table: each sequence with every gap of 0 to 12 frames at the place
-- marked g.
local sequences = {
  { clicks = { "A", "B", "close" }, gaps = { "g", "g" } },
  { clicks = { "A", "A", "B", "close" }, gaps = { 12, "g", 3 } },
  { clicks = { "A", "A", "B" }, gaps = { 0, "g" } },
  { clicks = { "A", "A", "B", "close" }, gaps = { "g", 4, 0 } },
  { clicks = { "B", "A", "B", "close" }, gaps = { "g", 2, "g" } },
  { clicks = { "A", "A", "A", "B", "close" }, gaps = { 3, "g", 3, 1 } },
  { clicks = { "A", "A", "B", "A" }, gaps = { 3, "g", 1 } },
}
for _, sequence in ipairs(sequences) do
  for g = 0, 12 do
    local gaps = {}
    for i, gap in ipairs(sequence.gaps) do gaps[i] = gap == "g" and g or gap end
    runCase({ clicks = sequence.clicks, gaps = gaps })
  end
end
screenshot("clicks_fixtures")

-- By the game's rule, the items of a two-pair board that the clicks leave
-- neither taken nor selected, and the number of mismatches they make (a
-- click on the selected item, which deselects it, is one too).
local function aloneAfter(clicks)
  local rule = mg.pairsRuled(clicks)
  local taken, selected, mismatches = rule.taken, rule.selection, rule.mismatches
  local alone = {}
  for _, name in ipairs({ "A", "B", "C", "D" }) do
    if not taken[name] and name ~= selected then alone[#alone + 1] = name end
  end
  return alone, mismatches
end

-- Two-pair boards: A, B and C, D, the clicks opts.gap frames apart (1 when
-- not given), then opts.after(points). Once the pointer is free, every item
-- they left neither taken nor selected is back at scale 1 and each mismatch
-- has been heard going back once; a screenshot named opts.shot shows the
-- board. Then the pairs left 12 frames apart, each when the pointer is
-- free, and the last pair wins; with opts.close the close button instead.
local function twoPairCase(what, clicks, opts)
  opts = opts or {}
  local game = pairsBoard({ lastName, otherName })
  open(game)
  local mark, soundMark = #messages(), #heard
  local points = {}
  for name, item in pairs(items(game)) do points[name] = { item = item, at = { walk.pointOn(item, game.items) } } end
  for i, name in ipairs(clicks) do
    if i > 1 then
      for _ = 2, opts.gap or 1 do nextFrame() end
    end
    if i == #clicks then watchPair(game, points[name].item, what) end
    clicksInOneStep({ points[name].at })
  end
  if opts.after then opts.after(points) end
  waitUntil(free, 3, what .. ": the pointer")
  local alone, mismatches = aloneAfter(clicks)
  for _, name in ipairs(alone) do
    local scale = points[name].item:getScl()
    check(math.abs(scale - 1) < 1e-4, string.format("%s: %s stays at scale %.3f", what, name, scale))
  end
  local returns = 0
  for i = soundMark + 1, #heard do
    if heard[i].id == "GLB_CSR__itemReturn" then returns = returns + 1 end
  end
  check(returns == mismatches, string.format("%s: %d mismatch(es) heard %d time(s)", what, mismatches, returns))
  if opts.shot then screenshot(opts.shot) end
  if opts.close then
    clicksInOneStep({ { game.closeBtn:getLoc() } })
    waitUntil(function() return not game.isOpened and not game.isOpening and free() end, 5,
      what .. ": the board to close")
    return check(not game.isFinished, what .. ": closed unfinished")
  end
  for _, pair in ipairs({ { "A", "B" }, { "C", "D" } }) do
    waitUntil(free, 3, what .. ": the pointer")
    if points[pair[1]].item:getAlpha() > 0 then
      clicksInOneStep({ points[pair[1]].at })
      framesChecked(game, 12, false, what)
      clicksInOneStep({ points[pair[2]].at })
    end
  end
  endsWithReward(game, mark, what)
end

-- C deselected by the mismatch with A: its going back leaves A alone,
-- which B and A then take.
twoPairCase("A, C, B, A", { "A", "C", "B", "A" })

-- A, A deselects A; its going back is still to be heard when B and A take
-- the pair 1 frame apart: it is heard all the same, once.
twoPairCase("A, A, B, A", { "A", "A", "B", "A" })

-- The mismatch of C with A still to be shown by A's grow when B and A take
-- the pair (up to 4 frames apart): C goes back all the same, heard. At 1
-- frame the game is then played to its win, the others are closed.
for gap = 1, 12 do
  twoPairCase("C, A, B, A (gap " .. gap .. ")", { "C", "A", "B", "A" },
    { gap = gap, shot = gap == 1 and "two_pairs_C_back" or nil, close = gap > 1 })
end

-- A click on C while the pair A, B goes (1 to 75 frames after the click
-- that made it) does nothing: C does not grow.
for _, gap in ipairs({ 1, 40, 75 }) do
  local what = "C " .. gap .. " frame(s) after A, B"
  twoPairCase(what, { "A", "B" }, { after = function(points)
    for _ = 1, gap - 1 do nextFrame() end
    check(points.B.item:getAlpha() > 0, what .. ": the pair is still going")
    clicksInOneStep({ points.C.at })
    for _ = 1, 12 do
      nextFrame()
      check(points.C.item:getScl() == 1, what .. ": C grows to " .. points.C.item:getScl())
    end
  end })
end

-- The ship's own board: A, A, then B 3 frames after the second A, and the
-- close button at once. Closed unfinished, it opens again from its
-- hotspot, whole, and played through it gives the ragout its coconut and
-- cocoa beans once.
KVFMessages:sendMessage("activate_HST", director, { id = "open_MNG__pairs" }, true)
mg.openGame(shipGame)
local names = walk.pairNames(shipGame)
for n = 2, #names do
  walk.pickPair(shipGame, names[n], "f")
  walk.pickPair(shipGame, names[n], "m")
  waitUntil(free, 3, "the " .. names[n] .. " pair")
end
check(shipGame.pairsLeft == 1, "one pair left on the ship")
local mark = #messages()
local A = { walk.pointOn(walk.pairItem(shipGame, "pair_" .. lastName .. "_f"), shipGame.items) }
local B = { walk.pointOn(walk.pairItem(shipGame, "pair_" .. lastName .. "_m"), shipGame.items) }
clicksInOneStep({ A })
framesChecked(shipGame, 11, false, "the ship")
clicksInOneStep({ A })
framesChecked(shipGame, 2, false, "the ship")
clicksInOneStep({ B })
check(not shipGame.isFinished, "A, A, B leaves the pair unmade")
clicksInOneStep({ { shipGame.closeBtn:getLoc() } })
waitUntil(function() return not shipGame.isOpened and not shipGame.isOpening and free() end, 5,
  "the ship's board to close")
check(not shipGame.isFinished, "the ship's board closes unfinished")
check(director.scene.layouts.hotspots.activeFields.open_MNG__pairs, "the ship's board keeps its hotspot")
clickOn("open_MNG__pairs")
waitUntil(function() return shipGame.isOpened and free() end, 5, "the ship's board to open again")
check(shipGame.pairsLeft == shipGame.pairsCount and shipGame.selection == nil, "the ship's board opens whole")
screenshot("ship_reopened")
walk.solve.pairs(shipGame)
check(shipGame.isFinished, "the last pair wins the ship's game")
endsWithReward(shipGame, mark, "the ship")
check(not director.scene.layouts.hotspots.activeFields.open_MNG__pairs, "the ship's board stays shut")
quit(0)
