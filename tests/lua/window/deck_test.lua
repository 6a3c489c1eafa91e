-- Decks drawn in a window as the game's props will draw them, pixels read
-- back: the sprite deck, the index word (hidden and flip bits), remappers,
-- bounds; quad decks and quad-list decks.
local decks = dofile("support/decks.lua")
decks.open("decks")

local HIDE, XFLIP, YFLIP = 0x80000000, 0x20000000, 0x40000000
-- The centres of the four quadrants of a 32 x 32 sprite centred at (32, 24).
local corners = { { 20, 12 }, { 44, 12 }, { 20, 36 }, { 44, 36 } }

-- The sprite as the game builds it: a rect in window units, y down, and the
-- UV rect (0, 0, 1, 1).
local function sprite()
  local deck = KAMOGfxQuad2D.new()
  deck:setTexture(decks.quadrantTexture())
  deck:setRect(-16, -16, 16, 16)
  deck:setUVRect(0, 0, 1, 1)
  return deck
end

test("a sprite deck draws its texture upright in the game's viewport, the same quad for every item", function()
  local deck = sprite()
  local frame = decks.frame(decks.item(deck, 1, 32, 24))
  check_eq(decks.colors(frame, corners), "red green blue white")
  check_eq(decks.color(frame, 4, 4), "black", "nothing outside the quad")
  check_eq(decks.color(frame, 52, 24), "black")
  check_eq(decks.colors(decks.frame(decks.item(deck, 7, 32, 24)), corners), "red green blue white")
end)

test("the index word: hidden and item 0 draw nothing, the flip bits mirror about the item's origin", function()
  local deck = sprite()
  local cases = {
    { 0, "black black black black" },
    { HIDE + 1, "black black black black" },
    { XFLIP + 1, "green red white blue" },
    { YFLIP + 1, "blue white red green" },
    { XFLIP + YFLIP + 1, "white blue green red" },
    { 0x10000001, "red green blue white" }, -- bit 28 means nothing
  }
  for _, case in ipairs(cases) do
    local frame = decks.frame(decks.item(deck, case[1], 32, 24))
    check_eq(decks.colors(frame, corners), case[2], string.format("index 0x%08x", case[1]))
  end
end)

test("a new sprite deck is the unit square showing the texture upright with y up", function()
  local deck = KAMOGfxQuad2D.new()
  deck:setTexture(decks.quadrantTexture())
  deck:transform((function()
    local t = KAMOTransform.new()
    t:setScl(32, 32)
    return t
  end)())
  local yUp = KAMOViewport.new()
  yUp:setSize(0, 0, decks.W, decks.H)
  yUp:setScale(decks.W, decks.H)
  check_eq(decks.colors(decks.frame(decks.layer(yUp, decks.item(deck, 1, 0, 0))), corners), "red green blue white")
  check_eq(KAMOGfxQuad2D.FILTER_POINT, 125)
  check_eq(KAMOGfxQuad2D.FILTER_BILERP, 122)
end)

test("sprite bounds: the rect, flipped with the index, overall symmetric about the origin", function()
  local deck = KAMOGfxQuad2D.new()
  local r = decks.item(deck, 1)
  check_eq(decks.box(r:getBounds()), "-0.5,-0.5,0:0.5,0.5,0")
  deck:setRect(0, 0, 100, 50)
  check_eq(decks.box(r:getBounds()), "0,0,0:100,50,0")
  check_eq(decks.box(deck:getOverallBounds()), "-100,-50,0:100,50,0")
  deck:setRect(1, 0, 3, 2)
  check_eq(decks.box(deck:getOverallBounds()), "-3,-2,0:3,2,0", "setRect marks the bounds stale")
  local cases = {
    { 7, "1,0,0:3,2,0" },
    { HIDE + 1, "1,0,0:3,2,0" }, -- hidden items keep their bounds
    { XFLIP + 1, "-3,0,0:-1,2,0" },
    { XFLIP + YFLIP + 1, "-3,-2,0:-1,0,0" },
  }
  for _, case in ipairs(cases) do
    r:setIndex(case[1])
    check_eq(decks.box(r:getBounds()), case[2], string.format("index 0x%08x", case[1]))
  end
  r:setIndex(1)
  check(deck:inside(1, 3, 2), "edges are inside")
  check(not deck:inside(1, 3.01, 1))
  deck:setQuad(0, 0, 2, 1, 1, 3, -1, 1)
  check_eq(decks.box(r:getBounds()), "-1,0,0:2,3,0")
end)

