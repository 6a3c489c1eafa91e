-- BMFont descriptions and framed bitmap pages made here: read into glyph
-- sets, with bad lines and files logged and the rest kept.
local support = dofile("data/support.lua")
local T = KAMOTestText
local dir, leave = support.sandbox()

-- A page image of the given size, written as PNG.
local function writePage(name, w, h)
  local image = KAMOImage.new()
  image:init(w, h)
  image:fillRect(0, 0, w, h, 1, 1, 1, 1)
  check(image:writePNG(dir .. name))
end
writePage("page0.png", 64, 64)

local description = [[
info face="Test Face" size=32 bold=0 charset=""
common lineHeight=36 base=20 scaleW=64 scaleH=64 pages=2 packed=0
page id=0 file="page0.png"
page id=1 file="../outside.png"
page id=7 file="page0.png"
chars count=4
char id=65 x=1 y=2 width=10 height=12 xoffset=1 yoffset=3 xadvance=11 page=0 chnl=15
char id=66 x=20 y=2 width=9 height=12 xoffset=0 yoffset=-2 xadvance=10 page=1 chnl=15
char id=67 x=0 y=0 width=5 height=5 xoffset=0 yoffset=0 xadvance=6 page=9 chnl=15
char id=68 x=0 y=0 width=-5 height=99999 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=15
kernings count=3
kerning first=65 second=66 amount=-2
kerning first=65 second=67 amount=0
kerning first=0 second=66 amount=3
]]
support.write(dir .. "face.fnt", description)
-- The description read, for the first two cases.
local font = KAMOFont.new()
font:setReader(KAMOFreeTypeFontReader.new())
local log = support.logged(function() font:loadFromBMFont("face.fnt") end)

