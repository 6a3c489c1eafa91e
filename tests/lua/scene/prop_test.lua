-- Props on their own (outside partitions): visibility, own and inherited;
-- hit tests with pads; model bounds from decks, grids and override boxes;
-- the index attribute; attribute ops and arguments of the wrong kind; the
-- members a saved prop keeps.
local clock = dofile("support/simclock.lua")
dofile("serializer/graph.lua")
local frame = clock.frame
frame(0)
KAMOLogMgr.setTypeCheckLuaParams(true)

local P = KAMOProp

local function rectDeck(x0, y0, x1, y1)
  local deck = KAMOGfxQuad2D.new()
  deck:setRect(x0, y0, x1, y1)
  return deck
end

local function list(...)
  local values = { ... }
  for i, v in ipairs(values) do values[i] = tostring(v) end
  return table.concat(values, ",")
end

test("a new prop: item 1, visible, no bounds, priority or grid, not filed", function()
  local p = P.new()
  frame(1)
  check_eq(p:getIndex(), 1)
  check(p:isVisible())
  check_eq(p:getAttr(P.ATTR_VISIBLE), 1)
  check_eq(select("#", p:getBounds()), 0)
  check_eq(select("#", p:getDims()), 0)
  check_eq(select("#", p:getPriority()), 0)
  check_eq(p:getGrid(), nil)
  check_eq(select("#", p:getWorldBounds()), 0, "world bounds only for a prop in a partition")
  check_eq(P.ATTR_INDEX % 65536, 0)
  check_eq(P.FRAME_TRAIT % 65536, 8)
  check(P.ATTR_X_LOC == KAMOTransform.ATTR_X_LOC and P.ATTR_R_COL == KAMOColor.ATTR_R_COL, "the bases' constants")
  check_eq(P.DEPTH_TEST_LESS_EQUAL, 33)
  check_eq(P.CULL_FRONT, 29)
  check_eq(P.GL_ONE_MINUS_SRC_ALPHA, 5)
end)

test("visibility: the own flag and the parent's visibility down a chain; ATTR_VISIBLE is read-only", function()
  local parent, child, grandchild = P.new(), P.new(), P.new()
  child:setParent(parent)
  grandchild:setParent(child)
  frame(1)
  check(grandchild:isVisible())

  parent:setVisible(false)
  frame(1)
  check(not parent:isVisible() and not child:isVisible() and not grandchild:isVisible(), "hidden with the parent")
  check_eq(child:getAttr(P.ATTR_VISIBLE), 0)
  check_eq(child:getAttr(P.ATTR_LOCAL_VISIBLE), 1, "its own flag is still on")
  child:setAttr(P.ATTR_VISIBLE, 1)
  frame(1)
  check(not child:isVisible(), "a SET of ATTR_VISIBLE changes nothing")

  parent:setVisible(true)
  frame(1)
  check(child:isVisible() and grandchild:isVisible())
  child:setAttr(P.ATTR_LOCAL_VISIBLE, 0)
  frame(1)
  check(not child:isVisible() and not grandchild:isVisible(), "ATTR_LOCAL_VISIBLE 0 hides the subtree")
  child:setAttr(P.ATTR_LOCAL_VISIBLE, 0 / 0)
  frame(1)
  check(child:isVisible(), "NaN counts as on")

  parent:setVisible(false)
  child:setParent(nil)
  frame(1)
  check(child:isVisible(), "no parent, nothing inherited")
  -- A plain transform has no visibility to inherit; its placement still counts.
  local holder = KAMOTransform.new()
  holder:setLoc(100, 0)
  child:setParent(holder)
  child:setDeck(rectDeck(-1, -1, 1, 1))
  frame(1)
  check(child:isVisible())
  check(child:inside(100, 0) and not child:inside(0, 0), "placed through the transform parent")
end)

