-- The same scene run twice for the same fixed steps ends with the same
-- attribute values: nothing in a step depends on the wall clock, on table
-- order or on what an earlier run left behind.
local clock = dofile("support/simclock.lua")
local frame = clock.frame

local E = KAMOEaseType
local VALUE, DOUBLED, COUNT = KAMOTestNode.ATTR_VALUE, KAMOTestNode.ATTR_DOUBLED, KAMOTestNode.ATTR_COUNT
local TEST_NODE_ATTRS = { VALUE, DOUBLED, COUNT, KAMOTestNode.ATTR_EXTRA }
local SCRIPT_NODE_ATTRS = { 0, 1 }
local STEPS = 200

local function curve(...)
  local points = { ... }
  local c = KAMOAnimCurve.new()
  c:reserveKeys(#points / 2)
  for i = 1, #points, 2 do c:setKey((i + 1) / 2, points[i], points[i + 1], E.SMOOTH) end
  return c
end

-- Timers, an anim, ease drivers, linked nodes, a script node and a coroutine,
-- all started; returns the actions, and the nodes whose attributes are
-- hashed with their attribute ids.
local function buildScene()
  local source, linked, eased = KAMOTestNode.new(), KAMOTestNode.new(), KAMOTestNode.new()
  linked:setAttrLink(VALUE, source, DOUBLED)

  local anim = KAMOAnim.new()
  anim:reserveLinks(1)
  anim:setLink(1, curve(0, 0, 0.7, 3, 1.3, -2), source, VALUE)
  anim:setMode(KAMOTimer.PING_PONG)
  anim:setSpeed(1.25)
  anim:start()

  local actions = { anim, eased:moveAttr(VALUE, 5, 1.1, E.SOFT_SMOOTH), eased:seekAttr(COUNT, 7, 2.3, E.SHARP_EASE_IN) }

  local script = KAMOScriptNode.new()
  script:reserveAttrs(2)
  script:setAttrLink(0, linked, VALUE)
  script:setCallback(function(self) self:setAttr(1, self:getAttr(0) * 0.5 + self:getAttr(1) * 0.25) end)
  actions[#actions + 1] = script:moveAttr(1, 4, 0.9, E.EASE_OUT)

  local thread = KAMOCoroutine.new()
  thread:run(function()
    for i = 1, 40 do
      eased:setAttr(COUNT, eased:getAttr(COUNT) + i)
      coroutine.yield()
    end
  end)
  actions[#actions + 1] = thread
  return actions, {
    { source, TEST_NODE_ATTRS }, { linked, TEST_NODE_ATTRS }, { eased, TEST_NODE_ATTRS }, { script, SCRIPT_NODE_ATTRS },
  }
end

-- A hash of every node's attributes after each step: FNV-1a over their text.
local function runScene()
  clock.restart(KAMOSim.LOOP_FLAGS_FIXED)
  local actions, nodes = buildScene()
  local hash = 2166136261
  for _ = 1, STEPS do
    frame(1)
    for _, entry in ipairs(nodes) do
      local node, attrs = entry[1], entry[2]
      for _, id in ipairs(attrs) do
        local text = string.format("%.9g;", node:getAttr(id))
        for i = 1, #text do hash = (bit.bxor(hash, text:byte(i)) * 16777619) % 4294967296 end
      end
    end
  end
  for _, action in ipairs(actions) do action:stop() end
  return hash
end

test("the same steps give the same attributes", function()
  local first = runScene()
  local second = runScene()
  check_eq(second, first)
end)

test("the hash sees a changed scene", function()
  local first = runScene()
  KAMOSim.setStep(clock.STEP * 2)
  local changed = runScene()
  KAMOSim.setStep(clock.STEP)
  check(changed ~= first, "a longer step changes the values")
end)
