-- PowerVR texture data: bytes that are no image but carry the PowerVR
-- version 2 header are kept by a texture loaded from a file, a data buffer or
-- a stream, and size it from the header; they are never uploaded, so a prop
-- showing such a texture draws as with an empty one. Hostile headers load
-- nothing they do not hold.
local decks = dofile("support/decks.lua")

local function u32(v)
  return string.char(v % 256, math.floor(v / 2 ^ 8) % 256, math.floor(v / 2 ^ 16) % 256, math.floor(v / 2 ^ 24) % 256)
end

-- A header (52 bytes, little-endian; height at 4, width at 8, data length at
-- 20, "PVR!" at 44), followed by data: length bytes unless given.
local function pvr(height, width, length, data)
  return u32(52) .. u32(height) .. u32(width) .. u32(0) .. u32(0x8018) .. u32(length) .. u32(4)
    .. string.rep(u32(0), 4) .. "PVR!" .. u32(1) .. (data or string.rep("\170", length))
end

local function size(texture) return table.concat({ texture:getSize() }, "x") end

-- A figure of the process's memory, in kilobytes: "VmHWM" the peak of its
-- resident memory, "VmRSS" its resident memory now.
local function memoryKB(field)
  local f = assert(io.open("/proc/self/status", "r"))
  local kb = tonumber(f:read("*a"):match(field .. ":%s*(%d+)"))
  f:close()
  return kb
end

-- The three forms: each loads the bytes into a new texture and returns it
-- with the name messages give the source.
local forms = {
  { "file", function(bytes)
    local path = os.tmpname()
    local f = assert(io.open(path, "wb"))
    f:write(bytes)
    f:close()
    local texture = KAMOTexture.new()
    texture:load(path)
    os.remove(path)
    return texture, path
  end },
  { "buffer", function(bytes)
    local buffer = KAMODataBuffer.new()
    buffer:setString(bytes)
    local texture = KAMOTexture.new()
    texture:load(buffer)
    return texture, "(texture from KAMODataBuffer)"
  end },
  { "stream", function(bytes)
    local stream = KAMOMemStream.new()
    stream:open()
    stream:write("skip" .. bytes)
    stream:seek(4) -- read from the cursor on
    local texture = KAMOTexture.new()
    texture:load(stream)
    texture.cursor = stream:getCursor() - 4
    return texture, "(texture from KAMOStream)"
  end },
}

test("PowerVR data through a file, a data buffer and a stream sizes the texture from its header", function()
  for _, form in ipairs(forms) do
    local texture
    local said = logged(function() texture = form[2](pvr(16, 32, 64) .. "trailing bytes") end)
    check_eq(said, "", form[1] .. ": kept quietly")
    check_eq(size(texture), "32x16", form[1] .. ": width at 8, height at 4")
    if texture.cursor then check_eq(texture.cursor, 52 + 64, "the stream form reads the block alone") end
  end
end)

-- What each form makes of a header: the size a stream or a buffer gives,
-- the size a file gives (a file is kept whole), and what each logs.
local cases = {
  { "the whole block", pvr(16, 32, 64), "32x16", "32x16" },
  { "the largest sides", pvr(0xFFFFFFFF, 0xFFFFFFFF, 0), "4294967295x4294967295", "4294967295x4294967295" },
  { "a block cut short", pvr(16, 32, 64, string.rep("x", 20)), "0x0", "32x16",
    "dropped: cut short: its header names 116 bytes, 72 arrived" },
  { "a length far beyond the bytes", pvr(2, 2, 1000000000, "data"), "0x0", "2x2",
    "dropped: cut short: its header names 1000000052 bytes, 56 arrived" },
  { "a length that overflows 32 bits with the header", pvr(1, 1, 0xFFFFFFFF, "data"), "0x0", "1x1",
    "dropped: its header names 4294967347 bytes, more than the 1073741824 bytes texture data may hold" },
  { "a header one byte short", pvr(2, 2, 0):sub(1, 51), "0x0", "0x0", "neither a PNG, a JPEG nor PowerVR data",
    "neither a PNG, a JPEG nor PowerVR data" },
  { "plain text", "hello, world", "0x0", "0x0", "neither a PNG, a JPEG nor PowerVR data",
    "neither a PNG, a JPEG nor PowerVR data" },
}

