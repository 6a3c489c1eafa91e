-- Decks that give bounds rather than pictures: bounds decks standing in for
-- other decks' item bounds, surface decks, and the rects of script decks;
-- the tile deck's layout through a save.
local decks = dofile("support/decks.lua")

local XFLIP = 0x20000000

-- The bounds of an item as a prop sees them, and the deck's overall bounds.
local function bounds(deck, index)
  return decks.box(decks.item(deck, index):getBounds())
end
local function overall(deck)
  return decks.box(deck:getOverallBounds())
end

local UNIT = "-0.5,-0.5,-0.5:0.5,0.5,0.5"

test("bounds decks map items to boxes through their index map, both wrapping", function()
  local deck = KAMOBoundsDeck.new()
  check_eq(bounds(deck, 1), "0,0,0:0,0,0", "no boxes, no map: the zero box")
  check_eq(overall(deck), "0,0,0:0,0,0")
  deck:reserveBounds(2)
  deck:setBounds(2, 0, 0, 0, 10, 10, 0)
  check_eq(bounds(deck, 1), "0,0,0:0,0,0", "boxes but no map")
  deck:reserveIndices(3)
  deck:setIndex(3, 2)
  local cases = { { 1, UNIT }, { 2, "0,0,0:10,10,0" }, { 3, "0,0,0:10,10,0" }, { 4, UNIT }, { 0, UNIT } }
  for _, case in ipairs(cases) do check_eq(bounds(deck, case[1]), case[2], "item " .. case[1]) end
  deck:setIndex(1, 6) -- entry 5 of two boxes: box 2
  check_eq(bounds(deck, 1), "0,0,0:10,10,0")
  deck:setBounds(1, 5, 0, 0, 1, 2, 0)
  deck:setIndex(1, 1)
  check_eq(bounds(deck, 1), "1,0,0:5,2,0", "each axis put in order")

  deck:setBounds(1, -1, 0, 0, 0, 1, 1)
  deck:setBounds(2, 2, 0, 0, 3, 1, 1)
  check_eq(overall(deck), "-3,-1,-1:3,1,1", "every box, mirrored about the origin")
end)

test("a deck with a bounds deck takes its item bounds from it, flipped with the index", function()
  local boxes = KAMOBoundsDeck.new()
  boxes:reserveBounds(2)
  boxes:setBounds(2, 0, 0, 0, 10, 10, 0)
  boxes:reserveIndices(2)
  local sprite = KAMOGfxQuad2D.new()
  sprite:setBoundsDeck(boxes)
  check_eq(bounds(sprite, 2), "0,0,0:10,10,0")
  check_eq(bounds(sprite, XFLIP + 2), "-10,0,0:0,10,0")
  check_eq(overall(sprite), "-0.5,-0.5,0:0.5,0.5,0", "the overall bounds stay the sprite's own")
  sprite:setBoundsDeck(nil)
  check_eq(bounds(sprite, 2), "-0.5,-0.5,0:0.5,0.5,0")
end)

-- Brush decks keep their corners' bounds between changes: every change of
-- the corners shows in the next bounds, texture coordinates in none.
test("a brush deck's item bounds follow its corners after they were read", function()
  local translate = KAMOTransform.new()
  translate:setLoc(1, 2)
  for _, class in ipairs({ KAMOGfxQuad2D, KAMOTileDeck2D }) do
    local deck = class.new()
    local prop = decks.item(deck, 1)
    check_eq(decks.box(prop:getBounds()), "-0.5,-0.5,0:0.5,0.5,0")
    local cases = {
      { function() deck:setRect(-2, -1, 2, 1) end, "-2,-1,0:2,1,0" },
      { function() deck:setUVRect(0, 0, 4, 4) end, "-2,-1,0:2,1,0" },
      { function() deck:setQuad(0, 0, 3, 0, 3, 5, 0, 5) end, "0,0,0:3,5,0" },
      { function() deck:transform(translate) end, "1,2,0:4,7,0" },
    }
    for i, case in ipairs(cases) do
      case[1]()
      check_eq(decks.box(prop:getBounds()), case[2], class.getClassName() .. " change " .. i)
    end
  end
end)

test("bounds decks ignore numbers outside what was reserved and refuse wrong arguments", function()
  local deck = KAMOBoundsDeck.new()
  deck:reserveBounds(1)
  deck:reserveIndices(1)
  local cases = {
    { function() deck:setBounds(2, 0, 0, 0, 9, 9, 9) end, "" },
    { function() deck:setBounds(0, 0, 0, 0, 9, 9, 9) end, "" },
    { function() deck:setIndex(2, 1) end, "" },
    { function() deck:setBounds(1, 0, 0, "0", 9, 9, 9) end, "Param type mismatch at position 5" },
    { function() deck:reserveBounds("3") end, "Param type mismatch at position 2" },
    { function() deck.reserveBounds(KAMOImage.new(), 3) end, "Bad cast at position 1: unexpected 'KAMOImage'" },
  }
  for i, case in ipairs(cases) do
    local logged = decks.logged(case[1])
    if case[2] == "" then
      check_eq(logged, "", "case " .. i .. " is ignored quietly")
    else
      check(logged:find(case[2], 1, true), logged)
    end
  end
  check_eq(bounds(deck, 1), UNIT, "nothing changed")
  check_eq(overall(deck), "-0.5,-0.5,-0.5:0.5,0.5,0.5")
end)

