-- The text designer: lines, word and glyph breaks, alignment, snapping,
-- pages and curves, over a font whose letters are boxes of known widths
-- (lines are DejaVuSans's line height H apart, baselines its ascent A below
-- a line's top). Paging always ends, whatever the frame.
local DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
local CENTER, RIGHT = 1, 2

-- Letters a-z 10 wide, i 5, M 30, W 100; a space advances 5.
local function boxFont(kernAll)
  local font = KAMOFont.new()
  local reader = KAMOTestFontReader.new()
  if kernAll then reader:setKernAll(true) else font:setFlags(0) end
  font:setReader(reader)
  font:setCache(KAMOGlyphCache.new())
  font:load(DEJAVU)
  for code = 97, 122 do reader:setGlyphSize(code, 10, 10) end
  reader:setGlyphSize(105, 5, 10)
  reader:setGlyphSize(77, 30, 10)
  reader:setGlyphSize(87, 100, 10)
  reader:setGlyphSize(32, 5, 0)
  return font
end
local font = boxFont()

local function newText(text, x1, y1, size)
  local t = KAMOTextBox.new()
  local s = KAMOTextStyle.new()
  s:setFont(font)
  s:setSize(size or 20)
  t:setStyle(s)
  t:setRect(0, 0, x1 or 100, y1 or 100)
  t:setString(text)
  return t, s
end

-- The text box's page laid out afresh (its own rect set again: glyph scale,
-- word break and snap wait for a layout something else causes), as
-- KAMOTestText.getLayout gives it.
local function layout(t)
  t:setRect(t:getRect())
  t:more()
  return KAMOTestText.getLayout(t)
end

