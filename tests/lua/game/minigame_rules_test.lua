-- The mini-games' rules as tables of cases: what counts as solved, which
-- moves are allowed, where a released piece snaps.
local clock = dofile("support/simclock.lua")
dofile("support/game.lua")
clock.frame(0)

test("a rosette is solved only when every slot holds its own piece", function()
  local cases = {
    { "all fitting", { slot_1 = "mPuzzle_1", slot_2 = "mPuzzle_2" }, true, true },
    { "two swapped", { slot_1 = "mPuzzle_2", slot_2 = "mPuzzle_1" }, true, false },
    { "one piece in two slots", { slot_1 = "mPuzzle_1", slot_2 = "mPuzzle_1" }, true, false },
    { "a slot empty", { slot_1 = "mPuzzle_1", slot_2 = false }, false, false },
    { "numbers past nine", { slot_12 = "mPuzzle_12", slot_1 = "mPuzzle_1" }, true, true },
  }
  for _, case in ipairs(cases) do
    check_eq(KVFMiniGameMensa.isFull(case[2]), case[3], case[1] .. ": full")
    check_eq(KVFMiniGameMensa.isSolved(case[2]), case[4], case[1] .. ": solved")
  end
end)

test("a released ring snaps upright only within 10 degrees of it", function()
  local cases = { { 0, 0 }, { 9, 0 }, { 9.99, 0 }, { 10, nil }, { 20, nil }, { 180, nil }, { 350, nil },
    { 351, 360 }, { 359.5, 360 } }
  for _, case in ipairs(cases) do
    check_eq(KVFMiniGameConcentric.snapTarget(case[1]), case[2], "released at " .. case[1])
  end
  for _, case in ipairs({ { 20, 0 }, { 180, 0 }, { 181, 360 }, { 340, 360 } }) do
    check_eq(KVFMiniGameConcentric.skipTarget(case[1]), case[2], "skipped at " .. case[1])
  end
end)

test("the pointer's angle grows clockwise from straight up", function()
  -- y grows down: straight up is 0, right 90, down 180, left 270.
  local cases = { { 0, -10, 0 }, { 10, 0, 90 }, { 0, 10, 180 }, { -10, 0, 270 }, { 10, -10, 45 } }
  for _, case in ipairs(cases) do
    check_near(KVFMiniGameConcentric.pointerAngle(100, 100, 100 + case[1], 100 + case[2]), case[3], 1e-9,
      "pointer at " .. case[1] .. ", " .. case[2])
  end
end)

test("a switch cycles the symbols by visual number, never showing 2, after 9 coming back to 1", function()
  local indexToNumber = { 7, 3, 4, 8, 6, 1, 9, 5 }
  -- Each case: the position shown now, the position shown after a click.
  local cases = { { 6, 2 }, { 2, 3 }, { 3, 8 }, { 8, 5 }, { 5, 1 }, { 1, 4 }, { 4, 7 }, { 7, 6 } }
  for _, case in ipairs(cases) do
    check_eq(KVFMiniGameMensaRot.nextPosition(indexToNumber, case[1]), case[2], "after position " .. case[1])
  end
  -- Eight clicks from anywhere visit every symbol once and come back.
  local seen, p = {}, 4
  for _ = 1, 8 do
    p = KVFMiniGameMensaRot.nextPosition(indexToNumber, p)
    check(indexToNumber[p] ~= 2, "visual number 2 never shows")
    seen[p] = (seen[p] or 0) + 1
  end
  check_eq(p, 4, "the cycle closes after eight clicks")
  for position = 1, 8 do check_eq(seen[position], 1, "position " .. position .. " once") end
  for index = 1, 8 do
    for _ = 1, 20 do check(KVFMiniGameMensaRot.randomPosition(index) ~= index, "a random symbol is never in place") end
  end
end)

test("a step on the web goes to a neighbouring segment; spokes 1 and 8 are neighbours", function()
  -- Each case: the current segment (nil before the first step), the segment clicked, allowed.
  local cases = {
    { nil, 1, true }, { nil, 8, true }, { nil, 9, false }, { nil, 32, false },
    { 1, 8, true }, { 8, 1, true }, { 9, 16, true }, { 16, 9, true }, { 25, 32, true },
    { 1, 2, true }, { 1, 9, true }, { 9, 1, true }, { 10, 2, true }, { 10, 18, true },
    { 1, 3, false }, { 1, 7, false }, { 3, 5, false }, { 2, 10 + 1, false }, { 1, 16, false }, { 8, 9, false },
    { 12, 12, false }, { 4, 4 + 16, false },
  }
  for _, case in ipairs(cases) do
    check_eq(KVFMiniGameSteps.isAllowed(case[1], case[2]), case[3],
      tostring(case[1]) .. " -> " .. case[2])
  end
end)

test("a medallion click flips three tiles in a corner, four on an edge, five inside", function()
  -- Each case: columns, rows, the tile clicked, the tiles flipped in order.
  local cases = {
    { 4, 4, 1, "1 5 2" }, { 4, 4, 4, "4 8 3" }, { 4, 4, 13, "13 9 14" }, { 4, 4, 16, "16 12 15" },
    { 4, 4, 2, "2 6 3 1" }, { 4, 4, 5, "5 1 9 6" }, { 4, 4, 8, "8 4 12 7" }, { 4, 4, 15, "15 11 16 14" },
    { 4, 4, 6, "6 2 10 7 5" }, { 5, 4, 7, "7 2 12 8 6" }, { 5, 4, 5, "5 10 4" }, { 5, 4, 16, "16 11 17" },
  }
  for _, case in ipairs(cases) do
    local flips = KVFMiniGameMedallions.flipsOf(case[3], case[1], case[1] * case[2])
    check_eq(table.concat(flips, " "), case[4], case[1] .. " by " .. case[2] .. ", tile " .. case[3])
  end
end)

test("a pair is one name in both genders; the same item twice or one gender twice is no pair", function()
  local cases = {
    { "pair_anchor_f", "pair_anchor_m", true }, { "pair_anchor_m", "pair_anchor_f", true },
    { "pair_sea_star_f", "pair_sea_star_m", true },
    { "pair_anchor_f", "pair_anchor_f", false }, { "pair_knot_m", "pair_fish_m", false },
    { "pair_knot_f", "pair_fish_m", false }, { "single", "pair_fish_m", false },
  }
  for _, case in ipairs(cases) do
    check_eq(KVFMiniGamePairs.isMatch(case[1], case[2]), case[3], case[1] .. " with " .. case[2])
  end
end)

test("a catching game launches only free objects and keeps the catcher in its range", function()
  local a, b = {}, {}
  check_eq(KVFMiniGameCatchingStars.drawFree({ a, b }, { [a] = true, [b] = true }), nil, "none free: nothing launched")
  for _ = 1, 20 do check(KVFMiniGameCatchingStars.drawFree({ a, b }, { [a] = true }) == b, "only the free one") end
  local range = { min = 262, max = 762 }
  local cases = { { 500, 600, 600 }, { 500, 262, 500 }, { 500, 762, 500 }, { 500, 900, 500 }, { 300, 100, 300 },
    { 500, 263, 263 } }
  for _, case in ipairs(cases) do
    check_eq(KVFMiniGameCatchingStars.catcherPlace(case[1], case[2], range), case[3], "pointer at " .. case[2])
  end
end)
