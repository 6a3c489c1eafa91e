-- An action tree far deeper than the native stack could recurse: a chain of
-- 70000 actions builds from the top down in linear time, runs to its leaf,
-- unwinds in one step and frees, as a shallow one does.
local clock = dofile("support/simclock.lua")
local frame = clock.frame
frame(0)

local DEPTH = 70000
do
  local chain = { KAMOAction.new() }
  for i = 2, DEPTH do
    chain[i] = i == DEPTH and KAMOTestAction.new() or KAMOAction.new()
    chain[i - 1]:addChild(chain[i])
    chain[i - 1]:setAutoStop(false)
  end
  local root, leaf = chain[1], chain[DEPTH]
  leaf:setAutoStop(false)
  local steps = {}
  leaf:setListener(KAMOTestAction.EVENT_TEST_UPDATE, function(_, step) steps[#steps + 1] = step / clock.STEP end)
  root:throttle(0.5)
  root:start()
  frame(1)
  frame(1)
  check_eq(clock.list(steps), "0,0.5", "the leaf ran in both steps, under its root's throttle")

  -- Cycles are still refused, however deep the descendant.
  local said = logged(function() root:attach(leaf) end)
  check(root:isActive() and leaf:isActive(), "attaching the root under its leaf is refused")
  check(said:find("it is the action itself or its descendant", 1, true), said)

  -- Once the leaf is done, each action is done after its child: the whole
  -- chain goes in one step, from the bottom up.
  local stopped = {}
  root:setListener(KAMOAction.EVENT_STOP, function() stopped[#stopped + 1] = "root" end)
  leaf:setListener(KAMOAction.EVENT_STOP, function() stopped[#stopped + 1] = "leaf" end)
  for _, action in ipairs(chain) do action:setAutoStop(true) end
  frame(1)
  check_eq(clock.list(stopped), "leaf,root")
  check(not root:isActive() and not chain[DEPTH / 2]:isActive())
end

-- Made top first, the chain is collected bottom first: each action is kept
-- by its parent until the root goes, which then lets go of the whole chain.
KAMOSim.forceGC()
frame(1)
