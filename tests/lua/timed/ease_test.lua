-- Ease types and ease drivers: moves and seeks, the ease shapes, drivers
-- adding up, the order of the last delta and the stop listeners, wrapping
-- modes, links made by hand and links to a source node.
local clock = dofile("support/simclock.lua")
local list = clock.list
local frame = clock.frame
frame(0)

local E = KAMOEaseType
local VALUE = KAMOTestNode.ATTR_VALUE
local EXTRA = KAMOTestNode.ATTR_EXTRA

test("the ease types' numbers", function()
  local names = { "EASE_IN", "EASE_OUT", "FLAT", "LINEAR", "SHARP_EASE_IN", "SHARP_EASE_OUT", "SHARP_SMOOTH", "SMOOTH",
    "SOFT_EASE_IN", "SOFT_EASE_OUT", "SOFT_SMOOTH" }
  for i, name in ipairs(names) do check_eq(E[name], i - 1, name) end
end)

-- One frame per step: a frame much longer than a step runs one step only.
local function steps(n)
  for _ = 1, n do frame(1) end
end

local function value(node, attr) return node:getAttr(attr or VALUE) end

-- Runs frames until the driver has stopped (at most limit frames).
local function finish(driver, limit)
  for _ = 1, limit or 200 do
    if not driver:isActive() then return end
    frame(1)
  end
end

-- moveAttr adds its delta in total over the length (64 steps of 1/64 s).
test("moveAttr adds its delta in total over the length", function()
  local node = KAMOTestNode.new()
  node:setAttr(VALUE, 1)
  local driver = node:moveAttr(VALUE, 2, 1)
  check_eq(driver:getClassName(), "KAMOEaseDriver")
  frame(1)
  check_eq(value(node), 1, "the first update adds nothing")
  finish(driver)
  check_near(value(node), 3, 1e-5)
  local said = logged(function() check(not node:moveAttr(KAMOTimer.ATTR_TIME, 1, 1), "no driver") end)
  check(said:find("No such attribute", 1, true), said)
end)

test("the ease curves a quarter of the way", function()
  local quarter = { [E.EASE_IN] = 1 - 0.75 ^ 4, [E.EASE_OUT] = 0.25 ^ 4, [E.LINEAR] = 0.25, [E.SMOOTH] = 0.03125,
    [E.SOFT_EASE_IN] = 1 - 0.75 ^ 2, [E.FLAT] = 0 }
  for mode, share in pairs(quarter) do
    local eased = KAMOTestNode.new()
    local d = eased:moveAttr(VALUE, 8, 1, mode)
    frame(1)
    steps(16)
    check_near(value(eased), 8 * share, 1e-5, "mode " .. mode)
    finish(d)
    check_near(value(eased), 8, 1e-5, "mode " .. mode .. " at the end")
  end
end)

-- Seeking to the value the attribute has changes nothing, and the driver
-- still runs its length with its timer events; so does a move of nothing.
test("seeking to the value the attribute has changes nothing, but the driver runs its length", function()
  local still = KAMOTestNode.new()
  still:setAttr(VALUE, 4)
  still:setAttr(EXTRA, 5)
  frame(1)
  for _, make in ipairs({
    function() return still:seekAttr(VALUE, 4, 0.5) end,
    function() return still:seekValues(4, 5, 0.5) end,
    function() return still:moveValues(0, 0, 0.5) end,
  }) do
    local d = make()
    local ends = 0
    d:setListener(KAMOTimer.EVENT_TIMER_END_SPAN, function() ends = ends + 1 end)
    frame(1)
    steps(31)
    check(d:isActive(), "runs for its length")
    frame(1)
    check(not d:isActive())
    check_eq(ends, 1)
    check_eq(list({ value(still), value(still, EXTRA) }), "4,5")
  end
end)

test("moves and seeks over a set of attributes link only the ones that change", function()
  local pair = KAMOTestNode.new()
  finish(pair:moveValues(3, 0, 0.25))
  finish(pair:seekValues(3, -2, 0.25))
  check_eq(list({ value(pair), value(pair, EXTRA) }), "3,-2")
end)

