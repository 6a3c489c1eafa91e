-- Anims: length from the linked curves, absolute and relative links, apply,
-- looping, pausing, and links the target cannot take.
local clock = dofile("support/simclock.lua")
local list = clock.list
local frame = clock.frame
frame(0)

local E = KAMOEaseType
local VALUE = KAMOTestNode.ATTR_VALUE

-- A linear curve through the given (time, value) pairs.
local function curve(...)
  local points = { ... }
  local c = KAMOAnimCurve.new()
  c:reserveKeys(#points / 2)
  for i = 1, #points, 2 do c:setKey((i + 1) / 2, points[i], points[i + 1], E.LINEAR) end
  return c
end

local function value(node) return node:getAttr(VALUE) end

-- The anim and targets of the NORMAL run, which apply uses again; the looped
-- and continued anims, which the pause case stops. The cases run in order on
-- one clock.
local absolute, relative = KAMOTestNode.new(), KAMOTestNode.new()
local anim, looped, loop, continue

test("the length is the longest linked curve's, in either order; the span ends there", function()
  for _, lengths in ipairs({ { 2, 3 }, { 3, 2 } }) do
    local anim = KAMOAnim.new()
    anim:reserveLinks(2)
    for i, length in ipairs(lengths) do anim:setLink(i, curve(0, 0, length, 1), KAMOTestNode.new(), VALUE) end
    check_eq(anim:getLength(), 3)
    anim:setTime(10)
    check_eq(anim:getTime(), 3, "span [0, 3]")
    anim:reserveLinks(1)
    check_eq(anim:getLength(), 3, "reserving again keeps the length")
    anim:setTime(10)
    check_eq(anim:getTime(), 3, "and the span")
  end
end)

test("links the target cannot take, and indexes outside the links, are left unset", function()
  local picky = KAMOAnim.new()
  picky:reserveLinks(1)
  local target = KAMOTestNode.new()
  picky:setLink(1, curve(0, 0, 5, 1), target, KAMOTimer.ATTR_TIME)
  picky:setLink(0, curve(0, 0, 6, 1), target, VALUE)
  picky:setLink(2, curve(0, 0, 7, 1), target, VALUE)
  check_eq(picky:getLength(), 0)
end)

-- A NORMAL run: the absolute link ends at the curve's end value, the relative
-- one adds value(end) - value(start) on top of where the attribute was; the
-- last values arrive after the end-of-span and stop listeners have run.
test("a NORMAL run: absolute links end at the end value, relative ones add the rise", function()
  relative:setAttr(VALUE, 100)
  anim = KAMOAnim.new()
  anim:reserveLinks(2)
  anim:setLink(1, curve(0, 2, 1, 12), absolute, VALUE)
  anim:setLink(2, curve(0, 2, 1, 12), relative, VALUE, true)
  anim:setSpeed(16)
  local seen = {}
  anim:setListener(KAMOTimer.EVENT_TIMER_END_SPAN, function() seen[#seen + 1] = value(absolute) end)
  anim:setListener(KAMOAction.EVENT_STOP, function() seen[#seen + 1] = value(relative) end)
  anim:start()
  frame(1)
  check_eq(value(absolute), 2, "the first update sets absolute links to the start")
  check_eq(value(relative), 100, "and moves relative ones by nothing")
  frame(3)
  check_eq(list({ value(absolute), value(relative) }), "9.5,107.5")
  relative:setAttr(VALUE, 0)
  frame(1)
  check_eq(list({ value(absolute), value(relative) }), "12,2.5", "a script's move shifts the rest of the motion")
  check_eq(list(seen), "9.5,0", "listeners saw the values of the step before")
  check(not anim:isActive())
end)

-- apply(t): absolute links only, yet every target is scheduled; apply(t0, t1)
-- adds each relative link's change once.
test("apply(t) sets absolute links and schedules every target; apply(t0, t1) adds the change", function()
  local updates = 0
  relative:setListener(KAMOTestNode.EVENT_UPDATE, function() updates = updates + 1 end)
  anim:apply(0.5)
  frame(1)
  check_eq(list({ value(absolute), value(relative) }), "7,2.5")
  check_eq(updates, 1, "the relative target was scheduled")
  anim:apply(0, 0.5)
  check_eq(list({ value(absolute), value(relative) }), "7,7.5")
end)

test("LOOP: a relative link gives its rise back at each wrap", function()
  looped = KAMOTestNode.new()
  loop = KAMOAnim.new()
  loop:reserveLinks(1)
  loop:setLink(1, curve(0, 0, 1, 10), looped, VALUE, true)
  loop:setMode(KAMOTimer.LOOP)
  loop:setSpeed(24)
  loop:start()
  local values = {}
  for _ = 1, 9 do
    frame(1)
    values[#values + 1] = value(looped)
  end
  check_eq(list(values), "0,3.75,7.5,1.25,5,8.75,2.5,6.25,0", "steps of 0.375 around a span of 1")
end)

test("CONTINUE drives an APPEND curve ever further", function()
  local growing = KAMOTestNode.new()
  local grower = curve(0, 0, 1, 10)
  grower:setWrapMode(KAMOAnimCurve.APPEND)
  continue = KAMOAnim.new()
  continue:reserveLinks(1)
  continue:setLink(1, grower, growing, VALUE)
  continue:setMode(KAMOTimer.CONTINUE)
  continue:setSpeed(40)
  continue:start()
  frame(1)
  frame(4)
  check_near(value(growing), 25, 1e-4, "2.5 spans")
end)

test("a paused anim applies nothing", function()
  loop:pause()
  local held = value(looped)
  frame(2)
  check_eq(value(looped), held)
  loop:stop()
  continue:stop()
end)