-- The curves of the sprites' y offsets by line, false for none.
local function setCurves(t, ...)
  local curves = { ... }
  t:reserveCurves(#curves)
  for i, curve in ipairs(curves) do
    if curve then t:setCurve(i, curve) end
  end
end

layout(newText("a"))
local metrics = KAMOTestText.getGlyph(font, 20, 97)
local H, A = metrics.setHeight, metrics.setAscent
check(H > 10 and A > 0 and A < H, "line metrics " .. H .. " " .. A)

-- The laid-out page as text: each line's characters with their x, and the
-- lines' tops: "ab@0,10 cd@30,40 | ..." (sprite y checked on the baseline).
local function show(t, text)
  local r = layout(t)
  local out = {}
  for i, line in ipairs(r.lines) do
    local parts = {}
    for j = line.first, line.first + line.count - 1 do
      local s = r.sprites[j]
      parts[#parts + 1] = text:sub(s.index, s.index) .. "@" .. s.x
      check_eq(s.y, line.yMin + line.ascent, "sprite " .. j .. " on its line's baseline")
    end
    out[i] = table.concat(parts, " ") .. "/" .. line.yMin
  end
  return table.concat(out, " | "), r
end

test("lines and word breaks", function()
  for _, case in ipairs({
    -- text, frame width, word break, expected
    { "ab cd", 100, 0, "a@0 b@10 c@25 d@35/0" },
    { "abc def", 50, 0, ("a@0 b@10 c@20/0 | d@0 e@10 f@20/H"), "the word moves down whole" },
    { "abc def", 50, 1, ("a@0 b@10 c@20 d@35/0 | e@0 f@10/H"), "a word breaks at the glyph" },
    { "abcdefgh", 50, 0, ("a@0 b@10 c@20 d@30 e@40/0 | f@0 g@10 h@20/H"), "a word wider than the frame breaks" },
    { "ab cdefghijk", 50, 0, ("a@0 b@10/0 | c@0 d@10 e@20 f@30 g@40/H | h@0 i@10 j@15 k@25/2H"),
      "the rest of a long word goes on lines of its own" },
    { "i abcdM", 50, 0, "i@0/0 | a@0 b@10 c@20 d@30/H | M@0/2H", "a moved word still too wide breaks" },
    { "aWb", 50, 0, "a@0 b@10/0", "a glyph wider than the frame never shows" },
    { "a\tb\rc", 100, 0, "a@0 b@10 c@20/0", "tabs and returns neither draw nor advance" },
    { "a\n\nb", 100, 0, "a@0/0 | /H | b@0/2H", "an empty line is one line high" },
    { "ab\n" .. string.rep(" ", 12) .. "c", 50, 0, "a@0 b@10/0 | c@0/H", "blanks past the edge: the glyph starts the line" },
    { "ab \n", 100, 0, "a@0 b@10/0 | /H", "a final line feed makes an empty last line" },
  }) do
    local t = newText(case[1], case[2])
    t:setWordBreak(case[3])
    local expected = case[4]:gsub("/2H", "/" .. 2 * H):gsub("/H", "/" .. H)
    local got, r = show(t, case[1])
    check_eq(got, expected, case[5] or case[1])
    check_eq(r.more, false, case[1])
  end
end)

test("spacing, scale, kerning and styles in a line", function()
  local t = newText("abc def", 50)
  t:setLineSpacing(4)
  check_eq(show(t, "abc def"), "a@0 b@10 c@20/0 | d@0 e@10 f@20/" .. (H + 4))
  t = newText("ab", 100)
  t:setGlyphScale(2)
  local _, r = show(t, "ab")
  check_eq(r.sprites[2].x, 20)
  check_eq(r.sprites[2].scale, 2)
  check_eq(r.lines[1].ascent, 2 * A)
  -- Every pair kerns by -1.
  local kerned = boxFont(true)
  t = newText("abc d")
  local s = KAMOTextStyle.new()
  s:setFont(kerned)
  s:setSize(20)
  t:setStyle(s)
  check_eq(show(t, "abc d"), "a@0 b@9 c@18 d@31/0", "kerning across the space too")
  -- A word that grows in size on the way is as high as its tallest glyph,
  -- and the line's colours are its styles'.
  local big = KAMOTextStyle.new()
  big:setFont(font)
  big:setSize(40)
  big:setColor(1, 0, 0)
  t = newText("a<big>b</>\nc")
  t:setStyle("big", big)
  local text, r2 = show(t, "a<big>b</>\nc")
  local H40 = KAMOTestText.getGlyph(font, 40, 98).setHeight
  check(H40 > H, "the set at 40 is taller")
  check_eq(text, "a@0 b@10/0 | c@0/" .. H40)
  check_eq(r2.sprites[1].color, 0xFFFFFFFF)
  check_eq(r2.sprites[2].color, 0xFF0000FF)
  -- A style whose size changes lays out with the new set's metrics.
  local t3, s3 = newText("a\nb")
  check_eq(select(2, show(t3, "a\nb")).lines[2].yMin, H)
  s3:setSize(40)
  check_eq(select(2, show(t3, "a\nb")).lines[2].yMin, H40)
end)

test("alignment and snapping", function()
  -- "ab" is 20 wide and one line (H) high in a 100 by 100 frame at (10, 20).
  for _, case in ipairs({
    { 0, 0, 10, 20 },
    { CENTER, 0, 50, 20 },
    { RIGHT, 0, 90, 20 },
    { 0, CENTER, 10, 20 + math.floor((100 - H) / 2 + 0.5) },
    { 0, RIGHT, 10, 120 - H },
  }) do
    local t = newText("ab")
    t:setRect(10, 20, 110, 120)
    t:setAlignment(case[1], case[2])
    local r = layout(t)
    local name = case[1] .. "," .. case[2]
    check_eq(r.sprites[1].x, case[3], name)
    check_eq(r.lines[1].xMin, case[3], name)
    check_eq(r.lines[1].yMin, case[4], name)
    check_eq(r.sprites[1].y, case[4] + A, name)
  end
  -- "iii" is 15 wide: centred in 100 it starts at 42.5, snapped at 43.
  local t = newText("iii")
  t:setAlignment(CENTER, 0)
  check_eq(layout(t).sprites[1].x, 43)
  t:setSnapToViewportScale(false)
  check_eq(layout(t).sprites[1].x, 42.5)
  -- Each line is centred on its own.
  t = newText("abc def i", 50)
  t:setAlignment(CENTER, 0)
  check_eq(show(t, "abc def i"), "a@10 b@20 c@30/0 | d@5 e@15 f@25 i@40/" .. H)
end)

test("curves bend lines in turn", function()
  local function curve(v0, v1)
    local c = KAMOAnimCurve.new()
    c:reserveKeys(2)
    c:setKey(1, 0, v0, KAMOEaseType.LINEAR)
    c:setKey(2, 1, v1, KAMOEaseType.LINEAR)
    return c
  end
  local flat, ramp = curve(5, 5), curve(0, 100)
  local t = newText("ab\ncd\nef")
  setCurves(t, flat, ramp)
  local r = layout(t)
  local function dy(i) return r.sprites[i].y - (r.lines[math.floor((i + 1) / 2)].yMin + A) end
  check_eq(dy(1), 5, "line 0: the first curve")
  check_eq(dy(2), 5)
  check_eq(dy(3), 0, "line 1: the second, at x / width")
  check_near(dy(4), 10, 1e-4)
  check_eq(dy(5), 5, "line 2: the first again")
  setCurves(t, flat, false)
  r = layout(t)
  check_eq(dy(4), 0, "an empty slot leaves its lines straight")
  check_eq(dy(6), 5)
end)

-- Steps through every page until the text's end, as a text prop's script
-- does; returns the pages as show() gives them. Fails instead of looping.
local function pageThrough(t, text)
  local pages, seen, start = {}, {}, 0
  for _ = 1, 100 do
    local shown, r = show(t, text)
    check(r.page > start, "page " .. #pages + 1 .. " starts past the one before")
    start = r.page
    for _, s in ipairs(r.sprites) do
      check(not seen[s.index], "shown twice: " .. s.index)
      seen[s.index] = true
    end
    pages[#pages + 1] = shown
    if not r.more then return pages, seen end
    check(#r.sprites > 0 or r.nextPage > r.page, "a page shows something or moves past it")
    t:nextPage()
  end
  error("paging did not end: " .. table.concat(pages, " || "))
end

test("pages", function()
  -- Two lines of "ab cd" fit a frame 2H + 1 high and 50 wide.
  local text = "ab cd ef gh ij kl"
  local t = newText(text, 50, 2 * H + 1)
  local r = layout(t)
  check_eq(#r.lines, 2)
  check_eq(#r.sprites, 8)
  check(r.more)
  check_eq(text:sub(r.nextPage), "ij kl", "the next page starts at the line that did not fit")
  local pages = pageThrough(t, text)
  check_eq(#pages, 2)
  check_eq(pages[2], "i@0 j@5 k@20 l@30/0")
  -- After the last page, the first again.
  t:nextPage()
  check_eq(layout(t).page, 1)
  -- Vertically centred, a full page is centred on the lines it keeps: here
  -- the third line is dropped once its big k does not fit.
  local big = KAMOTextStyle.new()
  big:setFont(font)
  big:setSize(40)
  text = "ab cd ef gh ij <big>kl</>"
  t = newText(text, 50, 3 * H + 1)
  t:setStyle("big", big)
  t:setAlignment(0, CENTER)
  r = layout(t)
  check_eq(#r.lines, 2)
  check_eq(text:sub(r.nextPage, r.nextPage), "i")
  check_eq(r.lines[1].yMin, math.floor((H + 1) / 2 + 0.5), "the dropped line does not count")
end)

test("paging always ends", function()
  -- The letters of a text outside its tags.
  local function visible(text)
    local set, inTag = {}, false
    for i = 1, #text do
      local c = text:sub(i, i)
      if c == "<" or c == ">" then
        inTag = c == "<"
      elseif not inTag and c:match("[a-z]") then
        set[i] = true
      end
    end
    return set
  end
  for _, case in ipairs({
    -- text, frame width, height, line spacing, word break
    { "ab cd ef gh", 50, 5, 0, 0, "a frame lower than one line" },
    { "ab cd ef gh", 50, 0, 0, 0, "a frame with no height" },
    { "abcdefghijklmnopqrstuvwxyz", 30, 2 * H, 10, 0, "a word wider than the frame, with spacing" },
    { "abcdefghijklmnopqrstuvwxyz", 30, H, 0, 1, "glyph breaks, one line a page" },
    { "ab W cd W ef", 30, H, 0, 0, "glyphs wider than the frame" },
    { "a\n\n\n\nb\n\n", 50, H, 3, 0, "empty lines" },
    { "ab <big>cd</> ef", 50, H, 0, 0, "a line taller than the frame" },
    { "abc", 0, 0, 0, 0, "no frame at all" },
  }) do
    local t = newText(case[1], case[2], case[3])
    local big = KAMOTextStyle.new()
    big:setFont(font)
    big:setSize(40)
    t:setStyle("big", big)
    t:setLineSpacing(case[4])
    t:setWordBreak(case[5])
    local _, seen = pageThrough(t, case[1])
    -- Every letter that fits the frame's width was shown once.
    for i in pairs(visible(case[1])) do
      if case[2] >= 10 then check(seen[i], case[6] .. ": letter " .. i .. " shown") end
    end
  end
  -- Only glyphs too wide for the frame: one empty last page.
  local t = newText("WWW", 50)
  local r = layout(t)
  check_eq(#r.sprites, 0)
  check_eq(r.more, false)
end)

test("text without styles or characters lays out nothing", function()
  local t = newText("")
  local r = layout(t)
  check_eq(#r.sprites + #r.lines, 0)
  check_eq(r.more, false)
  -- A malformed sequence that decodes to 0 is skipped, not the end.
  local text = "a\xC0\x80b"
  t = newText(text)
  check_eq(show(t, text), "a@0 b@10/0")
end)
