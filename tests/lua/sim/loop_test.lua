-- The simulation loop: steps per update under each set of loop flags, the
-- zero-length first step, budgets, timer-error snapping, pause and resume,
-- the frame rate, and the script interface around them.
local clock = dofile("support/simclock.lua")
local list = clock.list
local frame = clock.frame
local Sim = KAMOSim
-- The steps the tree runs, as the cases take them; the cases run in order
-- on one clock.
local recorder = clock.recorder()
-- The loop flags by short names.
local F = {
  force = Sim.SIM_LOOP_FORCE_STEP, boost = Sim.SIM_LOOP_ALLOW_BOOST, spin = Sim.SIM_LOOP_ALLOW_SPIN,
  noDeficit = Sim.SIM_LOOP_NO_DEFICIT, noSurplus = Sim.SIM_LOOP_NO_SURPLUS, long = 32, soak = Sim.SIM_LOOP_ALLOW_SOAK,
}

test("the constants, and the long-delay flag that scripts get no name for", function()
  check_eq(Sim.LOOP_FLAGS_DEFAULT, 36)
  check_eq(Sim.LOOP_FLAGS_FIXED, 25)
  check_eq(Sim.LOOP_FLAGS_MULTISTEP, 20)
  check_eq(Sim.LOOP_FLAGS_SOAK, 160)
  check_eq(Sim.SIM_LOOP_LONG_DELAY, nil)
  check_eq(Sim.DEFAULT_STEPS_PER_SECOND, 60)
  check_eq(Sim.getLoopFlags(), 36)
end)

test("the first update runs one zero-length step", function()
  frame(5)
  check_eq(list(recorder.take()), "0", "first update: one zero-length step")
  check_eq(Sim.getElapsedTime(), 0)
end)

test("the frame rate is the average of the last 30 frames' rates", function()
  for _ = 1, 30 do frame(1) end
  check_near(Sim.getPerformance(), 64, 1e-3, "after 30 frames of 1/64 s")
  frame(2)
  check_near(Sim.getPerformance(), (29 * 64 + 32) / 30, 1e-3, "one frame of 1/32 s among them")
  check_eq(Sim.getElapsedFrames(), 32)
  check_eq(Sim.getElapsedTime(), 32 / 64)
  recorder.take()
end)

-- Steps per update, each case from a fresh clock: flags, then frames of the
-- given lengths (in steps), then the steps each of those frames ran.
test("the steps per update under each set of loop flags", function()
  local cases = {
    { "default: whole steps due", F.spin + F.long, { 2, 0.5, 0.5, 5 }, { "1,1", "", "1", "1,1,1,1,1" } },
    { "default: a backlog over 10 steps runs one and drops the rest", F.spin + F.long, { 30, 1 }, { "1", "1" } },
    { "long delay alone: one step per update, the backlog stays", F.long, { 3, 0 }, { "1", "1" } },
    { "no deficit drops what is still due", F.long + F.noDeficit, { 3, 0 }, { "1", "" } },
    { "boost: one step covering everything due", F.spin + F.long + F.boost, { 5, 3 }, { "5", "1,1,1" } },
    { "fixed: exactly one step per update", Sim.LOOP_FLAGS_FIXED, { 0, 3, 0.5 }, { "1", "1", "1" } },
    { "forced steps without no-surplus run ahead", F.force + F.spin, { 0, 2 }, { "1", "1" } },
    { "no surplus gives the time back", F.force + F.spin + F.noSurplus, { 0, 2 }, { "1", "1,1" } },
    { "no flags: one step per update when one is due", 0, { 3, 0.5 }, { "1", "1" } },
  }
  for _, case in ipairs(cases) do
    local name, flags, frames, expected = case[1], case[2], case[3], case[4]
    clock.restart(flags)
    recorder.take()
    for i, length in ipairs(frames) do
      frame(length)
      check_eq(list(recorder.take()), expected[i], name .. ", frame " .. i)
    end
  end
end)

