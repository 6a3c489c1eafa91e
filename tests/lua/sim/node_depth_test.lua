-- A node graph far deeper than the native stack could recurse: chains of
-- 100000 nodes, each pulling its value from the one before, build in linear
-- time, schedule and recompute as a short chain does.
local clock = dofile("support/simclock.lua")
local frame = clock.frame
local N = KAMOTestNode
local VALUE = N.ATTR_VALUE
frame(0)

local LENGTH = 100000
local nodes = {}
for i = 1, LENGTH do nodes[i] = N.new() end
local updates = 0
nodes[LENGTH / 2]:setListener(N.EVENT_UPDATE, function() updates = updates + 1 end)

-- Ways to link the same nodes into one chain.
local chains = {
  { "linked in order, idle", function()
    for i = 2, LENGTH do nodes[i]:setAttrLink(VALUE, nodes[i - 1], VALUE) end
  end },
  { "scheduled first, then linked in order", function()
    for i = 1, LENGTH do nodes[i]:scheduleUpdate() end
    for i = 2, LENGTH do nodes[i]:setAttrLink(VALUE, nodes[i - 1], VALUE) end
  end },
  -- Listed last to first and linked from the end: every node comes before
  -- its source, so each recomputation first brings its source up to date.
  { "scheduled backwards, linked from the end", function()
    for i = LENGTH, 1, -1 do nodes[i]:scheduleUpdate() end
    for i = LENGTH, 2, -1 do nodes[i]:setAttrLink(VALUE, nodes[i - 1], VALUE) end
  end },
}
for n, case in ipairs(chains) do
  local name, link = case[1], case[2]
  test(name, function()
    link()
    updates = 0
    nodes[1]:setAttr(VALUE, n)
    frame(1)
    check_eq(nodes[LENGTH]:getAttr(VALUE), n, name)
    check_eq(updates, 1, name .. ": recomputed once")
    if n == 1 then
      -- Scheduling the last idle node lists every source before it.
      nodes[LENGTH]:scheduleUpdate()
      nodes[1]:setAttr(VALUE, -n)
      frame(1)
      check_eq(nodes[LENGTH]:getAttr(VALUE), -n, name .. ", scheduled from the end")
    end
  end)
  for i = 2, LENGTH do nodes[i]:clearAttrLink(VALUE) end
  frame(1)
end
