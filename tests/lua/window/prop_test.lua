-- Props drawn by a layer in the game's viewport: a deck
-- item at the prop's place, flipped by its index and tinted by its final
-- colour; hidden props; the prop's scissor rect; a grid of items. Pixels are
-- read back.
local clock = dofile("support/simclock.lua")
local decks = dofile("support/decks.lua")
decks.open("props")
clock.frame(0)

-- The quadrants of a 32 x 32 sprite centred at (32, 24).
local corners = { { 20, 12 }, { 44, 12 }, { 20, 36 }, { 44, 36 } }

local function quadrantDeck(half)
  local deck = KAMOGfxQuad2D.new()
  deck:setTexture(decks.quadrantTexture())
  deck:setRect(-half, -half, half, half)
  deck:setUVRect(0, 0, 1, 1)
  return deck
end

local function drawn(...)
  clock.frame(1)
  return decks.frame(decks.layer(nil, ...))
end

test("a prop draws its item at its place, flipped by its index, in its final colour", function()
  local p = KAMOProp.new()
  p:setDeck(quadrantDeck(16))
  p:setLoc(32, 24)
  check_eq(decks.colors(drawn(p), corners), "red green blue white")
  check_eq(decks.color(drawn(p), 4, 4), "black")
  p:setIndex(0x20000001)
  check_eq(decks.colors(drawn(p), corners), "green red white blue", "x flip")
  p:setIndex(1)
  local tint = KAMOColor.new()
  tint:setColor(0, 1, 0, 1)
  p:setParent(tint)
  check_eq(decks.colors(drawn(p), corners), "black green black green", "tinted by the parent's colour")
end)

test("hidden props draw nothing: own flag, hidden parent, hidden index, no deck", function()
  local p = KAMOProp.new()
  p:setDeck(quadrantDeck(16))
  p:setLoc(32, 24)
  p:setVisible(false)
  check_eq(decks.colors(drawn(p), corners), "black black black black")
  p:setVisible(true)
  local parent = KAMOProp.new()
  parent:setVisible(false)
  p:setParent(parent)
  check_eq(decks.colors(drawn(p), corners), "black black black black", "hidden parent")
  p:setParent(nil)
  p:setIndex(0x80000001)
  check_eq(decks.colors(drawn(p), corners), "black black black black", "hidden index")
  p:setIndex(1)
  p:setDeck(nil)
  check_eq(decks.colors(drawn(p), corners), "black black black black", "no deck")
end)

test("the scissor rect clips the prop; without one the whole window is drawn", function()
  local p = KAMOProp.new()
  p:setDeck(quadrantDeck(16))
  p:setLoc(32, 24)
  local rect = KAMOScissorRect.new()
  rect:setRect(0, 0, 32, 48)
  p:setScissorRect(rect)
  check_eq(decks.colors(drawn(p), corners), "red black blue black")
  p:setScissorRect(nil)
  check_eq(decks.colors(drawn(p), corners), "red green blue white")
end)

test("a grid prop draws each tile's item at its cell, scaled to the tile; empty and hidden tiles draw nothing", function()
  local grid = KAMOGrid.new()
  grid:initRectGrid(2, 1, 16, 16)
  grid:setTile(1, 1, 1)
  local p = KAMOProp.new()
  p:setDeck(quadrantDeck(0.5))
  p:setGrid(grid)
  p:setLoc(16, 16)
  local cell1 = { { 20, 20 }, { 28, 20 }, { 20, 28 }, { 28, 28 } }
  local cell2 = { { 36, 20 }, { 44, 20 }, { 36, 28 }, { 44, 28 } }
  local frame = drawn(p)
  check_eq(decks.colors(frame, cell1), "red green blue white")
  check_eq(decks.colors(frame, cell2), "black black black black")
  grid:setTile(1, 1, 0)
  grid:setTile(2, 1, 0x80000001)
  check_eq(decks.colors(drawn(p), cell1) .. " " .. decks.colors(drawn(p), cell2), string.rep("black", 8, " "))
  grid:setTile(2, 1, 1)
  check_eq(decks.colors(drawn(p), cell2), "red green blue white")
end)

test("render state: the prop's blend mode and its own texture over the deck's", function()
  local under, over = KAMOProp.new(), KAMOProp.new()
  for _, p in ipairs({ under, over }) do
    p:setDeck(quadrantDeck(16))
    p:setLoc(32, 24)
  end
  over:setIndex(0x20000001)
  check_eq(decks.colors(drawn(under, over), corners), "green red white blue", "the later prop covers")
  over:setBlendMode(KAMOProp.BLEND_ADD)
  check_eq(decks.colors(drawn(under, over), corners), "255,255,0 255,255,0 white white", "added")
  over:setBlendMode(KAMOProp.GL_ZERO, KAMOProp.GL_ONE)
  check_eq(decks.colors(drawn(under, over), corners), "red green blue white", "factors zero and one keep what is there")
  over:setBlendMode()
  local green = KAMOImage.new()
  green:init(2, 2, KAMOImage.COLOR_FMT_RGBA_8888)
  green:fillRect(0, 0, 2, 2, 0, 1, 0, 1)
  check(over:setTexture(green) ~= nil, "the texture made from the image")
  check_eq(decks.colors(drawn(under, over), corners), "green green green green")
  over:setTexture(nil)
  check_eq(decks.colors(drawn(under, over), corners), "green red white blue", "the deck's texture again")
end)

KAMOTestSim.pushQuit()
