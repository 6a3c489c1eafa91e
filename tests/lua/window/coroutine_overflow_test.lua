-- With the window's frame loop running, runaway recursion in one coroutine
-- ends that coroutine alone, reported as "stack overflow" with its traceback;
-- the other coroutines and the frame loop go on. The last one ends the
-- process from inside its thread.
KAMOSim.openWindow("coroutine overflow", 1024, 768)

local runaway = KAMOCoroutine.new()
runaway:run(function()
  coroutine.yield()
  local function f() return f() + 1 end
  f()
end)

local frames = 0
KAMOCoroutine.new():run(function()
  while frames < 5 do
    frames = frames + 1
    coroutine.yield()
  end
  -- A failed check here would only end this coroutine: the loop must end.
  if runaway:isActive() then
    print("the runaway coroutine is still active")
    os.exit(1)
  end
  print("frames went on")
  os.exit(0)
end)
