-- The scripts' own random numbers: the generator's reference outputs, the
-- same sequence for the same seed, and the ranges of each call form.
local M = KAMOMath
local DIVISOR = 4294967295

test("reference outputs for seed 1234", function()
  M.seedSFMT(1234)
  for _, word in ipairs({ 3440181298, 1564997079, 1510669302, 2930277156, 1452439940 }) do
    check_eq(M.randSFMT(), word / DIVISOR)
  end
  M.seedSFMT(1234)
  check_eq(M.randSFMT(10, 20), 3440181298 / DIVISOR * 10 + 10, "scaled in double precision")
end)

test("same seed, same sequence, across regenerations", function()
  local function draws(seed, n)
    if seed then M.seedSFMT(seed) else M.seedSFMT() end
    local out = {}
    for i = 1, n do out[i] = M.randSFMT() end
    return out
  end
  local a, b = draws(99, 1300), draws(99, 1300)
  for i = 1, #a do check_eq(a[i], b[i], "draw " .. i) end
  local zero, explicit = draws(nil, 3), draws(0, 3)
  for i = 1, 3 do check_eq(zero[i], explicit[i], "no seed is seed 0") end
  check(draws(-1, 1)[1] == draws(4294967295, 1)[1], "-1 is 2^32 - 1")
  check(a[1] ~= draws(100, 1)[1])
end)

test("ranges", function()
  M.seedSFMT(7)
  local cases = {
    -- arguments, lowest, highest
    { {}, 0, 1 },
    { { 10 }, 0, 10 },
    { { 5, 6 }, 5, 6 },
    { { "x", 6 }, 0, 1 },
    { { 5, 2 }, 2, 5 },
    { { -3, nil }, -3, 0 },
  }
  for _, case in ipairs(cases) do
    for _ = 1, 200 do
      local r = M.randSFMT(unpack(case[1], 1, 2))
      check(r >= case[2] and r <= case[3], string.format("%s in [%g, %g]", tostring(r), case[2], case[3]))
    end
  end
end)
