-- Textures on screen: loaded from a PNG file, a data buffer or an image,
-- drawn by a sprite prop and read back; sizes, filters, memory.
local S = KAMOTestSim
local decks = dofile("support/decks.lua")
decks.open("textures")

-- The pixel's channels, each as 0 or 255 when within 2 of it (premultiplying
-- on load may round a full channel down).
local function rgb(image, x, y)
  local channels = { image:getRGBA(x, y) }
  for i = 1, 3 do
    local c = math.floor(channels[i] * 255 + 0.5)
    if c <= 2 then c = 0 elseif c >= 253 then c = 255 end
    channels[i] = c
  end
  return table.concat(channels, ",", 1, 3)
end

-- Draws the texture over the window's left 32 x 32 pixels and grabs the frame.
local function show(texture)
  return decks.frame(decks.rect(0, 0, 32, 32, texture))
end

-- A 4 x 4 image: red top half, blue bottom half.
local function quarters()
  local image = KAMOImage.new()
  image:init(4, 4, KAMOImage.COLOR_FMT_RGBA_8888)
  for y = 0, 3 do
    for x = 0, 3 do
      if y < 2 then image:setRGBA(x, y, 1, 0, 0, 1) else image:setRGBA(x, y, 0, 0, 1, 1) end
    end
  end
  return image
end

test("a texture made from an image draws it upright and keeps its own copy", function()
  local image = quarters()
  local texture = KAMOTexture.new()
  texture:load(image)
  check_eq(table.concat({ texture:getSize() }, "x"), "4x4", "sized before any drawing")
  image:setRGBA(0, 0, 0, 1, 0, 1) -- later edits of the image do not reach the texture
  local frame = show(texture)
  check_eq(rgb(frame, 4, 4), "255,0,0")
  check_eq(rgb(frame, 4, 28), "0,0,255")
  check_eq(rgb(frame, 40, 4), "0,0,0", "only the quad")
  check_eq(texture:getAge(), 1, "bound in the last frame")
end)

test("a texture loaded from a PNG file, a data buffer and a stream", function()
  local path = os.tmpname() .. ".png"
  check(quarters():writePNG(path), "fixture written")
  local texture = KAMOTexture.new()
  texture:load(path)
  check_eq(table.concat({ texture:getSize() }, "x"), "4x4")
  local frame = show(texture)
  check_eq(rgb(frame, 4, 4), "255,0,0")
  check_eq(rgb(frame, 4, 28), "0,0,255")

  local buffer = KAMODataBuffer.new()
  check(buffer:load(path), "buffer loaded")
  local fromBuffer = KAMOTexture.new()
  fromBuffer:load(buffer)
  check_eq(rgb(show(fromBuffer), 4, 28), "0,0,255")

  local stream = KAMOFileStream.new()
  check(stream:open(path), "stream opened")
  local fromStream = KAMOTexture.new()
  fromStream:load(stream)
  check_eq(rgb(show(fromStream), 4, 28), "0,0,255")
  stream:close()
  fromStream:load(stream)
  check_eq(table.concat({ fromStream:getSize() }, "x"), "0x0", "a closed stream loads nothing")
  os.remove(path)
end)

test("missing files and foreign sources load nothing", function()
  local logName = os.tmpname()
  KAMOLogMgr.openFile(logName)
  local texture = KAMOTexture.new()
  check_eq(select("#", texture:load("no/such/texture.png")), 0)
  texture:load(42)
  texture:load(KAMOAction.new())
  KAMOLogMgr.closeFile()
  local f = assert(io.open(logName, "r"))
  local text = f:read("*a")
  f:close()
  os.remove(logName)
  local _, count = text:gsub("File not found: [^\n]*no/such/texture%.png", "")
  check_eq(count, 1, "one line naming the absolute path")
  check_eq(table.concat({ texture:getSize() }, "x"), "0x0")
  -- A sprite samples an empty unit: black, no picture.
  check_eq(rgb(show(texture), 4, 4), "0,0,0", "a texture without data draws no picture")
end)

test("the default texture stands in for an empty one", function()
  local fallback = KAMOTexture.new()
  fallback:load(quarters())
  check(KAMOGfxDevice.setDefaultTexture(fallback) == fallback)
  check_eq(rgb(show(KAMOTexture.new()), 4, 28), "0,0,255")
  local said = logged(function()
    check_eq(select("#", KAMOGfxDevice.setDefaultTexture("no/such/default.png")), 0, "nothing loads: no default")
  end)
  check(said:find("File not found: ", 1, true), said)
  check_eq(rgb(show(KAMOTexture.new()), 4, 28), "0,0,0", "the old default no longer shows through")
end)

test("release empties a texture; mipmapped uploads count every level", function()
  local before = KAMOSim.getMemoryUsage().texture
  local texture = KAMOTexture.new()
  texture:setFilter(KAMOTexture.GL_LINEAR_MIPMAP_LINEAR, KAMOTexture.GL_LINEAR)
  texture:load(quarters())
  show(texture)
  check_eq(KAMOSim.getMemoryUsage().texture - before, 64 + 16 + 4)
  texture:release()
  check_eq(table.concat({ texture:getSize() }, "x"), "0x0")
  check_eq(KAMOSim.getMemoryUsage().texture, before)
  check_eq(texture:softRelease(), false, "nothing to release")
end)

