-- Background tasks as scripts meet them: tasks on two task threads publish
-- on the main thread in the order they finished, latent ones within the
-- time budget of one update; a plain queue runs nothing; loadAsync and
-- saveAsync round trips, their failures and inflation on either thread;
-- names taken against the working directory of the call; a task thread
-- collected while its worker is busy.
local support = dofile("data/support.lua")
local B = KAMODataBuffer
local Task = KAMOTestTask
local dir, cleanup = support.sandbox()

local function update() KAMOTestSim.update() end

-- Waits (without sleeping) until count tasks are finished, then publishes them.
local function publish(count)
  check(Task.waitForFinished(count), "tasks finished in time")
  update()
end

local function gated(queue, log, name, latent)
  local t = Task.new()
  check(t:start(queue, function() log[#log + 1] = name end, latent, name))
  return t
end

test("tasks of two threads publish in the order they finished", function()
  local a, b = KAMOTaskThread.new(), KAMOTaskThread.new()
  local log = {}
  local tasks = { gated(a, log, "a1"), gated(b, log, "b1"), gated(a, log, "a2"), gated(b, log, "b2") }
  update()
  check_eq(#log, 0, "nothing is published before it finished")
  check_eq(tasks[1]:start(b), false, "a task in flight does not start again")
  for i, name in ipairs({ "b1", "a1", "b2", "a2" }) do
    Task.openGate(name)
    check(Task.waitForFinished(i))
  end
  update()
  check_eq(table.concat(log, " "), "b1 a1 b2 a2")
  update()
  check_eq(#log, 4, "each task publishes once")
  Task.closeGates()
end)

test("ten tasks finished before one update all publish in it", function()
  local thread = KAMOTaskThread.new()
  local log = {}
  for i = 1, 10 do
    local t = Task.new()
    t:start(thread, function() log[#log + 1] = i end)
  end
  publish(10)
  check_eq(table.concat(log, ","), "1,2,3,4,5,6,7,8,9,10")
end)

test("latent tasks publish while the update's budget of 0.1 s lasts", function()
  KAMOTestSim.setClock(100)
  local thread = KAMOTaskThread.new()
  local log = {}
  -- Each publish takes 0.04 s of the test clock; the immediate one 0.05 s.
  local function costly(name, seconds, latent)
    local t = Task.new()
    t:start(thread, function()
      log[#log + 1] = name
      KAMOTestSim.advanceClock(seconds)
    end, latent)
  end
  for i = 1, 4 do costly("L" .. i, 0.04, true) end
  publish(4)
  check_eq(table.concat(log, " "), "L1 L2 L3", "started at 0, 0.04 and 0.08 s; none at 0.12 s")
  update()
  check_eq(table.concat(log, " "), "L1 L2 L3 L4")

  log = {}
  costly("I", 0.05, false)
  costly("L5", 0.04, true)
  costly("L6", 0.04, true)
  publish(3)
  check_eq(table.concat(log, " "), "I L5 L6", "immediate time counts against the budget")
  log = {}
  costly("I2", 0.11, false)
  costly("L7", 0.04, true)
  publish(2)
  check_eq(table.concat(log, " "), "I2", "no latent task starts once 0.1 s have passed")
  update()
  check_eq(table.concat(log, " "), "I2 L7")
  KAMOTestSim.useRealClock()
end)

test("a plain task queue never runs its tasks", function()
  local queue = KAMOTaskQueue.new()
  local ran = false
  local t = Task.new()
  check(t:start(queue, function() ran = true end))
  local b = B.new()
  support.write(dir .. "plain.txt", "bytes")
  local called = false
  local io = b:loadAsync("plain.txt", queue, function() called = true end)
  check_eq(io:getClassName(), "KAMODataIOTask")
  for _ = 1, 5 do update() end
  check(not ran and not called)
  check_eq(b:getSize(), 0)
end)

test("loadAsync and saveAsync round trips", function()
  local thread = KAMOTaskThread.new()
  local bytes = "line one\0line two\n" .. string.rep("x", 70000)
  local source = B.new()
  source:setString(bytes)
  local saved
  local task = source:saveAsync("out/async.bin", thread, function(...) saved = { ... } end)
  check_eq(task:getClassName(), "KAMODataIOTask")
  check_eq(saved, nil, "callbacks wait for an update")
  publish(1)
  check(saved[1] == source and saved[2] == true, "save callback gets the buffer and true")
  check_eq(support.read(dir .. "out/async.bin"), bytes)

  local target = B.new()
  target:setString("old")
  local loaded
  target:loadAsync("out/async.bin", thread, function(...) loaded = { select("#", ...), ... } end)
  publish(1)
  check_eq(loaded[1], 2)
  check(loaded[2] == target and loaded[3] == true)
  check_eq(target:getString(), bytes)

  -- Without a callback the work is done all the same.
  source:setString("quiet")
  source:saveAsync("quiet.txt", thread)
  publish(1)
  check_eq(support.read(dir .. "quiet.txt"), "quiet")
end)

test("failed loads and saves call back with false and change nothing", function()
  local thread = KAMOTaskThread.new()
  local b = B.new()
  b:setString("kept")
  local results = {}
  b:loadAsync("missing.txt", thread, function(buffer, ok) results[#results + 1] = ok end)
  support.write(dir .. "plain.gz", "not deflate data")
  local text = support.logged(function()
    b:loadAsync("plain.gz", thread, function(buffer, ok) results[#results + 1] = ok end, B.INFLATE_ON_EXT, true)
    b:loadAsync("plain.gz", thread, function(buffer, ok) results[#results + 1] = ok end, B.INFLATE_ON_EXT, false)
    b:saveAsync("plain.gz/inside", thread, function(buffer, ok) results[#results + 1] = ok end)
    publish(4)
  end)
  check_eq(#results, 4)
  for i = 1, 4 do check_eq(results[i], false, "task " .. i) end
  check_eq(b:getString(), "kept")
  check(text:find("could not load '" .. dir .. "plain.gz'", 1, true), text)
  check_eq(select(2, text:gsub("could not load", "")), 2, "the two inflations are logged")

  -- A failed read never inflates the buffer's old contents, even when they would inflate.
  local packed = B.deflate("would inflate")
  b:setString(packed)
  local ok
  b:loadAsync("missing.gz", thread, function(_, result) ok = result end, B.FORCE_INFLATE, false)
  publish(1)
  check_eq(ok, false)
  check_eq(b:getString(), packed)
end)

test("inflation on the task thread or on the main thread", function()
  local thread = KAMOTaskThread.new()
  local bytes = string.rep("inflate me ", 500)
  support.write(dir .. "data.gz", B.deflate(bytes, 9, 31))
  support.write(dir .. "raw.bin", B.deflate(bytes))
  local cases = {
    { "data.gz", B.INFLATE_ON_EXT, true, 31 },
    { "data.gz", B.INFLATE_ON_EXT, false, 31 },
    { "raw.bin", B.FORCE_INFLATE, true },
    { "raw.bin", B.FORCE_INFLATE, false },
  }
  for i, case in ipairs(cases) do
    local b = B.new()
    local ok
    b:loadAsync(case[1], thread, function(_, result) ok = result end, case[2], case[3], case[4])
    publish(1)
    check(ok, "case " .. i)
    check_eq(b:getString(), bytes, "case " .. i)
  end
  local b = B.new()
  b:loadAsync("raw.bin", thread, nil, B.INFLATE_ON_EXT)
  publish(1)
  check_eq(b:getString(), B.deflate(bytes), "no inflation for a name without the extension")
end)

test("names are taken against the working directory of the call", function()
  local thread = KAMOTaskThread.new()
  support.write(dir .. "here.txt", "first folder")
  lfs.mkdir(dir .. "other")
  support.write(dir .. "other/here.txt", "second folder")
  local log = {}
  gated(thread, log, "hold")  -- the worker waits until the folder has changed
  local b = B.new()
  b:loadAsync("here.txt", thread)
  assert(KAMOFileSystem.setWorkingDirectory(dir .. "other"))
  Task.openGate("hold")
  publish(2)
  assert(KAMOFileSystem.setWorkingDirectory(dir))
  check_eq(b:getString(), "first folder")
  Task.closeGates()
end)

test("a buffer filled while a stream is open over it", function()
  local thread = KAMOTaskThread.new()
  local b = B.new()
  b:setString("short")
  local s = KAMODataBufferStream.new()
  check(s:open(b))
  check_eq(s:read(2), "sh")
  support.write(dir .. "long.txt", string.rep("L", 5000))
  b:loadAsync("long.txt", thread)
  publish(1)
  check_eq(s:getLength(), 5000, "the stream sees the new bytes")
  check_eq(s:read(3), "LLL")
  b:setString("")
  check_eq(s:read(10), nil, "and never the freed ones")
  s:close()
end)

test("a task thread collected while its worker is busy", function()
  local log = {}
  local thread = KAMOTaskThread.new()
  local busy = gated(thread, log, "never opened")
  local waiting = gated(thread, log, "waiting too")
  check(Task.waitAtGate("never opened"), "the worker runs the first task")
  thread = nil
  KAMOSim.forceGC()
  update()  -- the collection stops the worker: the busy task gives up
  check_eq(table.concat(log, " "), "never opened", "the busy task is published, the waiting one dropped")
  check(busy:wasCancelled())
  update()
  check_eq(#log, 1)
  check(waiting)
  Task.closeGates()
end)

test("tasks refuse new, and need a task queue", function()
  local text, n = support.logged(function() return select("#", KAMODataIOTask.new()) end)
  check_eq(n, 0)
  check(text:find("Method 'new' is unsupported.", 1, true))
  local b = B.new()
  local _, m = support.logged(function() return select("#", b:loadAsync("x", KAMOMemStream.new(), print)) end)
  check_eq(m, 0, "a stream is no queue")
  local text2, k = support.logged(function() return select("#", b:saveAsync("x", B.new())) end)
  check_eq(k, 0)
  check(text2:find("Bad cast at position 3", 1, true), text2)
end)

cleanup()
