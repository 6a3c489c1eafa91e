-- Animation curves: values by wrap mode for the three value kinds, key
-- shapes, empty and unset curves, setKey's index checks, and curves as nodes.
local clock = dofile("support/simclock.lua")
local frame = clock.frame
frame(0)

local E = KAMOEaseType
local C = KAMOAnimCurve

test("the constants, one attribute id for every kind", function()
  check_eq(KAMOAnimCurveVec.ATTR_VALUE, C.ATTR_VALUE, "one attribute id for all kinds")
  check_eq(KAMOAnimCurveQuat.ATTR_TIME, C.ATTR_TIME)
  check_eq(C.CLAMP + C.WRAP + C.MIRROR + C.APPEND, 6)
end)

-- Keys 0 -> 10 at times 0 and 1, linear; the vector runs (0, 0, 0) -> (10, 20, -4)
-- and the rotation 0 -> 90 degrees about z.
local float = C.new()
float:reserveKeys(2)
float:setKey(1, 0, 0, E.LINEAR)
float:setKey(2, 1, 10, E.LINEAR)
local vec = KAMOAnimCurveVec.new()
vec:reserveKeys(2)
vec:setKey(1, 0, 0, 0, 0, E.LINEAR)
vec:setKey(2, 1, 10, 20, -4, E.LINEAR)
local quat = KAMOAnimCurveQuat.new()
quat:reserveKeys(2)
quat:setKey(1, 0, 0, 0, 0, E.LINEAR)
quat:setKey(2, 1, 0, 0, 90, E.LINEAR)

-- APPEND adds the range once per span; for a rotation the components add up,
-- which no longer is the rotation by the summed angle.
local function appendedAngle(fraction, cycles)
  local half = math.rad(45 * fraction)
  local w = math.cos(half) + cycles * (math.cos(math.rad(45)) - 1)
  local z = math.sin(half) + cycles * math.sin(math.rad(45))
  return math.deg(math.atan2(2 * w * z, 1 - 2 * z * z))
end

test("values by wrap mode for the three kinds; an unknown mode reads the first key", function()
  local wraps = {
    { C.CLAMP, { { 0.25, 2.5 }, { 3, 10 }, { -1, 0 } } },
    { C.WRAP, { { 1.25, 2.5 }, { -0.25, 7.5 }, { 3, 0 } } },
    { C.MIRROR, { { 1.25, 7.5 }, { -0.25, 2.5 }, { 2.25, 2.5 } } },
    { C.APPEND, { { 2.25, 22.5 }, { -0.75, -7.5 } } },
  }
  for _, case in ipairs(wraps) do
    local mode, points = case[1], case[2]
    float:setWrapMode(mode)
    vec:setWrapMode(mode)
    quat:setWrapMode(mode)
    for _, point in ipairs(points) do
      local t, value = point[1], point[2]
      local label = string.format("wrap %d at %g", mode, t)
      check_near(float:getValueAtTime(t), value, 1e-5, label)
      local x, y, z = vec:getValueAtTime(t)
      check_near(x, value, 1e-5, label)
      check_near(y, 2 * value, 1e-5, label)
      check_near(z, -0.4 * value, 1e-5, label)
      local ax, ay, az = quat:getValueAtTime(t)
      local angle = 9 * value
      if mode == C.APPEND then angle = appendedAngle(t - math.floor(t), math.floor(t)) end
      check_near(ax, 0, 1e-4, label)
      check_near(ay, 0, 1e-4, label)
      check_near(az, angle, 1e-4, label)
    end
  end
  float:setWrapMode(7)
  check_eq(float:getValueAtTime(0.5), 0, "an unknown wrap mode reads the first key")
  float:setWrapMode()
  check_eq(float:getLength(), 1)
end)

