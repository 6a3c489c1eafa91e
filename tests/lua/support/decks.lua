-- Drawing deck items in a window and reading the pixels back the way a game
-- does: each item a prop, drawn by a layer in the game's viewport (window
-- pixels, y down, origin at the top left).
local decks = { W = 64, H = 48 }

function decks.open(title)
  KAMOSim.openWindow(title, decks.W, decks.H)
  decks.window = KAMOGfxDevice.getFrameBuffer()
  KAMOGfxDevice.setClearColor(0, 0, 0, 1)
  decks.viewport = KAMOViewport.new()
  decks.viewport:setSize(0, 0, decks.W, decks.H)
  decks.viewport:setScale(decks.W, -decks.H)
  decks.viewport:setOffset(-1, 1)
end

-- A prop drawing item index of the deck at (x, y).
function decks.item(deck, index, x, y, remapper)
  local prop = KAMOProp.new()
  prop:setDeck(deck)
  prop:setIndex(index or 1)
  if remapper then prop:setRemapper(remapper) end
  prop:setLoc(x or 0, y or 0)
  return prop
end

-- A 1 x 1 white texture: a sprite of the prop's colour alone.
function decks.whiteTexture()
  if not decks.white then
    local image = KAMOImage.new()
    image:init(1, 1, KAMOImage.COLOR_FMT_RGBA_8888)
    image:setRGBA(0, 0, 1, 1, 1, 1)
    decks.white = KAMOTexture.new()
    decks.white:load(image)
  end
  return decks.white
end

-- A prop drawing a sprite over the window rectangle (x0, y0)-(x1, y1), its
-- texture (white without one) upright, image row 0 at the top; the shader
-- and colour, when given, are the prop's.
function decks.rect(x0, y0, x1, y1, texture, shader, color)
  local deck = KAMOGfxQuad2D.new()
  deck:setRect(x0, y0, x1, y1)
  deck:setUVRect(0, 0, 1, 1)
  local prop = decks.item(deck)
  prop:setTexture(texture or decks.whiteTexture())
  if shader then prop:setShader(shader) end
  if color then prop:setColor(unpack(color)) end
  return prop
end

-- A layer drawing the props in the viewport (the game's by default), in
-- the order given.
function decks.layer(viewport, ...)
  local layer = KAMOLayer.new()
  layer:setViewport(viewport or decks.viewport)
  layer.props = { ... }
  for _, prop in ipairs(layer.props) do
    layer:insertProp(prop)
  end
  return layer
end

-- Renders one frame and returns it: each prop given in a layer of its own
-- in the game's viewport, anything else (layers) as it is. The props of
-- decks.layer are brought up to date first, as a frame's node updates do.
function decks.frame(...)
  local renderables = {}
  for i, r in ipairs({ ... }) do
    if r:getClassName() == "KAMOProp" then r = decks.layer(nil, r) end
    for _, prop in ipairs(r.props or {}) do
      prop:forceUpdate()
    end
    renderables[i] = r
  end
  decks.window:setRenderTable(renderables)
  local frame = KAMOImage.new()
  decks.window:grabNextFrame(frame)
  KAMOTestSim.render()
  decks.window:setRenderTable(nil)
  return frame
end

-- A pixel's colour as a name: black, red, green, blue, white, or its bytes.
local names = { ["0,0,0"] = "black", ["255,0,0"] = "red", ["0,255,0"] = "green", ["0,0,255"] = "blue",
  ["255,255,255"] = "white" }
function decks.color(image, x, y)
  local channels = { image:getRGBA(x, y) }
  for i = 1, 3 do
    local c = math.floor(channels[i] * 255 + 0.5)
    if c <= 2 then c = 0 elseif c >= 253 then c = 255 end
    channels[i] = c
  end
  local key = table.concat(channels, ",", 1, 3)
  return names[key] or key
end

-- The colours at a list of points { {x, y}, ... }, joined by spaces.
function decks.colors(image, points)
  local out = {}
  for i, p in ipairs(points) do out[i] = decks.color(image, p[1], p[2]) end
  return table.concat(out, " ")
end

-- A texture of four 2 x 2 quadrants: red top left, green top right, blue
-- bottom left, white bottom right (image row 0 the top).
function decks.quadrantTexture()
  local image = KAMOImage.new()
  image:init(4, 4, KAMOImage.COLOR_FMT_RGBA_8888)
  local colors = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 1, 1, 1 } }
  for y = 0, 3 do
    for x = 0, 3 do
      local c = colors[(y < 2 and 1 or 3) + (x < 2 and 0 or 1)]
      image:setRGBA(x, y, c[1], c[2], c[3], 1)
    end
  end
  local texture = KAMOTexture.new()
  texture:setFilter(KAMOTexture.GL_NEAREST, KAMOTexture.GL_NEAREST)
  texture:load(image)
  return texture
end

-- The six numbers of a box as "xMin,yMin,zMin:xMax,yMax,zMax".
function decks.box(...)
  local v = { ... }
  if #v ~= 6 then return "no box" end
  for i = 1, 6 do v[i] = string.format("%g", v[i] == 0 and 0 or v[i]) end
  return table.concat(v, ",", 1, 3) .. ":" .. table.concat(v, ",", 4, 6)
end

decks.logged = dofile("support/logged.lua")

return decks
