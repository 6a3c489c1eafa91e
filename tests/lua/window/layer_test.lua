-- Layers drawing into a window, pixels read back: PNG sprites in the game's
-- viewport, draw order by sort mode, clearing, hidden layers, layers nested
-- in other layers' partitions, layers that reach each other, and physics debug shapes.
local decks = dofile("support/decks.lua")
local clock = dofile("support/simclock.lua")
decks.open("layers")

-- The quadrant texture of decks.lua as a PNG file, loaded by name.
local pngPath = os.tmpname() .. ".png"
do
  local image = KAMOImage.new()
  image:init(4, 4, KAMOImage.COLOR_FMT_RGBA_8888)
  local colors = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 1, 1, 1 } }
  for y = 0, 3 do
    for x = 0, 3 do
      local c = colors[(y < 2 and 1 or 3) + (x < 2 and 0 or 1)]
      image:setRGBA(x, y, c[1], c[2], c[3], 1)
    end
  end
  check(image:writePNG(pngPath) ~= false, "PNG written")
end

local function pngDeck(half)
  local deck = KAMOGfxQuad2D.new()
  local texture = KAMOTexture.new()
  texture:setFilter(KAMOTexture.GL_NEAREST, KAMOTexture.GL_NEAREST)
  texture:load(pngPath)
  deck:setTexture(texture)
  deck:setRect(-half, -half, half, half)
  deck:setUVRect(0, 0, 1, 1)
  return deck
end

-- A white square tinted by the prop's colour.
local white = KAMOImage.new()
white:init(1, 1, KAMOImage.COLOR_FMT_RGBA_8888)
white:setRGBA(0, 0, 1, 1, 1, 1)
local function squareDeck(half)
  local deck = KAMOGfxQuad2D.new()
  local texture = KAMOTexture.new()
  texture:load(white)
  deck:setTexture(texture)
  deck:setRect(-half, -half, half, half)
  return deck
end

local function sprite(deck, x, y, name, r, g, b)
  local prop = KAMOProp2D.new()
  prop:setDeck(deck)
  prop:setLoc(x, y)
  if r then prop:setColor(r, g, b, 1) end
  prop.name = name
  return prop
end

local function gameLayer(viewport)
  local layer = KAMOLayer2D.new()
  layer:setViewport(viewport or decks.viewport)
  return layer
end

-- A viewport of the window's left half in window pixels, y down.
local function leftHalf()
  local viewport = KAMOViewport.new()
  viewport:setSize(0, 0, decks.W / 2, decks.H)
  viewport:setScale(decks.W / 2, -decks.H)
  viewport:setOffset(-1, 1)
  return viewport
end

-- Node updates file the props; then one frame of the render table.
local function frame(...)
  clock.frame(1)
  return decks.frame(...)
end

local corners = { { 20, 12 }, { 44, 12 }, { 20, 36 }, { 44, 36 } }

test("a PNG sprite in a layer lands on the game's pixels; the pointer finds it", function()
  local layer = gameLayer()
  local deck = pngDeck(16)
  local prop = sprite(deck, 32, 24, "sprite")
  layer:insertProp(prop)
  local image = frame(layer)
  check_eq(decks.colors(image, corners), "red green blue white")
  check_eq(decks.colors(image, { { 4, 4 }, { 60, 44 }, { 15, 24 }, { 49, 24 } }), "black black black black")
  check_eq(decks.window:getPerformanceDrawCount(), 1, "one draw call")
  -- The pointer's window point is the world point in this viewport.
  local x, y = layer:wndToWorld(20, 12)
  check(x == 20 and y == 12, "window and world agree")
  check(layer:getPartition():propForPoint(x, y) == prop)
  check_eq(layer:getPartition():propForPoint(10, 24), nil)
end)

