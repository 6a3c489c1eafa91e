-- Glyphs of DejaVuSans drawn by a text box from their cache page's texture,
-- read back from the window: ink inside each glyph's box and nowhere else,
-- and a glyph placed after the page was first drawn shows up.
local T = KAMOTestText
local decks = dofile("support/decks.lua")
local DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
decks.W, decks.H = 96, 64
decks.open("glyphs")
local W, H = decks.W, decks.H
local SIZE = 24

local font = KAMOFont.new()
font:loadFromTTF(DEJAVU, "A", SIZE)

-- Draws the text in a box over the window (the game's y-down view) and
-- returns the frame with the box.
local function drawText(text)
  local box = KAMOTextBox.new()
  box:setFont(font)
  box:setTextSize(SIZE)
  box:setRect(8, 8, W, H)
  box:setString(text)
  box:revealAll()
  return decks.frame(decks.layer(nil, box)), box
end

-- The screen boxes of the glyphs the box laid out, each from its pen
-- position on the baseline.
local function boxes(box)
  local list = {}
  for _, sprite in ipairs(T.getLayout(box).sprites) do
    local g = T.getGlyph(font, SIZE, sprite.code)
    local x0, y0 = sprite.x + g.bearingX, sprite.y - g.bearingY
    list[#list + 1] = { x0 = x0, y0 = y0, x1 = x0 + g.width, y1 = y0 + g.height }
  end
  return list
end

-- Lit pixels inside each box, and lit pixels outside every box.
local function ink(frame, list)
  local inside, outside = {}, 0
  for i = 1, #list do inside[i] = 0 end
  for y = 0, H - 1 do
    for x = 0, W - 1 do
      local r = frame:getRGBA(x, y)
      if r > 2 / 255 then
        local hit
        for i, b in ipairs(list) do
          if x >= b.x0 and x < b.x1 and y >= b.y0 and y < b.y1 then hit = i end
        end
        if hit then inside[hit] = inside[hit] + 1 else outside = outside + 1 end
      end
    end
  end
  return inside, outside
end

-- The ink of the text drawn against its glyphs' boxes.
local function drawnInk(text)
  local frame, box = drawText(text)
  return ink(frame, boxes(box))
end

test("a glyph's coverage lands inside its box on screen", function()
  local inside, outside = drawnInk("A")
  check(inside[1] > 40, "the A is drawn: " .. inside[1])
  check_eq(outside, 0, "nothing outside its box")
  check(not T.getPages(font)[1].changed, "the page was uploaded when drawn")
end)

test("a glyph placed after the page was drawn is uploaded at the next draw", function()
  font:preloadGlyphs("W", SIZE)
  local W_ = T.getGlyph(font, SIZE, 87)
  check_eq(W_.page, 0, "W shares the page")
  check(T.getPages(font)[1].changed, "the page waits for an upload")
  local inside, outside = drawnInk("AW")
  check(inside[1] > 40, "the A still shows: " .. inside[1])
  check(inside[2] > 40, "the new W shows: " .. inside[2])
  check_eq(outside, 0, "nothing outside the boxes")
  check(not T.getPages(font)[1].changed, "uploaded again")
end)

test("a glyph that grows the page shows up with the earlier ones", function()
  local before = T.getPages(font)[1].height
  font:preloadGlyphs("g", SIZE * 3)
  font:preloadGlyphs(".", SIZE)
  check(T.getPages(font)[1].height > before, "the page grew")
  check_eq(T.getGlyph(font, SIZE, 46).page, 0)
  local inside, outside = drawnInk("AW.")
  for i, name in ipairs({ "A", "W", "." }) do check(inside[i] > 0, name .. " shows: " .. inside[i]) end
  check_eq(outside, 0)
end)
KAMOTestSim.pushQuit()
