-- Shaders under a real context: the five built-in programs compile and link
-- on Mesa and draw; a shader with a syntax error logs once and is cleared.
-- Quads are sprite props; the line shader draws through immediate drawing.
local M = KAMOShaderMgr
local decks = dofile("support/decks.lua")
decks.open("shaders")

-- The pixel's channels in steps of 255 / 2 (0, 128 or 255), so rounding in
-- the driver does not matter.
local function rgba(image, x, y)
  local channels = { image:getRGBA(x, y) }
  for i = 1, 3 do
    local c = channels[i] * 2
    channels[i] = ({ 0, 128, 255 })[math.floor(c + 0.5) + 1]
  end
  return table.concat(channels, ",", 1, 3)
end

-- A grey 2 x 2 texture whose alpha is 0.5.
local function halfWhite()
  local image = KAMOImage.new()
  image:init(2, 2, KAMOImage.COLOR_FMT_RGBA_8888)
  for y = 0, 1 do
    for x = 0, 1 do image:setRGBA(x, y, 0.5, 0.5, 0.5, 0.5) end
  end
  local texture = KAMOTexture.new()
  texture:load(image)
  return texture
end

-- Draws one sprite with the shader (white without a texture) and grabs
-- the frame.
local function draw(shader, texture, r, g, b)
  return decks.frame(decks.rect(0, 0, 32, 32, texture, shader, { r or 1, g or 1, b or 1, 1 }))
end

-- Fills the same square by immediate drawing, in the prop's colour.
local function fill(r, g, b)
  local deck = KAMOScriptDeck.new()
  deck:setRect(-decks.W, -decks.H, decks.W, decks.H)
  deck:setDrawCallback(function() KAMODraw.fillRect(0, 0, 32, 32) end)
  local prop = decks.item(deck)
  prop:setColor(r, g, b, 1)
  return decks.frame(prop)
end

test("the built-in shaders are made once per id; other ids give nothing", function()
  check(M.getShader(M.LINE_SHADER) == M.getShader(M.LINE_SHADER))
  check_eq(M.getShader(M.DECK2D_SHADER):getClassName(), "KAMOShader")
  check_eq(select("#", M.getShader(5)), 0)
  check_eq(select("#", M.getShader()), 0)
end)

test("the built-in shaders link and draw", function()
  local texture = halfWhite()
  -- Deck quads: texture times colour.
  local deck = draw(M.getShader(M.DECK2D_SHADER), texture, 1, 0, 0)
  check_eq(rgba(deck, 4, 4), "128,0,0")
  check_eq(M.getShader(M.DECK2D_SHADER):getAge(), 1, "bound in the frame: linked")
  -- Texture only: the colour is ignored.
  check_eq(rgba(draw(M.getShader(M.DECK2D_TEX_ONLY_SHADER), texture, 1, 0, 0), 4, 4), "128,128,128")
  -- Glyphs: the colour, with the texture's alpha (written unblended).
  check_eq(rgba(draw(M.getShader(M.FONT_SHADER), texture, 0, 1, 0), 4, 4), "0,255,0")
  -- Lines: the colour alone.
  check_eq(rgba(fill(0, 0, 1), 4, 4), "0,0,255")
  check_eq(M.getShader(M.LINE_SHADER):getAge(), 1, "bound in the frame")
  -- Meshes transform on the GPU; linking is what counts here.
  draw(M.getShader(M.MESH_SHADER), texture)
  check_eq(M.getShader(M.MESH_SHADER):getAge(), 1, "bound in the frame: linked")
end)

test("a shader with a syntax error logs once and is cleared", function()
  local shader = KAMOShader.new()
  shader:reserveUniforms(1)
  shader:declareUniformFloat(1, "scale", 2)
  shader:setVertexAttribute(1, "position")
  shader:setVertexAttribute(2, "color")
  shader:load("attribute vec4 position; attribute vec4 color; varying LOWP vec4 c; "
    .. "void main () { gl_Position = position; c = color; }", "varying LOWP vec4 c; void main () { gl_FragColor = c + ; }")
  local logName = os.tmpname()
  KAMOLogMgr.openFile(logName)
  draw(shader)
  draw(shader)
  KAMOLogMgr.closeFile()
  local f = assert(io.open(logName, "r"))
  local text = f:read("*a")
  f:close()
  os.remove(logName)
  local _, errors = text:gsub("error", "")
  check(errors >= 1, "the driver's message is logged: " .. text)
  local _, lines = text:gsub("\n", "")
  check(lines <= 4, "once, not at every draw: " .. text)
  check(shader:getAge() > 1, "never bound")

  -- Given one stage only, a shader stays as it was.
  local good = KAMOShader.new()
  good:setVertexAttribute(1, "position")
  good:setVertexAttribute(2, "uv")
  good:setVertexAttribute(3, "color")
  good:load("attribute vec4 position; attribute vec2 uv; attribute vec4 color; varying LOWP vec4 c; "
    .. "void main () { gl_Position = position; c = color; }", "varying LOWP vec4 c; void main () { gl_FragColor = c; }")
  local said = logged(function()
    good:load("void main () { }")
    good:load(42, "x")
  end)
  check(said:find("Param type mismatch at position 3: expected a 'string' but got a 'nil'", 1, true), said)
  check(said:find("Param type mismatch at position 2: expected a 'string' but got a 'number'", 1, true), said)
  check_eq(rgba(draw(good, nil, 1, 1, 0), 4, 4), "255,255,0")
end)

test("uniforms declared again after the link reach the program at the next bind", function()
  -- The colour times k, plus m.
  local shader = KAMOShader.new()
  shader:setVertexAttribute(1, "position")
  shader:setVertexAttribute(2, "uv")
  shader:setVertexAttribute(3, "color")
  shader:load("attribute vec4 position; attribute vec2 uv; attribute vec4 color; varying LOWP vec4 c; "
    .. "void main () { gl_Position = position; c = color; }",
    "uniform float k; uniform float m; varying LOWP vec4 c; void main () { gl_FragColor = vec4(c.rgb * k + m, 1.0); }")
  shader:reserveUniforms(2)
  shader:declareUniformFloat(1, "k", 1)
  check_eq(rgba(draw(shader), 4, 4), "255,255,255", "declared before the link")
  local steps = {
    { "k declared again", function() shader:declareUniformFloat(1, "k", 0.5) end, "128,128,128" },
    { "m declared after the link", function() shader:declareUniformFloat(2, "m", 0.5) end, "255,255,255" },
    { "m declared again; k keeps its value", function() shader:declareUniformFloat(2, "m", 0) end, "128,128,128" },
    { "a name the program lacks", function() shader:declareUniformFloat(2, "nothing", 0.5) end, "128,128,128" },
    { "k declared 0", function() shader:declareUniformFloat(1, "k", 0) end, "0,0,0" },
  }
  for _, step in ipairs(steps) do
    step[2]()
    check_eq(rgba(draw(shader), 4, 4), step[3], step[1])
  end
end)

KAMOTestSim.pushQuit()
