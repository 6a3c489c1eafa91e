-- Fonts over DejaVuSans: metrics and kerning as FreeType gives them, the
-- nearest size, one open of the file per batch, the serialized round trip,
-- a font read from a mounted zip, and bad font files.
local support = dofile("data/support.lua")
local T = KAMOTestText
local DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
local dir, leave = support.sandbox()

local function countingFont(path)
  local font = KAMOFont.new()
  local reader = KAMOTestFontReader.new()
  font:setReader(reader)
  if path then font:load(path) end
  return font, reader
end

-- The font of the metric and kerning cases, and the counted font whose
-- batches the round trip serializes; the cases run in order.
local font = KAMOFont.new()
font:loadFromTTF(DEJAVU, "AVWagj.", 20)
local counted, reader = countingFont(DEJAVU)

test("a new font, and the sizes in points and dpi", function()
  local fresh = KAMOFont.new()
  check_eq(fresh:getFlags(), 1)
  check_eq(KAMOFont.DEFAULT_FLAGS, 1)
  check_eq(KAMOFont.FONT_AUTOLOAD_KERNING, 1)
  check_eq(fresh:getDefaultSize(), 0)
  check_eq(fresh:getFilename(), "")
  check_eq(T.getNearestSize(fresh, 0), nil, "no default size, no set")
  check_eq(T.getNearestSize(fresh, 12), nil, "no sets")
  fresh:setDefaultSize(12, 144)
  check_eq(fresh:getDefaultSize(), 24)
end)

-- Metrics of each glyph are FreeType's own; the set's line height is the
-- face's box at that size, and every glyph is one line high.
test("glyph metrics are FreeType's own, every glyph one line high, drawn into its cell", function()
  check_eq(font:getFilename(), DEJAVU)
  check_eq(font:getDefaultSize(), 20, "the first size becomes the default")
  for _, char in ipairs({ "A", "V", "W", "a", "g", "j", "." }) do
    local code = char:byte()
    local glyph = T.getGlyph(font, 20, code)
    local ft = T.measure(DEJAVU, 20, code)
    for _, field in ipairs({ "width", "advance", "bearingX", "bearingY" }) do
      check_eq(glyph[field], ft[field], char .. " " .. field)
    end
    check_eq(glyph.height, ft.lineHeight, char .. " is one line high")
    check_eq(glyph.setAscent, ft.ascent)
    check_eq(glyph.setHeight, ft.height)
    check(glyph.page == 0, char .. " is on page 0")
  end
  -- The bitmap is drawn into the glyph's cell: the middle of the A's crossbar
  -- row range holds coverage.
  local A = T.getGlyph(font, 20, 65)
  local inked = 0
  for y = A.srcY, A.srcY + A.height do
    for x = A.srcX, A.srcX + A.width do
      if T.getPagePixel(font, 0, x, y) > 0 then inked = inked + 1 end
    end
  end
  check(inked > 20, "the A is drawn into its cell: " .. inked)
end)

-- Kerning of a known pair, from the batch that rendered both glyphs.
test("kerning comes from the batches that render the glyphs, each pair once", function()
  local A = T.getGlyph(font, 20, 65)
  local ftKern = T.kerning(DEJAVU, 20, 65, 86)
  check(ftKern ~= 0, "DejaVuSans kerns A and V")
  check_eq(A.kern[86], ftKern, "A before V")
  check_eq(T.getGlyph(font, 20, 86).kern[65], T.kerning(DEJAVU, 20, 86, 65), "V before A")
  -- A later batch adds pairs with the new glyphs to the old ones, once.
  font:preloadGlyphs("T", 20)
  check_eq(T.getGlyph(font, 20, 65).kern[84], T.kerning(DEJAVU, 20, 65, 84), "A before T, added later")
  local before = T.getGlyph(font, 20, 65).kernCount
  font:preloadGlyphs("AT", 20)
  check_eq(T.getGlyph(font, 20, 65).kernCount, before, "nothing pending, nothing added")
  font:rebuildKerningTables(20)
  check_eq(T.getGlyph(font, 20, 65).kernCount, before, "a rebuild finds the same pairs")
  -- Without the flag a batch gathers no kerning.
  local plain = KAMOFont.new()
  plain:setFlags(0)
  plain:loadFromTTF(DEJAVU, "AV", 20)
  check_eq(T.getGlyph(plain, 20, 65).kernCount, 0)
end)

-- The nearest size: exact, nearest, the smaller on a tie, the default for 0,
-- nearest for negative sizes.
test("the nearest size: exact, nearest, the smaller on a tie, the default for 0", function()
  local sized = KAMOFont.new()
  sized:loadFromTTF(DEJAVU, "A", 10)
  sized:loadFromTTF(DEJAVU, "A", 20)
  for _, case in ipairs({ { 10, 10 }, { 20, 20 }, { 15, 10 }, { 16, 20 }, { 14, 10 }, { 100, 20 }, { 0, 10 }, { -5, 10 } }) do
    check_eq(T.getNearestSize(sized, case[1]), case[2], "size " .. case[1])
  end
  sized:setDefaultSize(20)
  check_eq(T.getNearestSize(sized, 0), 20, "the default size")
end)

-- One open and close of the font file per batch; a batch with nothing to
-- render opens nothing; a font without a dynamic cache takes no requests.
test("one open of the font file per batch; a static cache takes no requests", function()
  counted:setCache(KAMOGlyphCache.new())
  counted:preloadGlyphs("AB", 20)
  check_eq(select(1, reader:getCounts()), 1)
  check_eq(select(2, reader:getCounts()), 1)
  counted:preloadGlyphs("AB", 20)
  check_eq(reader:getCounts(), 1, "nothing pending: no open")
  counted:preloadGlyphs("CDEFG", 20, 144)
  check_eq(reader:getCounts(), 2)
  check_eq(T.getGlyph(counted, 40, 67).setSize, 40, "points times dpi over 72")
  local static = countingFont(DEJAVU)
  static:setCache(KAMOStaticGlyphCache.new())
  static:preloadGlyphs("AB", 20)
  check_eq(T.getGlyph(static, 20, 65), nil, "a static cache takes no requests")
end)