test("transform moves the corners by a transform's matrix; transformUV only the texture", function()
  local deck = KAMOGfxQuad2D.new()
  local t = KAMOTransform.new()
  t:setLoc(10, 0)
  t:setScl(2, 2)
  deck:transform(t)
  local r = decks.item(deck, 1)
  check_eq(decks.box(r:getBounds()), "9,-1,0:11,1,0")
  deck:transformUV(t)
  check_eq(decks.box(r:getBounds()), "9,-1,0:11,1,0")
  local logged = decks.logged(function() deck:transform(KAMOImage.new()) end)
  check(logged:find("Bad cast at position 2: unexpected 'KAMOImage'", 1, true), logged)
  check_eq(decks.box(r:getBounds()), "9,-1,0:11,1,0", "a foreign object changes nothing")
end)

test("setTexture returns what it set; nil clears; setBoundsDeck takes no drawing deck", function()
  local deck = sprite()
  local texture = decks.quadrantTexture()
  check(deck:setTexture(texture) == texture)
  check_eq(select("#", deck:setTexture(nil)), 0)
  local logged = decks.logged(function() deck:setBoundsDeck(KAMOGfxQuad2D.new()) end)
  check(logged:find("Bad cast at position 2: unexpected 'KAMOGfxQuad2D'", 1, true), logged)
  local r = decks.item(deck, 1)
  check_eq(decks.box(r:getBounds()), "-16,-16,0:16,16,0")
  logged = decks.logged(function() deck:setShader(KAMOImage.new()) end)
  check(logged:find("Bad cast at position 2: unexpected 'KAMOImage'", 1, true), logged)
end)

test("a remapper's slots are node attributes: set truncates, get reads, ids outside the table are not handled", function()
  local remapper = KAMODeckRemapper.new()
  remapper:reserve(3)
  check_eq(remapper:getAttr(2), 2)
  remapper:setAttr(2, 7.9)
  check_eq(remapper:getAttr(2), 7)
  local said = decks.logged(function()
    check_eq(remapper:getAttr(0), nil)
    check_eq(remapper:getAttr(4), nil)
  end)
  check_eq(select(2, said:gsub("No such attribute", "")), 2, said)
  remapper:setRemap(1, HIDE + 1)
  local deck = sprite()
  check_eq(decks.colors(decks.frame(decks.item(deck, 1, 32, 24, remapper)), corners), "black black black black",
    "a slot with the hidden bit hides the item")
  remapper:setBase(1)
  check_eq(decks.colors(decks.frame(decks.item(deck, 1, 32, 24, remapper)), corners), "red green blue white",
    "items below the base are never remapped")
end)

-- A quad deck of count quads, quad k the rect x k..k+1, y 0..1.
local function strip(count)
  local deck = KAMOGfxQuadDeck2D.new()
  deck:reserve(count)
  for k = 1, count do deck:setRect(k, k, 0, k + 1, 1) end
  return deck
end

test("quad decks: item n is quad n, wrapping; the origin is in the overall bounds", function()
  local deck = KAMOGfxQuadDeck2D.new()
  deck:reserve(3)
  deck:setRect(2, 10, 10, 20, 30)
  local r = decks.item(deck, 2)
  check_eq(decks.box(r:getBounds()), "10,10,0:20,30,0")
  r:setIndex(5)
  check_eq(decks.box(r:getBounds()), "10,10,0:20,30,0", "item 5 wraps to quad 2")
  r:setIndex(1)
  check_eq(decks.box(r:getBounds()), "-0.5,-0.5,0:0.5,0.5,0")
  r:setIndex(0)
  check_eq(decks.box(r:getBounds()), "-0.5,-0.5,0:0.5,0.5,0", "item 0 bounds quad 0xFFFFFFFF mod 3")
  check_eq(decks.box(deck:getOverallBounds()), "-20,-30,0:20,30,0")

  local empty = decks.item(KAMOGfxQuadDeck2D.new(), 1)
  check_eq(decks.box(empty:getBounds()), "0,0,0:0,0,0")
  check_eq(decks.box(KAMOGfxQuadDeck2D.new():getOverallBounds()), "0,0,0:0,0,0")
  check_eq(decks.color(decks.frame(decks.item(KAMOGfxQuadDeck2D.new(), 1, 32, 24)), 32, 24), "black")
end)

