-- Grid spaces: sizes and their init functions, wrapping and addresses, the
-- cell of a location for every shape, tile anchors, serialization, and bad
-- input.
dofile("serializer/graph.lua")

local G = KAMOGridSpace
local E = 1e-5

local function near2(name, ex, ey, x, y)
  check_near(x, ex, E, name .. " x")
  check_near(y, ey, E, name .. " y")
end

local function pair(a, b)
  return tostring(a) .. "," .. tostring(b)
end

test("a new grid space", function()
  local g = G.new()
  check_eq(pair(g:getSize()), "0,0")
  check_eq(pair(g:getCellSize()), "1,1")
  check_eq(pair(g:getTileSize()), "0,0")
  check_eq(pair(g:getOffset()), "0,0")
  check_eq(g:getCellAddr(3, 3), 1, "no cells: address 1")
  check_eq(pair(g:cellAddrToCoord(7)), "1,1")
  check_eq(pair(g:wrapCoord(-4, 9)), "1,1")
end)

test("constants", function()
  check_eq(G.TILE_X_FLIP, 0x20000000)
  check_eq(G.TILE_Y_FLIP, 0x40000000)
  check_eq(G.TILE_XY_FLIP, 0x60000000)
  check_eq(G.TILE_HIDE, 0x80000000)
  check_eq(G.TILE_LEFT_TOP, 0)
  check_eq(G.TILE_CENTER, 8)
  check_eq(G.DIAMOND_SHAPE, 0x80000001)
  check_eq(G.OBLIQUE_SHAPE, 2)
  check_eq(G.HEX_SHAPE, 0x80000003)
  for _, name in ipairs({ "TILE_HIDE", "TILE_BOTTOM_CENTER", "HEX_SHAPE", "RECT_SHAPE" }) do
    check_eq(KAMOGrid[name], G[name], "grids share " .. name)
  end
end)

-- Each init function: cell size, offset and tile size from tile size and gutters.
test("init functions", function()
  local cases = {
    -- name, arguments, cell size, offset, tile size
    { "setSize", { 10, 5 }, { 1, 1 }, { 0, 0 }, { 1, 1 } },
    { "setSize", { 2, 2, 8, 4 }, { 8, 4 }, { 0, 0 }, { 8, 4 } },
    { "setSize", { 2, 2, 8, 4, 1, 2, 3, 5 }, { 8, 4 }, { 1, 2 }, { 3, 5 } },
    { "initRectGrid", { 3, 3, 10, 20, 2, 4 }, { 10, 20 }, { 1, 2 }, { 8, 16 } },
    { "initObliqueGrid", { 3, 3, 10, 20, 2, 4 }, { 10, 20 }, { 1, 2 }, { 18, 16 } },
    { "initDiamondGrid", { 8, 8, 64, 32 }, { 64, 16 }, { 0, -8 }, { 64, 32 } },
    { "initDiamondGrid", { 3, 3, 10, 20, 2, 4 }, { 10, 10 }, { 1, -3 }, { 8, 16 } },
    { "initHexGrid", { 4, 4 }, { 3, 0.8660254 }, { 0.5, -0.4330127 }, { 2, 1.7320508 } },
    { "initHexGrid", { 4, 4, 2, 2, 4 }, { 6, 1.7320508 }, { 2, 1.1339746 }, { 2, -0.5358984 } },
  }
  for _, case in ipairs(cases) do
    local name, args, cell, offset, tile = unpack(case)
    local g = G.new()
    g[name](g, unpack(args))
    local label = name .. "(" .. table.concat(args, ", ") .. ")"
    check_eq(pair(g:getSize()), pair(args[1], args[2]), label)
    near2(label .. " cell", cell[1], cell[2], g:getCellSize())
    near2(label .. " offset", offset[1], offset[2], g:getOffset())
    near2(label .. " tile", tile[1], tile[2], g:getTileSize())
  end
end)

test("wrapping and addresses on a 4 x 3 grid", function()
  local g = G.new()
  g:setSize(4, 3)
  check_eq(g:getCellAddr(0, 1), 4, "column 0 wraps to 4")
  check_eq(g:getCellAddr(5, 4), 1, "(5, 4) wraps to (1, 1)")
  check_eq(g:getCellAddr(4, 3), 12)
  check_eq(g:getCellAddr(-6, -2), 2, "far negative coordinates wrap too")
  check_eq(g:getCellAddr(2 ^ 40 + 1, 1), 1, "coordinates beyond 32 bits wrap in full")
  check_eq(pair(g:cellAddrToCoord(5)), "1,2")
  check_eq(pair(g:cellAddrToCoord(12)), "4,3")
  check_eq(pair(g:cellAddrToCoord(13)), "1,1", "addresses past the end wrap")
  check_eq(pair(g:cellAddrToCoord(0)), "4,3", "address 0 is the last cell, as column 0 is the last column")
  check_eq(pair(g:wrapCoord(0, 0)), "4,3")
  check_eq(pair(g:wrapCoord(9, -5)), "1,1")
  for addr = 1, 12 do
    local x, y = g:cellAddrToCoord(addr)
    check_eq(g:getCellAddr(x, y), addr, "address " .. addr)
  end
end)

