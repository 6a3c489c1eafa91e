-- Quick clicks on the ship's pairs game, every order of them (run with
-- KVF_TEST_GAPS naming the gaps, e.g. "1", one process for each): a click that
-- stops what an earlier one still shows must leave the board as the game's
-- rule says. On a board of two pairs (A, B and C, D) every order of one to
-- five clicks that makes a pair at most with its last click (a pair holds
-- the pointer until it has gone, so later clicks would be lost), the clicks
-- the gaps' frames apart; then, at gaps of 1 and 2, C, A, E, C, B, A on a
-- board of three pairs (also E, F). Once the board has settled, every item
-- neither selected nor taken is at scale 1, the selection at 1.25 and the
-- pair taken has gone; each mismatch, and each click on the selected item,
-- is heard going back once. In every frame no item is larger than 1.25,
-- but for the pair taken, which bounces as it goes.
-- The board's reset button brings it back between orders.
local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local mg = setfenv(assert(loadfile(here .. "minigames.lua")), getfenv(1))()
local free, walk = mg.free, mg.walk

local shipGame = mg.shipDeck()
local names = walk.pairNames(shipGame)

local FULL = 1.25

local heardReturns = 0
local playSound = KVFAudio.playSound
KVFAudio.playSound = function(audio, id, ...)
  if id == "GLB_CSR__itemReturn" then heardReturns = heardReturns + 1 end
  return playSound(audio, id, ...)
end

local ruled = mg.pairsRuled

-- Every order of one to `most` clicks on the letters that makes a pair at
-- most with its last click.
local function orders(letters, most)
  local list = {}
  local function extend(clicks)
    if #clicks > 0 then list[#list + 1] = clicks end
    if #clicks == most or ruled(clicks).made then return end
    for _, letter in ipairs(letters) do
      local longer = { unpack(clicks) }
      longer[#longer + 1] = letter
      extend(longer)
    end
  end
  extend({})
  return list
end

-- A board of the first pairs of the ship's game, opened; its items by
-- letter, each with the point a click on it takes.
local function openBoard(count)
  local game = mg.pairsBoard({ unpack(names, 1, count) })
  game:open()
  waitUntil(function() return game.isOpened and free() end, 5, "the board to open")
  local points, letters = {}, { "A", "B", "C", "D", "E", "F" }
  for n = 1, count do
    for g, gender in ipairs({ "f", "m" }) do
      local item = walk.pairItem(game, "pair_" .. names[n] .. "_" .. gender)
      points[letters[2 * n - 2 + g]] = { item = item, at = { walk.pointOn(item, game.items) } }
    end
  end
  return game, points
end

-- In every frame, no item of the board larger than a full selection, but
-- for those the clicks so far have taken (the current play's `taken`).
local watched = { what = "", taken = {} }
local function watchSizes(points)
  everyFrame(function()
    for letter, point in pairs(points) do
      local scale = point.item:getScl()
      if scale > FULL + 1e-4 and not watched.taken[letter] then
        fail(string.format("%s: %s at scale %.3f", watched.what, letter, scale))
      end
    end
  end)
end

local function allItems(game, pred)
  for _, item in ipairs(game.items) do
    if not pred(item) then return false end
  end
  return true
end

-- The clicks `gap` frames apart; once settled, the board as the rule says;
-- then (after a screenshot named `shot`, if given) the reset button, and
-- the board whole again.
local function play(game, points, clicks, gap, shot)
  local what = table.concat(clicks, ", ") .. " (gap " .. gap .. ")"
  watched.what, watched.taken = what, {}
  local returnsBefore = heardReturns
  for i, letter in ipairs(clicks) do
    for _ = 2, i > 1 and gap or 1 do nextFrame() end
    watched.taken = ruled({ unpack(clicks, 1, i) }).taken
    clicksInOneStep({ points[letter].at })
  end
  local rule = ruled(clicks)
  if rule.made then
    waitUntil(function()
      for letter in pairs(rule.taken) do
        if points[letter].item:getAlpha() > 0 then return false end
      end
      return free()
    end, 3, what .. ": the pair to go")
  end
  -- The last click's grow, then a mismatch's going back: 0.3 s.
  wait(0.4)
  waitUntil(free, 1, what .. ": the pointer")
  for letter, point in pairs(points) do
    local scale = point.item:getScl()
    if not rule.taken[letter] then
      local expected = letter == rule.selection and FULL or 1
      check(math.abs(scale - expected) < 1e-4, string.format("%s: %s at scale %.3f, not %.2f", what, letter, scale,
        expected))
    end
  end
  local returns = heardReturns - returnsBefore
  check(returns == rule.mismatches, string.format("%s: %d mismatch(es) heard %d time(s)", what, rule.mismatches,
    returns))
  if shot then screenshot(shot) end
  clicksInOneStep({ { game.resetBtn:getLoc() } })
  waitUntil(function()
    return free() and allItems(game, function(item)
      return item:getAlpha() == 1 and math.abs(item:getScl() - 1) < 1e-4
    end)
  end, 2, what .. ": the board's reset")
end

local gaps = {}
for gap in string.gmatch(os.getenv("KVF_TEST_GAPS") or "", "%d+") do gaps[#gaps + 1] = tonumber(gap) end
check(#gaps > 0, "KVF_TEST_GAPS names no gap")
local game, points = openBoard(2)
watchSizes(points)
local twoPairOrders = orders({ "A", "B", "C", "D" }, 5)
local started = gameTime()
for _, gap in ipairs(gaps) do
  for _, clicks in ipairs(twoPairOrders) do play(game, points, clicks, gap) end
end
print(string.format("%d orders at gaps %s: %.0f s of game time", #twoPairOrders, table.concat(gaps, ","),
  gameTime() - started))
mg.closeGame(game)

game, points = openBoard(3)
watchSizes(points)
for _, gap in ipairs(gaps) do
  if gap <= 2 then play(game, points, { "C", "A", "E", "C", "B", "A" }, gap, "three_pairs_gap_" .. gap) end
end
everyFrame(nil)
quit(0)