test("two drivers on one attribute add up; a script's change meanwhile stays", function()
  local shared = KAMOTestNode.new()
  local first = shared:moveAttr(VALUE, 10, 0.5, E.LINEAR)
  local second = shared:moveAttr(VALUE, -4, 1, E.LINEAR)
  frame(1)
  steps(16)
  check_near(value(shared), 5 - 1, 1e-5)
  shared:setAttr(VALUE, value(shared) + 100)
  finish(second)
  check_near(value(shared), 106, 1e-4)
  check(not first:isActive())
end)

test("the last step's delta is added after the end-of-span and stop listeners ran", function()
  local late = KAMOTestNode.new()
  local seen = {}
  local last = late:moveAttr(VALUE, 1, 0.5, E.LINEAR)
  last:setListener(KAMOTimer.EVENT_TIMER_END_SPAN, function() seen[#seen + 1] = value(late) end)
  last:setListener(KAMOAction.EVENT_STOP, function() seen[#seen + 1] = value(late) end)
  finish(last)
  check_eq(list(seen), "0.96875,0.96875", "listeners see the step before")
  check_eq(value(late), 1)
end)

test("LOOP goes back to the start at each wrap; PING_PONG goes there and back", function()
  local function wrapping(mode, frames)
    local n = KAMOTestNode.new()
    local d = n:moveAttr(VALUE, 8, 1, E.LINEAR)
    d:setMode(mode)
    d:setSpeed(16)
    frame(1)
    local values = {}
    for _ = 1, frames do
      frame(1)
      values[#values + 1] = value(n)
    end
    d:stop()
    return list(values)
  end
  check_eq(wrapping(KAMOTimer.LOOP, 6), "2,4,6,0,2,4")
  check_eq(wrapping(KAMOTimer.CONTINUE, 6), "2,4,6,8,10,12")
  check_eq(wrapping(KAMOTimer.PING_PONG, 6), "2,4,6,8,6,4")
end)

-- A driver made by hand: indexes outside the links change nothing.
test("a driver made by hand: indexes outside the links change nothing; a bad source is reported", function()
  local hand = KAMOTestNode.new()
  local manual = KAMOEaseDriver.new()
  manual:reserveLinks(1)
  manual:setLink(0, hand, VALUE, 5)
  manual:setLink(2, hand, VALUE, 6)
  manual:setLink(1, hand, EXTRA, 2, E.LINEAR)
  manual:setSpan(0.25)
  manual:start()
  finish(manual)
  check_eq(list({ value(hand), value(hand, EXTRA) }), "0,2")
  -- Not a node in place of the source: reported, and the number form with delta 0.
  local said = logged(function() manual:setLink(1, hand, VALUE, KAMOAction.new()) end)
  check(said:find("Bad cast at position 5: unexpected 'KAMOAction'", 1, true), said)
  manual:start()
  finish(manual)
  check_eq(value(hand), 0)
end)

test("a source link follows the source's latest value; in PING_PONG it rests on the way back", function()
  local follower, leader = KAMOTestNode.new(), KAMOTestNode.new()
  leader:setAttr(VALUE, 10)
  frame(1)
  local chase = KAMOEaseDriver.new()
  chase:reserveLinks(1)
  chase:setLink(1, follower, VALUE, leader, VALUE, E.LINEAR)
  chase:setSpeed(16)
  chase:start()
  frame(1)
  frame(1)
  check_near(value(follower), 2.5, 1e-5)
  leader:setAttr(VALUE, 20)
  frame(1)
  check_near(value(follower), 10, 1e-5, "half way to the new value")
  frame(2)
  check_near(value(follower), 20, 1e-5, "sits at the source at the end")
  chase:setMode(KAMOTimer.PING_PONG)
  chase:start()
  frame(1)
  follower:setAttr(VALUE, 0)
  frame(3)
  check_near(value(follower), 15, 1e-5, "out along the eased path")
  frame(3)
  check_near(value(follower), 15, 1e-5, "from the bounce on it rests")
  chase:stop()
end)

test("a span of no length in a wrapping mode ends the driver and moves nothing", function()
  local flat = KAMOTestNode.new()
  local none = flat:moveAttr(VALUE, 3, 0)
  none:setMode(KAMOTimer.LOOP)
  frame(3)
  check(not none:isActive())
  check_eq(value(flat), 0)
end)