-- The step multiplier: three passes per fixed-step call, three steps off the gap.
test("the step multiplier runs passes per call, bounded per update", function()
  clock.restart()
  recorder.take()
  Sim.setStepMultiplier(3)
  frame(3)
  check_eq(list(recorder.take()), "1,1,1")
  frame(1)
  check_eq(list(recorder.take()), "1,1,1", "one step due still runs a call of three")
  frame(1)
  check_eq(list(recorder.take()), "", "and time has to catch up")
  Sim.setStepMultiplier(0)
  frame(4)
  check_eq(list(recorder.take()), "", "a multiplier of 0 runs nothing and does not hang")
  -- One update runs at most 10000 steps, however large the multiplier: the
  -- update returns.
  clock.restart(Sim.LOOP_FLAGS_FIXED)
  recorder.take()
  for _, case in ipairs({ { 2 ^ 32 - 1, 10000 }, { 10001, 10000 }, { 10000, 10000 }, { 4, 4 } }) do
    Sim.setStepMultiplier(case[1])
    frame(1)
    check_eq(#recorder.take(), case[2], "multiplier " .. case[1])
  end
  Sim.setStepMultiplier(2 ^ 32 - 1)
  clock.restart()
  recorder.take()
  frame(3)
  check_eq(#recorder.take(), 10000, "spinning stops at the bound too")
  clock.restart()
  Sim.setStepMultiplier()
  check_eq(Sim.DEFAULT_STEP_MULTIPLIER, 1)
end)

-- The CPU budget: steps stop once the processor time they took (here the
-- clock moved by 3/4 of a step per step) uses up budget x step.
test("the CPU budget stops the steps once used up", function()
  clock.restart()
  recorder.take()
  local costly = KAMOTestAction.new()
  costly:setAutoStop(false)
  costly:setListener(KAMOTestAction.EVENT_TEST_UPDATE, function() clock.advance(0.75) end)
  costly:start()
  frame(0)
  recorder.take()
  frame(8)
  check_eq(#recorder.take(), 3, "budget of 2 steps: 2 - 0.75 - 0.75 - 0.75 < 0 after three")
  Sim.setCpuBudget(1)
  clock.restart()
  recorder.take()
  frame(8)
  check_eq(#recorder.take(), 2, "budget of 1 step")
  Sim.setCpuBudget()
  costly:stop()
end)

test("timer-error snapping counts intervals near whole steps as whole", function()
  local snapCases = { { 0, 1.95, 1 }, { 0.1, 1.95, 2 }, { 0.1, 1.05, 1 }, { 0.1, 1.5, 1 } }
  for _, case in ipairs(snapCases) do
    Sim.setTimerError(case[1])
    clock.restart(Sim.LOOP_FLAGS_DEFAULT + F.noDeficit)
    recorder.take()
    frame(case[2])
    check_eq(#recorder.take(), case[3], "timer error " .. case[1] .. ", interval " .. case[2])
  end
  Sim.setTimerError()
end)

-- Pause and resume: paused updates run nothing; resuming goes through the
-- start state, so the paused time is not made up.
test("pause and resume: the paused time is not made up", function()
  clock.restart()
  recorder.take()
  local events = {}
  Sim.setListener(Sim.EVENT_PAUSE, function() events[#events + 1] = "pause" end)
  Sim.setListener(Sim.EVENT_RESUME, function() events[#events + 1] = "resume" end)
  check(Sim.getListener(Sim.EVENT_PAUSE) ~= nil)
  Sim.pauseTimer(false)
  check_eq(list(events), "", "resuming a running clock fires nothing")
  Sim.pauseTimer()
  Sim.pauseTimer(true)
  frame(5)
  check_eq(list(recorder.take()), "", "nothing runs while paused")
  Sim.pauseTimer(false)
  frame(2)
  check_eq(list(recorder.take()), "0", "after a resume: one zero-length step")
  check_eq(list(events), "pause,pause,resume")
  frame(1)
  check_eq(list(recorder.take()), "1")
  Sim.setListener(Sim.EVENT_PAUSE, nil)
end)

test("soaking sleeps away the rest of the budget", function()
  KAMOTestSim.useRealClock()
  Sim.setStep(1 / 60)
  Sim.clearLoopFlags()
  Sim.setLoopFlags(Sim.LOOP_FLAGS_SOAK + Sim.SIM_LOOP_RESET_CLOCK)
  local before = Sim.getDeviceTime()
  KAMOTestSim.update()
  check(Sim.getDeviceTime() - before >= 0.010, "an update with soak took at least budget - step - 2 ms")
  Sim.setStep(clock.STEP)
  clock.restart(Sim.LOOP_FLAGS_SOAK)
  recorder.take()
  frame(1)
  check_eq(#recorder.take(), 1, "a clock that stands still does not keep the soak waiting")
  clock.restart()
  recorder.take()
end)

test("step conversions, setStep and the loop flag masks", function()
  check_eq(Sim.getStep(), 1 / 64)
  check_eq(Sim.framesToTime(3), 3 / 64)
  check_eq(Sim.timeToFrames(0.5), 32)
  local said = logged(function() check_eq(select("#", Sim.framesToTime("x")), 0, "a failed check returns nothing") end)
  check(said:find("Param type mismatch at position 1: expected a 'number' but got a 'string'", 1, true), said)
  Sim.setStep(1 / 64)
  check_eq(Sim.getStep(), 1 / 64)
  Sim.setLoopFlags()
  check_eq(Sim.getLoopFlags(), 36, "setLoopFlags() adds nothing")
  Sim.clearLoopFlags(4)
  check_eq(Sim.getLoopFlags(), 32)
  Sim.clearLoopFlags()
  check_eq(Sim.getLoopFlags(), 0, "clearLoopFlags() clears every flag")
  Sim.setLoopFlags(Sim.LOOP_FLAGS_DEFAULT)
end)

test("the memory figures in bytes, kilobytes and plain numbers", function()
  local bytes = Sim.getMemoryUsage()
  local kilo = Sim.getMemoryUsage("kB")
  local number = Sim.getMemoryUsage(5)
  check(bytes.lua > 10000 and bytes.total == bytes.lua + bytes.texture, "lua and total in bytes")
  check_eq(bytes.texture, 0)
  check(math.abs(kilo.lua - bytes.lua / 1024) < 4, "k divides by 1024")
  check(number.lua > 10000, "a number argument divides by 1")
  check(bytes._sys_rss > 0 and bytes._sys_vs >= bytes._sys_rss, "process figures")
  check(bytes._sys_vs > 2 ^ 20, "the process size is not wrapped to 32 bits")
  check(bytes._luagc_count >= 0 and bytes._luagc_count < 1024)
end)

test("the collector belongs to the simulation: collectgarbage only warns", function()
  check_eq(select("#", collectgarbage("count")), 0)
  local T = KAMOTestObject
  local live = T.getLiveCount()
  do T.new() end
  check_eq(T.getLiveCount(), live + 1)
  Sim.forceGC()
  frame(0)
  check_eq(T.getLiveCount(), live, "forceGC collects at the start of the next update")
  Sim.setGCActive(false)
  Sim.setGCStep(100)
  frame(1)
  Sim.setGCActive(true)
  Sim.setGCStep()
end)

test("the host's window callbacks", function()
  KAMOTestSim.clearWindowCallbacks()
  local width, height = KAMOTestSim.getViewSize()
  Sim.openWindow("none", 100, 50)
  check_eq(list({ KAMOTestSim.getViewSize() }), list({ width, height }), "no callback: nothing, not even the size")
  KAMOTestSim.recordWindowCalls()
  Sim.openWindow("title", 200, 100)
  local said = logged(function() Sim.openWindow(5) end)
  check(said:find("Param type mismatch at position 1: expected a 'string' but got a 'number'", 1, true), said)
  Sim.enterFullscreenMode()
  Sim.exitFullscreenMode()
  check_eq(list(KAMOTestSim.getWindowCalls()), "open title 200x100,enter,exit")
  check_eq(list({ KAMOTestSim.getViewSize() }), "200,100", "the size is set before the window opens")
  KAMOTestSim.clearWindowCallbacks()
end)

test("setTraceback takes its function from the calling state, a coroutine too", function()
  local reported
  local co = coroutine.create(function() Sim.setTraceback(function(message) reported = message end) end)
  assert(coroutine.resume(co))
  local failing = KAMOAction.new()
  failing:setListener(KAMOAction.EVENT_STOP, function() error("stop listener failed") end)
  failing:start()
  failing:stop()
  check(reported and string.find(reported, "stop listener failed", 1, true), "reported through the traceback function")
  Sim.setTraceback()
  check_error(function() failing:start() failing:stop() end, "stop listener failed", "unprotected again")
end)