-- Key shapes: the weight blends the ease with a line; a FLAT key holds its
-- value until the next key's time.
test("the key weight blends the ease with a line; a FLAT key holds its value", function()
  local shaped = C.new()
  shaped:reserveKeys(2)
  shaped:setKey(1, 0, 0, E.SMOOTH)
  shaped:setKey(2, 1, 10)
  check_near(shaped:getValueAtTime(0.25), 0.3125, 1e-6, "SMOOTH with weight 1")
  shaped:setKey(1, 0, 0, E.SMOOTH, 0)
  check_near(shaped:getValueAtTime(0.25), 2.5, 1e-6, "weight 0 is linear")
  shaped:setKey(1, 0, 0, E.SMOOTH, 0.5)
  check_near(shaped:getValueAtTime(0.25), (2.5 + 0.3125) / 2, 1e-6)
  shaped:setKey(1, 0, 0, E.FLAT)
  check_eq(shaped:getValueAtTime(0.999), 0)
  check_eq(shaped:getValueAtTime(1), 10)
end)

test("one key gives its value everywhere, in every wrap mode", function()
  local single = KAMOAnimCurveVec.new()
  single:reserveKeys(1)
  single:setKey(1, 4, 1, 2, 3)
  for mode = 0, 4 do
    single:setWrapMode(mode)
    for _, t in ipairs({ -10, 4, 4.5, 100 }) do check_eq(table.concat({ single:getValueAtTime(t) }, ","), "1,2,3") end
  end
end)

test("no keys, or keys never set, give the kind's zero", function()
  for _, class in ipairs({ C, KAMOAnimCurveVec, KAMOAnimCurveQuat }) do
    local blank = class.new()
    check_eq(table.concat({ blank:getValueAtTime(0.5) }, ","), class == C and "0" or "0,0,0")
    check_eq(blank:getLength(), 0)
    blank:reserveKeys(3)
    for _, mode in ipairs({ C.CLAMP, C.WRAP, C.MIRROR, C.APPEND }) do
      blank:setWrapMode(mode)
      check_eq(table.concat({ blank:getValueAtTime(-2.5) }, ","), class == C and "0" or "0,0,0")
    end
  end
end)

-- setKey refuses indexes outside the reserved keys ("Nothing reserved" without any).
test("setKey refuses indexes outside the reserved keys", function()
  local bounded = C.new()
  local said = logged(function() bounded:setKey(1, 0, 5) end)
  check(said:find("Nothing reserved", 1, true), said)
  check_eq(bounded:getValueAtTime(0), 0, "no keys")
  bounded:reserveKeys(1)
  bounded:setKey(1, 0, 5)
  said = logged(function()
    bounded:setKey(0, 0, 6)
    bounded:setKey(2, 0, 7)
  end)
  check(said:find("Index 0 is out of acceptable range [1, 1]", 1, true), said)
  check(said:find("Index 2 is out of acceptable range [1, 1]", 1, true), said)
  check_eq(bounded:getValueAtTime(0), 5, "index 0 and 2 changed nothing")
  bounded:reserveKeys(1)
  check_eq(bounded:getValueAtTime(0), 0, "reserving again discards the keys")
end)

test("a curve as a node between a timer's time and another node's attribute", function()
  local timer = KAMOTimer.new()
  timer:setSpeed(16)
  local node = KAMOTestNode.new()
  float:setAttrLink(C.ATTR_TIME, timer, KAMOTimer.ATTR_TIME)
  node:setAttrLink(KAMOTestNode.ATTR_VALUE, float, C.ATTR_VALUE)
  timer:start()
  frame(1)
  frame(1)
  check_near(node:getAttr(KAMOTestNode.ATTR_VALUE), 2.5, 1e-6, "the curve's value at the timer's time")
  check_near(float:getAttr(C.ATTR_VALUE), 2.5, 1e-6)
  check_near(float:getAttr(C.ATTR_TIME), 0.25, 1e-6)
  frame(1)
  check_near(node:getAttr(KAMOTestNode.ATTR_VALUE), 5, 1e-6)
  timer:stop()
  float:setAttr(C.ATTR_TIME, 0.75)
  frame(1)
  check_near(float:getAttr(C.ATTR_VALUE), 7.5, 1e-6, "setAttr schedules the curve")
end)