test("quad decks check the quad number before changing anything", function()
  local deck = KAMOGfxQuadDeck2D.new()
  local logged = decks.logged(function() deck:setRect(1, 0, 0, 5, 5) end)
  check(logged:find("Nothing reserved", 1, true), logged)
  deck:reserve(3)
  local cases = {
    function() deck:setRect(0, 0, 0, 5, 5) end,
    function() deck:setQuad(4, 0, 0, 5, 5, 5, 0, 0, 0) end,
    function() deck:setUVRect(-1, 0, 0, 1, 1) end,
    function() deck:setUVQuad(4, 0, 0, 1, 1, 1, 0, 0, 0) end,
  }
  local expected = { "Index 0 is out", "Index 4 is out", "Index -1 is out", "Index 4 is out" }
  for i, case in ipairs(cases) do
    logged = decks.logged(case)
    check(logged:find(expected[i] .. " of acceptable range [1, 3]", 1, true), logged)
  end
  local r = decks.item(deck, 1)
  check_eq(decks.box(r:getBounds()), "-0.5,-0.5,0:0.5,0.5,0", "nothing changed")
end)

test("quad decks draw the quad an index selects, flipped by the flip bits", function()
  local deck = KAMOGfxQuadDeck2D.new()
  deck:setTexture(decks.quadrantTexture())
  deck:reserve(2)
  for k = 1, 2 do deck:setRect(k, -16, -16, 16, 16) end
  deck:setUVRect(1, 0, 0, 0.5, 1) -- the texture's left half
  deck:setUVRect(2, 0.5, 0, 1, 1) -- its right half
  local cases = {
    { 1, "red red blue blue" },
    { 2, "green green white white" },
    { 3, "red red blue blue" },
    { YFLIP + 2, "white white green green" },
    { HIDE + 2, "black black black black" },
  }
  for _, case in ipairs(cases) do
    check_eq(decks.colors(decks.frame(decks.item(deck, case[1], 32, 24)), corners), case[2],
      string.format("index 0x%08x", case[1]))
  end
end)

test("remappers turn an index into a slot's index, the index's flips toggling the slot's", function()
  local deck = strip(9)
  local remapper = KAMODeckRemapper.new()
  local r = decks.item(deck, 1, 0, 0, remapper)
  local function boundsOf(index)
    r:setIndex(index)
    return decks.box(r:getBounds())
  end
  remapper:reserve(3)
  for item = 1, 4 do check_eq(boundsOf(item), item .. ",0,0:" .. item + 1 .. ",1,0", "maps to itself") end
  remapper:setRemap(2, 5)
  check_eq(boundsOf(2), "5,0,0:6,1,0")
  check_eq(boundsOf(XFLIP + 2), "-6,0,0:-5,1,0")
  remapper:setRemap(2, XFLIP + 5)
  check_eq(boundsOf(XFLIP + 2), "5,0,0:6,1,0", "two flips cancel")
  remapper:setRemap(3)
  check_eq(boundsOf(3), "2,0,0:3,1,0", "setRemap(3) alone shows item 2")
  remapper:setRemap(9, 1)
  check_eq(boundsOf(9), "9,0,0:10,1,0", "a slot beyond the table changes nothing")
  remapper:setBase(2)
  check_eq(boundsOf(2), "2,0,0:3,1,0", "below the base")
  check_eq(boundsOf(3), "2,0,0:3,1,0", "slot 3 still remaps")
end)

-- A list deck over the quadrant texture: quad 1 the sprite's left half, quad
-- 2 its right half, quad 3 the whole; UV quad 1 the texture's left half, UV
-- quad 2 its right half. Pairs (UV 1, quad 1), (UV 2, quad 2), (UV 1, quad 3);
-- list 1 = pairs 1 and 2, list 2 = pair 3.
local function flipbook()
  local deck = KAMOGfxQuadListDeck2D.new()
  deck:setTexture(decks.quadrantTexture())
  deck:reserveUVQuads(2)
  deck:setUVRect(1, 0, 0, 0.5, 1)
  deck:setUVRect(2, 0.5, 0, 1, 1)
  deck:reserveQuads(3)
  deck:setRect(1, -16, -16, 0, 16)
  deck:setRect(2, 0, -16, 16, 16)
  deck:setRect(3, -16, -16, 16, 16)
  deck:reservePairs(3)
  deck:setPair(1, 1, 1)
  deck:setPair(2, 2, 2)
  deck:setPair(3, 1, 3)
  deck:reserveLists(2)
  deck:setList(1, 1, 2)
  deck:setList(2, 3, 1)
  return deck