test("sort modes decide which overlapping sprite ends on top; picking by priority", function()
  local layer = gameLayer()
  local square = squareDeck(8)
  local red = sprite(square, 28, 24, "red", 1, 0, 0)
  local green = sprite(square, 36, 24, "green", 0, 1, 0)
  layer:insertProp(red)
  layer:insertProp(green)
  check_eq(decks.color(frame(layer), 32, 24), "green", "ascending: the later one on top")
  layer:setSortMode(KAMOLayer.SORT_PRIORITY_DESCENDING)
  check_eq(decks.color(frame(layer), 32, 24), "red")
  layer:setSortMode(KAMOLayer.SORT_X_DESCENDING)
  check_eq(decks.color(frame(layer), 32, 24), "red", "by x, right to left")
  local found = { layer:getPartition():propListForPoint(32, 24, 0, KAMOLayer.SORT_PRIORITY_DESCENDING) }
  check(#found == 2 and found[1] == green and found[2] == red, "highest priority first")
  -- A layer tints what it draws.
  layer:setColor(0.5, 0.5, 0.5, 1)
  layer:setSortMode()
  local r, g = frame(layer):getRGBA(40, 24)
  check_near(g, 0.5, 0.02, "tinted green")
  check_near(r, 0, 0.02)
end)

test("a hidden layer or one without a viewport draws nothing, not even its clear", function()
  local layer = gameLayer()
  layer:setClearColor(0, 0, 1, 1)
  layer:insertProp(sprite(squareDeck(4), 32, 24, "s", 1, 0, 0))
  local image = frame(layer)
  check_eq(decks.colors(image, { { 2, 2 }, { 32, 24 } }), "blue red", "clears, then draws")
  layer:setVisible(false)
  image = frame(layer)
  check_eq(decks.colors(image, { { 2, 2 }, { 32, 24 } }), "black black", "hidden")
  layer:setVisible(true)
  layer:setViewport()
  image = frame(layer)
  check_eq(decks.colors(image, { { 2, 2 }, { 32, 24 } }), "black black", "no viewport")
end)

test("a layer nested in another's partition draws in its own view, then the outer view comes back", function()
  local outer = gameLayer()
  local inner = gameLayer(leftHalf())
  inner:setClearColor(0, 0, 1, 1)
  local square = squareDeck(4)
  -- The left half maps its 32 world units onto its 32 pixels: x 8 is pixel 8.
  inner:insertProp(sprite(square, 8, 24, "inner", 1, 0, 0))
  outer:insertProp(sprite(square, 48, 8, "before", 0, 1, 0))
  outer:insertProp(inner)
  outer:insertProp(sprite(square, 48, 40, "after", 1, 1, 1))
  local image = frame(outer)
  check_eq(decks.colors(image, { { 8, 24 }, { 24, 4 }, { 48, 8 }, { 48, 40 }, { 60, 24 } }),
    "red blue green white black")
  -- A prop before the layer in the render table keeps what it batched.
  local loose = sprite(square, 56, 24, "loose", 1, 0, 0)
  clock.frame(1)
  image = frame(loose, outer)
  check_eq(decks.colors(image, { { 56, 24 }, { 48, 40 } }), "red white")
end)

test("layers filed in each other's partitions are drawn once each, not forever", function()
  local a = gameLayer()
  local b = gameLayer(leftHalf())
  a:insertProp(b)
  b:insertProp(a)
  b:insertProp(sprite(squareDeck(4), 8, 24, "in b", 0, 1, 0))
  a:insertProp(sprite(squareDeck(4), 48, 24, "in a", 1, 0, 0))
  local image = frame(a)
  check_eq(decks.colors(image, { { 8, 24 }, { 48, 24 } }), "green red")
  b:setVisible(false)
  image = frame(a)
  check_eq(decks.colors(image, { { 8, 24 }, { 48, 24 } }), "black red", "hiding the nested layer hides its props")
end)

test("debug lines outline the props' world bounds over them, unless the layer hides them", function()
  local layer = gameLayer()
  layer:insertProp(sprite(squareDeck(8), 32, 24, "s", 1, 0, 0))
  local D = KAMODebugLines
  D.setStyle(D.PROP_WORLD_BOUNDS, 1, 0, 0, 1, 1)
  -- The outline is twelve segments drawn one after another. The left and
  -- bottom edges fall just outside the square, the top and right ones on its
  -- first row and last column.
  local points = { { 23, 24 }, { 39, 24 }, { 32, 16 }, { 32, 32 }, { 32, 24 } }
  local image = frame(layer)
  check_eq(decks.colors(image, points), "blue blue blue blue red")
  layer:showDebugLines(false)
  image = frame(layer)
  D.showStyle(D.PROP_WORLD_BOUNDS, false)
  check_eq(decks.colors(image, points), "black red red black red")
end)

test("a layer draws its physics world's debug shapes while it shows debug lines", function()
  local layer = gameLayer()
  local world = KAMOBox2DWorld.new()
  world:setDebugDrawEnabled(true)
  world:addBody(KAMOBox2DBody.STATIC, 32, 24):addRect(-8, -8, 8, 8)
  layer:setBox2DWorld(world)
  local inside, outside = { { 32, 24 } }, { { 8, 8 } }
  local image = frame(layer)
  check(decks.colors(image, inside) ~= "black", "the box's shape is drawn")
  check_eq(decks.colors(image, outside), "black")
  layer:showDebugLines(false)
  check_eq(decks.colors(frame(layer), inside), "black", "hidden with the debug lines")
  layer:showDebugLines(true)
  -- Anything but a world is refused, and the layer lets go of the old one.
  local log = decks.logged(function() layer:setBox2DWorld(KAMOTransform.new()) end)
  check(log ~= "", "a transform is refused")
  check_eq(decks.colors(frame(layer), inside), "black")
  layer:setBox2DWorld(world)
  layer:setBox2DWorld(nil)
  check_eq(decks.colors(frame(layer), inside), "black", "nil takes the world away")
end)

os.remove(pngPath)
KAMOTestSim.pushQuit()
