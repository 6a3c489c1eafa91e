-- Transform movement: the move… and seek… methods change their values at once
-- without a positive length, and otherwise return an ease driver that
-- reaches the goal after exactly length / step steps.
local clock = dofile("support/simclock.lua")
local frame = clock.frame
frame(0)

local T = KAMOTransform
local E = 1e-4
local STEPS_PER_SECOND = 64

local function near3(message, ex, ey, ez, x, y, z)
  check_near(x, ex, E, message .. " x")
  check_near(y, ey, E, message .. " y")
  check_near(z, ez, E, message .. " z")
end

local function steps(n)
  for _ = 1, n do frame(1) end
end

-- Immediate paths: no results, the values change at once and the next step
-- rebuilds the matrices.
local immediate = {
  { "moveLoc adds", function(t) return t:moveLoc(10, 0, 0) end, "getLoc", { 11, 2, 3 } },
  { "moveLoc with a negative length", function(t) return t:moveLoc(1, 1, 1, -1) end, "getLoc", { 2, 3, 4 } },
  { "moveRot with a zero length", function(t) return t:moveRot(0, 0, 90, 0) end, "getRot", { 0, 0, 90 } },
  { "moveScl adds 0 for missing values", function(t) return t:moveScl(1) end, "getScl", { 2, 1, 1 } },
  { "movePiv", function(t) return t:movePiv(1, 2, 3) end, "getPiv", { 1, 2, 3 } },
  { "seekLoc sets, 0 for missing goals", function(t) return t:seekLoc(7) end, "getLoc", { 7, 0, 0 } },
  { "seekScl sets, 1 for missing goals", function(t) return t:seekScl(2) end, "getScl", { 2, 1, 1 } },
  { "seekRot", function(t) return t:seekRot(nil, nil, 45, 0 / 0) end, "getRot", { 0, 0, 45 } },
  { "seekPiv", function(t) return t:seekPiv(4, 5, 6) end, "getPiv", { 4, 5, 6 } },
}
for _, case in ipairs(immediate) do
  local name, call, getter, expected = case[1], case[2], case[3], case[4]
  test(name .. " at once", function()
    local t = T.new()
    t:setLoc(1, 2, 3)
    t:setScl(1, 1, 1)
    frame(1)
    check_eq(select("#", call(t)), 0, name .. ": no results")
    near3(name, expected[1], expected[2], expected[3], t[getter](t))
  end)
end

test("seek and move at once change location, rotation and scale together", function()
  local sought = T.new()
  sought:setLoc(9, 9, 9)
  sought:setScl(3, 3, 3)
  sought:seek(1, 2, 0, 0, 0, 45)
  near3("seek loc", 1, 2, 0, sought:getLoc())
  near3("seek rot", 0, 0, 45, sought:getRot())
  near3("seek scl", 1, 1, 1, sought:getScl())
  sought:move(1, 1, 1, 0, 0, 10)
  near3("move loc", 2, 3, 1, sought:getLoc())
  near3("move rot", 0, 0, 55, sought:getRot())
  near3("move leaves the scale", 1, 1, 1, sought:getScl())
  frame(1)
  near3("scheduled", 2, 3, 1, sought:getWorldLoc())
end)

-- Eased paths: the driver reaches the goal exactly at the end of its length
-- (length x 64 steps). The step in which it starts moves nothing.
local eased = {
  { "moveLoc", 1, function(t) return t:moveLoc(10, -4, 0, 1) end, "getLoc", { 11, -2, 3 } },
  { "seekLoc", 0.5, function(t) return t:seekLoc(5, 5, 0, 0.5) end, "getLoc", { 5, 5, 0 } },
  { "moveRot", 0.25, function(t) return t:moveRot(0, 0, 90, 0.25, KAMOEaseType.LINEAR) end, "getRot", { 0, 0, 90 } },
  { "seekScl towards (2, 1, 1)", 1, function(t) return t:seekScl(2, nil, nil, 1) end, "getScl", { 2, 1, 1 } },
  { "movePiv", 2, function(t) return t:movePiv(0, 3, 0, 2) end, "getPiv", { 0, 3, 0 } },
  { "seek", 1, function(t) return t:seek(1, 2, 3, 0, 0, 30, 2, 2, 2, 1) end, "getScl", { 2, 2, 2 } },
  { "move", 1, function(t) return t:move(1, 1, 1, 0, 0, 0, 1, 1, 1, 1) end, "getLoc", { 2, 3, 4 } },
}
for _, case in ipairs(eased) do
  local name, length, call, getter, expected = case[1], case[2], case[3], case[4], case[5]
  test(name .. " eased over its length", function()
    local t = T.new()
    t:setLoc(1, 2, 3)
    t:setScl(3, 1, 5)
    frame(1)
    local sx, sy, sz = t[getter](t)
    local driver = call(t)
    check_eq(driver:getClassName(), "KAMOEaseDriver", name)
    frame(1)
    near3(name .. ": the first step moves nothing", sx, sy, sz, t[getter](t))
    steps(length * STEPS_PER_SECOND - 1)
    check(driver:isActive(), name .. ": still running one step before the end")
    frame(1)
    near3(name, expected[1], expected[2], expected[3], t[getter](t))
    frame(1)
    check(not driver:isActive(), name .. ": done")
  end)
end

-- Halfway through, SMOOTH is at half the change, LINEAR too, EASE_OUT far behind.
local halves = { { KAMOEaseType.SMOOTH, 0.5 }, { KAMOEaseType.LINEAR, 0.5 }, { KAMOEaseType.EASE_OUT, 0.5 ^ 4 } }
for _, case in ipairs(halves) do
  test("halfway through in mode " .. case[1], function()
    local t = T.new()
    local driver = t:moveLoc(16, 0, 0, 1, case[1])
    frame(1)
    steps(32)
    driver:stop()
    check_near(select(1, t:getLoc()), 16 * case[2], E, "mode " .. case[1])
  end)
end

-- A move of nothing still runs its length; drivers on one attribute add up;
-- the seek's change is measured at the call.
test("a move of nothing still runs its length", function()
  local idle = T.new()
  local empty = idle:moveLoc(0, 0, 0, 2)
  frame(1)
  steps(2 * STEPS_PER_SECOND - 1)
  check(empty:isActive(), "an empty driver runs its length")
  frame(1)
  frame(1)
  check(not empty:isActive())
  near3("empty driver", 0, 0, 0, idle:getLoc())
end)

test("drivers on one attribute add up, a seek measured at the call", function()
  local shared = T.new()
  shared:moveLoc(10, 0, 0, 1)
  shared:seekLoc(20, 0, 0, 0.5)
  frame(1)
  steps(STEPS_PER_SECOND)
  near3("drivers add up", 30, 0, 0, shared:getLoc())
  near3("and the matrix shows it", 30, 0, 0, shared:getWorldLoc())
end)

test("the start-up script's 2D form fills in the third dimension", function()
  local flat = KAMOTransform2D.new()
  flat:setLoc(1, 2)
  local driver = flat:moveLoc(4, 4, 0.5)
  frame(1)
  steps(STEPS_PER_SECOND / 2)
  local x, y, z = T.getInterfaceTable().getLoc(flat)
  near3("2D move", 5, 6, 0, x, y, z)
  flat:seekRot(30)
  check_eq(flat:getRot(), 30)
  check_eq(select("#", flat:getRot()), 1)
  flat:setScl(2, 3)
  near3("2D scale", 2, 3, 1, T.getInterfaceTable().getScl(flat))
  check(not driver:isActive())
end)
