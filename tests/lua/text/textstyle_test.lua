-- Text styles and the style markup: a style's values, markup switching to
-- named styles, colour tags and pops, and broken markup read as text.
local DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

local font = KAMOFont.new()
font:setReader(KAMOFreeTypeFontReader.new())
font:setCache(KAMOGlyphCache.new())
font:load(DEJAVU)

local function style(size, scale)
  local s = KAMOTextStyle.new()
  s:setFont(font)
  s:setSize(size)
  if scale then s:setScale(scale) end
  return s
end

local function bytes(s)
  local r, g, b, a = s:getColor()
  local function byte(v) return math.floor(v * 255 + 0.5) end
  return string.format("%d,%d,%d,%d", byte(r), byte(g), byte(b), byte(a))
end

test("a style's values", function()
  local s = KAMOTextStyle.new()
  check_eq(s:getFont(), nil)
  check_eq(s:getSize(), 0)
  check_eq(s:getScale(), 1)
  check_eq(bytes(s), "255,255,255,255", "opaque white")
  s:setSize(10, 144)
  check_eq(s:getSize(), 20, "points times dpi over 72")
  s:setSize(12)
  check_eq(s:getSize(), 12)
  s:setScale(1.5)
  check_eq(s:getScale(), 1.5)
  s:setColor(1, 0, 0.2)
  check_eq(bytes(s), "255,0,51,255", "alpha defaults to 1")
  s:setColor(2, -1, 0, 0.5)
  check_eq(bytes(s), "255,0,0,127", "channels clamp instead of wrapping")
  s:setFont(font)
  check(s:getFont() == font)
  local said = logged(function() s:setFont(KAMOTextStyle.new()) end)
  check(said:find("Bad cast at position 2: unexpected 'KAMOTextStyle'", 1, true), said)
  check_eq(s:getFont(), nil, "not a font: none")
end)

-- The text box's spans and page, laid out first, as KAMOTestText.getLayout
-- gives them.
local function layout(t)
  t:more()
  return KAMOTestText.getLayout(t)
end
local function getSpans(t)
  return layout(t).spans
end