test("an image texture shows its pixels once invalidated, and reads them back", function()
  local texture = KAMOImageTexture.new()
  local path = os.tmpname() .. ".png"
  check(quarters():writePNG(path))
  check(texture:load(path), "loaded as an image")
  os.remove(path)
  texture:setFilter(KAMOTexture.GL_NEAREST)
  check_eq(rgb(show(texture), 4, 4), "0,0,0", "never invalidated: no picture")
  texture:invalidate()
  local frame = show(texture)
  check_eq(rgb(frame, 4, 4), "255,0,0")
  check_eq(rgb(frame, 4, 28), "0,0,255")
  check_eq(table.concat({ texture:getSize() }, "x"), "4x4", "the image's size")

  -- Edits reach the screen at the next invalidate, whole or a region.
  texture:setRGBA(0, 0, 0, 1, 0, 1)
  check_eq(rgb(show(texture), 2, 2), "255,0,0", "not yet invalidated")
  texture:invalidate(0, 0, 1, 1)
  check_eq(rgb(show(texture), 2, 2), "0,255,0")
  local r, g, b, a = texture:getRGBA(0, 0)
  check(r == 0 and g == 1 and b == 0 and a == 1, "read from the CPU copy")

  texture:release()
  check_eq(table.concat({ texture:getSize() }, "x"), "0x0")
  local said = logged(function() check_eq(select("#", texture.invalidate(KAMOAction.new())), 0) end)
  check(said:find("Bad cast at position 1: unexpected 'KAMOAction'", 1, true), said)
end)

test("packed 16-bit images keep their colours in the image, a texture and an image texture", function()
  -- Top left red, top right green, bottom left blue, bottom right white.
  local colours = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 1, 1, 1 } }
  local function quadrant(x, y) return colours[(y < 2 and 1 or 3) + (x < 2 and 0 or 1)] end
  -- Narrow channels read back a little below full: 0 or 1 within a tenth.
  -- The texture draws the bits as GL reads its packed shorts, so a layout
  -- of the image's own that GL does not share shows in the frame.
  local function level(image, x, y)
    local out = {}
    for i, c in ipairs({ image:getRGBA(x, y) }) do
      if i <= 3 then out[i] = c < 0.1 and "0" or c > 0.9 and "1" or string.format("%.2f", c) end
    end
    return table.concat(out, ",")
  end
  local formats = {
    { "565", KAMOImage.COLOR_FMT_RGB_565 },
    { "5551", KAMOImage.COLOR_FMT_RGBA_5551 },
    { "4444", KAMOImage.COLOR_FMT_RGBA_4444 },
  }
  for _, format in ipairs(formats) do
    local name = format[1]
    local image = KAMOImage.new()
    image:init(4, 4, format[2])
    local pixels = KAMOImageTexture.new()
    pixels:init(4, 4, format[2])
    for y = 0, 3 do
      for x = 0, 3 do
        local c = quadrant(x, y)
        image:setRGBA(x, y, c[1], c[2], c[3], 1)
        pixels:setRGBA(x, y, c[1], c[2], c[3], 1)
      end
    end
    local texture = KAMOTexture.new()
    texture:load(image)
    texture:setFilter(KAMOTexture.GL_NEAREST)
    pixels:setFilter(KAMOTexture.GL_NEAREST)
    pixels:invalidate()
    local frames = { texture = show(texture), ["image texture"] = show(pixels) }
    for _, spot in ipairs({ { 0, 0 }, { 3, 0 }, { 0, 3 }, { 3, 3 } }) do
      local x, y = spot[1], spot[2]
      local expected = table.concat(quadrant(x, y), ",")
      check_eq(level(image, x, y), expected, name .. " image at " .. x .. "," .. y)
      for kind, frame in pairs(frames) do
        check_eq(level(frame, 4 + 8 * x, 4 + 8 * y), expected, name .. " " .. kind .. " at " .. x .. "," .. y)
      end
    end
  end
end)

test("a file texture serializes as its relative path; others as none", function()
  local path = "serialized_texture.png" -- relative to the working folder
  check(quarters():writePNG(path))
  local texture = KAMOTexture.new()
  texture:load(path)
  local fromImage = KAMOTexture.new()
  fromImage:load(quarters())
  local text = KAMOSerializer.serializeToString({ texture, fromImage })
  check(text:find('[ "mPath" ] = "serialized_texture.png"', 1, true), text)
  check(text:find('[ "mPath" ] = ""', 1, true), text)
  local copies = KAMODeserializer.deserializeFromString(text)
  os.remove(path)
  check_eq(table.concat({ copies[1]:getSize() }, "x"), "4x4", "loaded from the path")
  check_eq(rgb(show(copies[1]), 4, 28), "0,0,255")
  check_eq(table.concat({ copies[2]:getSize() }, "x"), "0x0", "comes back empty")
end)

test("a soft-released texture is made again at its next bind", function()
  local texture = KAMOTexture.new()
  texture:load(quarters())
  show(texture)
  S.render()
  check_eq(texture:softRelease(5), false, "used too recently")
  check_eq(texture:softRelease(1), true)
  check_eq(rgb(show(texture), 4, 4), "255,0,0")
end)

KAMOTestSim.pushQuit()