test("a description is read into a glyph set; bad lines are logged and skipped", function()
  local A = T.getGlyph(font, 32, 65)
  check_eq(A.width, 10)
  check_eq(A.height, 12)
  check_eq(A.srcX, 1)
  check_eq(A.srcY, 2)
  check_eq(A.advance, 11)
  check_eq(A.bearingX, 1)
  check_eq(A.bearingY, 17, "base 20, yoffset 3")
  check_eq(A.setHeight, 36)
  check_eq(A.setAscent, 20)
  check_eq(A.page, 0)
  check_eq(A.kernCount, 1, "a zero amount or code adds nothing")
  check_eq(A.kern[66], -2)
  check_eq(T.getGlyph(font, 32, 66).bearingY, 22)
  check_eq(T.getGlyph(font, 32, 67), nil, "a char on a page never given is skipped")
  check_eq(T.getGlyph(font, 32, 68), nil, "absurd sizes are skipped")
  for _, expected in ipairs({ "page file '../outside.png' refused", "line 5: page id outside the pages",
    "line 9: char on a page that was never given", "line 10: char size or place out of range" }) do
    check(log:find(expected, 1, true), expected .. " in " .. log)
  end
  local pages = T.getPages(font)
  check_eq(#pages, 2)
  check_eq(pages[1].width, 64)
  check_eq(pages[2].width, 0, "the refused page stays empty")
  check_eq(select(1, T.drawGlyphs(font, 32, "AB", 0, 0)), 1, "B on the empty page draws nothing")
  check_eq(font:getImage(), nil, "a static cache gives no image")
end)

-- Textures given by the script stand in for the files (index 1 is page 0);
-- an image given becomes a texture of its own, anything else counts as none.
test("textures given by the script stand in for the page files", function()
  local pages = T.getPages(font)
  check_eq(pages[1].texture:getClassName(), "KAMOTexture", "a page file is read into a texture")
  local pixels = KAMOImage.new()
  pixels:init(16, 16)
  local given = KAMOTexture.new()
  given:load(pixels)
  local override = KAMOFont.new()
  support.logged(function() override:loadFromBMFont("face.fnt", { given, "not a texture" }) end) -- as above
  pages = T.getPages(override)
  check(pages[1].texture == given, "the given texture is the page")
  check_eq(pages[1].width, 16)
  check_eq(pages[2].width, 0, "not a texture: the page's own file is looked for")
  local imageTexture = KAMOImageTexture.new()
  imageTexture:init(8, 8)
  local plain = KAMOImage.new()
  plain:init(24, 24)
  local mixed = KAMOFont.new()
  support.logged(function() mixed:loadFromBMFont("face.fnt", { plain, imageTexture }) end)
  pages = T.getPages(mixed)
  check_eq(pages[1].width, 24, "an image becomes a texture")
  check_eq(pages[1].texture:getClassName(), "KAMOTexture")
  check(pages[2].texture == imageTexture, "an image texture is a texture")
  check_eq(pages[2].width, 8)
end)

test("unreadable and malformed descriptions are logged; nothing unsound is kept", function()
  for _, case in ipairs({
    { nil, "could not read the BMFont description 'missing.fnt'" },
    { "common lineHeight=10 base=8 pages=1\nchar id=65 width=3 height=3 page=0\n", "no info line with a positive size" },
    { "info size=0\n", "no size from 1 to 4096" },
    { "info size=10\ncommon pages=99999999\n", "page count out of range" },
    { "info size=10\ncommon pages=1\nchar id=65 width=3 height=3 page=0", nil },
    { "\0\0\255=\"\"\"\n= = =\"unterminated", nil },
  }) do
    local name = case[1] and "case.fnt" or "missing.fnt"
    if case[1] then support.write(dir .. name, case[1]) end
    local f = KAMOFont.new()
    local text = support.logged(function() f:loadFromBMFont(name) end)
    if case[2] then check(text:find(case[2], 1, true), case[2] .. " in " .. text) end
  end
end)

-- A framed bitmap page: marker rows in column 0, cells framed by the marker
-- colour, the marker row each cell's baseline.
test("a framed bitmap page gives a glyph per frame, the marker row its baseline", function()
  local page = KAMOImage.new()
  page:init(14, 8)
  local function marker(x, y) page:setRGBA(x, y, 1, 0, 0, 1) end
  for y = 0, 7 do page:setRGBA(0, y, 0, 0, 1, 1) end
  for _, x in ipairs({ 0, 1, 5, 9, 13 }) do marker(x, 5) end
  for _, x in ipairs({ 2, 6, 10 }) do
    marker(x, 1)
    marker(x, 7)
  end
  page:fillRect(2, 3, 4, 6, 0, 0, 0, 1)  -- a box 2 wide, 3 high, down through the marker row
  page:fillRect(6, 2, 9, 5, 0, 0, 0, 1)  -- 3 wide, 3 high, resting on the marker
  check(page:writePNG(dir .. "framed.png"))
  local bitmap = KAMOFont.new()
  local reader = KAMOBitmapFontReader.new()
  reader:loadPage(dir .. "framed.png", "AB", 10)
  bitmap:setReader(reader)
  bitmap:setCache(KAMOGlyphCache.new())
  bitmap:preloadGlyphs("ABC", 10)
  local a, b = T.getGlyph(bitmap, 10, 65), T.getGlyph(bitmap, 10, 66)
  check_eq(a.width, 2)
  check_eq(a.height, 3)
  check_eq(a.bearingY, 2, "from the box's top down to the marker row")
  check_eq(b.width, 3)
  check_eq(b.bearingY, 3)
  check_eq(a.setHeight, 3)
  check_eq(a.setAscent, 3)
  check_eq(T.getGlyph(bitmap, 10, 67).width, 0, "a third frame (none here): no glyph data")
  check(T.getPagePixel(bitmap, 0, a.srcX, a.srcY) > 0, "the box is copied into the cache")
  local third = KAMOImage.new()
  third:init(14, 8)
  check_eq(select(2, third:getSize()), 8)
end)

leave()
