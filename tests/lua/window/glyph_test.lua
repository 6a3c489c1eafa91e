-- Glyphs of DejaVuSans drawn through the glyph drawer from their cache
-- page's texture, read back from the window: ink inside each glyph's box and
-- nowhere else, and a glyph placed after the page was first drawn shows up.
local S = KAMOTestSim
local T = KAMOTestText
local DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
local W, H = 96, 64
local SIZE = 24
local PEN_X, PEN_Y = 8, 36
KAMOSim.openWindow("glyphs", W, H)
local window = KAMOGfxDevice.getFrameBuffer()
KAMOGfxDevice.setClearColor(0, 0, 0, 1)

local font = KAMOFont.new()
font:loadFromTTF(DEJAVU, "A", SIZE)

local function drawText(text)
  local r = KAMOTestRenderable.new()
  r:setRect(PEN_X, PEN_Y, W, H)
  r:setText(font, SIZE, text)
  window:setRenderTable({ r })
  local frame = KAMOImage.new()
  window:grabNextFrame(frame)
  S.render()
  window:setRenderTable(nil)
  return frame
end

-- The screen boxes of the text's glyphs, the pen moving by each advance.
local function boxes(text)
  local list, x = {}, PEN_X
  for i = 1, #text do
    local g = T.getGlyph(font, SIZE, text:byte(i))
    local x0, y0 = x + g.bearingX, PEN_Y - g.bearingY
    list[#list + 1] = { x0 = x0, y0 = y0, x1 = x0 + g.width, y1 = y0 + g.height }
    x = x + g.advance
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

test("a glyph's coverage lands inside its box on screen", function()
  local inside, outside = ink(drawText("A"), boxes("A"))
  check(inside[1] > 40, "the A is drawn: " .. inside[1])
  check_eq(outside, 0, "nothing outside its box")
  check(not T.getPages(font)[1].changed, "the page was uploaded when drawn")
end)

test("a glyph placed after the page was drawn is uploaded at the next draw", function()
  font:preloadGlyphs("W", SIZE)
  local W_ = T.getGlyph(font, SIZE, 87)
  check_eq(W_.page, 0, "W shares the page")
  check(T.getPages(font)[1].changed, "the page waits for an upload")
  local inside, outside = ink(drawText("AW"), boxes("AW"))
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
  local inside, outside = ink(drawText("AW."), boxes("AW."))
  for i, name in ipairs({ "A", "W", "." }) do check(inside[i] > 0, name .. " shows: " .. inside[i]) end
  check_eq(outside, 0)
end)
KAMOTestSim.pushQuit()
