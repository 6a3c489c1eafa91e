-- The text box: lazy layout at the node update, paging (which always ends),
-- reveal over time, highlights, string bounds and curves, over a font whose
-- letters are boxes of known widths (as in the designer test: lines are H
-- apart, baselines A below a line's top).
local clock = dofile("support/simclock.lua")
local DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
local T = KAMOTestText
local RED, BLUE = 0xFF0000FF, 0xFFFF0000
clock.frame(0)

-- Letters a-z 10 wide, i 5, W 100; a space advances 5.
local font = KAMOFont.new()
local reader = KAMOTestFontReader.new()
font:setFlags(0)
font:setReader(reader)
font:setCache(KAMOGlyphCache.new())
font:load(DEJAVU)
for code = 97, 122 do reader:setGlyphSize(code, 10, 10) end
reader:setGlyphSize(105, 5, 10)
reader:setGlyphSize(87, 100, 10)
reader:setGlyphSize(32, 5, 0)

-- A box as the game's factory makes one, through the start-up script's
-- conveniences.
local function newBox(text, x0, y0, x1, y1)
  local box = KAMOTextBox.new()
  box:setFont(font)
  box:setTextSize(20)
  box:setRect(x0 or 0, y0 or 0, x1 or 100, y1 or 100)
  box:setString(text)
  return box
end

newBox("a"):forceUpdate()
local metrics = T.getGlyph(font, 20, 97)
local H, A = metrics.setHeight, metrics.setAscent

-- The page's characters, each line's joined, lines split by "|".
local function pageText(box, text)
  local r = T.getLayout(box)
  local lines = {}
  for i, line in ipairs(r.lines) do
    local chars = {}
    for j = line.first, line.first + line.count - 1 do chars[#chars + 1] = text:sub(r.sprites[j].index, r.sprites[j].index) end
    lines[i] = table.concat(chars)
  end
  return table.concat(lines, "|"), r
end

test("a box lays out at its next node update", function()
  local box = KAMOTextBox.new()
  check_eq(box:getStyle(), nil, "a new box has no style")
  box:setRect(0, 0, 100, 100)
  box:setString("ab cd")
  box:forceUpdate()
  check_eq(#T.getLayout(box).sprites, 0, "without a default style nothing is laid out")
  check_eq(box:more(), false)
  box:setFont(font)
  box:setTextSize(20)
  check(box:getStyle() == box:affirmStyle(), "the conveniences made the default style")
  check_eq(box:getStyle():getSize(), 20)
  check_eq(#T.getLayout(box).sprites, 0, "laid out lazily")
  clock.frame(1)
  check_eq(pageText(box, "ab cd"), "abcd", "laid out at the node update")
  box:setString("")
  check_eq(box:more(), false, "an empty string has nothing more")
  box:forceUpdate()
  check_eq(#T.getLayout(box).sprites, 0)
  box:setString("ab")
  box:setRect(10, 20, 110, 120)
  box:setAlignment(KAMOTextBox.RIGHT_JUSTIFY)
  check_eq(table.concat({ box:getRect() }, ","), "10,20,110,120")
  box:setRect(110, 120, 10, 20)
  check_eq(table.concat({ box:getRect() }, ","), "10,20,110,120", "getRect orders each pair")
  box:setRect(10, 20, 110, 120)
  box:forceUpdate()
  local r = T.getLayout(box)
  check_eq(r.sprites[1].x, 90, "right aligned in the frame")
  check_eq(r.sprites[1].y, 20 + A, "on the first baseline")
  check_eq(table.concat({ box:getAlignment() }, ","), "2,0")
  box:setLineSpacing(-3)
  check_eq(box:getLineSpacing(), 0, "negative spacing counts as none")
  check_eq(table.concat({ box:getBounds() }, ","), "10,20,0,110,120,0", "the frame is the prop's bounds")
end)

test("paging always reaches the end and starts over", function()
  for _, case in ipairs({
    -- text, frame width, frame height, pages
    { "ab cd ef", 25, H, { "ab", "cd", "ef" } },
    { "ab cd ef", 25, 2 * H, { "ab|cd", "ef" } },
    { "ab cd", 25, 1, { "ab", "cd" }, "a frame lower than a line shows a line per page" },
    { "abcdefgh", 25, 0, { "ab", "cd", "ef", "gh" }, "a word wider than the frame breaks" },
    { "aWb", 50, H, { "ab" }, "a glyph wider than the frame is skipped" },
    { "W W", 50, H, {}, "nothing can show: the pages still end" },
    { "ab", 0, 0, {}, "an empty frame" },
  }) do
    local box = newBox(case[1], 0, 0, case[2], case[3])
    local pages = {}
    for _ = 1, 50 do
      local more = box:more() -- lays the page out
      local shown = pageText(box, case[1])
      if shown ~= "" then pages[#pages + 1] = shown end
      if not more then break end
      box:nextPage()
    end
    check_eq(box:more(), false, "paging ended: " .. (case[5] or case[1]))
    check_eq(table.concat(pages, " / "), table.concat(case[4], " / "), case[5] or case[1])
    box:nextPage()
    check_eq(T.getLayout(box).page, 1, "back to the first page")
  end
end)

test("the reveal advances with the steps and stops the action", function()
  local box = newBox("abcdefgh")
  box:forceUpdate()
  check_eq(T.getLayout(box).reveal, 0xFFFFFFFF, "a new string shows whole")
  local stops = 0
  box:setListener(KAMOAction.EVENT_STOP, function() stops = stops + 1 end)
  check(box:spool() == box, "spool returns the box")
  check(box:isBusy(), "spooling")
  -- 24 sprites per second: one every 1/24 s. The first step of a started
  -- action has no length; the 8 after it are 1/8 s.
  clock.frame(9)
  check_eq(T.getLayout(box).reveal, 3)
  check_eq(stops, 0)
  box:setSpeed(64)
  clock.frame(2)
  check_eq(T.getLayout(box).reveal, 5, "a faster speed reveals more per step")
  clock.frame(3)
  check_eq(T.getLayout(box).reveal, 8, "every sprite shows")
  check_eq(stops, 1, "the action stopped when all were shown")
  check(not box:isBusy())
  box:nextPage(false)
  check_eq(T.getLayout(box).reveal, 0, "the next page hidden for a spool")
  box:setReveal(2)
  check_eq(T.getLayout(box).reveal, 2)
  box:revealAll()
  check_eq(T.getLayout(box).reveal, 0xFFFFFFFF)
  box:setReveal(0)
  box:setString("ab")
  check_eq(T.getLayout(box).reveal, 0xFFFFFFFF, "a new string shows whole")
end)

test("highlights split, merge and outlive layouts", function()
  local text = "abcdefgh"
  local box = newBox(text)
  -- The sprites' highlight colours as letters: r(ed), b(lue), - (none).
  local function colors()
    box:forceUpdate()
    local out = {}
    for i, s in ipairs(T.getLayout(box).sprites) do
      out[i] = s.flags == 0 and "-" or (s.color == RED and "r" or s.color == BLUE and "b" or "?")
    end
    return table.concat(out)
  end
  box:setHighlight(2, 3, 1, 0, 0)
  box:setHighlight(4, 3, 1, 0, 0, 1)
  check_eq(colors(), "-rrrrr--", "overlapping ranges of one colour")
  box:setHighlight(3, 2, 0, 0, 1)
  check_eq(colors(), "-rbbrr--", "a range inside another splits it")
  box:setRect(0, 0, 100, 90)
  check_eq(colors(), "-rbbrr--", "a new layout draws from the list")
  box:setHighlight(3, 2)
  box:setRect(0, 0, 100, 100)
  check_eq(colors(), "-r--rr--", "a range without colour is taken out")
  box:setHighlight(3, 2, 1, 0, 0)
  check_eq(colors(), "-rrrrr--", "filled again in the same colour")
  box:clearHighlights()
  check_eq(colors(), "--------")
  box:setHighlight(1, 2, 0, 0, 1)
  box:setString(text)
  check_eq(colors(), "--------", "a new string has no highlights")
end)

test("string bounds", function()
  local box = newBox("ab cd", 10, 20, 110, 120)
  local function bounds(...) return table.concat({ box:getStringBounds(...) }, ",") end
  local top, bottom = 20, 20 + H
  check_eq(bounds(1, 2), table.concat({ 10, top, 30, bottom }, ","), "a line box around the glyphs")
  check_eq(bounds(1, 5), table.concat({ 10, top, 55, bottom }, ","))
  check_eq(bounds(4, 99), table.concat({ 35, top, 55, bottom }, ","), "a size past the end")
  check_eq(bounds(1, 0), "", "size 0")
  check_eq(bounds(3, 1), "", "a space has no ink")
  check_eq(bounds(9, 2), "", "past the text")
  box:setString("   ")
  check_eq(bounds(1, 3), "", "spaces only")
end)

test("curves bend lines by slot", function()
  local function flat(value)
    local c = KAMOAnimCurve.new()
    c:reserveKeys(2)
    c:setKey(1, 0, value, KAMOEaseType.LINEAR)
    c:setKey(2, 1, value, KAMOEaseType.LINEAR)
    return c
  end
  local box = newBox("ab\ncd\nef")
  local function offsets()
    box:forceUpdate()
    local r, out = T.getLayout(box), {}
    for i, line in ipairs(r.lines) do out[i] = r.sprites[line.first].y - (line.yMin + A) end
    return table.concat(out, ",")
  end
  box:reserveCurves(2)
  box:setCurve(1, flat(5))
  check_eq(offsets(), "5,0,5", "line i takes slot i modulo the slots")
  box:setCurve(2, flat(3))
  check_eq(offsets(), "5,3,5")
  box:setCurve(3, flat(9))
  check_eq(offsets(), "5,3,5", "a slot outside the reserve changes nothing")
  box:setCurve()
  check_eq(offsets(), "0,0,0", "no curves")
  box:reserveCurves(1)
  check_eq(offsets(), "0,0,0", "empty slots leave lines straight")
end)

test("markup styles and colours through the box", function()
  local red = KAMOTextStyle.new()
  red:setFont(font)
  red:setSize(20)
  red:setColor(1, 0, 0)
  local box = newBox("a<red>b</>c<c:00f>d<x")
  box:setStyle("red", red)
  check(box:getStyle("red") == red)
  check(box:getStyle("nothing") == box:getStyle(), "an unknown name gives the default style")
  box:forceUpdate()
  local shown, r = pageText(box, "a<red>b</>c<c:00f>d<x")
  check_eq(shown, "abcd<x", "a broken tag is text")
  check_eq(r.sprites[2].color, RED)
  check_eq(r.sprites[4].color, BLUE)
  check_eq(r.sprites[1].color, 0xFFFFFFFF)
end)
