-- Script nodes: attributes chosen by the script, the recompute callback, and
-- links to a timer.
local clock = dofile("support/simclock.lua")
local list = clock.list
local frame = clock.frame
frame(0)

test("reserved attributes start at 0; one past them is refused", function()
  local node = KAMOScriptNode.new()
  check_eq(KAMOScriptNode.EVENT_UPDATE, 0)
  node:reserveAttrs(3)
  check_eq(node:getAttr(2), 0)
  local said = logged(function() check_eq(select("#", node:getAttr(3)), 0) end)
  check(said:find("No such attribute", 1, true), said)
  check_eq(node:getAttr(KAMOTimer.ATTR_TIME + 1), 0, "only the index counts")
end)

test("setAttr schedules the callback once; reserving again zeroes the attributes", function()
  local node = KAMOScriptNode.new()
  node:reserveAttrs(3)
  local seen = {}
  node:setCallback(function(self)
    check_eq(self, node)
    seen[#seen + 1] = self:getAttr(0)
  end)
  node:setAttr(0, 5)
  node:setAttr(1, 6)
  frame(1)
  check_eq(list(seen), "5")
  frame(1)
  check_eq(list(seen), "5", "not scheduled again")
  node:reserveAttrs(2)
  check_eq(node:getAttr(0), 0)
  node:scheduleUpdate()
  frame(1)
  check_eq(list(seen), "5,0", "the callback stays")
end)

test("linked to a timer's time the node follows it each step", function()
  local node = KAMOScriptNode.new()
  node:reserveAttrs(2)
  local timer = KAMOTimer.new()
  timer:setSpeed(16)
  timer:setMode(KAMOTimer.LOOP)
  node:setAttrLink(1, timer, KAMOTimer.ATTR_TIME)
  local seen = {}
  node:setCallback(function(self) seen[#seen + 1] = self:getAttr(1) end)
  timer:start()
  for _ = 1, 5 do frame(1) end
  timer:stop()
  check_eq(list(seen), "0,0.25,0.5,0.75,0", "the first from the link itself, then every step")
end)

test("an ease driver moves a script node's attribute", function()
  local eased = KAMOScriptNode.new()
  eased:reserveAttrs(1)
  local driver = eased:moveAttr(0, 3, 4 * clock.STEP, KAMOEaseType.LINEAR)
  for _ = 1, 5 do frame(1) end
  check_eq(eased:getAttr(0), 3)
  check(not driver:isActive())
end)