-- The serialized round trip: every field and kern entry back; glyphs never
-- placed wait as pending and render, all sizes in one open, once a reader
-- and a cache are attached.
test("the serialized round trip brings back every field; unplaced glyphs render again", function()
  local text = KAMOSerializer.serializeToString(counted)
  local back = KAMODeserializer.deserializeFromString(text)
  check_eq(back:getFilename(), DEJAVU)
  check_eq(back:getFlags(), 1)
  check_eq(back:getDefaultSize(), 20)
  for _, case in ipairs({ { 20, 65, 66 }, { 40, 67, 71 } }) do
    local size = case[1]
    for code = case[2], case[3] do
      local a, b = T.getGlyph(counted, size, code), T.getGlyph(back, size, code)
      for key, value in pairs(a) do
        if key ~= "kern" then check_eq(b[key], value, size .. " " .. code .. " " .. key) end
      end
      for name, x in pairs(a.kern) do check_eq(b.kern[name], x, size .. " " .. code .. " kern " .. name) end
    end
  end
  local unplacedText = text:gsub('(%[ "mPageID" %] = )0,', "%14294967295,")
  local unplaced = KAMODeserializer.deserializeFromString(unplacedText)
  local unplacedReader = KAMOTestFontReader.new()
  unplaced:setReader(unplacedReader)
  unplaced:setCache(KAMOGlyphCache.new())
  unplaced:preloadGlyphs("", 20)
  check_eq(unplacedReader:getCounts(), 1, "both sizes in one open")
  check_eq(T.getGlyph(unplaced, 40, 70).page, 0, "rendered and placed again")
  local placedReader = KAMOTestFontReader.new()
  back:setReader(placedReader)
  back:setCache(KAMOGlyphCache.new())
  back:preloadGlyphs("", 20)
  check_eq(placedReader:getCounts(), 0, "placed glyphs come back rendered")
end)

test("a font reads from a zip mounted over a folder", function()
  support.write(dir .. "DejaVuSans.ttf", support.read(DEJAVU))
  support.shell(dir, "zip -q fonts.zip DejaVuSans.ttf && rm DejaVuSans.ttf")
  check(KAMOFileSystem.mountVirtualDirectory("fonts", "fonts.zip"))
  local zipped = KAMOFont.new()
  zipped:loadFromTTF("fonts/DejaVuSans.ttf", "Ag", 30)
  check_eq(zipped:getFilename(), dir .. "fonts/DejaVuSans.ttf")
  for _, code in ipairs({ 65, 103 }) do
    local glyph, ft = T.getGlyph(zipped, 30, code), T.measure(DEJAVU, 30, code)
    check_eq(glyph.advance, ft.advance)
    check_eq(glyph.width, ft.width)
    check_eq(glyph.page, 0)
  end
  check(KAMOFileSystem.mountVirtualDirectory("fonts"))
end)

-- A missing file is not taken; a damaged or cut-short font file is reported
-- with its name and leaves its glyphs unmeasured and unplaced.
test("a missing file is not taken; damaged and short files are reported by name", function()
  local missing = KAMOFont.new()
  missing:load(DEJAVU)
  local missingLog = support.logged(function() missing:load("no-such-font.ttf") end)
  check(missingLog:find("File not found: no-such-font.ttf", 1, true), missingLog)
  check_eq(missing:getFilename(), DEJAVU, "the font keeps its file")
  support.write(dir .. "damaged.ttf", string.rep("\0\1\0\0garbage", 50))
  support.write(dir .. "short.ttf", support.read(DEJAVU):sub(1, 3000))
  for _, name in ipairs({ "damaged.ttf", "short.ttf" }) do
    local bad = KAMOFont.new()
    bad:load(name)
    check_eq(bad:getFilename(), dir .. name)
    local log = support.logged(function() bad:preloadGlyphs("AB", 20) end)
    check(log:find("Error loading font: " .. dir .. name, 1, true), log)
    local glyph = T.getGlyph(bad, 20, 65)
    check_eq(glyph.width, 0, name)
    check_eq(glyph.page, 4294967295, name)
    check_eq(bad:getImage(), nil, name .. ": no page drawn")
    check_eq(select(1, T.drawGlyphs(bad, 20, "AB", 0, 0)), 0, name .. " draws nothing")
  end
end)

-- One glyph gathering more pairs than the scratch table holds in one pass
-- keeps the first 512; a later pass adds only the new pairs.
test("a glyph with more pairs than the scratch table keeps the first 512", function()
  local crowd, crowdReader = countingFont(DEJAVU)
  crowd:setCache(KAMOGlyphCache.new())
  crowdReader:setKernAll(true)
  local chars = {}
  for code = 0x100, 0x100 + 599 do chars[#chars + 1] = code < 0x800 and string.char(0xC0 + math.floor(code / 64), 0x80 + code % 64) end
  crowd:preloadGlyphs(table.concat(chars), 8)
  check_eq(T.getGlyph(crowd, 8, 0x100).kernCount, 512)
  crowd:preloadGlyphs("A", 8)
  check_eq(T.getGlyph(crowd, 8, 0x100).kernCount, 513, "one new pair for an old glyph")
  check_eq(T.getGlyph(crowd, 8, 65).kernCount, 512, "the new glyph's pass is capped too")
end)

leave()
