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
