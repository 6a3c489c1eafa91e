-- Colours: the own colour (clamped through attributes, not through
-- setColor), the final colour as own x inherited + added, eased colour moves,
-- and bad parents.
local clock = dofile("support/simclock.lua")
dofile("serializer/graph.lua")
local frame = clock.frame
frame(0)

local C = KAMOColor
local E = 1e-5

local function own(color)
  return color:getAttr(C.ATTR_R_COL), color:getAttr(C.ATTR_G_COL), color:getAttr(C.ATTR_B_COL),
    color:getAttr(C.ATTR_A_COL)
end

local function near4(message, expected, r, g, b, a)
  local actual = { r, g, b, a }
  for i = 1, 4 do check_near(actual[i], expected[i], E, message .. " " .. i) end
end

-- The parent, added colour and child of the inheritance case, which the bad
-- input case relinks; the cases run in order on one clock.
local parent, added, child

test("the ids, and a new colour's own and final colour", function()
  check_eq(C.ATTR_R_COL % 65536, 0)
  check_eq(C.COLOR_TRAIT % 65536, 6)
  local fresh = C.new()
  near4("new own colour", { 1, 1, 1, 1 }, own(fresh))
  near4("new final colour", { 1, 1, 1, 1 }, fresh:getFinalColor())
end)

-- setColor stores what it is given; attribute ops clamp (a GET hands out the
-- value before clamping, then stores the clamped one).
test("setColor stores what it is given; attribute ops clamp", function()
  local loud = C.new()
  loud:setColor(2, -1, 0.5)
  frame(1)
  near4("final colour unclamped", { 2, -1, 0.5, 1 }, loud:getFinalColor())
  check_eq(loud:getAttr(C.ATTR_R_COL), 2)
  check_eq(loud:getAttr(C.ATTR_R_COL), 1, "the GET stored the clamped value")
  check_eq(loud:getAttr(C.ATTR_G_COL), -1)
  check_eq(loud:getAttr(C.ATTR_G_COL), 0)
  loud:setAttr(C.ATTR_A_COL, 1.5)
  check_eq(loud:getAttr(C.ATTR_A_COL), 1)
  loud:setAttr(C.ATTR_A_COL, 0.25)
  loud:moveAttr(C.ATTR_A_COL, -0.5, 0.25)
  frame(1)
  for _ = 1, 16 do frame(1) end
  check_eq(loud:getAttr(C.ATTR_A_COL), 0, "an ADD below 0 stores 0")
end)

-- Inheritance: own (1, 1, 1, 1) x parent final (0.5, 0.5, 0.5, 1) + added (0.2, 0, 0, 0).
test("the final colour is own x inherited + added, down a chain in one step", function()
  parent = C.new()
  parent:setColor(0.5, 0.5, 0.5, 1)
  added = C.new()
  added:setColor(0.2, 0, 0, 0)
  child = C.new()
  child:setParent(parent)
  child:setAttrLink(C.ADD_COLOR, added, C.COLOR_TRAIT)
  frame(1)
  near4("own x inherited + added", { 0.7, 0.5, 0.5, 1 }, child:getFinalColor())
  -- A parent's change reaches the child in the same step, down a chain.
  local grandchild = C.new()
  grandchild:setColor(1, 1, 1, 0.5)
  grandchild:setParent(child)
  parent:setColor(0.25, 1, 0, 1)
  frame(1)
  near4("chain", { 0.45, 1, 0, 0.5 }, grandchild:getFinalColor())
  -- An ADD_COLOR link whose source yields no colour counts as no link.
  local plain = C.new()
  plain:setColor(0.5, 0.5, 0.5, 0.5)
  plain:setAttrLink(C.ADD_COLOR, added, C.ATTR_R_COL)
  frame(1)
  near4("no colour through the link", { 0.5, 0.5, 0.5, 0.5 }, plain:getFinalColor())
end)

test("moves and seeks are made at once without a length (unclamped), eased with one", function()
  local moving = C.new()
  check_eq(select("#", moving:moveColor(-0.5, 0, 0, 0.5, 0)), 0)
  near4("moved at once", { 0.5, 1, 1, 1.5 }, own(moving))
  moving:seekColor(1, 1, 1, 1, 0)
  near4("seek with length 0", { 1, 1, 1, 1 }, own(moving))
  local driver = moving:seekColor(0, 0.5, 1, 0, 0.5, KAMOEaseType.LINEAR)
  check_eq(driver:getClassName(), "KAMOEaseDriver")
  frame(1)
  for _ = 1, 16 do frame(1) end
  near4("halfway, linear", { 0.5, 0.75, 1, 0.5 }, moving:getFinalColor())
  for _ = 1, 16 do frame(1) end
  near4("sought", { 0, 0.5, 1, 0 }, moving:getFinalColor())
  local mover = C.new()
  mover:setColor(0, 0, 0, 0)
  mover:moveColor(0.25, 0.5, 0.75, 1, 1)
  frame(1)
  for _ = 1, 64 do frame(1) end
  near4("moved over a second", { 0.25, 0.5, 0.75, 1 }, own(mover))
end)

-- Bad input changes nothing: every colour argument of the four methods is
-- required; a parent that is no colour is reported and clears the link.
test("bad input changes nothing; a parent that is no colour clears the link", function()
  local log = graph.openLog()
  local guarded = C.new()
  guarded:setColor(0.1, 0.2, 0.3, 0.4)
  check_eq(select("#", guarded:seekColor(1, 1, 1)), 0)
  guarded:setColor(1, "x", 1)
  guarded:moveColor(1, 1, 1, 1, true)
  near4("after bad calls", { 0.1, 0.2, 0.3, 0.4 }, own(guarded))
  local text = log.take()
  check(text:find("position 5: expected a 'number' but got a 'nil'", 1, true), text)
  check(text:find("position 3: expected a 'number' but got a 'string'", 1, true), text)
  check(text:find("position 6: expected a 'number' but got a 'boolean'", 1, true), text)

  child:setParent(KAMOTransform.new())
  check(log.take():find("Bad cast at position 2: unexpected 'KAMOTransform'", 1, true))
  frame(1)
  near4("link cleared by another class", { 1.2, 1, 1, 1 }, child:getFinalColor())
  child:setParent(parent)
  frame(1)
  child:setParent()
  frame(1)
  near4("link cleared by nil", { 1.2, 1, 1, 1 }, child:getFinalColor())
  child:setParent(child)
  frame(1)
  near4("no parent of itself", { 1.2, 1, 1, 1 }, child:getFinalColor())
  log.close()
end)

test("parent cycles end", function()
  local a, b = C.new(), C.new()
  a:setColor(0.5, 0.5, 0.5, 0.5)
  a:setParent(b)
  b:setParent(a)
  frame(1)
  a:setColor(0.25, 0.25, 0.25, 0.25)
  frame(1)
  local r = a:getFinalColor()
  check(r >= 0 and r <= 1, "a cycle settles on a value")
end)