-- The cell of a model location, per shape: {setup, {x, y, expected cell}...}.
test("cell of a location", function()
  local shapes = {
    { "rect 32", function(g) g:initRectGrid(4, 4, 32, 32) end,
      { { 32, 31.9, "2,1" }, { -0.5, 0, "0,1" }, { 0, 0, "1,1" }, { 31.99, 32, "1,2" }, { 200, 200, "7,7" } } },
    { "oblique", function(g) g:initObliqueGrid(4, 4, 1, 1) end,
      { { 0.3, 0.5, "0,1" }, { 0.5, 0.5, "1,1" }, { 0.5, 0.3, "1,1" }, { 1.2, 1.9, "1,2" } } },
    { "diamond 64 x 32", function(g) g:initDiamondGrid(8, 8, 64, 32) end,
      { { 2, 1, "0,0" }, { 32, 8, "1,1" }, { 2, 8, "1,1" }, { 34, 17, "1,1" }, { 96, 17, "2,1" },
        { 62, 1, "1,0" }, { 2, 15, "0,2" }, { 62, 15, "1,2" } } },
    { "hex radius 1", function(g) g:initHexGrid(4, 4) end,
      { { 1.5, 0.4330127, "1,1" }, { 0.1, 0.1, "0,0" }, { 2.9, 0.1, "1,0" }, { 3, 1.299038, "1,2" },
        { 0.1, 0.8, "0,2" }, { 2.9, 0.8, "1,2" } } },
    { "unknown shape", function(g) g:initRectGrid(4, 4); g:setShape(5) end,
      { { 0, 0, "1,1" }, { 3.5, 2.5, "1,1" }, { -9, 9, "1,1" } } },
    { "cell size 0", function(g) g:setSize(4, 4, 0, 0) end, { { 0, 0, "1,1" }, { 5, -5, "2147483648,-2147483647" } } },
  }
  for _, shape in ipairs(shapes) do
    local name, setup, points = unpack(shape)
    local g = G.new()
    setup(g)
    for _, p in ipairs(points) do
      check_eq(pair(g:locToCoord(p[1], p[2])), p[3], name .. " at " .. pair(p[1], p[2]))
    end
  end
  local g = G.new()
  g:initRectGrid(4, 3, 10, 10)
  check_eq(g:locToCellAddr(15, 25), 10)
  check_eq(g:locToCellAddr(-5, -5), 12, "a location left of and above the grid wraps")
end)

test("tile locations and anchors", function()
  local d = G.new()
  d:initDiamondGrid(8, 8, 64, 32)
  near2("odd row, left top", 96, 8, d:getTileLoc(2, 2, G.TILE_LEFT_TOP))
  near2("centre by default", 128, 24, d:getTileLoc(2, 2))
  near2("even row", 64, -8, d:getTileLoc(2, 1, G.TILE_LEFT_TOP))

  local g = G.new()
  g:setSize(4, 4, 10, 20, 1, 2, 6, 8)  -- tile (1, 1) spans x 1..7, y 2..10
  local anchors = {
    { G.TILE_LEFT_TOP, 1, 2 }, { G.TILE_RIGHT_TOP, 7, 2 }, { G.TILE_LEFT_BOTTOM, 1, 10 },
    { G.TILE_RIGHT_BOTTOM, 7, 10 }, { G.TILE_LEFT_CENTER, 1, 6 }, { G.TILE_RIGHT_CENTER, 7, 6 },
    { G.TILE_TOP_CENTER, 4, 2 }, { G.TILE_BOTTOM_CENTER, 4, 10 }, { G.TILE_CENTER, 4, 6 },
    { 9, 4, 6 }, { -1, 4, 6 }, { 2 ^ 31, 4, 6 },
  }
  for _, a in ipairs(anchors) do near2("anchor " .. a[1], a[2], a[3], g:getTileLoc(1, 1, a[1])) end
  near2("tile (3, 2)", 21, 22, g:getTileLoc(3, 2, G.TILE_LEFT_TOP))
  near2("outside the grid, unwrapped", -19, -38, g:getTileLoc(-1, -1, G.TILE_LEFT_TOP))
end)

test("shape and repeat", function()
  local g = G.new()
  g:initRectGrid(4, 4, 2, 2)
  g:setShape(G.HEX_SHAPE)
  check_eq(pair(g:getCellSize()), "2,2", "setShape keeps the sizes")
  local function saved(grid)
    local text = KAMOSerializer.serializeToString(grid)
    return tonumber(text:match('%[ "mShape" %] = (%d+)')), tonumber(text:match('%[ "mRepeat" %] = (%d+)'))
  end
  check_eq(pair(saved(g)), pair(G.HEX_SHAPE, 0))
  local repeats = {
    { {}, 3 }, { { true }, 3 }, { { false }, 0 }, { { false, true }, 2 }, { { true, false }, 1 }, { { nil, false }, 1 },
  }
  for _, case in ipairs(repeats) do
    g:setRepeat(unpack(case[1], 1, 2))
    check_eq(select(2, saved(g)), case[2], "setRepeat(" .. pair(unpack(case[1], 1, 2)) .. ")")
  end
  g:setRepeat(true)
  g:initRectGrid(2, 2)
  check_eq(pair(saved(g)), "0,3", "init functions set the shape and keep the repeat flags")
end)