-- Markup cases: the text and the spans it gives, each span as its text and
-- the name of its style ("" the default, "#" a colour tag's style).
local b, cb = style(20), style(20)
local names = {}
local function newText(markup)
  local t = KAMOTextBox.new()
  local default = style(20)
  t:setStyle(default)
  t:setStyle("b", b)
  t:setStyle("cb", cb)
  names = { [default] = "", [b] = "b", [cb] = "cb" }
  t:setString(markup)
  return t
end
local function spans(t)
  local out = {}
  for _, span in ipairs(getSpans(t)) do
    out[#out + 1] = span.text .. "=" .. (names[span.style] or "#")
  end
  return table.concat(out, " ")
end

test("markup switches styles and pops back", function()
  for _, case in ipairs({
    { "plain", "plain=" },
    { "a<b>c</>d", "a= c=b d=" },
    { "a<b>c<>d", "a= c=b d=", "the empty tag pops" },
    { "a<b>c</anything>d", "a= c=b d=", "a closing tag's name is not read" },
    { "<b>x<cb>y</>z</>w", "x=b y=cb z=b w=" },
    { "</>a<>b</>", "a= b=", "the default style is never popped" },
    { "<nope>x</>y", "x= y=", "an unknown name pushes the default" },
    { "<cb>x", "x=cb", "a name starting with c and no colon" },
    { "<c>x", "x=", "c alone is a name" },
    { "<<b>x", "x=b", "the first of two < is dropped" },
    { "a<<b", "a= <b=", "and the rest is text when no tag follows" },
    { "1 << 2", "1 = < 2=" },
    { "<b>", "", "tags only: no spans" },
    { "", "" },
  }) do
    check_eq(spans(newText(case[1])), case[2], case[3] or case[1])
  end
end)

test("broken tags are plain text", function()
  for _, case in ipairs({
    { "a<", "a<=" },
    { "<b", "<b=" },
    { "a<b c>d", "a<b c>d=", "a blank in a name" },
    { "<b\tx>y", "<b\tx>y=" },
    { "x</b\n>y", "x</b\n>y=" },
    { "<c:12g>x", "<c:12g>x=", "a bad hex digit" },
    { "<c:123456789>x", "<c:123456789>x=", "a ninth digit" },
    { "<c:f00", "<c:f00=" },
    { "<b>x<", "x<=b", "a failed tag does not end the run" },
    { "a\0<b>c", "a=", "the text ends at a NUL" },
    { "\xC3<b>\xA9\xFF\xC0\x80z", "\xC3= \xA9\xFF\xC0\x80z=b", "malformed UTF-8 stays text" },
  }) do
    check_eq(spans(newText(case[1])), case[2], case[3] or case[1])
  end
end)

test("colour tags make coloured copies of the current style", function()
  for _, case in ipairs({
    { "f", "255,255,255,255" },
    { "8", "136,136,136,255" },
    { "80", "128,128,128,255" },
    { "f00", "255,0,0,255" },
    { "F008", "255,0,0,136" },
    { "00ff00", "0,255,0,255" },
    { "00ff008", "0,255,0,128" },
    { "00ff0080", "0,255,0,128" },
    { "", "255,255,255,255", "no digits: white" },
    { "12345", "255,255,255,255", "five digits: white" },
  }) do
    local t = newText("<c:" .. case[1] .. ">x")
    check_eq(bytes(getSpans(t)[1].style), case[2], case[3] or case[1])
  end

  -- The copy takes the current style's font, size and scale.
  local big = style(40, 2)
  local t = newText("a<big><c:f00>r<c:0f0>g</>r</>b</>d")
  t:setStyle("big", big)
  names[big] = "big"
  t:setString("a<big><c:f00>r<c:0f0>g</>r</>b</>d")
  local list = getSpans(t)
  check_eq(spans(t), "a= r=# g=# r=# b=big d=")
  local red = list[2].style
  check_eq(bytes(red), "255,0,0,255")
  check_eq(bytes(list[3].style), "0,255,0,255")
  check(list[4].style == red, "a pop returns to the red copy")
  check(red:getFont() == font)
  check_eq(red:getSize(), 40)
  check_eq(red:getScale(), 2)
  check_eq(t:getAnonymousStyleCount(), 2)
  -- A new string (or style) drops them; the next parse makes new ones.
  t:setString("plain")
  check_eq(t:getAnonymousStyleCount(), 0)
  check_eq(spans(t), "plain=")
end)

-- Each colour tag makes a style the text depends on: linking and releasing
-- them must take time in proportion to their number, or this text (minutes
-- where each link walks all the others) runs past the test's time limit.
test("two hundred thousand colour tags lay out and go", function()
  local count = 200000
  local t = newText(string.rep("<c:f00>x", count))
  t:setRect(0, 0, 1e6, 1e6)
  layout(t)
  check_eq(t:getAnonymousStyleCount(), count)
  t:setString("plain")
  check_eq(t:getAnonymousStyleCount(), 0)
  check_eq(spans(t), "plain=")
end)

test("without a default style nothing is parsed", function()
  local t = KAMOTextBox.new()
  t:setStyle("b", b)
  t:setString("a<b>c")
  check_eq(#getSpans(t), 0)
  check_eq(#layout(t).sprites, 0)
  check_eq(layout(t).more, false)
  -- Removing a named style: its tags push the default.
  local u = newText("<b>x")
  u:setStyle("b", nil)
  check_eq(spans(u), "x=")
end)

test("a new font or size of its styles schedules the text", function()
  local clock = dofile("support/simclock.lua")
  clock.restart()
  local t = newText("a<c:f00>b")
  local colored = getSpans(t)[2].style
  local updates = 0
  t:setListener(KAMOTextBox.EVENT_UPDATE, function() updates = updates + 1 end)
  local default = t:getStyle()
  clock.frame(1)
  for _, case in ipairs({
    { function() default:setSize(30) end, 1, "the default style's size" },
    { function() default:setColor(1, 0, 0) end, 0, "a colour changes no layout" },
    { function() default:setScale(2) end, 0, "nor a scale" },
    { function() b:setFont(font) end, 1, "a named style's font" },
    { function() colored:setSize(12) end, 1, "a colour tag's style" },
    { function() b:setSize(31) end, 0, "a style no longer held", function() t:setStyle("b", nil) end },
    { function() colored:setSize(13) end, 0, "a colour style of the old string", function() t:setString("x") end },
  }) do
    -- The box's own change (which lays out again) in a frame of its own.
    if case[4] then
      case[4]()
      clock.frame(1)
    end
    updates = 0
    case[1]()
    clock.frame(1)
    check_eq(updates, case[2], case[3])
  end
end)
