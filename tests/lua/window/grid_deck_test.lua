-- Fancy grids and grid decks drawn in a window, pixels read back: per-cell
-- colours, palettes and scales under the pen; patches of a tile map as deck
-- items, wrapped onto the brushes, remapped; bounds; refused cycles.
local decks = dofile("support/decks.lua")
decks.open("grid decks")

-- A deck of four unit quads of one colour each: 1 red, 2 green, 3 blue,
-- 4 white (the quadrants of the test texture).
local function colorDeck()
  local deck = KAMOGfxQuadDeck2D.new()
  deck:setTexture(decks.quadrantTexture())
  deck:reserve(4)
  for k = 1, 4 do
    local u, v = (k - 1) % 2 * 0.5, k > 2 and 0.5 or 0
    deck:setRect(k, -0.5, -0.5, 0.5, 0.5)
    deck:setUVRect(k, u + 0.125, v + 0.125, u + 0.375, v + 0.375)
  end
  return deck
end

-- The centres of the cells of a row of 16-pixel cells.
local function row(y, count)
  local points = {}
  for x = 1, count do points[x] = { x * 16 - 8, y * 16 - 8 } end
  return points
end

test("a fancy grid draws each cell in the pen times its palette colour, at its scale", function()
  local grid = KAMOGridFancy.new()
  grid:setSize(4, 1, 16, 16)
  grid:fill(4)
  grid:setPalette(3, 1, 0, 0)
  grid:setPalette(4, 1, 1, 0)
  grid:setRowColor(1, 3, 0, 9, 4) -- red, no colour, beyond the palette, yellow
  grid:setScale(4, 1, 0.5)
  local r = decks.item(colorDeck(), 1)
  r:setGrid(grid)
  local frame = decks.frame(r)
  check_eq(decks.colors(frame, row(1, 4)), "red white white 255,255,0")
  check_eq(decks.color(frame, 50, 2), "black", "the half-size tile leaves its cell's edge empty")
  check_eq(decks.color(frame, 34, 2), "white")
  -- The pen multiplies every cell's colour, each from the saved pen.
  r:setColor(0, 1, 1, 1)
  frame = decks.frame(r)
  check_eq(decks.colors(frame, row(1, 4)), "black 0,255,255 0,255,255 green")
  -- A plain grid draws the same tiles without cell colours.
  grid:setSize(4, 1, 16, 16)
  grid:fill(1)
  check_eq(grid:getPalette(3), 1, "a resize resets the palette")
  check_eq(decks.colors(decks.frame(r), row(1, 4)), "black black black black", "red under a cyan pen")
end)

test("a grid deck draws patches of its grid as items", function()
  local grid = KAMOGrid.new()
  grid:setSize(4, 2, 16, 16)
  grid:setRow(1, 1, 2, 3, 4)
  grid:setRow(2, 4, 3, 2, 1)
  local deck = KAMOGridDeck2D.new()
  deck:setGrid(grid)
  deck:setDeck(colorDeck())
  deck:reserveBrushes(2)
  deck:setBrush(1, 2, 1, 2, 1) -- cells 2 and 3 of row 1, placed at the origin
  deck:setBrush(2, 1, 2, 4, 1, 0, 16) -- row 2, placed one row down
  local cases = {
    -- item, points, colours, bounds
    { 1, row(1, 3), "green blue black", "0,0,0:32,16,0" },
    { 2, row(2, 4), "white blue green red", "0,16,0:64,32,0" },
    { 3, row(1, 3), "green blue black", "0,0,0:32,16,0" }, -- wraps onto brush 1
  }
  for _, case in ipairs(cases) do
    local r = decks.item(deck, case[1])
    check_eq(decks.colors(decks.frame(r), case[2]), case[3], "item " .. case[1])
    check_eq(decks.box(r:getBounds()), case[4], "item " .. case[1])
  end
  check_eq(decks.box(deck:getOverallBounds()), "-64,-32,0:64,32,0")
  -- Tiles change at the next draw; a remapper redirects them.
  grid:setTile(2, 1, 4)
  local remapper = KAMODeckRemapper.new()
  remapper:reserve(4)
  remapper:setRemap(3, 1)
  deck:setRemapper(remapper)
  check_eq(decks.colors(decks.frame(decks.item(deck, 1)), row(1, 2)), "white red")
  -- Without a grid nothing is drawn and every item's box is empty.
  deck:setGrid(nil)
  local r = decks.item(deck, 2)
  check_eq(decks.colors(decks.frame(r), row(2, 4)), "black black black black")
  check_eq(decks.box(r:getBounds()), "0,0,0:0,0,0")
end)

test("a grid deck never draws through itself; bad arguments change nothing", function()
  local grid = KAMOGrid.new()
  grid:setSize(1, 1, 16, 16)
  grid:fill(2)
  local a, b = KAMOGridDeck2D.new(), KAMOGridDeck2D.new()
  for _, d in ipairs({ a, b }) do
    d:setGrid(grid)
    d:reserveBrushes(1)
    d:setBrush(1, 1, 1, 1, 1)
  end
  a:setDeck(colorDeck())
  b:setDeck(a) -- b draws a's items, each one cell
  check_eq(decks.color(decks.frame(decks.item(b, 1)), 8, 8), "green")
  for _, refused in ipairs({ function() a:setDeck(a) end, function() a:setDeck(b) end }) do
    local logged = decks.logged(refused)
    check(logged:find("a grid deck cannot draw through itself", 1, true), logged)
  end
  check_eq(decks.color(decks.frame(decks.item(b, 1)), 8, 8), "green", "a kept its source deck")

  local logged = decks.logged(function()
    a:setDeck(5)
    a:setBrush("1", 1, 1, 0, 0)
    a:reserveBrushes({})
  end)
  local _, mismatches = logged:gsub("Param type mismatch", "")
  check_eq(mismatches, 3, logged)
  check_eq(decks.color(decks.frame(decks.item(b, 1)), 8, 8), "green")
  a:setBrush(2, 1, 1, 0, 0)
  a:setBrush(0, 1, 1, 0, 0)
  check_eq(decks.color(decks.frame(decks.item(b, 1)), 8, 8), "green", "brushes outside the reserved ones are ignored")
  logged = decks.logged(function() a:setDeck(grid) end)
  check(logged:find("Bad cast at position 2: unexpected 'KAMOGrid'", 1, true), logged)
  check_eq(decks.color(decks.frame(decks.item(b, 1)), 8, 8), "black", "a foreign object clears the source deck")
end)

KAMOTestSim.pushQuit()
