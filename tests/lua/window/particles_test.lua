-- Particle systems drawn by a layer in the game's viewport: each
-- sprite of the latest step is the deck's item at the sprite's place, turned
-- and scaled, in the sprite's colour, moved by the system's transform.
-- Pixels are read back.
local P = dofile("support/particles.lua")
local decks = dofile("support/decks.lua")
decks.open("particles")
P.clock.frame(0)

local function quadrantDeck(half)
  local deck = KAMOGfxQuad2D.new()
  deck:setTexture(decks.quadrantTexture())
  deck:setRect(-half, -half, half, half)
  deck:setUVRect(0, 0, 1, 1)
  return deck
end

-- A system drawing the quadrant item, 8 x 8 at scale 1.
local function system()
  local s = P.system(8, 0, 8)
  s:setDeck(quadrantDeck(4))
  return s
end

local function drawn(...)
  return decks.frame(decks.layer(nil, ...))
end

test("sprites draw the item at their places; none before a push or after clearSprites", function()
  local s = system()
  check_eq(decks.colors(drawn(s), { { 12, 12 }, { 40, 30 } }), "black black")
  s:pushSprite(12, 12)
  s:pushSprite(40, 30, 0, 2, 2)
  local frame = drawn(s)
  check_eq(decks.colors(frame, { { 10, 10 }, { 14, 10 }, { 10, 14 }, { 14, 14 } }), "red green blue white")
  check_eq(decks.colors(frame, { { 35, 25 }, { 45, 25 }, { 35, 35 }, { 45, 35 } }), "red green blue white",
    "scaled by 2")
  check_eq(decks.color(frame, 20, 12), "black")
  s:clearSprites()
  check_eq(decks.color(drawn(s), 10, 10), "black")
end)

test("rotation, sprite colour and the system's transform", function()
  local s = system()
  s:pushSprite(0, 0, 180)
  s:setSpriteColor(1, 1, 1, 1)
  s:setLoc(24, 24)
  s:forceUpdate()
  check_eq(decks.colors(drawn(s), { { 22, 22 }, { 26, 22 }, { 22, 26 }, { 26, 26 } }), "white blue green red",
    "turned half round")
  s:setSpriteColor(0, 1, 0, 1)
  check_eq(decks.colors(drawn(s), { { 22, 22 }, { 26, 22 } }), "green black", "tinted")
end)

test("a sprite's item word hides and flips as a prop's does; its scale applies before its turn", function()
  local HIDE, XFLIP, YFLIP = 0x80000000, 0x20000000, 0x40000000
  local quadrants = { { 22, 22 }, { 26, 22 }, { 22, 26 }, { 26, 26 } }
  local cases = {
    { 1, "red green blue white" },
    { 0, "black black black black" },
    { HIDE + 1, "black black black black" },
    { XFLIP + 1, "green red white blue" },
    { YFLIP + 1, "blue white red green" },
    { XFLIP + YFLIP + 1, "white blue green red" },
  }
  for _, case in ipairs(cases) do
    local s = system()
    s:pushSprite(24, 24)
    s:setSpriteDeckIdx(case[1])
    check_eq(decks.colors(drawn(s), quadrants), case[2], string.format("index 0x%08x", case[1]))
  end
  local s = system()
  s:pushSprite(24, 24, 90, 2, 1)
  local frame = drawn(s)
  check(decks.color(frame, 24, 18) ~= "black" and decks.color(frame, 24, 30) ~= "black", "16 long after the turn")
  check_eq(decks.colors(frame, { { 18, 24 }, { 30, 24 } }), "black black", "8 wide after the turn")
end)

test("a render script's sprites follow the particles over steps", function()
  local s = system()
  local state = s:getState(1)
  state:setTerm(100)
  state:setRenderScript(P.script(function(script, S)
    script:sprite()
    script:set(S.SPRITE_GREEN, S.packConst(0))
    script:set(S.SPRITE_BLUE, S.packConst(0))
  end))
  P.start(s)
  s:pushParticle(10, 24, 640, 0)
  P.step()
  check_eq(decks.colors(drawn(s), { { 18, 22 }, { 22, 22 }, { 18, 26 }, { 22, 26 } }), "red black black red",
    "at x = 20, tinted red")
  P.step(2)
  local frame = drawn(s)
  check_eq(decks.color(frame, 38, 22), "red")
  check_eq(decks.color(frame, 18, 22), "black", "only the latest step is drawn")
  s:stop()
end)
KAMOTestSim.pushQuit()
