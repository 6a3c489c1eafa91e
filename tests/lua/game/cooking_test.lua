-- The cooking board's geometry: where its twelve slots stand and slide from,
-- and the scale of an ingredient in a slot.
dofile("support/game.lua")

test("six slots stand on the left and six mirrored on the right, 80 apart", function()
  -- slot n, x once slid out, y, x it slides from
  local cases = { { 1, 124, 115, 234 }, { 2, 124, 195, 234 }, { 6, 124, 515, 234 }, { 7, 900, 115, 790 },
    { 12, 900, 515, 790 } }
  for _, case in ipairs(cases) do
    local x, y, startX = KVFCooking.slotPlace(case[1], 124, 115)
    check_eq(x, case[2], "slot " .. case[1] .. " x")
    check_eq(y, case[3], "slot " .. case[1] .. " y")
    check_eq(startX, case[4], "slot " .. case[1] .. " starts at")
  end
end)

test("an ingredient is scaled into the slot's 78 by 64", function()
  for _, case in ipairs({ { 76, 62, 62 / 64 }, { 156, 64, 0.5 }, { 78, 128, 0.5 }, { 39, 64, 0.5 } }) do
    check_near(KVFGameHOBase.fitScale(78, 64, case[1], case[2]), case[3], 1e-9, case[1] .. " by " .. case[2])
  end
end)
