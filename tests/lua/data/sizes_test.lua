-- Data that never ends or would not fit: whole-file loads, stream reads and
-- memory streams stop at the 1 GiB a data buffer holds, refuse with a logged
-- message naming what was refused, and leave what they would fill as it was.
local support = dofile("data/support.lua")
local B = KAMODataBuffer
local Task = KAMOTestTask
local dir, cleanup = support.sandbox()
local LIMIT = 1073741824

-- A file that says it is 3 GiB long without taking the room (a hole).
support.shell(dir, "truncate -s 3G huge.bin")
local huge = dir .. "huge.bin"

-- Each loader answers whether it loaded and leaves the old contents alone.
local loaders = {
  { "load", function(name)
    local b = B.new()
    b:setString("kept")
    return b:load(name), b:getString()
  end },
  { "loadAsync", function(name)
    local b = B.new()
    b:setString("kept")
    local thread = KAMOTaskThread.new()
    local loaded
    b:loadAsync(name, thread, function(_, ok) loaded = ok end)
    check(Task.waitForFinished(1), "the load finished in time")
    KAMOTestSim.update()
    return loaded, b:getString()
  end },
  { "KAMOTextBundle:load", function(name)
    local bundle = KAMOTextBundle.new()
    return bundle:load(name), "kept"
  end },
}

test("whole-file loads of devices and of more than 1 GiB are refused and logged, naming the file", function()
  local sources = { { "/dev/zero", "it is a device, not a file" }, { huge, "larger than " .. LIMIT .. " bytes" } }
  for _, source in ipairs(sources) do
    for _, loader in ipairs(loaders) do
      local what = loader[1] .. " of " .. source[1]
      local log, loaded, contents = support.logged(loader[2], source[1])
      check_eq(loaded, false, what)
      check_eq(contents, "kept", what .. " changes nothing")
      check(log:find(source[1], 1, true) and log:find(source[2], 1, true), what .. ": " .. log)
    end
  end
end)

test("a stream read of more than 1 GiB is refused and logged; smaller reads are whole", function()
  local F = KAMOFileStream
  local file = F.new()
  check(file:open(huge, F.READ))
  local log, bytes, count = support.logged(file.read, file, 4294967295)
  check_eq(bytes, nil)
  check_eq(count, 0)
  check(log:find("more than " .. LIMIT .. " bytes", 1, true), log)
  local m = KAMOMemStream.new()
  check(m:open())
  m:write("small")
  m:seek(0)
  check_eq(m:read(4294967295), "small", "asking for more than a small stream holds reads it whole")
end)

test("memory streams reserve lazily and refuse more than 1 GiB", function()
  local m = KAMOMemStream.new()
  local log, opened = support.logged(m.open, m, 2 ^ 31)
  check_eq(opened, false)
  check(log:find("2147483648 bytes refused", 1, true), log)
  -- A reserve up to the limit takes no memory for bytes not yet written.
  for _ = 1, 3 do check(m:open(LIMIT)) end
  check_eq(m:write("abc"), 3)
  check_eq(m:getString(), "abc")
end)

cleanup()
