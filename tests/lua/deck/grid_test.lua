-- Grids: tiles and their flags, rows and fills, resizing, serialization round
-- trips (also of grids whose deflated data outgrows the tiles), damaged saves
-- and bad input.
dofile("serializer/graph.lua")

local G = KAMOGrid

-- The tiles row by row, "a b c / d e f".
local function tiles(g)
  local w, h = g:getSize()
  if w * h == 0 then return "" end
  local rows = {}
  for y = 1, h do
    local row = {}
    for x = 1, w do row[x] = string.format("%d", g:getTile(x, y)) end
    rows[y] = table.concat(row, " ")
  end
  return table.concat(rows, " / ")
end

local function roundTrip(g)
  return KAMODeserializer.deserializeFromString(KAMOSerializer.serializeToString(g))
end

test("reading and writing cells", function()
  local g = G.new()
  g:initRectGrid(4, 3, 32, 32)
  check_eq(tiles(g), "0 0 0 0 / 0 0 0 0 / 0 0 0 0")
  check_eq(g:getTile(4, 3), 0)
  g:setTile(1, 1, 9)
  check_eq(g:getTile(5, 1), 0, "no wrapping onto column 1")
  check_eq(g:getTile(1, 4), 0)
  for _, outside in ipairs({ { 0, 1 }, { 5, 1 }, { 1, 0 }, { 1, 4 }, { -3, 2 }, { 2 ^ 40, 1 } }) do
    g:setTile(outside[1], outside[2], 3)
  end
  check_eq(tiles(g), "9 0 0 0 / 0 0 0 0 / 0 0 0 0", "cells outside take no writes")

  local X, Y = G.TILE_X_FLIP, G.TILE_Y_FLIP
  local steps = {
    { "setTile", { 2, 1, 7 }, 7 },
    { "setTileFlags", { 2, 1, X }, X + 7 },
    { "toggleTileFlags", { 2, 1, G.TILE_XY_FLIP }, Y + 7 },
    { "clearTileFlags", { 2, 1, Y }, 7 },
    { "setTileFlags", { 2, 1, G.TILE_HIDE }, 2147483655 },
    { "clearTileFlags", { 2, 1 }, 2147483655 },
    { "setTile", { 2, 1, -1 }, 4294967295 },
    { "setTile", { 2, 1 }, 0 },
  }
  for _, step in ipairs(steps) do
    g[step[1]](g, unpack(step[2], 1, 3))
    check_eq(g:getTile(2, 1), step[3], step[1] .. "(" .. table.concat(step[2], ", ") .. ")")
  end
  g:setTile(2, 1, X + 7)
  check_eq(g:getTileFlags(2, 1, G.TILE_XY_FLIP), 536870912)
  check_eq(g:getTileFlags(2, 1, 0x0FFFFFFF), 7)
  check_eq(g:getTileFlags(2, 1), 0)
  g:setTileFlags(9, 9, X)
  g:toggleTileFlags(0, 0, X)
  check_eq(g:getTileFlags(9, 9, X), 0, "flags outside the grid neither read nor write")
  check_eq(tiles(g), "9 536870919 0 0 / 0 0 0 0 / 0 0 0 0")
end)

test("rows and fills", function()
  local g = G.new()
  g:initRectGrid(4, 3)
  g:fill()
  check_eq(tiles(g), "1 1 1 1 / 1 1 1 1 / 1 1 1 1", "fill() fills with 1")
  g:fill(0)
  g:setRow(2, 5, 6, 7, 8, 9)
  check_eq(tiles(g), "0 0 0 0 / 5 6 7 8 / 0 0 0 0", "the value past the row is dropped")
  g:setRow(2)
  check_eq(tiles(g), "0 0 0 0 / 5 6 7 8 / 0 0 0 0", "no values, no writes")
  g:setRow(3, "x", 2, nil, G.TILE_HIDE)
  check_eq(tiles(g), "0 0 0 0 / 5 6 7 8 / 0 2 0 2147483648", "values that are no numbers are 0")
  g:setRow(4, 1, 1)
  g:setRow(0, 1, 1)
  check_eq(tiles(g), "0 0 0 0 / 5 6 7 8 / 0 2 0 2147483648", "rows outside the grid")
  g:fill(G.TILE_HIDE + 3)
  check_eq(g:getTile(4, 3), 2147483651)
end)

