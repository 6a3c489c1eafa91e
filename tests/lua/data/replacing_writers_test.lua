-- The writers that replace a file by renaming a new one over it replace only
-- a regular file: a link, what it points to, a device or pipe and a folder
-- at the name stay as they were, the write answers false and leaves no
-- file behind. A write whose data cannot reach the disk (a full disk: the
-- flush at close fails) is reported and replaces nothing.
local support = dofile("data/support.lua")
local dir, cleanup = support.sandbox()
local FS = KAMOFileSystem

local function pixel()
  local image = KAMOImage.new()
  image:init(1, 1)
  image:setRGBA(0, 0, 1, 0, 0, 1)
  return image
end
local function bytes(text)
  local buffer = KAMODataBuffer.new()
  buffer:setString(text)
  return buffer
end

local writers = {
  { "KAMOImage:writePNG", function(path) return pixel():writePNG(path) end },
  { "KAMODataBuffer:save", function(path) return bytes("new"):save(path) end },
  { "KAMOSerializer.serializeToFile", function(path)
    KAMOSerializer.serializeToFile(path, { 1 })
    return nil
  end },
  { "KAMOSerializer:exportToFile", function(path)
    local serializer = KAMOSerializer.new()
    serializer:serialize({ 1 })
    serializer:exportToFile(path)
    return nil
  end },
  { "KAMOFileSystem.rename", function(path)
    support.write(dir .. "source.txt", "new")
    local renamed = FS.rename("source.txt", path)
    os.remove(dir .. "source.txt")
    return renamed
  end },
}

-- What stands at the name, made fresh for each writer.
local targets = {
  { "a link to a file", "ln -s victim.txt target" },
  { "a dangling link", "ln -s missing.txt target" },
  { "a pipe", "mkfifo target" },
  { "a folder", "mkdir target" },
}

local function listing()
  local names = {}
  for name in lfs.dir(dir) do names[#names + 1] = name end
  table.sort(names)
  return table.concat(names, " ")
end

test("the writers replace a regular file and leave anything else at the name as it was", function()
  for _, writer in ipairs(writers) do
    for _, target in ipairs(targets) do
      local label = writer[1] .. " over " .. target[1]
      support.write(dir .. "victim.txt", "victim")
      support.shell(dir, target[2])
      local mode = lfs.symlinkattributes(dir .. "target", "mode")
      local before = listing()
      local log, result = support.logged(writer[2], "target")
      check(not result, label .. ": answers false")
      check(log ~= "", label .. ": logged")
      check_eq(lfs.symlinkattributes(dir .. "target", "mode"), mode, label .. ": left in place")
      check_eq(support.read(dir .. "victim.txt"), "victim", label .. ": the link's target is untouched")
      check_eq(listing(), before, label .. ": no file left behind")
      support.shell(dir, "rm -rf target victim.txt")
    end
    -- A regular file is replaced.
    support.write(dir .. "target", "old")
    local log, result = support.logged(writer[2], "target")
    check(result ~= false, writer[1] .. ": replaces a regular file")
    check(support.read(dir .. "target") ~= "old", writer[1] .. ": the file is new")
    check_eq(log, "", writer[1] .. ": logs nothing")
    os.remove(dir .. "target")
  end
end)

test("a file stream's close says whether the data reached the file", function()
  local full = KAMOFileStream.new()
  check(full:open("/dev/full", KAMOFileStream.WRITE))
  check_eq(full:write("bytes"), 5, "buffered")
  check_eq(full:close(), false, "the flush at close fails on a full disk")
  local plain = KAMOFileStream.new()
  check(plain:open("plain.txt", KAMOFileStream.READ_WRITE_NEW))
  plain:write("bytes")
  check_eq(plain:close(), true)
end)

-- The writers with a disk that takes no byte (a file size limit of 0): what
-- they write fits the buffer, so only the flush fails, and the old file
-- stays whole.
test("on a disk that takes no byte the writers answer false and the old file stays whole", function()
  local ffi = require("ffi")
  ffi.cdef([[
  struct kamo_writers_rlimit { unsigned long current; unsigned long maximum; };
  int getrlimit(int resource, struct kamo_writers_rlimit* limit);
  int setrlimit(int resource, const struct kamo_writers_rlimit* limit);
  typedef void (*kamo_writers_handler)(int);
  kamo_writers_handler signal(int number, kamo_writers_handler handler);
  ]])
  local RLIMIT_FSIZE, SIGXFSZ = 1, 25
  local limit = ffi.new("struct kamo_writers_rlimit")
  assert(ffi.C.getrlimit(RLIMIT_FSIZE, limit) == 0)
  local unlimited = limit.current
  local function withFullDisk(fn, ...)
    local previous = ffi.C.signal(SIGXFSZ, ffi.cast("kamo_writers_handler", 1))  -- ignored: the write fails instead
    limit.current = 0
    assert(ffi.C.setrlimit(RLIMIT_FSIZE, limit) == 0)
    local ok, result = pcall(fn, ...)
    limit.current = unlimited
    assert(ffi.C.setrlimit(RLIMIT_FSIZE, limit) == 0)
    ffi.C.signal(SIGXFSZ, previous)
    assert(ok, result)
    return result
  end
  for _, writer in ipairs(writers) do
    if writer[1] ~= "KAMOFileSystem.rename" then
      support.write(dir .. "old.bin", "old")
      local result = withFullDisk(writer[2], "old.bin")
      check(not result, writer[1] .. " on a full disk: answers false")
      check_eq(support.read(dir .. "old.bin"), "old", writer[1] .. " on a full disk: the old file stays whole")
      check_eq(listing(), ". .. old.bin plain.txt", writer[1] .. " on a full disk: no file left behind")
    end
  end
end)

cleanup()
