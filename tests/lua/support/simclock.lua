-- The engine clock driven by hand for the simulation tests: it moves only when
-- a test moves it, in steps of 1/64 s, a length binary floats hold exactly,
-- so step counts never depend on rounding.
local clock = { STEP = 1 / 64 }
-- Small enough for times kept as 32-bit floats (touch records) to stay exact.
local now = 1000

KAMOSim.setStep(clock.STEP)
KAMOTestSim.setClock(now)

-- Moves the clock on by a number of steps (also from inside an update).
function clock.advance(steps)
  now = now + steps * clock.STEP
  KAMOTestSim.setClock(now)
end

-- One frame of the given length in steps, then one engine update.
function clock.frame(steps)
  clock.advance(steps or 0)
  KAMOTestSim.update()
end

-- Back to the default loop flags with a clock reset: the update it makes
-- runs the zero-length step and forgets every backlog.
function clock.restart(flags)
  KAMOSim.clearLoopFlags()
  KAMOSim.setLoopFlags((flags or KAMOSim.LOOP_FLAGS_DEFAULT) + KAMOSim.SIM_LOOP_RESET_CLOCK)
  now = math.floor(now) + 1
  clock.frame(0)
end

-- A started action that records the step of each of its updates.
function clock.recorder()
  local recorder = { steps = {} }
  local action = KAMOTestAction.new()
  action:setAutoStop(false)
  action:setListener(KAMOTestAction.EVENT_TEST_UPDATE, function(_, step) recorder.steps[#recorder.steps + 1] = step end)
  action:start()
  recorder.action = action
  -- The steps recorded since the last call, in units of the step.
  function recorder.take()
    local taken = {}
    for i, step in ipairs(recorder.steps) do taken[i] = step / clock.STEP end
    recorder.steps = {}
    return taken
  end
  return recorder
end

-- "a,b,c" of a list, for comparing lists in one check.
function clock.list(values)
  local parts = {}
  for i, v in ipairs(values) do parts[i] = tostring(v) end
  return table.concat(parts, ",")
end

return clock
