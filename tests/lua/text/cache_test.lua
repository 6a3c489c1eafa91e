-- The dynamic glyph cache packs cells into pages 1024 wide that grow from 8
-- rows up to 1024; the image of all pages cuts back into a static cache.
local T = KAMOTestText
local DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

-- A font whose glyphs are boxes of chosen sizes (a cell is the box plus a
-- pixel on each side).
local function boxFont(boxes)
  local font = KAMOFont.new()
  local reader = KAMOTestFontReader.new()
  for code, box in pairs(boxes) do reader:setGlyphSize(code, box[1], box[2]) end
  font:setReader(reader)
  font:setCache(KAMOGlyphCache.new())
  font:load(DEJAVU)
  return font
end

local function place(font, codes)
  for _, code in ipairs(codes) do font:preloadGlyphs(string.char(code), 20) end
end

local function at(font, code)
  local g = T.getGlyph(font, 20, code)
  return string.format("%d:%d,%d", g.page, g.srcX, g.srcY)
end

local function heights(font)
  local list = {}
  for _, page in ipairs(T.getPages(font)) do list[#list + 1] = page.height end
  return table.concat(list, " ")
end

-- The first glyph opens page 0 at the first height that holds it, 1024
-- wide, at (0, 0); equal glyphs fill the row left to right.
test("the first glyph opens a page 1024 wide at the first height that holds it; equal glyphs fill the row", function()
  for _, case in ipairs({ { 6, 8 }, { 7, 16 }, { 14, 16 }, { 15, 32 }, { 200, 256 } }) do
    local font = boxFont({ [65] = { 10, case[1] } })
    place(font, { 65 })
    check_eq(heights(font), tostring(case[2]), "box height " .. case[1])
    check_eq(at(font, 65), "0:0,0")
    check_eq(T.getPages(font)[1].width, 1024)
  end
  local row = boxFont({ [65] = { 10, 6 }, [66] = { 10, 6 }, [67] = { 30, 6 } })
  place(row, { 65, 66, 67 })
  check_eq(at(row, 66), "0:12,0")
  check_eq(at(row, 67), "0:24,0")
  check(T.getPages(row)[1].changed, "a placement marks the page for upload")
end)

-- Next to a row 20 high, a cell 15 high opens a row of its own; one 16 high
-- shares the row; the page grows by doubling as rows are added.
test("a lower cell opens a row of its own, a close one shares the row, the page doubles", function()
  local share = boxFont({ [65] = { 10, 18 }, [66] = { 10, 13 }, [67] = { 10, 14 } })
  place(share, { 65, 66, 67 })
  check_eq(at(share, 65), "0:0,0")
  check_eq(at(share, 66), "0:0,20", "15 < 16: a new row below")
  check_eq(at(share, 67), "0:12,0", "16: shares the row 20 high")
  check_eq(heights(share), "64")
end)

-- A full page sends the next glyph to a new page; a page that can no longer
-- grow lets a lower glyph share a higher row; a cell no page can hold is not
-- placed and opens no page.
test("a full page sends the next glyph to a new page; a cell no page holds is not placed", function()
  local full = boxFont({ [65] = { 1022, 1020 }, [66] = { 500, 10 }, [67] = { 10, 10 }, [68] = { 1100, 10 },
    [69] = { 10, 2000 } })
  place(full, { 65, 66, 67 })
  check_eq(at(full, 65), "0:0,0")
  check_eq(at(full, 66), "1:0,0", "no room left on page 0")
  check_eq(at(full, 67), "1:502,0", "page 1's row is reused")
  check_eq(heights(full), "1024 16")
  place(full, { 68, 69 })
  check_eq(T.getGlyph(full, 20, 68).page, 4294967295, "too wide for any page")
  check_eq(T.getGlyph(full, 20, 69).page, 4294967295, "too high for any page")
  check_eq(#T.getPages(full), 2)
  -- The image of all pages stands them one below the other.
  check_eq(full:getImage():getSize(), 1024)
  check_eq(select(2, full:getImage():getSize()), 1024 + 16)
  local grown = boxFont({ [65] = { 10, 998 }, [66] = { 10, 22 }, [67] = { 10, 10 } })
  place(grown, { 65, 66, 67 })
  check_eq(heights(grown), "1024")
  check_eq(at(grown, 66), "0:0,1000")
  check_eq(at(grown, 67), "0:12,1000", "page full at 1024: the low glyph shares a higher row")
end)

-- The image of all pages, one below the other, cut back into pages of a
-- static cache: the glyphs' page ids and cells stay valid.
test("the image of all pages cuts back into a static cache", function()
  local dejavu = KAMOFont.new()
  dejavu:loadFromTTF(DEJAVU, "AB", 40)
  local image = dejavu:getImage()
  check_eq(select(2, image:getSize()), T.getPages(dejavu)[1].height)
  local glyph = T.getGlyph(dejavu, 40, 65)
  local pixel = T.getPagePixel(dejavu, 0, glyph.srcX + glyph.width / 2, glyph.srcY + glyph.bearingY - 2)
  local copy = KAMODeserializer.deserializeFromString(KAMOSerializer.serializeToString(dejavu))
  copy:setImage(image)
  check_eq(#T.getPages(copy), 1)
  check_eq(T.getPagePixel(copy, 0, glyph.srcX + glyph.width / 2, glyph.srcY + glyph.bearingY - 2), pixel)
  check_eq(select(1, T.drawGlyphs(copy, 40, "AB", 10, 50)), 2, "glyphs of a static page draw")
  local tall = KAMOImage.new()
  tall:init(1024, 1500)
  local bands = KAMOFont.new()
  bands:setCache(nil)  -- a font without a cache takes a static one
  bands:setImage(tall)
  check_eq(#T.getPages(bands), 2)
  check_eq(T.getPages(bands)[2].height, 476)
  check_eq(T.getPages(bands)[1].texture:getClassName(), "KAMOTexture")
  check_eq(T.getPages(dejavu)[1].texture:getClassName(), "KAMOImageTexture")
end)