end

test("quad-list decks draw the pairs of the item's list", function()
  local deck = flipbook()
  local cases = {
    { 1, "red green blue white" },
    { 2, "red red blue blue" },
    { 3, "red green blue white" },
    { XFLIP + 1, "green red white blue" },
    { 0, "black black black black" },
  }
  for _, case in ipairs(cases) do
    check_eq(decks.colors(decks.frame(decks.item(deck, case[1], 32, 24)), corners), case[2],
      string.format("index 0x%08x", case[1]))
  end
  deck:setList(1, 3, 2) -- pairs 3 and 1: the run wraps
  check_eq(decks.colors(decks.frame(decks.item(deck, 1, 32, 24)), corners), "red red blue blue")
  deck:reserveQuads(1) -- pairs now name quads that are gone: skipped
  check_eq(decks.colors(decks.frame(decks.item(deck, 1, 32, 24)), corners), "black black black black")
end)

test("quad-list bounds, hit tests and checks", function()
  local deck = KAMOGfxQuadListDeck2D.new()
  deck:reserveUVQuads(1)
  deck:reserveQuads(3)
  deck:setRect(1, 0, 0, 1, 1)
  deck:setRect(2, 3, 0, 4, 1)
  deck:setRect(3, 10, 0, 11, 1)
  deck:reservePairs(3)
  for k = 1, 3 do deck:setPair(k, 1, k) end
  deck:reserveLists(1)
  deck:setList(1, 1, 2)
  local r = decks.item(deck, 1)
  check_eq(decks.box(r:getBounds()), "0,0,0:4,1,0")
  check_eq(decks.box(deck:getOverallBounds()), "-11,-1,0:11,1,0")
  check(deck:inside(1, 3.5, 0.5), "on a quad of the list")
  check(not deck:inside(1, 2, 0.5), "between the quads, though inside the bounds")
  check(deck:inside(XFLIP + 1, 3.5, 0.5), "the flip plays no part in the hit test")
  deck:setList(1, 3, 2)
  r:setIndex(1)
  check_eq(decks.box(r:getBounds()), "0,0,0:11,1,0", "pairs 3 and 1")
  deck:setList(1, 5, 1)
  check_eq(decks.box(r:getBounds()), "3,0,0:4,1,0", "first pair 5 of 3 is pair 2")

  local logged = decks.logged(function() deck:setPair(1, 1, 4) end)
  check(logged:find("Index 4 is out of acceptable range [1, 3]", 1, true), logged)
  check_eq(decks.box(r:getBounds()), "3,0,0:4,1,0", "pair 1 unchanged")
  logged = decks.logged(function() deck:setPair(1, 2, 1) end)
  check(logged:find("Index 2 is out of acceptable range [1, 1]", 1, true), logged)
  logged = decks.logged(function() KAMOGfxQuadListDeck2D.new():setRect(1, 0, 0, 1, 1) end)
  check(logged:find("Nothing reserved", 1, true), logged)
  local t = KAMOTransform.new()
  t:setLoc(0, 5)
  deck:transform(t)
  check_eq(decks.box(r:getBounds()), "3,5,0:4,6,0")
end)

test("a grid draws each cell's tile through the deck at the cell, scaled to the tile size", function()
  local deck = KAMOGfxQuad2D.new()
  deck:setTexture(decks.quadrantTexture())
  deck:setRect(-0.5, -0.5, 0.5, 0.5) -- a unit item: the grid scales it to its tiles
  deck:setUVRect(0, 0, 1, 1)
  local grid = KAMOGrid.new()
  grid:setSize(2, 1, 32, 32)
  grid:setTile(1, 1, 1)
  grid:setTile(2, 1, XFLIP + 1)
  local r = decks.item(deck, 1, 0, 0)
  r:setGrid(grid)
  local frame = decks.frame(r)
  local first = { { 8, 8 }, { 24, 8 }, { 8, 24 }, { 24, 24 } }
  local second = { { 40, 8 }, { 56, 8 }, { 40, 24 }, { 56, 24 } }
  check_eq(decks.colors(frame, first), "red green blue white")
  check_eq(decks.colors(frame, second), "green red white blue", "the flip bit mirrors the second tile")
  grid:setTile(1, 1, 0)
  check_eq(decks.colors(decks.frame(r), first), "black black black black", "tile 0 draws nothing")
end)

KAMOTestSim.pushQuit()
