-- Stretch patches, tile decks and script decks drawn in a window as the
-- game's props will draw them, pixels read back.
local decks = dofile("support/decks.lua")
decks.open("patch, tile and script decks")

local XFLIP = 0x20000000

-- A texture one texel high: red, green, green, blue from the left.
local function stripes()
  local image = KAMOImage.new()
  image:init(4, 1, KAMOImage.COLOR_FMT_RGBA_8888)
  local colors = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 1, 0 }, { 0, 0, 1 } }
  for x = 0, 3 do image:setRGBA(x, 0, colors[x + 1][1], colors[x + 1][2], colors[x + 1][3], 1) end
  local texture = KAMOTexture.new()
  texture:setFilter(KAMOTexture.GL_NEAREST, KAMOTexture.GL_NEAREST)
  texture:load(image)
  return texture
end

-- Three columns: a fixed quarter, a stretchable half, a fixed quarter; one
-- stretchable row. Over the stripes, the borders show red and blue.
local function patch(width, height)
  local deck = KAMOStretchPatch2D.new()
  deck:setTexture(stripes())
  deck:setRect(0, 0, width, height)
  deck:reserveColumns(3)
  deck:setColumn(1, 0.25, false)
  deck:setColumn(2, 0.5, true)
  deck:setColumn(3, 0.25, false)
  deck:reserveRows(1)
  deck:setRow(1, 1, true)
  return deck
end

-- The colours along the row y at the given x positions.
local function row(frame, y, xs)
  local points = {}
  for i, x in ipairs(xs) do points[i] = { x, y } end
  return decks.colors(frame, points)
end

test("stretch patches keep their fixed borders when scaled up and shrink evenly when scaled down", function()
  -- 8 x 8 scaled by (6, 2): columns 2, 44 and 2 wide from x 4, the row 16 high.
  local r = decks.item(patch(8, 8), 1, 4, 20)
  r:setScl(6, 2)
  local frame = decks.frame(r)
  check_eq(row(frame, 28, { 3, 5, 7, 40, 49, 51, 53 }), "black red green green green blue black")
  check_eq(decks.color(frame, 28, 19), "black", "above the row")
  check_eq(decks.color(frame, 28, 35), "green", "the stretchable row is 16 high")
  check_eq(decks.color(frame, 28, 37), "black")

  -- 32 x 8 scaled by (0.5, 1): everything halves, columns 4, 8 and 4 wide.
  r = decks.item(patch(32, 8), 1, 4, 20)
  r:setScl(0.5, 1)
  frame = decks.frame(r)
  check_eq(row(frame, 24, { 3, 6, 9, 15, 18, 21 }), "black red green green blue black")

  -- The index flips nothing; the rect bounds it, whatever the stretch.
  local deck = patch(8, 8)
  r = decks.item(deck, XFLIP + 1, 4, 20)
  r:setScl(6, 2)
  check_eq(row(decks.frame(r), 28, { 5, 40, 51 }), "red green blue")
  r:setIndex(1)
  check_eq(decks.box(r:getBounds()), "0,0,0:8,8,0")
  check_eq(decks.box(deck:getOverallBounds()), "-8,-8,0:8,8,0")
end)

test("stretch patch items select UV rects; spans are checked before anything changes", function()
  local deck = patch(8, 8)
  deck:reserveUVRects(2)
  deck:setUVRect(2, 0.75, 1, 1, 0) -- the blue texel alone
  local r = decks.item(deck, 2, 4, 20)
  r:setScl(6, 2)
  check_eq(row(decks.frame(r), 28, { 5, 40, 51 }), "blue blue blue")
  r:setIndex(3) -- wraps to rect 1, the whole texture
  check_eq(row(decks.frame(r), 28, { 5, 40, 51 }), "red green blue")

  local cases = {
    { function() deck:setColumn(4, 1, true) end, "Index 4 is out of acceptable range [1, 3]" },
    { function() deck:setRow(0, 1, true) end, "Index 0 is out of acceptable range [1, 1]" },
    { function() deck:setUVRect(3, 0, 0, 1, 1) end, "Index 3 is out of acceptable range [1, 2]" },
    { function() KAMOStretchPatch2D.new():setRow(1, 1, true) end, "Nothing reserved" },
    { function() deck:setColumn(2, "wide", true) end, "Param type mismatch at position 3" },
    { function() deck:setColumn(2, 0.5, "yes") end, "Param type mismatch at position 4" },
  }
  for _, case in ipairs(cases) do
    local logged = decks.logged(case[1])
    check(logged:find(case[2], 1, true), logged)
  end
  r:setIndex(1)
  check_eq(row(decks.frame(r), 28, { 3, 5, 40, 51, 53 }), "black red green blue black", "nothing changed")

  local empty = KAMOStretchPatch2D.new()
  empty:setRect(0, 0, 8, 8)
  empty:reserveRows(1)
  empty:setRow(1, 1, false)
  local rowsOnly = decks.item(empty, 1, 4, 20)
  check_eq(decks.color(decks.frame(rowsOnly), 8, 24), "black", "rows without columns draw nothing")
  check_eq(decks.box(rowsOnly:getBounds()), "0,0,0:8,8,0")
end)

