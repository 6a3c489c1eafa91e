-- Text boxes drawn straight from the window's render table, as a layer draws
-- its props: DejaVuSans glyphs upright inside the frame in the game's y-down
-- view, in the style's and the highlights' colours, only as many as the
-- reveal shows, and upright at the frame's top edge in a y-up view when the
-- box flips y. Pixels are read back.
local clock = dofile("support/simclock.lua")
local decks = dofile("support/decks.lua")
local DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
decks.W, decks.H = 128, 64
decks.open("text boxes")
clock.frame(0)
local W, H = decks.W, decks.H
local FRAME = { 16, 8, 112, 56 }

local font = KAMOFont.new()
font:loadFromTTF(DEJAVU, "T", 24)

-- The views the boxes are drawn in, each by a layer of its own.
local yDown = decks.viewport
local yUpViewport = KAMOViewport.new()
yUpViewport:setSize(0, 0, W, H)
yUpViewport:setScale(W, H)
yUpViewport:setOffset(-1, -1)
local yUp = yUpViewport

local function newBox(text)
  local box = KAMOTextBox.new()
  box:setFont(font)
  box:setTextSize(24)
  box:getStyle():setColor(1, 0, 0)
  box:setRect(unpack(FRAME))
  box:setString(text)
  return box
end

-- The lit pixels of one frame: their bounding box, the names of their
-- colours, whether any lies outside the box's frame on screen, and the
-- count of lit pixels per row.
local function ink(image, screenFrame)
  local found = { rows = {}, colors = {}, outside = 0, count = 0 }
  for y = 0, H - 1 do
    found.rows[y] = 0
    for x = 0, W - 1 do
      local r, g, b = image:getRGBA(x, y)
      if math.max(r, g, b) > 0.5 then
        found.count = found.count + 1
        found.rows[y] = found.rows[y] + 1
        found.x0, found.x1 = math.min(found.x0 or x, x), math.max(found.x1 or x, x)
        found.y0, found.y1 = math.min(found.y0 or y, y), math.max(found.y1 or y, y)
        found.colors[decks.color(image, x, y)] = true
        local f = screenFrame
        if x < f[1] or x >= f[3] or y < f[2] or y >= f[4] then found.outside = found.outside + 1 end
      end
    end
  end
  return found
end

local function draw(viewport, box, screenFrame)
  clock.frame(1)
  return ink(decks.frame(decks.layer(viewport, box)), screenFrame or FRAME)
end

-- A T stands upright when its bar (the widest rows) is at the top of its ink.
local function upright(found)
  local topRows = found.rows[found.y0] + found.rows[found.y0 + 1]
  local bottomRows = found.rows[found.y1] + found.rows[found.y1 - 1]
  return topRows > 2 * bottomRows
end

test("text is drawn upright inside its frame, in its style's colour", function()
  local box = newBox("T")
  local found = draw(yDown, box)
  check(found.count > 30, "the T is drawn: " .. found.count)
  check_eq(found.outside, 0, "nothing outside the frame")
  check(upright(found), "upright")
  check(found.y0 < FRAME[2] + 24, "on the first line at the frame's top: " .. tostring(found.y0))
  check(found.colors.red and not found.colors.white, "in the style's colour")
  box:setColor(0, 1, 0, 1)
  check(not next(draw(yDown, box).colors), "the prop's colour multiplies the style's")
end)

test("highlights draw in their colour and the reveal limits the glyphs", function()
  local box = newBox("TT")
  box:setHighlight(2, 1, 0, 0, 1)
  local found = draw(yDown, box)
  check(found.colors.red and found.colors.blue, "the style's and the highlight's colours")
  local right = found.x1
  box:setReveal(1)
  found = draw(yDown, box)
  check(found.colors.red and not found.colors.blue, "only the first glyph shows")
  check(found.x1 < right - 8, "the second T is gone")
  box:setReveal(0)
  check_eq(draw(yDown, box).count, 0, "reveal 0 draws nothing")
  box:setVisible(false)
  box:revealAll()
  check_eq(draw(yDown, box).count, 0, "a hidden box draws nothing")
end)

test("with y flipped, a y-up view shows the text upright at the frame's top", function()
  -- World y up: the frame spans screen rows H - 56 to H - 8.
  local screenFrame = { FRAME[1], H - FRAME[4], FRAME[3], H - FRAME[2] }
  local box = newBox("T")
  local plain = draw(yUp, box, screenFrame)
  check(plain.count > 30 and not upright(plain), "without the flip the glyph is upside down")
  box:setYFlip(true)
  local flipped = draw(yUp, box, screenFrame)
  check(flipped.count > 30, "drawn")
  check_eq(flipped.outside, 0, "inside the frame")
  check(upright(flipped), "upright")
  check(flipped.y0 < screenFrame[2] + 24, "at the frame's top edge: " .. tostring(flipped.y0))
end)
-- Baselines are segments drawn one after another from native code: each of
-- them must show, however many there are.
test("debug lines outline the frame and mark each baseline", function()
  local D = KAMODebugLines
  D.setStyle(D.TEXT_BOX, 1, 0, 1, 0)
  D.setStyle(D.TEXT_BOX_BASELINES, 1, 0, 0, 1)
  for _, case in ipairs({ { lines = 2, size = 12 }, { lines = 3, size = 12 }, { lines = 6, size = 6 } }) do
    local box = newBox(string.rep("T", case.lines, "\n"))
    box:setTextSize(case.size)
    box:setReveal(0)
    local layer = decks.layer(nil, box)
    layer:showDebugLines()
    clock.frame(1)
    local image = decks.frame(layer)
    local greenRows, blueRows = {}, {}
    for y = 0, H - 1 do
      for x = 0, W - 1 do
        local name = decks.color(image, x, y)
        if name == "green" then greenRows[y] = true end
        if name == "blue" then blueRows[y] = true end
      end
    end
    local what = case.lines .. " lines: "
    check(greenRows[FRAME[2]] or greenRows[FRAME[2] - 1], what .. "the frame's top edge")
    check(greenRows[FRAME[4]] or greenRows[FRAME[4] - 1], what .. "the frame's bottom edge")
    local baselines = {}
    for y = FRAME[2] + 2, FRAME[4] - 2 do
      if blueRows[y] then baselines[#baselines + 1] = y end
    end
    check_eq(#baselines, case.lines, what .. "one baseline per line, at rows " .. table.concat(baselines, " "))
  end
  D.showStyle(D.TEXT_BOX, false)
  D.showStyle(D.TEXT_BOX_BASELINES, false)
end)
KAMOTestSim.pushQuit()
