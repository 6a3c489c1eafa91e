-- Scissor rects clip what a prop draws to the window bounding box of their
-- placed rectangle, further clipped by their parents.
local decks = dofile("support/decks.lua")
decks.open("scissor rects")

-- A sprite covering the whole window: every pixel is drawn unless clipped.
local cover = KAMOGfxQuad2D.new()
cover:setTexture(decks.quadrantTexture())
cover:setRect(0, 0, decks.W, decks.H)

local function drawn(scissor, points)
  local r = decks.item(cover, 1)
  r:setScissorRect(scissor)
  local frame = decks.frame(r)
  local out = {}
  for i, p in ipairs(points) do out[i] = decks.color(frame, p[1], p[2]) == "black" and "-" or "x" end
  return table.concat(out)
end

local function rect(x0, y0, x1, y1, parent)
  local s = KAMOScissorRect.new()
  s:setRect(x0, y0, x1, y1)
  if parent then s:setScissorRect(parent) end
  s:forceUpdate()
  return s
end

test("a scissor rect clips to its rectangle in window units, whatever the order of its corners", function()
  local points = { { 16, 16 }, { 30, 16 }, { 4, 4 }, { 16, 40 } }
  check_eq(drawn(nil, points), "xxxx", "unclipped")
  check_eq(drawn(rect(8, 8, 24, 24), points), "x---")
  local reversed = rect(24, 24, 8, 8)
  check_eq(drawn(reversed, points), "x---")
  check_eq(table.concat({ reversed:getRect() }, ","), "24,24,8,8", "stored as given")
  check_eq(drawn(KAMOScissorRect.new(), points), "----", "a new one clips to its origin")
end)

test("a scissor rect moves with its transform and clips to the bounding box of a rotated rectangle", function()
  local turned = rect(-8, -8, 8, 8)
  turned:setLoc(32, 24)
  turned:setRot(0, 0, 45)
  turned:forceUpdate()
  -- The turned square reaches 11.3 from its centre along the axes.
  check_eq(drawn(turned, { { 32, 24 }, { 22, 24 }, { 42, 24 }, { 32, 14 }, { 18, 24 }, { 32, 10 }, { 46, 24 } }),
    "xxxx---")
end)

test("parents clip their children, also through a rotated parent", function()
  local parent = rect(-8, -8, 8, 8)
  parent:setLoc(32, 24)
  parent:setRot(0, 0, 45)
  parent:forceUpdate()
  local child = rect(0, 0, 64, 48, parent)
  check_eq(drawn(child, { { 32, 24 }, { 22, 24 }, { 18, 24 }, { 32, 10 }, { 4, 4 } }), "xx---")
  local outside = rect(0, 0, 8, 8, rect(32, 24, 64, 48))
  check_eq(drawn(outside, { { 4, 4 }, { 33, 25 }, { 40, 30 } }), "---", "collapses onto the parent's corner")
  child:setScissorRect()
  check_eq(drawn(child, { { 4, 4 } }), "x", "setScissorRect() drops the parent")
end)

test("a scissor rect never clips to itself: a parent that would close a cycle is refused", function()
  local a, b, c = rect(0, 0, 10, 10), rect(0, 0, 20, 20), rect(0, 0, 30, 30)
  b:setScissorRect(a)
  c:setScissorRect(b)
  local logged = decks.logged(function()
    a:setScissorRect(c)
    a:setScissorRect(a)
  end)
  local _, count = logged:gsub("SCISSOR: a scissor rect cannot be clipped by itself", "")
  check_eq(count, 2, logged)
  check_eq(drawn(c, { { 5, 5 }, { 15, 15 } }), "x-", "the chain still clips")
  check_eq(drawn(a, { { 5, 5 }, { 15, 15 } }), "x-")
end)

KAMOTestSim.pushQuit()
