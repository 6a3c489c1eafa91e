-- Script coroutines: arguments and yields, passes, blocking on an action,
-- stopping, errors, the current thread and the profiling text.
local clock = dofile("support/simclock.lua")
local list = clock.list
local frame = clock.frame
frame(0)

local STOP = KAMOAction.EVENT_STOP

-- The number of the frame being run, for telling steps apart.
local frameNo = 0
local function step()
  frameNo = frameNo + 1
  frame(1)
end

-- What the coroutines of a case write down; the cases run in order on one
-- clock.
local log, stops, reported = {}, {}, {}

test("outside the action update there is no current thread; a new coroutine is done", function()
  check_eq(select("#", KAMOCoroutine.currentThread()), 0, "no current thread outside the action update")
  local probe = KAMOCoroutine.new()
  check_eq(probe.resume, coroutine.resume)
  check_eq(probe.create, coroutine.create)
  check(probe:isDone(), "no thread: done")
end)

-- run(f, 1, 2): the first resume calls f(1, 2); each later resume returns the step from the yield.
test("run passes its arguments to the first resume; later resumes return the step", function()
  local got = {}
  local co = KAMOCoroutine.new()
  co:run(function(a, b)
    got[#got + 1] = a .. "+" .. b
    check_eq(KAMOCoroutine.currentThread(), co)
    while true do
      got[#got + 1] = coroutine.yield("ignored") / clock.STEP
    end
  end, 1, 2)
  check(co:isActive() and not co:isDone())
  step()
  check_eq(list(got), "1+2")
  step()
  frame(2)
  check_eq(list(got), "1+2,1,1,1")
  co:stop()
  check(co:isDone(), "stopped from outside: the thread is released at once")
end)

-- A coroutine started during the action update gets its first resume in the
-- next pass of the same step, and its starter runs on.
test("a coroutine started during the action update gets its first resume in the next pass", function()
  log = {}
  local outer = KAMOCoroutine.new()
  outer:run(function()
    coroutine.yield()
    local inner = KAMOCoroutine.new()
    inner:run(function(tag)
      log[#log + 1] = tag .. frameNo
      log[#log + 1] = "inner" .. coroutine.yield() / clock.STEP .. "@" .. frameNo
    end, "first@")
    log[#log + 1] = "outer@" .. frameNo
    coroutine.yield()
  end)
  frameNo = 0
  step()
  step()
  step()
  check_eq(list(log), "outer@2,first@2,inner1@3")
end)

-- blockOnAction: not resumed until the timer stops; then at its next due pass, with the full step.
test("blockOnAction waits for the action to stop, then resumes with the full step", function()
  log = {}
  local timer = KAMOTimer.new()
  timer:setSpan(3 * clock.STEP)
  local waiter = KAMOCoroutine.new()
  waiter:run(function()
    timer:start()
    log[#log + 1] = "block@" .. frameNo
    local s = KAMOCoroutine.blockOnAction(timer)
    log[#log + 1] = "back@" .. frameNo .. "+" .. s / clock.STEP
    check_eq(select("#", KAMOCoroutine.blockOnAction(timer)), 0, "a stopped timer does not block")
    log[#log + 1] = "done@" .. frameNo
  end)
  frameNo = 0
  for _ = 1, 6 do step() end
  check_eq(list(log), "block@1,back@5+1,done@5")
  check(not waiter:isActive())
  check_eq(select("#", KAMOCoroutine.blockOnAction(timer)), 0, "outside a coroutine nothing happens")
end)

-- Stopping itself: EVENT_STOP fires during the resume, and the thread is
-- released when the resume returns.
test("a coroutine stopping itself fires EVENT_STOP during the resume", function()
  stops = {}
  local quitter = KAMOCoroutine.new()
  quitter:setListener(STOP, function(self) stops[#stops + 1] = self:isActive() end)
  quitter:run(function()
    quitter:stop()
    stops[#stops + 1] = "after stop"
    coroutine.yield()
    stops[#stops + 1] = "never"
  end)
  step()
  step()
  check_eq(list(stops), "false,after stop")
  check(quitter:isDone() and not quitter:isActive())
end)

-- An error: reported with a traceback, EVENT_STOP fires, the coroutine is no
-- longer active (and keeps its ended thread, so it is not done).
test("an error is reported with a traceback and ends the coroutine", function()
  reported = {}
  KAMOSim.setTraceback(function(message) reported[#reported + 1] = message end)
  stops = {}
  local failing = KAMOCoroutine.new()
  failing:setListener(STOP, function() stops[#stops + 1] = "stop" end)
  failing:run(function()
    coroutine.yield()
    error("boom")
  end)
  step()
  check_eq(#reported, 0)
  step()
  check_eq(#reported, 1)
  check(string.find(reported[1], "coroutine_test.lua:%d+: boom"), reported[1])
  check_eq(list(stops), "stop")
  check(not failing:isActive() and not failing:isDone())
  step()
  check_eq(#reported, 1, "never resumed again")
end)

-- Runaway recursion fills the thread's stack: it ends with "stack overflow"
-- reported like any error, and neither the update nor the other coroutines
-- notice. The traceback function also gets the ended thread, for a traceback
-- of its own; one that fails itself is passed over.
test("runaway recursion ends its coroutine alone with \"stack overflow\"", function()
  reported = {}
  local threadTrace
  stops = {}
  local ticks = 0
  local ticker = KAMOCoroutine.new()
  ticker:run(function()
    while true do
      ticks = ticks + 1
      coroutine.yield()
    end
  end)
  local runaway = KAMOCoroutine.new()
  runaway:setListener(STOP, function() stops[#stops + 1] = "stop" end)
  runaway:run(function()
    coroutine.yield()
    local function f() return f() + 1 end
    f()
  end)
  for _, traceback in ipairs({
    function(message, thread)
      reported[#reported + 1] = message
      threadTrace = debug.traceback(thread)
    end,
    function(message)
      reported[#reported + 1] = message
      error("the traceback function fails too")
    end,
  }) do
    KAMOSim.setTraceback(traceback)
    local ticksBefore = ticks
    for _ = 1, 3 do
      clock.advance(1)
      check_eq(select("#", KAMOTestSim.update()), 0, "an update returns nothing")
    end
    check_eq(ticks - ticksBefore, 3, "the other coroutine went on")
    check_eq(list(stops), "stop")
    check(not runaway:isActive())
    check_eq(#reported, 1)
    check(string.find(reported[1], "stack overflow", 1, true), reported[1])
    check(string.find(threadTrace, "in function 'f'", 1, true), threadTrace)
    reported, stops = {}, {}
    runaway:run(function()
      coroutine.yield()
      local function f() return f() + 1 end
      f()
    end)
  end
  runaway:stop()
  ticker:stop()
  KAMOSim.setTraceback()
end)

-- An engine call into a failing listener, made from inside a coroutine,
-- ends that coroutine alone; the simulation runs on.
test("an engine call into a failing listener ends the calling coroutine alone", function()
  local victim = KAMOAction.new()
  victim:setAutoStop(false)
  victim:setListener(STOP, function() error("listener fails") end)
  victim:start()
  local recorder = clock.recorder()
  local reached = false
  local caller = KAMOCoroutine.new()
  caller:run(function()
    victim:stop()
    reached = true
  end)
  step()
  check(not reached and not caller:isActive() and not victim:isActive())
  recorder.take()
  step()
  check_eq(list(recorder.take()), "1")
  recorder.action:stop()
end)

-- Run again: a new thread replaces the ended one.
test("run again replaces the ended thread, also from its own script", function()
  local again = KAMOCoroutine.new()
  local runs = {}
  again:run(function(n) runs[#runs + 1] = n end, 1)
  step()
  again:run(function(n) runs[#runs + 1] = n end, 2)
  step()
  check_eq(list(runs), "1,2")
  -- Run again from its own script: the old thread ends, the new one starts next step.
  local rerun = KAMOCoroutine.new()
  rerun:run(function()
    runs[#runs + 1] = "old"
    rerun:run(function(tag) runs[#runs + 1] = tag end, "new")
  end)
  step()
  check_eq(list(runs), "1,2,old")
  step()
  check_eq(list(runs), "1,2,old,new")
  check(not rerun:isActive())
end)

test("the profiling line shows the function's kind, source and line", function()
  local path = os.tmpname()
  KAMOLogMgr.openFile(path)
  KAMOActionMgr.setThreadInfoEnabled(true)
  KAMOActionMgr.setProfilingEnabled(true)
  KAMOLogMgr.setLogLevel(KAMOLogMgr.LOG_STATUS) -- profiling lines are status messages
  local slow = KAMOCoroutine.new()
  local line = debug.getinfo(1, "l").currentline + 1
  slow:run(function() clock.advance(0.006 * 64) end)
  step()
  KAMOActionMgr.setProfilingEnabled(false)
  KAMOActionMgr.setThreadInfoEnabled(false)
  KAMOLogMgr.closeFile()
  local file = io.open(path)
  local text = file:read("*a")
  file:close()
  os.remove(path)
  check(string.find(text, "KAMOCoroutine [Lua:@", 1, true), text)
  check(string.find(text, "coroutine_test.lua:" .. line .. "]", 1, true), text)
end)