-- A y-up viewport over the window, as the engine's own default.
local function yUp()
  local viewport = KAMOViewport.new()
  viewport:setSize(0, 0, decks.W, decks.H)
  viewport:setScale(decks.W, decks.H)
  return viewport
end

test("tile decks draw tile n as item n, numbered row by row from the texture's top, wrapping", function()
  local deck = KAMOTileDeck2D.new()
  deck:setTexture(decks.quadrantTexture())
  deck:setSize(2, 2)
  deck:setRect(-4, -4, 4, 4)
  local items = {}
  for n = 1, 5 do items[n] = decks.item(deck, n, 6 + 12 * (n - 1), 24) end
  local frame = decks.frame(unpack(items))
  check_eq(row(frame, 24, { 6, 18, 30, 42, 54 }), "red green blue white red")
  check_eq(row(frame, 24, { 11, 60 }), "black black", "every item 8 wide")
  check_eq(decks.box(items[3]:getBounds()), "-4,-4,0:4,4,0")

  -- One tile, the whole texture: its top row at the item's greater y, so
  -- upright with y up, and mirrored by the flip bit.
  deck:setSize(1, 1)
  deck:setRect(-16, -16, 16, 16)
  local corners = { { 20, 12 }, { 44, 12 }, { 20, 36 }, { 44, 36 } }
  local r = decks.item(deck, 1, 0, 0)
  local layer = decks.layer(yUp(), r)
  check_eq(decks.colors(decks.frame(layer), corners), "red green blue white")
  r:setIndex(XFLIP + 1)
  check_eq(decks.colors(decks.frame(layer), corners), "green red white blue")

  -- A gutter: cells of half the texture, tiles a quarter of it, shifted
  -- into the cell's middle; the UV rect shows the middle half of each tile.
  deck:setSize(2, 2, 0.5, 0.5, 0.125, 0.125, 0.25, 0.25)
  r:setIndex(4)
  check_eq(decks.colors(decks.frame(layer), corners), "white white white white")
  deck:setSize(1, 1)
  deck:setUVRect(-0.25, -0.25, 0.25, 0.25)
  check_eq(decks.colors(decks.frame(layer), corners), "red green blue white",
    "the middle half of a 4 x 4 texture still shows its four quadrants")
end)

test("script decks draw items through their callback, with the item, offsets and flip scales", function()
  local deck = KAMOScriptDeck.new()
  local calls = {}
  -- Item n is a bar 4n units wide to the right of the origin.
  local function bar(item, xOff, yOff, xScale, yScale)
    calls[#calls + 1] = table.concat({ item, xOff, yOff, xScale, yScale }, " ")
    KAMODraw.fillRect(0, 0, item * 4 * xScale, 8 * yScale)
  end
  deck:setDrawCallback(bar)
  deck:setRect(0, 0, 12, 8) -- bounds for the layer to find the widest bar by
  local r = decks.item(deck, 2, 32, 20)
  r:setColor(0, 1, 0, 1)
  local frame = decks.frame(r)
  check_eq(row(frame, 24, { 31, 33, 39, 41 }), "black green green black")
  check_eq(table.concat(calls, ","), "2 0 0 1 1")

  calls = {}
  r:setIndex(XFLIP + 3)
  frame = decks.frame(r)
  check_eq(row(frame, 24, { 19, 21, 31, 33 }), "black green green black", "drawn mirrored to the left")
  check_eq(table.concat(calls, ","), "3 0 0 -1 1")

  deck:setDrawCallback(nil)
  calls = {}
  check_eq(row(decks.frame(r), 24, { 21, 31 }), "black black", "no callback, no drawing")
  check_eq(#calls, 0)

  -- As in the game, a traceback function reports script errors.
  local reported
  KAMOSim.setTraceback(function(message) reported = message end)
  local failing = KAMOScriptDeck.new()
  failing:setDrawCallback(function() error("broken draw callback") end)
  failing:setRect(0, 0, 4, 8)
  deck:setDrawCallback(bar)
  r:setIndex(2)
  check_eq(decks.color(decks.frame(decks.item(failing, 1, 32, 20), r), 33, 24), "green",
    "the next item still draws")
  KAMOSim.setTraceback()
  check(tostring(reported):find("broken draw callback", 1, true), reported)
end)

KAMOTestSim.pushQuit()