test("model bounds: override box first, then a non-repeating grid's frame, then the deck's item", function()
  local p = P.new()
  local deck = rectDeck(-10, -5, 10, 5)
  p:setDeck(deck)
  check_eq(list(p:getBounds()), "-10,-5,0,10,5,0")
  check_eq(list(p:getDims()), "20,10,0")
  p:setBounds(3, 2, 1, 0, 0, 0)
  check_eq(list(p:getBounds()), "3,2,1,0,0,0", "the override box is not reordered")
  p:setBounds(0, 0, 0, 10, 10)
  check_eq(list(p:getBounds()), "-10,-5,0,10,5,0", "five numbers clear the override")
  local grid = KAMOGrid.new()
  grid:initRectGrid(3, 2, 8, 4)
  p:setGrid(grid)
  check_eq(list(p:getBounds()), "0,0,0,24,8,0", "the grid's frame")
  p:setBounds(1, 1, 1, 2, 2, 2)
  check_eq(list(p:getBounds()), "1,1,1,2,2,2", "the override box even with a grid")
  p:setBounds()
  grid:setRepeat(true)
  check_eq(select("#", p:getBounds()), 0, "a repeating grid is unbounded")
  check(p:inside(-1e6, 1e6), "an unbounded prop is hit everywhere")
end)

test("inside: the world point in the model box grown by pad, faces included", function()
  local p = P.new()
  p:setDeck(rectDeck(-10, -5, 10, 5))
  p:setLoc(100, 50)
  frame(1)
  local cases = {
    { 100, 50, 0, true },
    { 110, 55, 0, true }, -- on the corner
    { 110.5, 50, 0, false },
    { 110.5, 50, 1, true },
    { 109, 50, -2, false }, -- a negative pad shrinks the box
    { 100, 50, -6, true }, -- beyond half the height: turned inside out, normalised back
    { 100, 51.5, -6, false },
  }
  for _, case in ipairs(cases) do
    check_eq(p:inside(case[1], case[2], 0, case[3]), case[4], list(unpack(case, 1, 3)))
  end
  p:setRot(0, 0, 90)
  frame(1)
  check(p:inside(100, 59) and not p:inside(109, 50), "in model space: turned with the prop")
  check(not P.new():inside(0, 0), "no bounds, no hit")
end)

test("the index attribute: float arithmetic stored back truncated, unsigned", function()
  local p = P.new()
  p:setIndex(3)
  check_eq(p:getAttr(P.ATTR_INDEX), 3)
  -- A move one step long adds the whole 1.5 in one ADD.
  p:moveAttr(P.ATTR_INDEX, 1.5, clock.STEP)
  frame(1)
  frame(1)
  check_eq(p:getIndex(), 4, "3 + 1.5 truncated")
  local cases = { { 2.9, 2 }, { 0, 0 }, { -1, 0xFFFFFFFF }, { 0 / 0, 0 } }
  for _, case in ipairs(cases) do
    p:setAttr(P.ATTR_INDEX, case[1])
    check_eq(p:getIndex(), case[2], tostring(case[1]))
  end
  -- A GET reads the index as a float, yet leaves bits a float cannot hold.
  p:setIndex(0x80000001)
  check_eq(p:getAttr(P.ATTR_INDEX), 0x80000000)
  check_eq(p:getIndex(), 0x80000001)
  check_eq(p:getIndex(), 0x80000001)
end)

test("attribute ops with a value of the wrong kind leave the attribute", function()
  local p = P.new()
  p:setIndex(5)
  local color = KAMOColor.new()
  -- The link hands a colour pointer, not a float, into the index.
  p:setAttrLink(P.ATTR_INDEX, color, KAMOColor.COLOR_TRAIT)
  frame(1)
  check_eq(p:getIndex(), 5)
  p:clearAttrLink(P.ATTR_INDEX)
  p:setAttrLink(P.ATTR_LOCAL_VISIBLE, color, KAMOColor.COLOR_TRAIT)
  frame(1)
  check(p:isVisible(), "ATTR_LOCAL_VISIBLE keeps its flag")
  -- Floats into the pointer and blend-mode attributes change nothing.
  p:setDeck(rectDeck(0, 0, 4, 4))
  for _, id in ipairs({ P.ATTR_PARTITION, P.ATTR_SHADER, P.ATTR_BLEND_MODE }) do p:setAttr(id, 7) end
  frame(1)
  check_eq(list(p:getBounds()), "0,0,0,4,4,0")
  check_eq(select("#", p:getWorldBounds()), 0, "still in no partition")
end)

