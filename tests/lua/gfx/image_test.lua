-- Images as a game uses them: pixels, formats, the editing methods, PNG files
-- written and read back (each file test reading what the one before wrote),
-- and files that are not images.
local I = KAMOImage

local function rgba(image, x, y)
  local r, g, b, a = image:getRGBA(x, y)
  return string.format("%d,%d,%d,%d", r * 255 + 0.5, g * 255 + 0.5, b * 255 + 0.5, a * 255 + 0.5)
end

-- Every pixel as "r,g,b,a" words, row by row, rows split by "|".
local function pixels(image)
  local w, h = image:getSize()
  local rows = {}
  for y = 0, h - 1 do
    local row = {}
    for x = 0, w - 1 do row[#row + 1] = rgba(image, x, y) end
    rows[#rows + 1] = table.concat(row, " ")
  end
  return table.concat(rows, "|")
end

-- A w x h RGBA image whose pixel (x, y) has red x * 10 + 1, green y * 10 + 1.
local function numbered(w, h, format)
  local image = I.new()
  image:init(w, h, format)
  for y = 0, h - 1 do
    for x = 0, w - 1 do image:setRGBA(x, y, (x * 10 + 1) / 255, (y * 10 + 1) / 255, 0, 1) end
  end
  return image
end

local logName = os.tmpname()
local function readLog()
  KAMOLogMgr.closeFile()
  local f = assert(io.open(logName, "r"))
  local text = f:read("*a")
  f:close()
  KAMOLogMgr.openFile(logName)
  return text
end
KAMOLogMgr.openFile(logName)

-- A cleared 2 x 2 RGBA image.
local function cleared()
  local image = I.new()
  image:init(2, 2)
  return image
end

-- The PNG file the file tests write and read, in a folder of its own, and
-- its bytes in a data buffer.
local dir = os.tmpname()
os.remove(dir)
local pngName = dir .. "/sub/pixels.png"
local pixelsOut = numbered(2, 2)
pixelsOut:setRGBA(1, 1, 1, 128 / 255, 0, 128 / 255)
local bytes = KAMODataBuffer.new()

test("the constants keep their values", function()
  check_eq(I.COLOR_FMT_RGBA_8888, 5)
  check_eq(I.PIXEL_FMT_INDEX_8, 2)
  check_eq(I.PREMULTIPLY_ALPHA, 8)
  check_eq(I.FILTER_NEAREST, 1)
end)

test("a new image is empty; init makes a cleared RGBA image", function()
  local empty = I.new()
  check_eq(select(1, empty:getSize()), 0)
  check_eq(empty:getFormat(), 6)
  check_eq(empty:getColor32(0, 0), 0)
  local image = I.new()
  image:init(2, 2)
  check_eq(image:getFormat(), I.COLOR_FMT_RGBA_8888)
  check_eq(pixels(image), "0,0,0,0 0,0,0,0|0,0,0,0 0,0,0,0")
end)

test("colours are packed with red in the low byte; reads and writes outside do nothing", function()
  local image = cleared()
  image:setColor32(1, 0, 0x80FF0001)
  check_eq(rgba(image, 1, 0), "1,0,255,128")
  image:setRGBA(0, 1, 1, 0.5, 0, 1)
  check_eq(image:getColor32(0, 1), 0xFF007FFF)
  image:setRGBA(5, 5, 1, 1, 1, 1)
  check_eq(image:getColor32(5, 5), 0)
  check_eq(rgba(image, 9, 0), "0,0,0,0", "outside an RGBA image")
  local rgb = I.new()
  rgb:init(1, 1, I.COLOR_FMT_RGB_888)
  check_eq(rgba(rgb, 3, 3), "0,0,0,255", "outside an RGB image: the raw 0, converted")
  local alpha = I.new()
  alpha:init(1, 1, I.COLOR_FMT_A_8)
  alpha:setRGBA(0, 0, 1, 1, 1, 0.5)
  check_eq(rgba(alpha, 0, 0), "0,0,0,127", "A_8 keeps alpha alone")
end)

test("each colour format keeps the top bits of each channel", function()
  local formats = {
    { I.COLOR_FMT_A_8, "0,0,0,200" },
    { I.COLOR_FMT_RGB_888, "200,100,50,255" },
    { I.COLOR_FMT_RGB_565, "200,100,48,255" },
    { I.COLOR_FMT_RGBA_4444, "192,96,48,192" },
    { I.COLOR_FMT_RGBA_8888, "200,100,50,200" },
  }
  for _, case in ipairs(formats) do
    local f = I.new()
    f:init(1, 1, case[1])
    f:setRGBA(0, 0, 200 / 255, 100 / 255, 50 / 255, 200 / 255)
    check_eq(rgba(f, 0, 0), case[2], "format " .. case[1])
  end
end)

test("wrong argument types fail the signature check and change nothing", function()
  local image = cleared()
  image:setRGBA("x", 0, 1, 1, 1, 1)
  check_eq(rgba(image, 0, 0), "0,0,0,0")
  check(readLog():find("Param type mismatch at position 2", 1, true))
  check_eq(select("#", image:compare(KAMOAnimCurve.new())), 0)
  check(readLog():find("Bad cast at position 2: unexpected 'KAMOAnimCurve'", 1, true))
end)

test("sizes are capped; a refused size leaves the image as it was", function()
  local image = cleared()
  image:init(100000, 2)
  check_eq(table.concat({ image:getSize() }, "x"), "2x2")
  check(readLog():find("IMAGE: init: size 100000 x 2 refused", 1, true))
  image:init(16384, 16384)
  check_eq(table.concat({ image:getSize() }, "x"), "2x2", "within each side but too many pixels")
  image:init(-1, 1)
  check_eq(table.concat({ image:getSize() }, "x"), "2x2")
  image:init(1, 1, 17)
  check(readLog():find("IMAGE: no colour format 17", 1, true))
  check_eq(image:getFormat(), I.COLOR_FMT_RGBA_8888)
  check_eq(select(1, numbered(3, 3):resizeCanvas(-20000, 0, 1, 1):getSize()), 0, "a refused canvas is empty")
end)

-- copyBits: converts between formats; negative destinations copy what lands
-- inside.
test("copyBits converts between formats and clips negative destinations", function()
  local src = numbered(3, 2)
  local dest = I.new()
  dest:init(3, 2, I.COLOR_FMT_RGB_888)
  dest:copyBits(src, 0, 0, 0, 0, 3, 2)
  check_eq(rgba(dest, 0, 0), "1,1,0,255", "RGBA into RGB converts")
  check_eq(rgba(dest, 2, 1), "21,11,0,255")
  local alpha8 = I.new()
  alpha8:init(3, 2, I.COLOR_FMT_A_8)
  alpha8:copyBits(src, 0, 0, 0, 0, 3, 2)
  check_eq(rgba(alpha8, 1, 1), "0,0,0,255", "RGBA into an alpha image keeps the alpha")
  dest:init(3, 2)
  dest:copyBits(src, 0, 0, -1, 1, 3, 2)
  check_eq(pixels(dest), "0,0,0,0 0,0,0,0 0,0,0,0|11,1,0,255 21,1,0,255 0,0,0,0")
end)

test("resize with nearest and linear filters", function()
  local pair = I.new()
  pair:init(2, 1)
  pair:setRGBA(0, 0, 1, 0, 0, 1)
  pair:setRGBA(1, 0, 0, 0, 1, 1)
  check_eq(pixels(pair:resize(4, 2, I.FILTER_NEAREST)),
    "255,0,0,255 255,0,0,255 0,0,255,255 0,0,255,255|255,0,0,255 255,0,0,255 0,0,255,255 0,0,255,255")
  check_eq(pixels(pair:resize(4, 1)), "255,0,0,255 128,0,126,255 0,0,255,255 0,0,255,255",
    "linear: a gradient, the last column repeating the edge")
end)

-- copyRect with the source given right to left mirrors; bottom to top flips.
test("copyRect mirrors, flips and clips", function()
  local row = numbered(4, 1)
  local mirror = I.new()
  mirror:init(4, 1)
  mirror:copyRect(row, 4, 0, 0, 1, 0, 0, 4, 1, I.FILTER_NEAREST)
  check_eq(pixels(mirror), "31,1,0,255 21,1,0,255 11,1,0,255 1,1,0,255")
  local column = numbered(1, 3)
  local flipped = I.new()
  flipped:init(1, 3)
  flipped:copyRect(column, 0, 3, 1, 0, 0, 0, 1, 3, I.FILTER_NEAREST)
  check_eq(pixels(flipped), "1,21,0,255|1,11,0,255|1,1,0,255")
  -- Clipped: a source rect hanging off the left keeps the scale of the rest.
  local clipped = I.new()
  clipped:init(4, 1)
  clipped:copyRect(row, -2, 0, 2, 1, 0, 0, 4, 1, I.FILTER_NEAREST)
  check_eq(pixels(clipped), "0,0,0,0 0,0,0,0 1,1,0,255 11,1,0,255")
  -- Ends far outside every image are harmless.
  clipped:copyRect(row, -2 ^ 31, -2 ^ 31, 2 ^ 31, 2 ^ 31, -2 ^ 31, 0)
  clipped:copyRect(row, 0, 0, 4, 1, 2 ^ 31 - 1, 2 ^ 31 - 1)
  clipped:fillRect(-2 ^ 31, -2 ^ 31, 2 ^ 31 - 1, 2 ^ 31 - 1, 0, 1, 0, 1)
  check_eq(rgba(clipped, 3, 0), "0,255,0,255")
end)

test("padToPow2 and resizeCanvas", function()
  local small = numbered(3, 5)
  local padded = small:padToPow2()
  check_eq(table.concat({ padded:getSize() }, "x"), "4x8")
  check_eq(rgba(padded, 2, 4), "21,41,0,255")
  check_eq(rgba(padded, 3, 0), "0,0,0,0")
  check_eq(rgba(padded, 0, 5), "0,0,0,0")
  check(numbered(4, 4):padToPow2():compare(numbered(4, 4)), "a power of two is copied")
  local centred = numbered(4, 4):resizeCanvas(-2, -2, 6, 6)
  check_eq(table.concat({ centred:getSize() }, "x"), "8x8")
  check_eq(rgba(centred, 2, 2), "1,1,0,255")
  check_eq(rgba(centred, 5, 5), "31,31,0,255")
  check_eq(rgba(centred, 1, 2), "0,0,0,0")
  check_eq(rgba(centred, 6, 6), "0,0,0,0")
  check_eq(table.concat({ numbered(4, 4):resizeCanvas(2, 3):getSize() }, "x"), "2x3")
end)

-- bleedRect: the ring around the inner 2 x 2 block repeats its edges.
test("bleedRect repeats the edges around a block", function()
  local bled = I.new()
  bled:init(4, 4)
  for y = 1, 2 do
    for x = 1, 2 do bled:setRGBA(x, y, x / 10, y / 10, 0, 1) end
  end
  bled:bleedRect(1, 1, 3, 3)
  check_eq(bled:getColor32(0, 0), bled:getColor32(1, 1))
  check_eq(bled:getColor32(3, 0), bled:getColor32(2, 1))
  check_eq(bled:getColor32(0, 3), bled:getColor32(1, 2))
  check_eq(bled:getColor32(3, 3), bled:getColor32(2, 2))
  check_eq(bled:getColor32(1, 0), bled:getColor32(1, 1))
  check_eq(bled:getColor32(3, 2), bled:getColor32(2, 2))
end)

test("fillRect orders its ends; no colour clears", function()
  local filled = I.new()
  filled:init(3, 3)
  filled:fillRect(2, 2, 0, 0, 1, 0, 0, 1)
  check_eq(pixels(filled), "255,0,0,255 255,0,0,255 0,0,0,0|255,0,0,255 255,0,0,255 0,0,0,0|0,0,0,0 0,0,0,0 0,0,0,0")
  filled:fillRect(0, 0, 2, 1)
  check_eq(rgba(filled, 1, 0), "0,0,0,0")
  check_eq(rgba(filled, 1, 1), "255,0,0,255")
end)

-- fillCircle: radius 0 is one pixel; radius 2.9 is drawn as 2.
test("fillCircle: radius 0 is one pixel, fractions round down, huge is clipped", function()
  local dot = I.new()
  dot:init(11, 11)
  dot:fillCircle(5, 5, 0, 1, 1, 1, 1)
  local lit = 0
  for y = 0, 10 do
    for x = 0, 10 do
      if dot:getColor32(x, y) ~= 0 then lit = lit + 1 end
    end
  end
  check_eq(lit, 1)
  check_eq(rgba(dot, 5, 5), "255,255,255,255")
  local disc = I.new()
  disc:init(11, 11)
  disc:fillCircle(5, 5, 2.9, 1, 1, 1, 1)
  check(disc:getColor32(7, 5) ~= 0 and disc:getColor32(8, 5) == 0, "radius 2")
  check(disc:getColor32(5, 3) ~= 0 and disc:getColor32(5, 2) == 0)
  disc:fillCircle(0, 0, 1e9, 1, 1, 1, 1)  -- huge: clipped, no hang
  check(disc:getColor32(10, 10) ~= 0)
end)

test("convertColors, compare and grey scale", function()
  local colour = numbered(2, 2)
  local quantized = colour:convertColors(I.COLOR_FMT_RGB_565)
  check_eq(quantized:getFormat(), I.COLOR_FMT_RGB_565)
  check_eq(colour:getFormat(), I.COLOR_FMT_RGBA_8888)
  check(colour:compare(colour:copy()))
  local black, white = I.new(), I.new()
  black:init(1, 1)
  white:init(1, 1)
  black:setRGBA(0, 0, 0, 0, 0, 1)
  white:setRGBA(0, 0, 1, 1, 1, 1)
  check(not black:compare(white))
  check(not black:compare(colour), "sizes differ")
  local grey = I.new()
  grey:init(1, 1)
  grey:setRGBA(0, 0, 1, 0, 0, 0.5)
  grey:convertToGrayScale()
  check_eq(rgba(grey, 0, 0), "53,53,53,127")
end)

test("PNG files are written and read back with each flag", function()
  check(pixelsOut:writePNG(pngName), "the folder is made")
  check(pixelsOut:writePNG(pngName), "an existing file is replaced")
  check_eq(io.open(pngName .. ".tmp"), nil, "no temporary file is left")
  local back = I.new()
  check(back:load(pngName))
  check_eq(pixels(back), pixels(pixelsOut))
  back:load(pngName, I.PREMULTIPLY_ALPHA)
  check_eq(rgba(back, 1, 1), "127,64,0,128")
  back:load(pngName, I.QUANTIZE)
  check_eq(back:getFormat(), I.COLOR_FMT_RGBA_4444)
  back:load(pngName, I.POW_TWO)
  check_eq(table.concat({ back:getSize() }, "x"), "2x2")
end)

test("the same file loads from a data buffer with the same flags", function()
  check(bytes:load(pngName))
  local fromBuffer = I.new()
  check(fromBuffer:load(bytes))
  check_eq(pixels(fromBuffer), pixels(pixelsOut))
  check(fromBuffer:load(bytes, I.PREMULTIPLY_ALPHA))
  check_eq(rgba(fromBuffer, 1, 1), "127,64,0,128")
  check_eq(fromBuffer:load(KAMODataBuffer.new()), false, "an empty buffer is no image")
end)

-- loadFromBuffer: the same load with a data buffer, on images, image textures
-- and textures; anything but a buffer is refused with a bad cast.
test("loadFromBuffer takes data buffers only", function()
  for _, case in ipairs({ { "image", I.new() }, { "image texture", KAMOImageTexture.new() } }) do
    local target = case[2]
    target:loadFromBuffer(bytes, I.PREMULTIPLY_ALPHA)
    check_eq(rgba(target, 1, 1), "127,64,0,128", case[1])
    local log = logged(function() target:loadFromBuffer(KAMOMemStream.new()) end)
    check(log:find("KAMOMemStream", 1, true) or log:find("cast", 1, true), case[1] .. ": bad cast logged: " .. log)
    check_eq(table.concat({ target:getSize() }, "x"), "2x2", case[1] .. ": unchanged after a refusal")
  end
  local texture = KAMOTexture.new()
  texture:loadFromBuffer(bytes)
  check_eq(table.concat({ texture:getSize() }, "x"), "2x2", "texture")
  check(logged(function() texture:loadFromBuffer("not a buffer") end):find("mismatch", 1, true), "a string is refused")
  check_eq(table.concat({ texture:getSize() }, "x"), "2x2", "texture: unchanged after a refusal")
end)

-- Streams: read from their cursor on, whatever kind they are; a closed
-- stream loads nothing.
test("images load from streams at their cursor", function()
  local pngBytes = io.open(pngName, "rb"):read("*a")
  local memory = KAMOMemStream.new()
  memory:open()
  memory:write("skip" .. pngBytes)
  memory:seek(4)
  local fromStream = I.new()
  check(fromStream:load(memory, I.PREMULTIPLY_ALPHA))
  check_eq(rgba(fromStream, 1, 1), "127,64,0,128")
  local packed = KAMOMemStream.new()
  packed:open()
  local deflater = KAMOStreamWriter.new()
  deflater:openDeflate(packed)
  deflater:write(pngBytes)
  deflater:close()
  packed:seek(0)
  local inflater = KAMOStreamReader.new()
  inflater:openDeflate(packed)
  check(fromStream:load(inflater), "through a deflate reader")
  check_eq(pixels(fromStream), pixels(pixelsOut))
  local fileStream = KAMOFileStream.new()
  check(fileStream:open(pngName))
  check(fromStream:load(fileStream))
  fileStream:close()
  check_eq(fromStream:load(fileStream), false, "a closed stream")
  check_eq(fromStream:load(KAMOMemStream.new()), false)
end)

test("files that are not images log a message naming the file and load empty", function()
  local function writeFile(name, bytes)
    local f = assert(io.open(name, "wb"))
    f:write(bytes)
    f:close()
  end
  local f = assert(io.open(pngName, "rb"))
  local png = f:read("*a")
  f:close()
  local broken = {
    { "cut.png", png:sub(1, #png - 30), "could not read" },
    { "crc.png", png:sub(1, 20) .. "\0\0\0\0" .. png:sub(25), "could not read" },
    { "text.png", "hello, world", "neither a PNG, a JPEG nor PowerVR data" },
    { "cut.jpg", "\255\216\255\224\0\16JFIF\0", "could not read" },
  }
  readLog()
  local back = I.new()
  for _, case in ipairs(broken) do
    local name = dir .. "/" .. case[1]
    writeFile(name, case[2])
    local loaded = I.new()
    loaded:init(2, 2)
    check_eq(loaded:load(name), false, case[1])
    check_eq(loaded:getFormat(), 6, case[1])
    check_eq(select(1, loaded:getSize()), 0, case[1])
    local log = readLog()
    check(log:find(case[3], 1, true) and log:find(name, 1, true), case[1] .. ": " .. log)
  end
  check_eq(back:load(dir .. "/missing.png"), false)
  check(readLog():find("Couldn't open file: '" .. dir .. "/missing.png'", 1, true))
  check_eq(back:writePNG(dir .. "/sub/pixels.png/inside.png"), false, "a path below a file")
  check(readLog():find("Couldn't open file", 1, true))
  check_eq(I.new():writePNG(pngName), false)
  check(readLog():find("holds no pixels", 1, true))
  check(back:load(pngName), "a failed write leaves the file it would have replaced")
  check_eq(io.open(pngName .. ".tmp"), nil)
end)

os.execute("rm -rf '" .. dir .. "'")
KAMOLogMgr.closeFile()
os.remove(logName)
