-- The action tree: auto-stop and EVENT_STOP, groups, throttles, pausing,
-- blocking, attaching, the root, and profiling.
local clock = dofile("support/simclock.lua")
local list = clock.list
local frame = clock.frame
frame(0)

local function clear(t) for k in pairs(t) do t[k] = nil end end

local function counter(name, log)
  local action = KAMOTestAction.new()
  action:setAutoStop(false)
  action:setListener(KAMOTestAction.EVENT_TEST_UPDATE, function(_, step)
    if log then log[#log + 1] = name .. "=" .. step / clock.STEP end
  end)
  return action
end

-- A plain action is done after its first update: detached, with EVENT_STOP,
-- in the step it first ran.
local stops = 0
local plain = KAMOAction.new()
plain:setListener(KAMOAction.EVENT_STOP, function(self) check(self == plain) stops = stops + 1 end)
check_eq(plain:start(), plain, "start returns self")
check(plain:isActive() and plain:isBusy() == false and plain:isDone(), "attached, done, so not busy")
frame(1)
check(not plain:isActive(), "detached after its first update")
check_eq(stops, 1)
plain:stop()
check_eq(stops, 1, "stopping a detached action fires nothing")

-- A group stays while it has children and goes in the pass its last child goes.
local group = KAMOAction.new()
local child = counter("child")
group:addChild(child)
group:start()
frame(1)
check(group:isActive() and group:isBusy())
child:setListener(KAMOTestAction.EVENT_TEST_UPDATE, function(self) self:stop() end)
frame(1)
check(not group:isActive() and not child:isActive(), "group gone with its last child, in the same step")
local keeper = KAMOAction.new()
keeper:setAutoStop()
keeper:start()
frame(1)
check(keeper:isActive(), "setAutoStop() keeps an empty group")
check_eq(keeper:clear(), keeper)
keeper:stop()

-- Throttles multiply down the tree; 0 freezes a subtree without pausing it.
local log = {}
local parent = counter("parent", log)
local inner = counter("inner", log)
parent:addChild(inner)
parent:throttle(0.5)
inner:throttle(2)
parent:start()
frame(1)
clear(log)
parent:setListener(KAMOTestAction.EVENT_TEST_UPDATE, function(_, step) log[#log + 1] = "parent=" .. step / clock.STEP end)
inner:setListener(KAMOTestAction.EVENT_TEST_UPDATE, function(_, step) log[#log + 1] = "inner=" .. step / clock.STEP end)
frame(1)
check_eq(list(log), "parent=0.5,inner=1")
parent:throttle(0)
clear(log)
frame(1)
check_eq(list(log), "parent=0,inner=0")
parent:throttle()
clear(log)
frame(1)
check_eq(list(log), "parent=1,inner=2")

-- Pausing skips the action with its subtree; pause() and pause(0) pause.
for _, case in ipairs({ { {}, true }, { { false }, false }, { { 0 }, true }, { { true }, true } }) do
  parent:pause(unpack(case[1]))
  clear(log)
  frame(1)
  check_eq(#log == 0, case[2], "pause(" .. tostring(case[1][1]) .. ")")
end
parent:pause(false)
parent:stop()

-- A paused action is started without OnStart; start clears paused after.
local quiet = counter("quiet")
quiet:pause()
quiet:start()
check_eq(quiet:getStartCount(), 0)
frame(1)
check_eq(quiet:getUpdateCount(), 1, "start unpaused it")
quiet:pause()
quiet:stop()
quiet:attach(KAMOActionMgr.getRoot())
check_eq(quiet:getStartCount(), 1, "stop cleared paused: the next attach starts it")
quiet:stop()

-- Attaching under itself or a descendant is refused (and logged), so the
-- tree never loops.
local a, b, c = counter("a"), counter("b"), counter("c")
a:addChild(b)
b:addChild(c)
a:start()
local said = logged(function()
  c:addChild(a)
  a:attach(c)
  a:attach(a)
  b:addChild(b)
end)
check_eq(select(2, said:gsub("it is the action itself or its descendant", "")), 4, said)
check(a:isActive() and b:isActive() and c:isActive(), "nothing moved")
frame(1)
check_eq(list({ a:getUpdateCount(), b:getUpdateCount(), c:getUpdateCount() }), "1,1,1")
c:attach(a)
frame(1)
check_eq(c:getUpdateCount(), 2, "moving to another parent keeps it running")
a:stop()
check(b:isActive() and not a:isActive(), "children stay with their detached parent")

-- Arguments that are not actions: a bad cast is reported, and taken as none.
local node = KAMOTestNode.new()
local loose = counter("loose")
said = logged(function()
  loose:start(node)
  check(loose:isActive(), "a node as parent: started under the root")
  check_eq(loose:addChild(node), loose)
end)
check_eq(select(2, said:gsub("Bad cast at position 2: unexpected 'KAMOTestNode'", "")), 2, said)
loose:stop()

-- Blocking: a blocked action is skipped with its subtree. Let go by its
-- blocker's stop, it keeps its pass and runs on with the full step; leaving
-- its blocker itself makes it new: step 0 in the next pass.
clear(log)
local blocker = counter("blocker")
local blocked = counter("blocked", log)
blocker:start()
blocked:start()
frame(1)
clear(log)
blocked:blockOn(blocker)
frame(1)
check_eq(list(log), "", "blocked")
blocker:stop()
check(not blocked:isBlocked(), "released by its blocker's stop")
frame(1)
check_eq(list(log), "blocked=1", "released silently: full step")
blocked:blockOn(blocker)
frame(1)
blocked:unblock()
clear(log)
frame(1)
check_eq(list(log), "blocked=0", "unblocked: new again")
blocked:stop()

-- The root: setRoot() leaves no tree; getRoot() makes a new, empty one.
local old = KAMOActionMgr.getRoot()
check_eq(KAMOActionMgr.getRoot(), old)
local orphan = counter("orphan")
orphan:start()
KAMOActionMgr.setRoot()
frame(1)
check_eq(orphan:getUpdateCount(), 0, "no root: nothing is updated")
local fresh = KAMOActionMgr.getRoot()
check(fresh ~= old)
orphan:start()
clear(log)
orphan:setListener(KAMOTestAction.EVENT_TEST_UPDATE, function(_, step) log[#log + 1] = step end)
frame(1)
check_eq(list(log), "0", "a new root runs its whole tree with step 0 first")
KAMOActionMgr.setRoot(old)
orphan:stop()

-- Profiling logs each update hook that takes 5 ms or more.
local path = os.tmpname()
KAMOLogMgr.openFile(path)
KAMOActionMgr.setProfilingEnabled(true)
KAMOLogMgr.setLogLevel(KAMOLogMgr.LOG_STATUS) -- profiling lines are status messages
local slow = counter("slow")
slow:setListener(KAMOTestAction.EVENT_TEST_UPDATE, function() clock.advance(0.006 * 64) end)
slow:start()
frame(1)
slow:setListener(KAMOTestAction.EVENT_TEST_UPDATE, function() clock.advance(0.004 * 64) end)
frame(1)
KAMOActionMgr.setProfilingEnabled(false)
KAMOLogMgr.closeFile()
slow:stop()
local file = io.open(path)
local text = file:read("*a")
file:close()
os.remove(path)
local _, lines = string.gsub(text, "KAMOAction::Update%(", "")
check_eq(lines, 1, text)
check(string.find(text, ": KAMOTestAction [KAMOTestAction]) step 0.00 ms took 6.00 ms", 1, true), text)