test("headers are trusted only as far as the bytes given reach", function()
  collectgarbage()
  local peak = memoryKB("VmHWM")
  for _, case in ipairs(cases) do
    local name, bytes, loaded, fromFile, message, fileMessage = unpack(case)
    for _, form in ipairs(forms) do
      local texture, source
      local said = logged(function() texture, source = form[2](bytes) end)
      local what = name .. " (" .. form[1] .. ")"
      local isFile = form[1] == "file"
      check_eq(size(texture), isFile and fromFile or loaded, what)
      local expected = message
      if isFile then expected = fileMessage end
      if expected then
        check(said:find(expected, 1, true) and said:find(source, 1, true), what .. " logs: " .. said)
      else
        check_eq(said, "", what)
      end
    end
  end
  check(memoryKB("VmHWM") - peak < 64 * 1024, "no header allocates what it claims")
end)

test("an image refuses PowerVR data, which only a texture keeps", function()
  local image = KAMOImage.new()
  local buffer = KAMODataBuffer.new()
  buffer:setString(pvr(4, 4, 8))
  local said = logged(function() check_eq(image:load(buffer), false) end)
  check(said:find("PowerVR data, which a texture keeps but an image cannot hold", 1, true), said)
end)

test("a prop showing PowerVR data draws as with an empty texture, and nothing is uploaded", function()
  -- The window's context re-arms every texture left: the file textures
  -- above, whose files are gone, go first.
  collectgarbage()
  decks.open("PowerVR data")
  KAMOGfxDevice.setClearColor(0.5, 0.5, 0.5, 1)
  local red = KAMOImage.new()
  red:init(2, 2, KAMOImage.COLOR_FMT_RGBA_8888)
  red:fillRect(0, 0, 2, 2, 1, 0, 0, 1)
  local redTexture = KAMOTexture.new()
  redTexture:load(red)
  local buffer = KAMODataBuffer.new()
  buffer:setString(pvr(16, 32, 64))
  local data = KAMOTexture.new()
  data:load(buffer)

  -- Red on the left, then the texture under test on the right: the red
  -- texture bound last must not show through.
  local function frameWith(texture)
    return decks.frame(decks.rect(0, 0, 32, 32, redTexture), decks.rect(32, 0, 64, 32, texture))
  end
  local empty = frameWith(KAMOTexture.new())
  local before = KAMOSim.getMemoryUsage().texture
  for round = 1, 2 do
    local frame = frameWith(data)
    check_eq(decks.colors(frame, { { 8, 8 }, { 40, 8 }, { 40, 40 } }), "red black 127,127,127", "round " .. round)
    local same = true
    for y = 0, decks.H - 1 do
      for x = 0, decks.W - 1 do
        same = same and decks.color(frame, x, y) == decks.color(empty, x, y)
      end
    end
    check(same, "round " .. round .. ": the frame of an empty texture")
  end
  check_eq(KAMOSim.getMemoryUsage().texture, before, "never uploaded")
  check_eq(size(data), "32x16", "still sized from its header")
  check_eq(data:softRelease(), false, "no GL texture to release")
end)

test("a file texture lets its PowerVR data go at the first bind: the file holds it", function()
  local MiB = 1024 * 1024
  local path = os.tmpname()
  local f = assert(io.open(path, "wb"))
  f:write(pvr(16, 32, 64 * MiB, ""))
  for _ = 1, 64 do f:write(string.rep("\170", MiB)) end
  f:close()
  collectgarbage()
  local before = memoryKB("VmRSS")
  local texture = KAMOTexture.new()
  texture:load(path)
  check(memoryKB("VmRSS") - before > 48 * 1024, "read whole at the load")
  decks.frame(decks.rect(0, 0, 32, 32, texture))
  local kept = memoryKB("VmRSS") - before
  check(kept < 16 * 1024, "freed after the first bind: " .. kept .. " KB kept")
  check_eq(size(texture), "32x16", "still sized from its header")
  os.remove(path)
end)

KAMOTestSim.pushQuit()
