-- A multi-texture binds one texture per unit for a shader that samples two,
-- drawn by sprite props; its holds on its textures.
local S = KAMOTestSim
local decks = dofile("support/decks.lua")
decks.open("multi-textures")
local window = decks.window

local function solid(r, g, b)
  local image = KAMOImage.new()
  image:init(2, 2, KAMOImage.COLOR_FMT_RGBA_8888)
  for y = 0, 1 do
    for x = 0, 1 do image:setRGBA(x, y, r, g, b, 1) end
  end
  local texture = KAMOTexture.new()
  texture:load(image)
  return texture
end

local shader = KAMOShader.new()
shader:setVertexAttribute(1, "position")
shader:setVertexAttribute(2, "uv")
shader:setVertexAttribute(3, "color")
shader:reserveUniforms(2)
shader:declareUniformSampler(1, "first", 1)
shader:declareUniformSampler(2, "second", 2)
shader:load("attribute vec4 position; attribute vec2 uv; attribute vec4 color; varying MEDP vec2 st; "
  .. "void main () { gl_Position = position; st = uv; }",
  "uniform sampler2D first; uniform sampler2D second; varying MEDP vec2 st; "
  .. "void main () { gl_FragColor = texture2D(first, st) + texture2D(second, st); }")

local function draw(texture)
  local frame = decks.frame(decks.rect(0, 0, 32, 32, texture, shader))
  local r, g, b = frame:getRGBA(4, 4)
  return string.format("%d,%d,%d", r * 255 + 0.5, g * 255 + 0.5, b * 255 + 0.5)
end

test("both units are sampled", function()
  local multi = KAMOMultiTexture.new()
  multi:reserve(2)
  multi:setTexture(1, solid(1, 0, 0))
  multi:setTexture(2, solid(0, 0, 1))
  check_eq(draw(multi), "255,0,255")
  local said = logged(function() check_eq(select("#", multi:setTexture(1, KAMOAction.new())), 0) end)
  check(said:find("Bad cast at position 3: unexpected 'KAMOAction'", 1, true), said)
  multi:setTexture(2, nil)
  multi:setTexture(1, solid(0, 1, 0))
  multi:setTexture(1) -- emptied: nothing bound
  multi:setTexture(3, solid(1, 1, 1)) -- beyond the slots
end)

test("a held texture lives while the multi-texture holds it", function()
  local weak = setmetatable({}, { __mode = "v" })
  local multi = KAMOMultiTexture.new()
  multi:reserve(1)
  do
    local t = solid(1, 1, 1)
    weak[1] = t
    multi:setTexture(1, t)
  end
  collectgarbage("collect")
  collectgarbage("collect")
  check(weak[1] ~= nil, "held")
  multi:reserve(0)
  collectgarbage("collect")
  collectgarbage("collect")
  check(weak[1] == nil, "released by reserve")
end)

test("an image texture changed while its unit holds it shows the change in the next frame", function()
  -- A layer resets the first unit before its props draw; the units above
  -- it keep their textures from one frame to the next.
  local clock = dofile("support/simclock.lua")
  clock.frame(0)
  local viewport = KAMOViewport.new()
  viewport:setSize(0, 0, 64, 48)
  viewport:setScale(64, -48)
  viewport:setOffset(-1, 1)
  local changes = {
    { "the whole image", function(texture) texture:invalidate() end },
    { "a region", function(texture) texture:invalidate(0, 0, 2, 2) end },
  }
  for _, change in ipairs(changes) do
    local pixels = KAMOImageTexture.new()
    pixels:init(2, 2, KAMOImage.COLOR_FMT_RGBA_8888)
    for y = 0, 1 do
      for x = 0, 1 do pixels:setRGBA(x, y, 0, 0, 1, 1) end
    end
    pixels:invalidate()
    local multi = KAMOMultiTexture.new()
    multi:reserve(2)
    multi:setTexture(1, solid(1, 0, 0))
    multi:setTexture(2, pixels)
    local deck = KAMOGfxQuad2D.new()
    deck:setRect(-100, -100, 100, 100)
    deck:setUVRect(0, 0, 1, 1)
    local prop = KAMOProp2D.new()
    prop:setDeck(deck)
    prop:setLoc(32, 24)
    prop:setTexture(multi)
    prop:setShader(shader)
    local layer = KAMOLayer2D.new()
    layer:setViewport(viewport)
    layer:insertProp(prop)
    local function frame()
      clock.frame(1)
      window:setRenderTable({ layer })
      local image = KAMOImage.new()
      window:grabNextFrame(image)
      S.render()
      local r, g, b = image:getRGBA(32, 24)
      return string.format("%d,%d,%d", r * 255 + 0.5, g * 255 + 0.5, b * 255 + 0.5)
    end
    check_eq(frame(), "255,0,255", change[1] .. ": first frame")
    for y = 0, 1 do
      for x = 0, 1 do pixels:setRGBA(x, y, 0, 1, 0, 1) end
    end
    change[2](pixels)
    check_eq(frame(), "255,255,0", change[1] .. ": second frame")
    window:setRenderTable(nil)
  end
end)

KAMOTestSim.pushQuit()