test("arguments of the wrong kind: signature failures change nothing, foreign objects are bad casts", function()
  local log = graph.openLog()
  local p = P.new()
  local deck = rectDeck(0, 0, 2, 2)
  local grid = KAMOGrid.new()
  grid:initRectGrid(1, 1, 5, 5)
  p:setDeck(deck)
  p:setGrid(grid)
  p:setIndex(2)
  log.take()

  p:setIndex("3")
  p:setDeck("deck")
  p:setGrid(42)
  p:inside("x")
  check_eq(p:getIndex(), 2)
  check_eq(p:getGrid(), grid)
  local text = log.take()
  local _, mismatches = text:gsub("Param type mismatch at position", "")
  check_eq(mismatches, 4, text)

  p:setGrid(KAMOTransform.new())
  check_eq(p:getGrid(), grid, "a foreign object leaves the grid")
  p:setGrid(nil)
  check_eq(p:getGrid(), grid, "so does nil")
  p:setDeck(KAMOTransform.new())
  text = log.take()
  local _, casts = text:gsub("Bad cast at position 2: unexpected 'KAMOTransform'", "")
  check_eq(casts, 2, text)
  -- The deck is gone: only the grid's frame is left.
  check_eq(list(p:getBounds()), "0,0,0,5,5,0")
  -- A prop is a transform, a colour and a node to every method that takes one.
  KAMOColor.new():setParent(p)
  KAMOTransform.new():setParent(p)
  KAMOGfxQuad2D.new():transform(p)
  check_eq(log.take(), "")
  P.getInterfaceTable().getIndex(KAMOTransform.new())
  check(log.take():find("Bad cast at position 1: unexpected 'KAMOTransform'", 1, true), "self of another class")
  log.close()
end)

test("priority: nothing until set; setPriority without a number outside a partition unassigns it", function()
  local p = P.new()
  p:setPriority(7)
  check_eq(p:getPriority(), 7)
  p:setPriority(-3.7)
  check_eq(p:getPriority(), -3)
  p:setPriority()
  check_eq(select("#", p:getPriority()), 0)
end)

test("a saved prop keeps its deck and grid, each saved once", function()
  local p = P.new()
  local deck = KAMOGfxQuad2D.new()
  local grid = KAMOGrid.new()
  grid:initRectGrid(2, 3, 4, 4)
  grid:setTile(2, 3, 9)
  p:setDeck(deck)
  p:setGrid(grid)
  local other = P.new()
  other:setDeck(deck)
  local back = KAMODeserializer.deserializeFromString(KAMOSerializer.serializeToString({ p, other }))
  local copy, otherCopy = back[1], back[2]
  check_eq(copy:getClassName(), "KAMOProp")
  check(copy ~= p and copy:getGrid() ~= grid)
  check_eq(copy:getGrid():getTile(2, 3), 9)
  check_eq(list(copy:getBounds()), "0,0,0,8,12,0", "the grid's frame")
  check_eq(otherCopy:getGrid(), nil)
  -- (The sprite deck saves no rect of its own: it comes back as the unit square.)
  check_eq(select("#", otherCopy:getBounds()), 6, "the deck came back")
  local empty = P.new()
  local emptyBack = KAMODeserializer.deserializeFromString(KAMOSerializer.serializeToString(empty))
  check_eq(select("#", emptyBack:getBounds()), 0, "no deck, no grid")
end)