test("resizing clears the tiles, shape and repeat keep them", function()
  local g = G.new()
  g:initRectGrid(2, 2)
  g:fill(4)
  g:setShape(G.HEX_SHAPE)
  g:setRepeat(true)
  check_eq(tiles(g), "4 4 / 4 4")
  for _, resize in ipairs({ "setSize", "initRectGrid", "initObliqueGrid", "initDiamondGrid", "initHexGrid" }) do
    g:fill(4)
    g[resize](g, 3, 1)
    check_eq(tiles(g), "0 0 0", resize)
  end
  g:fill(4)
  g:setSize(0, 5)
  check_eq(tiles(g), "", "no columns, no tiles")
  g:fill(4)
  check_eq(g:getTile(1, 1), 0)
end)

test("serialization", function()
  local g = G.new()
  g:initRectGrid(2, 1, 32, 32)
  g:setRow(1, 1, 2)
  local text = KAMOSerializer.serializeToString(g)
  -- The raw deflate stream of 01 00 00 00 02 00 00 00, in Base64.
  check_eq(text:match('%[ "mData" %] = "([^"]*)"'), "Y2RgYGACYgA=")
  local back = KAMODeserializer.deserializeFromString(text)
  check_eq(back:getClassName(), "KAMOGrid")
  check_eq(tiles(back), "1 2")
  check_eq(select(1, back:getCellSize()), 32)

  -- Grids whose deflated tiles are longer than the tiles themselves come back too.
  local one = G.new()
  one:initRectGrid(1, 1)
  one:setTile(1, 1, 0xFEDCBA98)
  check_eq(tiles(roundTrip(one)), tiles(one), "1 x 1")

  local noisy = G.new()
  noisy:initHexGrid(37, 23)
  math.randomseed(7)
  for y = 1, 23 do
    for x = 1, 37 do noisy:setTile(x, y, math.random(0, 2 ^ 32 - 1)) end
  end
  check_eq(tiles(roundTrip(noisy)), tiles(noisy), "random tiles")

  local plain = G.new()
  plain:initRectGrid(200, 150)
  plain:fill(G.TILE_Y_FLIP + 12)
  plain:setTile(200, 150, 3)
  local saved = KAMOSerializer.serializeToString(plain)
  check(#saved < 2000, "repeating tiles pack small")
  check_eq(tiles(KAMODeserializer.deserializeFromString(saved)), tiles(plain), "repeating tiles")

  check_eq(tiles(roundTrip(G.new())), "", "a grid without cells")
end)

-- Saved tables whose "mData" is damaged, missing or from another size.
test("damaged saves leave zero tiles", function()
  local log = graph.openLog()
  local g = G.new()
  g:initRectGrid(3, 2)
  g:setRow(1, 5, 6, 7)
  g:setRow(2, 8, 9, 10)
  local text = KAMOSerializer.serializeToString(g)
  local data = text:match('%[ "mData" %] = "([^"]*)"')
  local function withData(replacement)
    local damaged, count = text:gsub('%[ "mData" %] = "[^"]*",', replacement)
    check_eq(count, 1)
    return KAMODeserializer.deserializeFromString(damaged)
  end
  local cases = {
    { "no Base64", '[ "mData" ] = "#not base64!",', "not Base64 text" },
    { "cut to a multiple of 4", '[ "mData" ] = "' .. data:sub(1, 4) .. '",', "cut off" },
    { "no deflate data", '[ "mData" ] = "/////////w==",', "not deflate data" },
    { "empty", '[ "mData" ] = "",', "empty" },
    { "a cut group", '[ "mData" ] = "' .. data:sub(1, 6) .. '",', "not Base64 text" },
    { "not a string", '[ "mData" ] = { 1, 2 },', "not a string" },
    { "missing", "", nil },
  }
  for _, case in ipairs(cases) do
    local back = withData(case[2])
    check_eq(tiles(back), "0 0 0 / 0 0 0", case[1])
    local logged = log.take()
    if case[3] then
      check(logged:find('"mData" cannot be read (' .. case[3], 1, true), case[1] .. ": " .. logged)
    else
      check_eq(logged, "", case[1] .. " is no fault")
    end
  end

  -- Data of another size: what there is, in cell-address order; the rest 0.
  local small = G.new()
  small:initRectGrid(2, 1)
  small:setRow(1, 1, 2)
  local smallData = KAMOSerializer.serializeToString(small):match('%[ "mData" %] = "([^"]*)"')
  check_eq(tiles(withData('[ "mData" ] = "' .. smallData .. '",')), "1 2 0 / 0 0 0", "shorter data")
  local wide = text:gsub('%[ "mWidth" %] = 3', '[ "mWidth" ] = 2')
  check_eq(tiles(KAMODeserializer.deserializeFromString(wide)), "5 6 / 7 8", "longer data")
  check_eq(log.take(), "")
  log.close()
end)

-- Raw tile bytes through script streams: 4 little-endian bytes per tile, row 1 first.
test("tile streams", function()
  local g = G.new()
  g:initRectGrid(2, 2)
  g:setRow(1, G.TILE_HIDE + 7, 2)
  g:setRow(2, 3, 4)
  local stream = KAMOMemStream.new()
  check_eq(g:streamTilesOut(stream), 0, "a closed stream takes nothing")
  check(stream:open())
  check_eq(g:streamTilesOut(stream), 16)
  stream:seek(0)
  local b1, b2, b3, b4 = stream:readU8(4)
  check_eq(table.concat({ b1, b2, b3, b4 }, " "), "7 0 0 128", "tile (1, 1) first, little-endian")
  stream:seek(0)
  local copy = G.new()
  copy:initRectGrid(2, 2)
  check_eq(copy:streamTilesIn(stream), 16)
  check_eq(tiles(copy), tiles(g))

  -- A short stream overwrites what it holds and leaves the rest.
  local short = KAMOMemStream.new()
  short:open()
  short:writeU32(9, 8)
  short:seek(0)
  check_eq(copy:streamTilesIn(short), 8)
  check_eq(tiles(copy), "9 8 / 3 4")

  local log = graph.openLog()
  check_eq(select("#", copy:streamTilesIn(KAMOAction.new())), 0, "no stream: no result")
  check_eq(select("#", copy:streamTilesOut(5)), 0)
  check_eq(tiles(copy), "9 8 / 3 4")
  local text = log.take()
  check(text:find("Bad cast at position 2: unexpected 'KAMOAction'", 1, true), text)
  check(text:find("position 2: expected a 'userdata' but got a 'number'", 1, true), text)
  log.close()
end)

test("sizes that do not fit are refused", function()
  local log = graph.openLog()
  local g = G.new()
  g:initRectGrid(2, 1)
  g:setRow(1, 3, 4)
  -- 1.6e9 cells fit a grid space, but not 4-byte tiles counted in 32 bits.
  g:setSize(40000, 40000)
  check_eq(tiles(g), "3 4", "the refused size changes nothing")
  check(log.take():find("40000 x 40000 cells refused (at most 1073741823 cells", 1, true))
  local space = KAMOGridSpace.new()
  space:setSize(40000, 40000)
  check_eq(select(1, space:getSize()), 40000)
  log.close()
end)

test("bad arguments change nothing", function()
  local log = graph.openLog()
  local g = G.new()
  g:initRectGrid(2, 2)
  g:fill(1)
  check_eq(select("#", g:setTile(1, "a", 5)), 0)
  g:setTileFlags(1, 1, "x")
  g:fill({})
  g:setRow("2", 5)
  check_eq(select("#", g:getTile(1, "1")), 0)
  check_eq(g:getTile(2), 1, "y defaults to 1")
  check_eq(tiles(g), "1 1 / 1 1")
  local text = log.take()
  check(text:find("position 3: expected a 'number' but got a 'string'", 1, true), text)
  check(text:find("position 4: expected a 'number' but got a 'string'", 1, true), text)
  check(text:find("position 2: expected a 'number' but got a 'table'", 1, true), text)
  G.getInterfaceTable().fill(KAMOGridSpace.new(), 3)
  check(log.take():find("Bad cast at position 1: unexpected 'KAMOGridSpace'", 1, true))
  log.close()
end)