test("surface decks bound each list by its edges and draw nothing", function()
  local deck = KAMOSurfaceDeck2D.new()
  check_eq(bounds(deck, 1), "0,0,0:0,0,0")
  deck:reserveSurfaceLists(2)
  deck:reserveSurfaces(1, 2)
  deck:setSurface(1, 1, 0, 0, 10, 0)
  deck:setSurface(1, 2, 10, 0, 10, 5)
  local cases = { { 1, "0,0,0:10,5,0" }, { 2, "0,0,0:0,0,0" }, { 3, "0,0,0:0,0,0" }, { 0, "0,0,0:0,0,0" } }
  for _, case in ipairs(cases) do check_eq(bounds(deck, case[1]), case[2], "item " .. case[1]) end
  check_eq(overall(deck), "-10,-5,0:10,5,0")

  deck:setSurface(1, 2, -4, 1, -3, 2) -- grows from edge 1's rectangle
  check_eq(bounds(deck, 1), "-4,0,0:10,5,0")
  deck:setSurface(1, 1, 20, 20, 30, 30) -- restarts the rectangle
  check_eq(bounds(deck, 1), "20,20,0:30,30,0")
  deck:setSurface(1, 2, 25, 25, 26, 26)
  check_eq(bounds(deck, 1), "20,20,0:30,30,0", "a later edge inside leaves the rectangle")
  check_eq(overall(deck), "-30,-30,0:30,30,0", "0..30 before the mirror: the origin is always inside")

  local quiet = decks.logged(function()
    deck:setSurface(1, 3, 100, 100, 100, 100) -- no third edge
    deck:setSurface(3, 1, 100, 100, 100, 100) -- no third list
    deck:reserveSurfaces(3, 4)
  end)
  check_eq(quiet, "")
  check_eq(bounds(deck, 1), "20,20,0:30,30,0")
  local logged = decks.logged(function() deck:setSurface(1, 1, "x") end)
  check(logged:find("Param type mismatch at position 4", 1, true), logged)

  local sprite = KAMOGfxQuad2D.new()
  check_eq(decks.logged(function() sprite:setBoundsDeck(deck) end), "", "a surface deck supplies bounds")
  check_eq(bounds(sprite, 1), "20,20,0:30,30,0")
end)

test("script decks bound items by their rect callbacks, or by the fixed rect", function()
  local deck = KAMOScriptDeck.new()
  deck:setRect(0, 0, 10, 20)
  check_eq(bounds(deck, 5), "0,0,0:10,20,0")
  check_eq(overall(deck), "-10,-20,0:10,20,0")
  deck:setRect(10, 0, 0, 5)
  check_eq(bounds(deck, 1), "10,0,0:0,5,0", "the fixed rect is kept as given")

  local seen
  local cases = {
    { function(item) seen = item; return 5, 0, 1, 2 end, "1,0,0:5,2,0" },
    { function() return "a", nil, {}, 3 end, "0,0,0:0,3,0" },
    { function() return 1 end, "0,0,0:1,0,0" },
    { function() error("broken rect callback") end, "10,0,0:0,5,0" },
  }
  local reported
  KAMOSim.setTraceback(function(message) reported = message end)
  for i, case in ipairs(cases) do
    deck:setRectCallback(case[1])
    check_eq(bounds(deck, 7), case[2], "case " .. i)
  end
  KAMOSim.setTraceback()
  check(tostring(reported):find("broken rect callback", 1, true), reported)
  deck:setRectCallback(cases[1][1])
  check_eq(bounds(deck, XFLIP + 7), "-5,0,0:-1,2,0")
  check_eq(seen, 7, "the callback sees the item without its flags")

  local total = { -1, -2, 3, 4 }
  deck:setTotalRectCallback(function() return total[1], total[2], total[3], total[4] end)
  check_eq(overall(deck), "-3,-4,0:3,4,0")
  total = { 0, 0, 50, 50 }
  check_eq(overall(deck), "-3,-4,0:3,4,0", "cached until the bounds are stale")
  deck:setRect(0, 0, 0, 0)
  check_eq(overall(deck), "-50,-50,0:50,50,0")
  deck:setTotalRectCallback(nil)
  check_eq(overall(deck), "0,0,0:0,0,0")

  local logged = decks.logged(function() deck:setDrawCallback(42) end)
  check(logged:find("Param type mismatch at position 2", 1, true), logged)
end)

test("a tile deck's layout and texture come back from a save; its brush does not", function()
  local deck = KAMOTileDeck2D.new()
  deck:setTexture(KAMOTexture.new())
  deck:setSize(4, 2, 0.25, 0.5, 0.01, 0.01, 0.23, 0.48)
  deck:setRect(-16, -16, 16, 16)
  local text = KAMOSerializer.serializeToString(deck)
  check(text:find("mTexture", 1, true) and text:find("KAMOTexture", 1, true), text)
  local back = KAMODeserializer.deserializeFromString(text)
  check_eq(back:getClassName(), "KAMOTileDeck2D")
  check_eq(table.concat({ back:getSize() }, " "), "4 2")
  check_eq(string.format("%g %g", back:getCellSize()), "0.25 0.5")
  check_eq(string.format("%g %g", back:getTileSize()), "0.23 0.48")
  check_eq(bounds(back, 1), "-0.5,-0.5,0:0.5,0.5,0", "the unit brush")
  local logged = decks.logged(function()
    back:transform(KAMOImage.new())
    back:setRect(-16, "-16", 16, 16)
  end)
  check(logged:find("Bad cast at position 2: unexpected 'KAMOImage'", 1, true), logged)
  check(logged:find("Param type mismatch at position 3", 1, true), logged)
  check_eq(bounds(back, 1), "-0.5,-0.5,0:0.5,0.5,0", "nothing changed")

  local bare = KAMODeserializer.deserializeFromString(KAMOSerializer.serializeToString(KAMOTileDeck2D.new()))
  check_eq(table.concat({ bare:getSize() }, " "), "0 0")
  check_eq(KAMOTileDeck2D.TILE_X_FLIP, XFLIP)
end)