test("serialization", function()
  local g = G.new()
  g:setSize(7, 5, 3.5, 2.25, -1.5, 4, 6.5, 0.125)
  g:setShape(G.DIAMOND_SHAPE)
  g:setRepeat(false, true)
  local text = KAMOSerializer.serializeToString(g)
  local back = KAMODeserializer.deserializeFromString(text)
  check_eq(back:getClassName(), "KAMOGridSpace")
  check_eq(pair(back:getSize()), "7,5")
  check_eq(pair(back:getCellSize()), "3.5,2.25")
  check_eq(pair(back:getOffset()), "-1.5,4")
  check_eq(pair(back:getTileSize()), "6.5,0.125")
  -- The fields are written in their table's order, which the string hash's
  -- seed changes from table to table: compared as sorted lines.
  local function sortedLines(source)
    local lines = {}
    for line in source:gmatch("[^\n]+") do lines[#lines + 1] = line end
    table.sort(lines)
    return table.concat(lines, "\n")
  end
  check_eq(sortedLines(KAMOSerializer.serializeToString(back)), sortedLines(text), "all ten fields come back")

  -- A field that is missing or no number keeps its value; here a new object's.
  local damaged = text:gsub('%[ "mShape" %] = %d+,', ""):gsub('%[ "mCellWidth" %] = [^,]+,', '[ "mCellWidth" ] = "wide",')
  local repaired = KAMODeserializer.deserializeFromString(damaged)
  check_eq(pair(repaired:getCellSize()), "1,2.25")
  check_eq(pair(repaired:locToCoord(1.5, 3)), "2,2", "no shape saved: rectangular cells")
end)

test("sizes that do not fit are refused", function()
  local log = graph.openLog()
  local g = G.new()
  g:setSize(3, 2, 5, 5)
  local refused = {
    { "setSize", 65536, 65536 }, { "setSize", 2 ^ 32 + 2, 1 }, { "setSize", -1, 2 }, { "initRectGrid", 3e9, 1 },
    { "initHexGrid", 1, 2 ^ 31 }, { "initDiamondGrid", 0 / 0, 1 }, { "initObliqueGrid", 1 / 0, 1 },
  }
  for _, case in ipairs(refused) do
    g[case[1]](g, case[2], case[3], 9, 9)
    local label = case[1] .. "(" .. pair(case[2], case[3]) .. ")"
    check_eq(pair(g:getSize()), "3,2", label)
    check_eq(pair(g:getCellSize()), "5,5", label)
    check(log.take():find("cells refused", 1, true), label .. " is logged")
  end
  g:setSize(65536, 65535)
  check_eq(pair(g:getSize()), "65536,65535", "just below 2^32 cells fits")

  local text = KAMOSerializer.serializeToString(g):gsub('%[ "mHeight" %] = %d+', '[ "mHeight" ] = 65536')
  local back = KAMODeserializer.deserializeFromString(text)
  check_eq(pair(back:getSize()), "0,0", "a saved size that does not fit is not taken")
  check(log.take():find("65536 x 65536 cells refused", 1, true))
  log.close()
end)

-- Arguments left out take their defaults; arguments of the wrong type fail
-- the check, whatever their position, and change nothing.
test("bad arguments change nothing", function()
  local log = graph.openLog()
  local g = G.new()
  g:setSize(4, 4)
  check_eq(g:getCellAddr(2), 2, "y defaults to 1")
  check_eq(g:getCellAddr(nil, 3), 9, "x defaults to 1")
  check_eq(select("#", g:setSize("big", 2)), 0)
  g:initHexGrid(2, {})
  g:setSize(2, 2, 5, "tall")
  g:initRectGrid(2, 2, 5, 5, 1, false)
  check_eq(pair(g:getSize()), "4,4")
  check_eq(pair(g:getCellSize()), "1,1")
  check_eq(select("#", g:getTileLoc(1, 1, "centre")), 0)
  check_eq(select("#", g:locToCoord("1", 2)), 0)
  g:setShape(G.HEX_SHAPE)
  g:setShape("rect")
  check_eq(pair(g:locToCoord(0.1, 0.1)), "0,0", "the hexagonal shape stays")
  local text = log.take()
  check_eq(text:find("cells refused", 1, true), nil, "refused by the check before the size is looked at")
  for _, expected in ipairs({
    "position 2: expected a 'number' but got a 'string'", "position 3: expected a 'number' but got a 'table'",
    "position 5: expected a 'number' but got a 'string'", "position 7: expected a 'number' but got a 'boolean'",
    "position 4: expected a 'number' but got a 'string'",
  }) do
    check(text:find(expected, 1, true), expected)
  end
  check_eq(select("#", G.getInterfaceTable().getSize(KAMOAction.new())), 0)
  check(log.take():find("Bad cast at position 1: unexpected 'KAMOAction'", 1, true))
  log.close()
end)
