-- Data buffers: round trips through files and every coder, the rule that
-- lets each conversion take a string or a buffer, the load modes with files
-- made by gzip and zip, the C header text, and failures that change nothing.
local support = dofile("data/support.lua")
local B = KAMODataBuffer
local FS = KAMOFileSystem
local dir, cleanup = support.sandbox()

local function buffer(bytes)
  local b = B.new()
  if bytes then b:setString(bytes) end
  return b
end

math.randomseed(7)
local noise = {}
for i = 1, 5000 do noise[i] = string.char(math.random(0, 255)) end
local payloads = {
  { "one byte", "A" },
  { "zeros inside", "a\0b\0\0c" },
  { "text", string.rep("The lamp is lit. ", 400) },
  { "noise", table.concat(noise) },
}

test("the load modes keep their values", function()
  check_eq(B.NO_INFLATE, 0)
  check_eq(B.FORCE_INFLATE, 1)
  check_eq(B.INFLATE_ON_EXT, 2)
end)

-- Contents survive save and load, and every coder and its decoder, in place
-- and as strings, for raw deflate, zlib and gzip.
test("contents survive save and load, and every coder with its decoder", function()
  for _, case in ipairs(payloads) do
    local name, bytes = case[1], case[2]
    local b = buffer(bytes)
    check_eq(b:getSize(), #bytes, name)
    check(b:save("saved/" .. #bytes .. ".bin"), name)  -- missing folders are made
    local loaded = buffer("old")
    check(loaded:load("saved/" .. #bytes .. ".bin"), name)
    check_eq(loaded:getString(), bytes, name)

    for _, bits in ipairs({ -15, 15, 31 }) do
      local packed = B.deflate(bytes, 9, bits)
      check_eq(B.inflate(packed, bits), bytes, name .. " as a string, window bits " .. bits)
      b:deflate(6, bits)
      check_eq(b:getString(), B.deflate(bytes, 6, bits), name)
      b:inflate(bits)
      check_eq(b:getString(), bytes, name .. " in place, window bits " .. bits)
    end
    for _, coder in ipairs({ "base64", "hex" }) do
      local encoded = B[coder .. "Encode"](bytes)
      check_eq(B[coder .. "Decode"](encoded), bytes, name .. " " .. coder)
      b[coder .. "Encode"](b)
      check_eq(b:getString(), encoded, name .. " " .. coder)
      B[coder .. "Decode"](b)  -- the class function on a buffer works in place too
      check_eq(b:getString(), bytes, name .. " " .. coder)
    end
  end
end)

-- The dual rule: strings give results, buffers change, "" and other values
-- give nothing.
test("the dual rule: strings give results, buffers change, other values give nothing", function()
  check_eq(B.hexEncode("AB"), "4142")
  check_eq(B.hexEncode("\255"), "ff")
  check_eq(B.hexDecode("4a4B"), "JK")
  check_eq(B.base64Encode("ABCD"), "QUJDRA==")
  check_eq(B.base64Decode("QUJDRA=="), "ABCD")
  for _, fn in ipairs({ "base64Decode", "base64Encode", "hexDecode", "hexEncode", "deflate", "inflate" }) do
    check_eq(select("#", B[fn]("")), 0, fn .. " of an empty string")
    check_eq(select("#", B[fn](42)), 0, fn .. " of a number")
    local _, n = support.logged(function() return select("#", buffer("41")[fn](buffer("41"))) end)
    check_eq(n, 0, fn .. " on a buffer")
  end
  local b = buffer("kept")
  b:base64Decode("QUJD")  -- the text replaces the contents, decoded
  check_eq(b:getString(), "ABC")
  b:hexEncode("\1\2")
  check_eq(b:getString(), "0102")
  local zeros = buffer("a\0\0b")
  check_eq(zeros:getSize(), 4)
  check_eq(zeros:getString(), "a\0\0b")
  zeros:setString("")
  check_eq(zeros:getSize(), 0)
  zeros:setString("x")
  zeros:clear()
  check_eq(zeros:getString(), "")
end)

-- Input that does not convert is logged and changes nothing, in place or as
-- a string (which then gives no result).
test("input that does not convert is logged and changes nothing", function()
  local whole = B.deflate(string.rep("abc", 1000))
  local gzipped = B.deflate("hello", 9, 31)
  local bad = {
    { "inflate", "not deflate data", { -15 } },
    { "inflate", whole:sub(1, math.floor(#whole / 2)), { -15 }, "ends before" },
    { "inflate", gzipped:sub(1, #gzipped - 3), { -15 }, "ends before" },
    { "inflate", whole, { 15 } },  -- raw data read as zlib
    { "inflate", whole, { 99 }, "window bits 99" },
    { "deflate", "text", { 42 }, "level 42" },
    { "base64Decode", "QU J", {}, "byte 0x20 at 2 is not Base64" },
    { "base64Decode", "QUJDR", {}, "multiple of 4" },
    { "base64Decode", "QU=D", {}, "byte 0x3D at 2" },
    { "hexDecode", "414", {}, "odd number" },
    { "hexDecode", "4g", {}, "byte 0x67 at 1" },
  }
  for _, case in ipairs(bad) do
    local fn, input, args, reason = case[1], case[2], case[3], case[4] or "failed"
    local label = fn .. " of " .. string.format("%q", input:sub(1, 12))
    local text, count = support.logged(function() return select("#", B[fn](input, unpack(args))) end)
    check_eq(count, 0, label)
    check(text:find("DATABUFFER: " .. fn .. " failed", 1, true), label .. " logs: " .. text)
    check(text:find(reason, 1, true), label .. " says why: " .. text)
    local b = buffer(input)
    text = support.logged(function() b[fn](b, unpack(args)) end)
    check_eq(b:getString(), input, label .. " keeps the contents")
    check(text:find(reason, 1, true), label .. " in place says why: " .. text)
  end
  local b = buffer("kept")
  support.logged(function() b:hexDecode("zz") end)
  check_eq(b:getString(), "kept", "text at 2 that does not decode replaces nothing")
end)

test("load: the modes, the extension rule and the formats it meets", function()
  local plain = string.rep("row of tiles\n", 300)
  support.write(dir .. "plain.txt", plain)
  support.shell(dir, "gzip -9 -c plain.txt > plain.txt.gz && cp plain.txt.gz PLAIN.GZ && cp plain.txt.gz plain.dat")
  support.shell(dir, "cp plain.txt.gz plain.tgz && cat plain.txt.gz plain.txt.gz > twice.gz")
  support.shell(dir, "head -c 40 plain.txt.gz > cut.gz && zip -q real.zip plain.txt")
  -- Raw deflate and zlib data under archive and gzip names.
  local raw = buffer(plain)
  raw:deflate()
  raw:save("raw.zip")
  raw:save("raw.gz")
  local zlib = buffer(plain)
  zlib:deflate(9, 15)
  zlib:save("zlib.Zip")
  local gz = support.read(dir .. "plain.txt.gz")

  local loads = {
    -- file, mode, window bits, result, contents afterwards ("old": unchanged), log
    { "plain.txt", nil, nil, true, plain },
    { "plain.txt.gz", B.NO_INFLATE, nil, true, gz },
    { "plain.txt.gz", B.INFLATE_ON_EXT, nil, true, plain },  -- gzip whatever the window bits
    { "PLAIN.GZ", B.INFLATE_ON_EXT, nil, true, plain },
    { "plain.dat", B.INFLATE_ON_EXT, nil, true, gz },
    { "plain.tgz", B.INFLATE_ON_EXT, nil, true, gz },
    { "plain.dat", B.FORCE_INFLATE, 15, true, plain },
    { "twice.gz", B.INFLATE_ON_EXT, nil, true, plain .. plain },  -- gzip members one after another
    { "raw.zip", B.INFLATE_ON_EXT, nil, true, plain },
    { "raw.gz", B.INFLATE_ON_EXT, -15, true, plain },
    { "zlib.Zip", B.INFLATE_ON_EXT, 15, true, plain },
    { "real.zip", B.INFLATE_ON_EXT, nil, false, "old", "archives are mounted" },
    { "real.zip", B.FORCE_INFLATE, nil, false, "old", "archives are mounted" },
    { "real.zip", B.NO_INFLATE, nil, true, support.read(dir .. "real.zip") },
    { "plain.txt", B.FORCE_INFLATE, nil, false, "old", "not deflate data" },
    { "cut.gz", B.INFLATE_ON_EXT, nil, false, "old", "ends before" },
    { "missing.txt", nil, nil, false, "old" },
    { "saved", nil, nil, false, "old" },  -- a folder
    { "", nil, nil, false, "old" },
  }
  for _, case in ipairs(loads) do
    local file, mode, bits, result, contents, message = unpack(case, 1, 6)
    local label = string.format("load %q mode %s bits %s", file, tostring(mode), tostring(bits))
    local b = buffer("old")
    local text, loaded = support.logged(function() return b:load(file, mode, bits) end)
    check_eq(loaded, result, label)
    check(b:getString() == contents, label .. ": contents")
    if message then
      check(text:find("could not load '" .. file .. "': ", 1, true) and text:find(message, 1, true), label .. ": " .. text)
    else
      check_eq(text, "", label .. " logs nothing")
    end
  end
  local said = logged(function() check_eq(select("#", buffer():load()), 0, "load checks that a file name is given") end)
  check(said:find("Param type mismatch at position 2: expected a 'string' but got a 'nil'", 1, true), said)
end)

-- The C header text: a line holding a single byte last ends in the brace.
test("the C header text, and the names that pass into it", function()
  local function header(body, size)
    return string.format("#ifndef _d_H\n#define _d_H\n\n#define d_SIZE 0x%08X\n\nunsigned char d [] = {\n\t%s};\n\n#endif\n",
      size, body)
  end
  local function bytesFrom(first, last)
    local list = {}
    for i = first, last do list[#list + 1] = string.format("0x%02X,", i) end
    return table.concat(list, " ")
  end
  local function count(n)
    local list = {}
    for i = 0, n - 1 do list[#list + 1] = string.char(i) end
    return table.concat(list)
  end
  local headers = {
    { 0, nil, header("\n", 0) },
    { 1, nil, header("0x00,", 1) },
    { 12, nil, header(bytesFrom(0, 11) .. "\n", 12) },
    { 13, nil, header(bytesFrom(0, 11) .. "\n\t0x0C,", 13) },
    { 14, nil, header(bytesFrom(0, 11) .. "\n\t" .. bytesFrom(12, 13) .. "\n", 14) },
    { 14, 0, header(bytesFrom(0, 13) .. "\n", 14) },  -- 0 columns: one line
    { 1, 0, header("0x00,", 1) },
    { 3, 2, header(bytesFrom(0, 1) .. "\n\t0x02,", 3) },
  }
  for _, case in ipairs(headers) do
    local n, columns, expected = case[1], case[2], case[3]
    check_eq(B.toCppHeader(count(n), "d", columns), expected, n .. " bytes, columns " .. tostring(columns))
    check_eq(B.toCppHeader(buffer(count(n)), "d", columns), expected, n .. " bytes from a buffer")
  end
  check_eq(select("#", B.toCppHeader("abc")), 0, "no name")
  check_eq(select("#", B.toCppHeader(nil, "d")), 0, "no data")
  -- The name goes into C source: only C identifiers pass, from a string or a buffer.
  for _, name in ipairs({ "1st", "a b", "x;int y", "a-b", "na\195\175ve", "d\n#define x" }) do
    for _, data in ipairs({ "abc", buffer("abc") }) do
      local text, count = support.logged(function() return select("#", B.toCppHeader(data, name)) end)
      check_eq(count, 0, string.format("%q refused", name))
      check(text:find("toCppHeader failed", 1, true) and text:find(name, 1, true), "logged with the name: " .. text)
    end
  end
  for _, name in ipairs({ "_", "_x9", "Name_2", "z" }) do
    check(B.toCppHeader("a", name):find("unsigned char " .. name .. " []", 1, true), name .. " accepted")
  end
end)

-- A save that cannot be completed keeps the old file whole and leaves no
-- other file behind: the file size limit makes the writes fail.
test("a save that cannot be completed keeps the old file whole and leaves no other file", function()
  local ffi = require("ffi")
  ffi.cdef([[
  struct kamo_test_rlimit { unsigned long current; unsigned long maximum; };
  int getrlimit(int resource, struct kamo_test_rlimit* limit);
  int setrlimit(int resource, const struct kamo_test_rlimit* limit);
  typedef void (*kamo_test_handler)(int);
  kamo_test_handler signal(int number, kamo_test_handler handler);
  ]])
  local RLIMIT_FSIZE, SIGXFSZ = 1, 25
  assert(lfs.mkdir(dir .. "limited"))
  local old = string.rep("old save ", 100)
  support.write(dir .. "limited/save.bin", old)
  local limit = ffi.new("struct kamo_test_rlimit")
  assert(ffi.C.getrlimit(RLIMIT_FSIZE, limit) == 0)
  local unlimited = limit.current
  local previous = ffi.C.signal(SIGXFSZ, ffi.cast("kamo_test_handler", 1))  -- ignored: the write fails instead
  limit.current = 4096
  assert(ffi.C.setrlimit(RLIMIT_FSIZE, limit) == 0)
  local big = buffer(table.concat(noise) .. table.concat(noise))
  local ok, saved
  local said = logged(function() ok, saved = pcall(big.save, big, "limited/save.bin") end)
  limit.current = unlimited
  assert(ffi.C.setrlimit(RLIMIT_FSIZE, limit) == 0)
  ffi.C.signal(SIGXFSZ, previous)
  check(ok and saved == false, "the save fails")
  check(said:find("DATABUFFER: could not save 'limited/save.bin': short write", 1, true), said)
  check_eq(support.read(dir .. "limited/save.bin"), old, "the old file stays whole")
  check_eq(table.concat(FS.listFiles("limited"), ","), "save.bin", "no unfinished file is left")
  check(big:save("limited/save.bin"), "without the limit the save succeeds")
  check_eq(support.read(dir .. "limited/save.bin"), big:getString())
  check_eq(table.concat(FS.listFiles("limited"), ","), "save.bin")
end)

test("a save into a folder that is a file, or with no name, fails", function()
  check_eq(buffer("x"):save("plain.txt/inner"), false)
  check_eq(buffer("x"):save(""), false)
end)

cleanup()
