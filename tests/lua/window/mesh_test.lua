-- Meshes: script-built vertex buffers drawn in one call, with and without
-- index buffers, as a prop draws its deck; read back as pixels. Writes and
-- draws never reach past what was reserved.
local decks = require "support.decks"
local V = KAMOVertexFormat
decks.open("meshes")

-- Position (2 floats), texture coordinates (2 floats), colour (4 bytes).
local format = V.new()
format:declareCoord(1, V.GL_FLOAT, 2)
format:declareUV(2, V.GL_FLOAT, 2)
format:declareColor(3, V.GL_UNSIGNED_BYTE)

local white = KAMOTexture.new()
do
  local image = KAMOImage.new()
  image:init(2, 2, KAMOImage.COLOR_FMT_RGBA_8888)
  image:fillRect(0, 0, 2, 2, 1, 1, 1, 1)
  white:load(image)
end

-- A vertex buffer holding the points { x, y } in red, room for reserve
-- vertices (default: as many as there are points).
local function vertices(points, reserve)
  local vb = KAMOVertexBuffer.new()
  vb:setFormat(format)
  vb:reserveVerts(reserve or #points)
  for _, p in ipairs(points) do
    vb:writeFloat(p[1], p[2], 0, 0)
    vb:writeColor32(1, 0, 0, 1)
  end
  vb:bless()
  return vb
end

local function mesh(vb, prim, ib)
  local m = KAMOMesh.new()
  m:setTexture(white)
  m:setVertexBuffer(vb)
  m:setIndexBuffer(ib)
  m:setPrimType(prim or KAMOMesh.GL_TRIANGLES)
  return m
end

local function indices(...)
  local ib = KAMOIndexBuffer.new()
  ib:reserve(select("#", ...))
  for i, v in ipairs({ ... }) do ib:setIndex(i, v) end
  return ib
end

-- Two triangles covering the square (8, 8) - (24, 24); its four corners.
local square = { { 8, 8 }, { 24, 8 }, { 24, 24 }, { 8, 8 }, { 24, 24 }, { 8, 24 } }
local corners = { { 8, 8 }, { 24, 8 }, { 24, 24 }, { 8, 24 } }
-- Inside the first triangle, inside the second, outside the square.
local probes = { { 20, 12 }, { 12, 20 }, { 40, 16 } }

local function draw(m, x, y) return decks.colors(decks.frame(decks.item(m, 1, x, y)), probes) end

test("a mesh draws its vertices with and without indices", function()
  local cases = {
    { "six vertices, no indices", function() return mesh(vertices(square)) end, "red red black" },
    { "four vertices through six indices", function() return mesh(vertices(corners), nil, indices(1, 2, 3, 1, 3, 4)) end,
      "red red black" },
    { "three of the indices", function() return mesh(vertices(corners), nil, indices(1, 2, 3)) end, "red black black" },
    { "a strip", function() return mesh(vertices({ corners[1], corners[2], corners[4], corners[3] }),
      KAMOMesh.GL_TRIANGLE_STRIP) end, "red red black" },
    { "writes past the reservation are dropped", function() return mesh(vertices(square, 3)) end, "red black black" },
    { "an index beyond the vertices draws nothing", function() return mesh(vertices(corners), nil, indices(1, 2, 5)) end,
      "black black black" },
    { "indices out of place are ignored", function()
      local ib = indices(1, 2, 3)
      ib:setIndex(0, 4)
      ib:setIndex(4, 4)
      return mesh(vertices(corners), nil, ib)
    end, "red black black" },
    { "a released index buffer draws nothing", function()
      local ib = indices(1, 2, 3)
      ib:release()
      return mesh(vertices(corners), nil, ib)
    end, "black black black" },
    { "no primitive type draws nothing", function() return mesh(vertices(square), 0) end, "black black black" },
    { "no vertex buffer draws nothing", function() return mesh(nil) end, "black black black" },
    { "a vertex buffer without format draws nothing", function()
      local vb = vertices(square)
      vb:setFormat()
      return mesh(vb)
    end, "black black black" },
    { "reset writes from the start again", function()
      local vb = vertices(square, 6)
      vb:reset()
      for _, p in ipairs({ { 8, 8 }, { 24, 24 }, { 8, 24 } }) do
        vb:writeFloat(p[1], p[2], 0, 0)
        vb:writeColor32(0, 0, 1, 1)
      end
      return mesh(vb)
    end, "black blue black" },
  }
  for _, case in ipairs(cases) do check_eq(draw(case[2]()), case[3], case[1]) end
end)

test("the same mesh draws the same geometry wherever it is drawn", function()
  local m = mesh(vertices(square))
  local image = decks.frame(decks.item(m, 1), decks.item(m, 2, 32, 0))
  check_eq(decks.colors(image, { { 20, 12 }, { 52, 12 }, { 52, 20 }, { 30, 12 } }), "red red red black")
  check_eq(decks.window:getPerformanceDrawCount(), 2, "one draw call per item")
end)

test("values are stored as their types: bytes keep the low byte", function()
  local vb = KAMOVertexBuffer.new()
  vb:setFormat(format)
  vb:reserveVerts(3)
  for _, p in ipairs({ { 8, 8 }, { 40, 8 }, { 8, 40 } }) do
    vb:writeFloat(p[1], p[2], "not a number", 0)
    vb:writeInt8(300, -256, 0, 255)
  end
  vb:bless() -- bounds for the layer to find the mesh by
  check_eq(draw(mesh(vb)), "44,0,0 44,0,0 black")
end)

test("a line strip is drawn as wide as its pen", function()
  local m = mesh(vertices({ { 4, 30.5 }, { 60, 30.5 } }), KAMOMesh.GL_LINE_STRIP)
  m:setPenWidth(3)
  local image = decks.frame(decks.item(m, 1))
  check_eq(decks.colors(image, { { 30, 29 }, { 30, 30 }, { 30, 31 }, { 30, 33 }, { 30, 27 } }),
    "red red red black black")
end)

-- A box rounded to thousandths (bless pads the box by a hair).
local function box(...)
  local v = { ... }
  for i = 1, #v do v[i] = math.floor(v[i] * 1000 + 0.5) / 1000 end
  return decks.box(unpack(v))
end

test("a mesh's bounds are the blessed vertex buffer's", function()
  local r = decks.item(mesh(nil), 1)
  check_eq(box(r:getBounds()), "0,0,0:0,0,0", "no vertex buffer")
  local vb = vertices(square)
  r = decks.item(mesh(vb), 1)
  check_eq(box(r:getBounds()), "8,8,0:24,24,0")
  -- Bless reads only what was written.
  vb:reset()
  vb:writeFloat(0, 0, 0, 0)
  vb:writeColor32()
  vb:writeFloat(4, 2, 0, 0)
  vb:writeColor32()
  vb:bless()
  check_eq(box(r:getBounds()), "0,0,0:4,2,0")
  -- A format without float coordinates has no bounds.
  local flat = V.new()
  flat:declareCoord(1, V.GL_SHORT, 2)
  vb:setFormat(flat)
  vb:bless()
  check_eq(box(r:getBounds()), "0,0,0:0,0,0")
end)

test("bad input is refused and logged, and changes nothing", function()
  local vb = vertices(square)
  local m = mesh(vb)
  local ib = indices(1, 2, 3)
  local cases = {
    { function() vb:reserve("many") end, "Param type mismatch" },
    { function() vb:reserveVerts({}) end, "Param type mismatch" },
    { function() ib:reserve("3") end, "Param type mismatch" },
    { function() ib:setIndex(1, "2") end, "Param type mismatch" },
    { function() m:setPenWidth("wide") end, "Param type mismatch" },
    { function() m:setPrimType(false) end, "Param type mismatch" },
    { function() KAMOVertexBuffer.getInterfaceTable().writeFloat(m, 1, 2) end, "Bad cast" },
    { function() KAMOIndexBuffer.getInterfaceTable().setIndex(vb, 1, 1) end, "Bad cast" },
    { function() KAMOMesh.getInterfaceTable().setPrimType(vb, KAMOMesh.GL_LINES) end, "Bad cast" },
  }
  for i, case in ipairs(cases) do check(decks.logged(case[1]):find(case[2], 1, true), i) end
  check_eq(draw(m), "red red black", "the mesh is as it was")
  -- Objects of another class are reported and hold nothing.
  check(decks.logged(function() m:setVertexBuffer(KAMOAction.new()) end):find("Bad cast", 1, true))
  check_eq(draw(m), "black black black")
  check(decks.logged(function() vb:setFormat(ib) end):find("Bad cast", 1, true))
  check(decks.logged(function() m:setIndexBuffer(vb) end):find("Bad cast", 1, true))
  -- Reservations nobody can have are refused whole.
  check(decks.logged(function() vb:reserve(2 ^ 40) end):find("cannot be reserved", 1, true))
  check(decks.logged(function() ib:reserve(2 ^ 40) end):find("cannot be reserved", 1, true))
end)

KAMOTestSim.pushQuit()
