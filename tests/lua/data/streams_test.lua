-- Script streams: typed round trips and the format language, reads and
-- writes with sizes and counts that scripts get wrong, the stream kinds over
-- data buffers, files and memory, copying between streams, Base64 and
-- deflate readers and writers, and hash writers against published vectors.
local support = dofile("data/support.lua")
local B = KAMODataBuffer
local dir, cleanup = support.sandbox()

local function mem(bytes)
  local m = KAMOMemStream.new()
  assert(m:open())
  if bytes then
    m:write(bytes)
    m:seek(0)
  end
  return m
end

local function pack(...) return { n = select("#", ...), ... } end

local function hex(bytes)
  return (bytes:gsub(".", function(c) return string.format("%02x", c:byte()) end))
end

check_eq(KAMOMemStream.SEEK_SET, 0)
check_eq(KAMOFileStream.SEEK_CUR, 1)
check_eq(KAMOHashWriter.SEEK_END, 2)
check_eq(KAMOMemStream.DEFAULT_CHUNK_SIZE, 2048)
check_eq(KAMOStreamReader.DEFAULT_WBITS, -15)
check_eq(KAMOStreamWriter.DEFAULT_LEVEL, 9)
check_eq(KAMOFileStream.READ_WRITE_NEW, 4)

test("typed values round trip, least significant byte first", function()
  local cases = {
    -- suffix, values written, bytes, values read back
    { "8", { -1, 127, 200 }, "ff7fc8", { -1, 127, -56 } },
    { "U8", { 255, 300, -1 }, "ff2cff", { 255, 44, 255 } },
    { "16", { -2, 40000 }, "feff409c", { -2, -25536 } },
    { "U16", { 513, 70000 }, "01027011", { 513, 4464 } },
    { "32", { -1, 2 ^ 31 }, "ffffffff00000080", { -1, -2 ^ 31 } },
    { "U32", { 4294967295, -1, 16909060 }, "ffffffffffffffff04030201", { 4294967295, 4294967295, 16909060 } },
    { "Float", { 1, -2.5 }, "0000803f000020c0", { 1, -2.5 } },
    { "Double", { 2, 0.1 }, "0000000000000040" .. "9a9999999999b93f", { 2, 0.1 } },
  }
  for _, case in ipairs(cases) do
    local suffix, values, bytes, back = case[1], case[2], case[3], case[4]
    local m = mem()
    check_eq(m["write" .. suffix](m, unpack(values)), #bytes / 2, suffix)
    check_eq(hex(m:getString()), bytes, suffix)
    m:seek(0)
    local read = pack(m["read" .. suffix](m, #values + 1))
    check_eq(read.n, #values + 2, suffix .. " gives count values and the byte count")
    for i, v in ipairs(back) do check_eq(read[i], v, suffix .. " value " .. i) end
    check_eq(read[#values + 1], nil, suffix .. " past the end")
    check_eq(read[#values + 2], #bytes / 2, suffix .. " bytes read")
  end
  local m = mem("\1\2\3")
  local r = pack(m:readU16(2))
  check(r[1] == 513 and r[2] == nil and r[3] == 3, "a short read ends the values but counts its byte")
  check_eq(mem():writeU8("text", nil, true), 3, "what is not a number is written as 0")
end)

test("the format language", function()
  local m = mem("\1\254\255\0\0\128\63" .. "\0\0\0\0\0\0\0\64")
  local r = pack(m:readFormat("u8,s16,f,d"))
  check(r.n == 5 and r[1] == 1 and r[2] == -2 and r[3] == 1 and r[4] == 2 and r[5] == 15, "the four values and 15")
  local cases = {
    -- format, bytes, result count, values read then the byte count
    { "8,8", "\200", 3, { -56, nil, 1 } },
    { "u8u8", "\1\2", 3, { 1, 2, 2 } },
    { "u16 u32", "\1\0\2\0\0\0", 3, { 1, 2, 6 } },
    { "u8,,,u8", "\1\2", 3, { 1, 2, 2 } },
    { "xyz", "\1", 1, { 0 } },
    { "u", "\1", 1, { 0 } },
    { "", "\1", 1, { 0 } },
    { "u1", "\1\2", 2, { 513, 2 } },  -- a lone "1" at the end is still 16 bits
    { "3d", "\1\0\0\0", 2, { 1, 4 } },  -- the "d" is skipped as the 32's second digit
  }
  for _, case in ipairs(cases) do
    local format, bytes, n, want = case[1], case[2], case[3], case[4]
    local got = pack(mem(bytes):readFormat(format))
    check_eq(got.n, n, format)
    for i = 1, n do check_eq(got[i], want[i], format .. " result " .. i) end
  end
  -- Arguments after the format come back first.
  local extra = pack(mem("\7"):readFormat("u8", "extra", false))
  check(extra.n == 4 and extra[1] == "extra" and extra[2] == false and extra[3] == 7 and extra[4] == 1,
    "extra arguments, then 7 and 1")

  local out = mem()
  check_eq(out:writeFormat("u8,s16,f,d", 1, -2, 1, 2), 15)
  check_eq(hex(out:getString()), "01feff0000803f0000000000000040")
  local b = B.new()
  b:setString("xyz")
  local s = KAMODataBufferStream.new()
  s:open(b)
  check_eq(s:writeFormat("u16,u16,u8", 0x4141, 0x4242, 0x43), 3, "writeFormat stops at its first short write")
  check_eq(b:getString(), "AAB")
end)

test("sizes and counts that scripts get wrong", function()
  local m = mem("0123456789")
  local bytes, n = m:read(4294967295)
  check(bytes == "0123456789" and n == 10, "a huge size reads what there is")
  check_eq(select("#", m:read(0)), 2)
  check_eq(m:read(0), nil)
  local w = mem()
  check_eq(w:write("abc", 100), 3, "never past the string")
  check_eq(w:write("abcdef", 2), 2)
  check_eq(w:getString(), "abcab")

  local text, count = support.logged(function() return select("#", m:read8(1e7)) end)
  check_eq(count, 0, "too many values are refused")
  check(text:find("10000000 values asked for", 1, true), text)
  text, count = support.logged(function() return select("#", m:readFormat(string.rep("u8", 100000))) end)
  check_eq(count, 0)
  check(text:find("100000 values asked for", 1, true), text)
  m:seek(0)
  check_eq(select("#", m:readU8(500)), 501, "a count the stack holds is read")
end)

test("closed streams read and write nothing", function()
  for _, class in ipairs({ KAMOMemStream, KAMODataBufferStream, KAMOFileStream, KAMOStreamReader, KAMOStreamWriter }) do
    local s = class.new()
    local name = class.getClassName()
    check_eq(select("#", s:getCursor()), 0, name)
    check_eq(select("#", s:getLength()), 0, name)
    check_eq(select("#", s:write("abc")), 0, name)
    local r = pack(s:read())
    check(r.n == 2 and r[1] == nil and r[2] == 0, name)
    r = pack(s:read16(3))
    check(r.n == 4 and r[1] == nil and r[4] == 0, name)
    check_eq(s:writeU32(1, 2), 0, name)
    check_eq(s:writeFormat("u8", 1), 0, name)
    check_eq(s:writeStream(mem("x")), 0, name)
    s:seek(4)
    s:flush()
  end
end)

test("data-buffer streams follow their buffer and never grow it", function()
  local b = B.new()
  b:setString("abcdef")
  local s = KAMODataBufferStream.new()
  check_eq(s:open(b), true)
  check_eq(s:getLength(), 6)
  s:seek(4)
  check_eq(s:write("XYZ"), 2, "writes stop at the buffer's size")
  check_eq(b:getString(), "abcdXY")
  b:setString("12")
  check_eq(s:read(), nil, "the cursor is past the new end")
  s:seek(0)
  check_eq(s:read(), "12")
  s:close()
  check_eq(select("#", s:getLength()), 0)
  local text, n = support.logged(function() return select("#", s:open(mem())) end)
  check_eq(n, 0, "a stream is no data buffer")
  check(text:find("Bad cast", 1, true))
  -- A stream keeps its buffer alive after scripts drop it.
  s:open(B.new())
  KAMOSim.forceGC()
  KAMOTestSim.update()
  check_eq(s:write("x"), 0)
  check_eq(s:getLength(), 0)
end)

test("file streams", function()
  local F = KAMOFileStream
  local s = F.new()
  check_eq(s:open("missing.bin", F.READ), false)
  check_eq(s:getCursor(), 4294967295, "a failed open leaves a stream that reads nothing")
  check_eq(s:getLength(), 0)
  check_eq(s:read(4), nil)
  check(s:open("deep/er/new.bin", F.READ_WRITE_NEW), "folders are made")
  check_eq(s:writeU32(7, 8), 8)
  s:seek(0)
  local a, b2, n = s:readU32(2)
  check(a == 7 and b2 == 8 and n == 8)
  s:close()
  check_eq(#support.read(dir .. "deep/er/new.bin"), 8)
  check(s:open("deep/er/new.bin", F.APPEND))
  s:write("tail")
  s:close()
  check_eq(support.read(dir .. "deep/er/new.bin"):sub(9), "tail")
  check(s:open("deep/er/new.bin"))
  check_eq(s:getLength(), 12)
  check_eq(s:write("no"), 0, "READ opens for reading only")
end)

test("memory streams", function()
  local m = KAMOMemStream.new()
  check_eq(m:open(100, 0), false, "a chunk size of 0 leaves it closed")
  check_eq(select("#", m:getCursor()), 0)
  check_eq(m:open(10, 4), true)
  check_eq(select("#", m:getString()), 0, "nothing while empty")
  m:write("0123456789")
  m:seek(3)
  check_eq(m:getString(), "0123456789")
  check_eq(m:getCursor(), 3, "getString leaves the cursor")
  m:close()
  check_eq(select("#", m:getString()), 0)
end)

test("copying between streams", function()
  local source = mem("abcdefgh")
  source:seek(2)
  local target = mem()
  check_eq(target:writeStream(source, 0), 0, "a size of 0 copies nothing")
  check_eq(target:writeStream(source, 3), 3)
  check_eq(target:writeStream(source), 3, "the rest from the cursor on")
  check_eq(target:getString(), "cdefgh")
  local closed = KAMOMemStream.new()
  check_eq(target:writeStream(closed), 0)
  local text, n = support.logged(function() return target:writeStream(target) end)
  check_eq(n, 0, "a stream does not copy into itself")
  check(text:find("would read from or write to itself", 1, true), text)
end)

test("Base64 and deflate readers and writers", function()
  local m = mem()
  local w = KAMOStreamWriter.new()
  check_eq(w:openBase64(m), true)
  check_eq(w:write("ABCD"), 4)
  w:close()
  check_eq(m:getString(), "QUJDRA==", "close writes the padded last group")

  local r = KAMOStreamReader.new()
  check_eq(r:openBase64(mem("QUJDRA==")), true)
  check_eq(r:read(), "ABCD")

  local text = string.rep("a deflated line\n", 300)
  local packed = mem()
  check(w:openDeflate(packed, 6))
  w:write(text)
  local before = packed:getString() or ""
  check(B.inflate(before) ~= text, "the end of the deflate stream waits for close")
  w:close()
  check_eq(B.inflate(packed:getString()), text)
  packed:seek(0)
  check_eq(r:openDeflate(packed), true)
  local none, zero = r:read()
  check(none == nil and zero == 0, "a fresh deflate reader knows no length: a size must be given")
  check_eq(r:read(#text), text)

  -- A writer dropped by scripts still writes its tail.
  local target = mem()
  local dropped = KAMOStreamWriter.new()
  dropped:openDeflate(target)
  dropped:write(text)
  dropped = nil
  KAMOSim.forceGC()
  KAMOTestSim.update()
  check_eq(B.inflate(target:getString()), text)

  check_eq(r:openBase64(KAMOMemStream.new()), false, "a closed source")
  check_eq(select("#", r:getLength()), 0, "and the reader acts closed")
  local log, n = support.logged(function() return select("#", r:openBase64(B.new())) end)
  check_eq(n, 0, "no stream, no result")
  check(log:find("Bad cast", 1, true))
end)

test("filters never reach what the stream below has freed", function()
  local m = mem("QUJDRA==")
  local r = KAMOStreamReader.new()
  r:openBase64(m)
  m:close()
  check_eq(r:read(4), nil, "the source closed under the reader")
  m:open()
  m:write("RUZH")
  m:seek(0)
  r:read(3)  -- whatever the decoder makes of the reopened source, from live memory
  check_eq(r:openBase64(m), true)
  check_eq(r:read(3), "EFG")

  -- A reader over a reader whose own filter is replaced.
  local inner = KAMOStreamReader.new()
  inner:openBase64(mem("UVVKRFJBPT0="))  -- "QUJDRA==" encoded again
  local outer = KAMOStreamReader.new()
  outer:openBase64(inner)
  check_eq(outer:read(2), "AB")
  inner:openBase64(mem(""))
  outer:read(2)  -- at most what the outer reader still holds decoded
  inner:close()
  outer:seek(8)
  check_eq(outer:read(2), nil, "nothing comes through a closed inner stream")

  local text, opened = support.logged(function() return inner:openBase64(outer) end)
  check_eq(opened, false, "a reader over a reader over itself")
  check(text:find("would read from or write to itself", 1, true), text)
  check_eq(outer:openBase64(outer), false)
end)

test("hash writers against published vectors", function()
  local abc = {
    { "openMD5", "900150983cd24fb0d6963f7d28e17f72" },
    { "openSHA1", "a9993e364706816aba3e25717850c26c9cd0d89d" },
    { "openSHA224", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7" },
    { "openSHA256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
    { "openSHA384", "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7" },
    { "openSHA512", "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
      .. "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f" },
    { "openWhirlpool", "4e2448a4c6f486bb16b6562c73b4020bf3043e3a731bce721ae1b303d97e6d4c"
      .. "7181eebdb6c57e277d0e34957114cbd6c797fc9d95d8b582d225292076d4eef5" },
  }
  for _, case in ipairs(abc) do
    local h = KAMOHashWriter.new()
    check_eq(h[case[1]](h), true, case[1])
    check_eq(h:write("abc"), 3, case[1])
    check_eq(h:getHashHex(), case[2], case[1] .. " of abc")
    h:close()
    check_eq(h:getHashHex(), case[2], case[1] .. " after close")
    check_eq(hex(h:getHash()), case[2], case[1] .. " raw")
  end
  local md5 = KAMOHashWriter.new()
  md5:openMD5()
  md5:write("abc")
  md5:close()
  check_eq(md5:getHashBase64(), "kAFQmDzST7DWlj99KOF/cg==")
  check_eq(md5:getChecksum(), 0)

  for _, method in ipairs({ "openCRC32", "openCRC32b" }) do
    local h = KAMOHashWriter.new()
    h[method](h)
    h:write("12345")
    h:write("6789")
    check_eq(h:getChecksum(), 0xCBF43926, method .. " check value")
    check_eq(h:getHashHex(), "cbf43926", method)
  end
  local adler = KAMOHashWriter.new()
  adler:openAdler32()
  adler:write("Wikipedia")
  check_eq(adler:getChecksum(), 0x11E60398)

  local hmacs = {
    { "openMD5", string.rep("\11", 16), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d" },  -- RFC 2202
    { "openSHA1", string.rep("\11", 20), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00" },
    { "openSHA256", string.rep("\11", 20), "Hi There",  -- RFC 4231
      "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7" },
    { "openSHA256", "Jefe", "what do ya want for nothing?",
      "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843" },
  }
  for i, case in ipairs(hmacs) do
    local h = KAMOHashWriter.new()
    h[case[1]](h)
    h:setHMACKey(case[2])
    h:write(case[3])
    check_eq(h:getHashHex(), case[4], "HMAC case " .. i)
  end

  local fresh = KAMOHashWriter.new()
  check_eq(select("#", fresh:getHashHex()), 0, "nothing before the first open")
  check_eq(select("#", fresh:getChecksum()), 0)
  fresh:close()

  -- Bytes pass on to a target; copies and typed writes hash too.
  local target = mem()
  local h = KAMOHashWriter.new()
  h:openSHA1(target)
  check_eq(h:writeStream(mem("ab")), 2)
  h:writeU8(99)
  check_eq(h:getHashHex(), "a9993e364706816aba3e25717850c26c9cd0d89d")
  check_eq(target:getString(), "abc")
  check_eq(h:write("more"), 0, "a finished hash takes nothing")
end)

cleanup()
