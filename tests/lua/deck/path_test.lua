-- Path finding: paths and their costs on every grid shape and on vector
-- graphs, terrain masks and weights, heuristics and weights, the expansion
-- budget spread over calls, unreachable goals, terrain decks and bad input.
local decks = dofile("support/decks.lua")

local P = KAMOGridPathGraph
local S = KAMOGridSpace
local NO_DIAG = P.NO_DIAGONALS
local r2, r5, r10 = math.sqrt(2), math.sqrt(5), math.sqrt(10)

-- A grid from rows of text, one character per cell: "." tile 1, "#" tile 0
-- (empty), "h" tile 1 hidden, a digit that tile.
local shapes = setmetatable({}, { __mode = "k" })
local function map(shape, rows, cw, ch)
  local g = KAMOGrid.new()
  g:setSize(#rows[1], #rows, cw or 1, ch or 1)
  g:setShape(shape)
  shapes[g] = shape
  for y, row in ipairs(rows) do
    for x = 1, #row do
      local c = row:sub(x, x)
      g:setTile(x, y, c == "#" and 0 or c == "h" and 0x80000001 or tonumber(c) or 1)
    end
  end
  return g
end

-- The cost of one move of a shape by (dx, dy) from a row of parity odd
-- (0-based), for cell size cw x ch; nil for a move that is no step.
local function moveCost(shape, dx, dy, odd, cw, ch)
  local diag = math.sqrt(cw * cw + ch * ch)
  if shape == S.RECT_SHAPE then
    if dx ~= 0 and dy ~= 0 then return math.abs(dx) == 1 and math.abs(dy) == 1 and diag or nil end
    return (math.abs(dx) == 1 and dy == 0) and cw or (dx == 0 and math.abs(dy) == 1) and ch or nil
  elseif shape == S.OBLIQUE_SHAPE then
    local costs = { ["-1,0"] = cw, ["1,0"] = cw, ["-1,-1"] = diag, ["1,1"] = diag, ["0,-1"] = ch, ["0,1"] = ch,
      ["-2,-1"] = math.sqrt(0.4 * cw * cw + ch * ch), ["2,1"] = math.sqrt(0.4 * cw * cw + ch * ch) }
    return costs[dx .. "," .. dy]
  else -- staggered: diamond and hexagonal
    local half = 0.5 * math.sqrt(cw * cw + 4 * ch * ch)
    local l, r = odd and 0 or -1, odd and 1 or 0
    if math.abs(dy) == 1 and (dx == l or dx == r) then return half end
    if dx == 0 and math.abs(dy) == 2 then return 2 * ch end
    if math.abs(dx) == 1 and dy == 0 then return cw end
  end
end

-- Searches from cell a to cell b ({x, y}, 1-based) with the given budget per
-- call; returns the path as "x,y x,y ...", its cost by the shape's moves,
-- and the number of findPath calls.
local function search(finder, g, a, b, budget)
  finder:init(g:getCellAddr(a[1], a[2]), g:getCellAddr(b[1], b[2]))
  local calls = 1
  while finder:findPath(budget) do calls = calls + 1 end
  local cells, cost, px, py = {}, 0, nil, nil
  local cw, ch = g:getCellSize()
  for i = 1, finder:getPathSize() do
    local x, y = g:cellAddrToCoord(finder:getPathEntry(i))
    cells[i] = x .. "," .. y
    if px then cost = cost + assert(moveCost(shapes[g], x - px, y - py, (py - 1) % 2 == 1, cw, ch), cells[i]) end
    px, py = x, y
  end
  return table.concat(cells, " "), cost, calls
end

local function finderFor(g, flags, heuristic)
  local f = KAMOPathFinder.new()
  f:setGraph(g)
  f:setFlags(flags or 0)
  f:setHeuristic(heuristic or P.MANHATTAN_DISTANCE)
  return f
end

test("paths on every grid shape: the cheapest path for the shape's steps and cell size", function()
  local RECT, DIAMOND, OBLIQUE, HEX = S.RECT_SHAPE, S.DIAMOND_SHAPE, S.OBLIQUE_SHAPE, S.HEX_SHAPE
  local open4 = { "....", "....", "....", "...." }
  local wall = { "..#.", "..#.", "..#.", "...." }
  local cases = {
    -- shape, rows, from, to, flags, heuristic, path (or its node count), cost, cell size
    { RECT, open4, { 1, 1 }, { 4, 4 }, 0, P.DIAGONAL_DISTANCE, "1,1 2,2 3,3 4,4", 3 * r2 },
    { RECT, open4, { 1, 1 }, { 4, 4 }, NO_DIAG, P.MANHATTAN_DISTANCE, 7, 6 },
    -- Of equal scores the state pushed last wins: the step down was pushed
    -- after the step right.
    { RECT, { "..", ".." }, { 1, 1 }, { 2, 2 }, NO_DIAG, P.MANHATTAN_DISTANCE, "1,1 1,2 2,2", 2 },
    { RECT, wall, { 1, 1 }, { 4, 3 }, NO_DIAG, P.MANHATTAN_DISTANCE, 8, 7 },
    { RECT, wall, { 1, 1 }, { 4, 3 }, 0, P.EUCLIDEAN_DISTANCE, 5, 3 * r2 + 1 },
    -- A diagonal step passes between two blocked cells.
    { RECT, { ".#", "#." }, { 1, 1 }, { 2, 2 }, 0, P.DIAGONAL_DISTANCE, "1,1 2,2", r2 },
    { RECT, { ".#", "#." }, { 1, 1 }, { 2, 2 }, NO_DIAG, P.MANHATTAN_DISTANCE, "", 0 },
    -- Wide cells make the diagonal steps the cheaper way round the wall.
    { RECT, { ".#.", ".#.", "..." }, { 1, 1 }, { 3, 1 }, NO_DIAG, P.MANHATTAN_DISTANCE, 7, 10, { 3, 1 } },
    { RECT, { ".#.", ".#.", "..." }, { 1, 1 }, { 3, 1 }, 0, P.EUCLIDEAN_DISTANCE, "1,1 1,2 2,3 3,2 3,1", 2 + 2 * r10,
      { 3, 1 } },
    -- Diamonds: two rows down is one y step; without it, only the stagger.
    { DIAMOND, { "...", "...", "...", "...", "..." }, { 1, 1 }, { 1, 5 }, 0, P.EUCLIDEAN_DISTANCE, "1,1 1,3 1,5", 4 },
    { DIAMOND, { "...", "...", "...", "...", "..." }, { 1, 1 }, { 1, 5 }, NO_DIAG, P.MANHATTAN_DISTANCE,
      "1,1 1,2 1,3 1,4 1,5", 2 * r5 },
    -- An even row reaches columns x - 1 and x above and below, an odd row x and x + 1.
    { DIAMOND, { "#.#", "#.#", "#.#" }, { 2, 1 }, { 2, 3 }, NO_DIAG, P.MANHATTAN_DISTANCE, "2,1 2,2 2,3", r5 },
    { DIAMOND, { "#.#", ".##", "#.#" }, { 2, 1 }, { 2, 3 }, NO_DIAG, P.MANHATTAN_DISTANCE, "2,1 1,2 2,3", r5 },
    { DIAMOND, { "###", "#.#", ".##" }, { 2, 2 }, { 1, 3 }, NO_DIAG, P.MANHATTAN_DISTANCE, "", 0 },
    -- Oblique: the long diagonal steps, and only the sheared diagonal without them.
    { OBLIQUE, { ".....", ".....", "....." }, { 1, 1 }, { 5, 3 }, 0, P.EUCLIDEAN_DISTANCE, "1,1 3,2 5,3",
      2 * math.sqrt(1.4) },
    { OBLIQUE, { ".....", ".....", "....." }, { 1, 1 }, { 5, 3 }, NO_DIAG, P.DIAGONAL_DISTANCE, 5, 2 * r2 + 2 },
    { OBLIQUE, { "...", "..." }, { 2, 1 }, { 1, 2 }, NO_DIAG, P.MANHATTAN_DISTANCE, 4, 2 + r2 },
    { OBLIQUE, { "...", "..." }, { 2, 1 }, { 1, 2 }, 0, P.MANHATTAN_DISTANCE, 3, 2 },
    -- Hexagons: six neighbours whatever the flags.
    { HEX, { "..", "..", "..", "..", ".." }, { 1, 1 }, { 1, 5 }, 0, P.MANHATTAN_DISTANCE, "1,1 1,3 1,5", 4 },
    { HEX, { "..", "..", "..", "..", ".." }, { 1, 1 }, { 1, 5 }, NO_DIAG, P.MANHATTAN_DISTANCE, "1,1 1,3 1,5", 4 },
    { HEX, { "..", "..", "#.", "..", ".." }, { 1, 1 }, { 1, 5 }, NO_DIAG, P.EUCLIDEAN_DISTANCE, "1,1 1,2 1,4 1,5",
      2 + r5 },
    -- Empty and hidden cells are never entered; unreachable goals give no path.
    { RECT, { ".h.", "###", "..." }, { 1, 1 }, { 3, 3 }, 0, P.DIAGONAL_DISTANCE, "", 0 },
    { RECT, { ".h." }, { 1, 1 }, { 3, 1 }, 0, P.DIAGONAL_DISTANCE, "", 0 },
    { HEX, { "..", "..", "..", "##", "##", ".." }, { 1, 1 }, { 1, 6 }, 0, P.MANHATTAN_DISTANCE, "", 0 },
  }
  for i, case in ipairs(cases) do
    local size = case[9] or { 1, 1 }
    local g = map(case[1], case[2], size[1], size[2])
    local path, cost = search(finderFor(g, case[5], case[6]), g, case[3], case[4])
    local label = "case " .. i
    if type(case[7]) == "number" then
      local _, count = path:gsub("%S+", "")
      check_eq(count, case[7], label .. " (" .. path .. ")")
    else
      check_eq(path, case[7], label)
    end
    check_near(cost, case[8], 1e-4, label)
  end
end)

-- The search written out plainly, as a list with its head at index 1, over a
-- rectangular grid with steps of 1 and Manhattan estimates (all exact in
-- floats): the finder's choices between equal scores must match it.
local function listSearch(rows, a, b, hWeight)
  local w, h = #rows[1], #rows
  local tx, ty = b[1] - 1, b[2] - 1
  local list, visited, current = {}, {}, nil
  local function push(x, y, step)
    local s = { x = x, y = y, parent = current, cost = (current and current.cost or 0) + step }
    s.score = s.cost + (current and (math.abs(tx - x) + math.abs(ty - y)) * hWeight or 0)
    table.insert(list, 1, s)
    visited[y * w + x] = true
  end
  push(a[1] - 1, a[2] - 1, 0)
  while #list > 0 do
    local best = list[1]
    for i = 2, #list do
      if list[i].score < best.score then best = list[i] end
    end
    current = best
    if best.x == tx and best.y == ty then
      local cells = {}
      for s in function(_, s) return s.parent end, nil, { parent = best } do table.insert(cells, 1, (s.x + 1) .. "," .. (s.y + 1)) end
      return table.concat(cells, " ")
    end
    local rest = {}
    for i = #list, 1, -1 do
      if list[i] ~= best then rest[#rest + 1] = list[i] end
    end
    list = rest
    local x, y = best.x, best.y
    for _, c in ipairs({ { x - 1, y }, { x + 1, y }, { x, y + 1 }, { x, y - 1 } }) do
      local cx, cy = c[1], c[2]
      if cx >= 0 and cx < w and cy >= 0 and cy < h and rows[cy + 1]:sub(cx + 1, cx + 1) ~= "#"
          and not visited[cy * w + cx] then
        push(cx, cy, 1)
      end
    end
  end
  return ""
end

test("between paths of equal cost the finder chooses as the plain list search does", function()
  math.randomseed(7)
  for round = 1, 60 do
    local rows = {}
    for y = 1, 8 do
      local row = {}
      for x = 1, 10 do row[x] = math.random() < 0.25 and "#" or "." end
      rows[y] = table.concat(row)
    end
    local function openCell()
      while true do
        local x, y = math.random(10), math.random(8)
        if rows[y]:sub(x, x) == "." then return { x, y } end
      end
    end
    local a, b = openCell(), openCell()
    local hWeight = (round - 1) % 3
    local g = map(S.RECT_SHAPE, rows)
    local f = finderFor(g, NO_DIAG)
    f:setWeight(1, hWeight)
    local budget = round % 2 == 0 and 1 or -1
    check_eq((search(f, g, a, b, budget)), listSearch(rows, a, b, hWeight), "round " .. round)
  end
end)

test("vector graphs: straight-line costs over the pairs set", function()
  local v = KAMOVecPathGraph.new()
  v:reserveNodes(5)
  local points = { { 0, 0, 0 }, { 3, 0, 0 }, { 3, 4, 0 }, { 0, 4, 12 }, { 9, 9, 9 } }
  for i, p in ipairs(points) do v:setNode(i, p[1], p[2], p[3]) end
  v:setNeighbors(1, 2)
  v:setNeighbors(2, 3)
  v:setNeighbors(1, 3)
  v:setNeighbors(3, 4)
  local f = KAMOPathFinder.new()
  f:setGraph(v)
  check_eq(f:getGraph(), v)
  local function path(a, b)
    f:init(a, b)
    while f:findPath() do end
    local nodes = {}
    for i = 1, f:getPathSize() do nodes[i] = f:getPathEntry(i) end
    return table.concat(nodes, " ")
  end
  check_eq(path(1, 3), "1 3", "the direct pair, 5 long")
  check_eq(path(2, 4), "2 3 4", "pairs work both ways")
  v:setNeighbors(1, 3, false)
  check(not v:areNeighbors(3, 1), "a pair is removed both ways")
  check_eq(path(1, 3), "1 2 3")
  check_eq(path(1, 5), "", "an isolated node is unreachable")
  check_eq(path(4, 4), "4", "start equal to target")
  check_eq(select("#", v:getNode(2)), 3)
  check_eq(table.concat({ v:getNode(4) }, ","), "0,4,12")

  local logged = decks.logged(function() check_eq(select("#", v:areNeighbors(1, 6)), 0) end)
  check(logged:find("Index 6 is out of acceptable range [1, 5]", 1, true), logged)
  logged = decks.logged(function() v:setNode(0, 1, 1, 1) end)
  check(logged:find("Index 0 is out of acceptable range [1, 5]", 1, true), logged)
  logged = decks.logged(function() check_eq(select("#", KAMOVecPathGraph.new():getNode(1)), 0) end)
  check(logged:find("Nothing reserved", 1, true), logged)
  -- The neighbour matrix must be countable in 32 bits.
  logged = decks.logged(function() v:reserveNodes(65536) end)
  check(logged:find("65536 nodes refused", 1, true), logged)
  check_eq(v:getNodeCount(), 5, "a refused count changes nothing")
  check_eq(path(1, 3), "1 2 3")
end)

test("terrain: masks decide where a path may go, weights what each step costs", function()
  -- Tile 1 grass (mask 1, vector 0), tile 2 water (mask 2, vector 1); tile 5
  -- has no terrain entry.
  local terrain = KAMOPathTerrainDeck.new()
  terrain:reserve(2, 1)
  terrain:setMask(1, 1)
  terrain:setMask(2, 2)
  terrain:setTerrainVec(2, 1)
  local lake = map(S.RECT_SHAPE, { "121", "121", "111" })
  local cases = {
    -- mask, mean weight, delta weight, rows (or the lake), path, cost by moves
    { 0xFFFFFFFF, 0, 0, nil, "1,1 2,1 3,1" },
    { 1, 0, 0, nil, "1,1 1,2 1,3 2,3 3,3 3,2 3,1" },
    { 2, 0, 0, nil, "", "the goal's grass is closed to a water mask" },
    { 0, 0, 0, nil, "", "a mask of 0 closes everything" },
    -- Crossing costs 2 + the mean weight (half the water on each step), the
    -- way round 6. A node keeps the cost it was first reached at, so the
    -- way round wins only once it reaches the goal before the crossing does.
    { 0xFFFFFFFF, 3, 0, nil, "1,1 2,1 3,1" },
    { 0xFFFFFFFF, 20, 0, nil, "1,1 1,2 1,3 2,3 3,3 3,2 3,1" },
    -- Stepping into water costs the delta weight more, stepping out of it as
    -- much less: the search goes round before it tries the water.
    { 0xFFFFFFFF, 0, 50, nil, "1,1 1,2 1,3 2,3 3,3 3,2 3,1" },
    -- A tile beyond the terrain deck is impassable, and so is a start on one.
    { 0xFFFFFFFF, 0, 0, { "151", "111" }, "1,1 1,2 2,2 3,2 3,1" },
    { 0xFFFFFFFF, 0, 0, { "#11", "111" }, "", "a start of tile 0 is a dead end with a terrain deck" },
    { 0xFFFFFFFF, 0, 0, { "511", "111" }, "" },
  }
  for i, case in ipairs(cases) do
    local g = case[4] and map(S.RECT_SHAPE, case[4]) or lake
    local f = finderFor(g, NO_DIAG)
    f:setTerrainDeck(terrain)
    f:setTerrainMask(case[1])
    f:reserveTerrainWeights(1)
    f:setTerrainWeight(1, case[3], case[2])
    check_eq((search(f, g, { 1, 1 }, { 3, 1 })), case[5], case[6] or ("case " .. i))
  end

  -- Without a terrain deck the mask plays no part, and the start's tile
  -- neither: only empty and hidden cells are closed.
  local f = finderFor(lake, NO_DIAG)
  f:setTerrainMask(0)
  check_eq((search(f, lake, { 1, 1 }, { 3, 1 })), "1,1 2,1 3,1")
  local g = map(S.RECT_SHAPE, { "#1" })
  check_eq((search(finderFor(g), g, { 1, 1 }, { 2, 1 })), "1,1 2,1")

  -- Weight pairs beyond the terrain vector, and pairs set outside the
  -- reserved ones, change nothing.
  f = finderFor(lake, NO_DIAG)
  f:setTerrainDeck(terrain)
  f:reserveTerrainWeights(2)
  f:setTerrainWeight(2, 0, 100)
  f:setTerrainWeight(3, 0, 100)
  f:setTerrainWeight(0, 0, 100)
  check_eq((search(f, lake, { 1, 1 }, { 3, 1 })), "1,1 2,1 3,1")
end)

test("heuristics and weights steer the search; the budget spreads it over calls", function()
  local g = map(S.RECT_SHAPE, { ".......", ".......", ".......", ".......", "......." })
  local function run(hWeight, budget)
    local f = finderFor(g, NO_DIAG)
    f:setWeight(1, hWeight)
    return search(f, g, { 1, 3 }, { 7, 3 }, budget)
  end
  -- With budget 1 every call examines one state, so the calls count the
  -- states examined; the path is the one found in a single call.
  local path, cost, calls = run(1, -1)
  check_eq(calls, 1)
  check_eq(path, "1,3 2,3 3,3 4,3 5,3 6,3 7,3")
  local guided = select(3, run(1, 1))
  check_eq(guided, 7, "the estimate leads straight to the goal")
  check_eq(select(3, run(1, 3)), 3, "three per call")
  check_eq(select(3, run(1, 7)), 1)
  check_eq((run(1, 1)), path)
  local blind, blindCost = select(3, run(0, 1)), select(2, run(0, 1))
  check(blind > 20, "no estimate examines far more: " .. blind)
  check_near(blindCost, cost, 1e-6, "and finds as cheap a path")
  for _, budget in ipairs({ 0, -5 }) do check_eq(select(3, run(1, budget)), 1, "unlimited: " .. budget) end

  -- The g weight scales every step against the estimate.
  local f = finderFor(g, NO_DIAG)
  f:setWeight(0, 1)
  check_eq((search(f, g, { 1, 3 }, { 7, 3 })), path)

  -- The lifecycle: findPath(1) goes on while states remain; a finished
  -- search answers false and keeps its path until init.
  f = finderFor(g, NO_DIAG)
  f:init(g:getCellAddr(1, 3), g:getCellAddr(7, 3))
  check_eq(f:findPath(1), true)
  check_eq(f:getPathSize(), 0)
  while f:findPath(2) do end
  check_eq(f:getPathSize(), 7)
  check_eq(f:findPath(), false)
  check_eq(f:getPathSize(), 7)
  check_eq(f:getPathEntry(1), g:getCellAddr(1, 3), "entries are 1-based cell addresses")
  check_eq(f:getPathEntry(7), g:getCellAddr(7, 3))
  check_eq(select("#", f:getPathEntry(8)), 0)
  check_eq(select("#", f:getPathEntry(0)), 0)
  f:init(5, 5)
  check_eq(f:getPathSize(), 0, "init clears the path")
  check_eq(f:findPath(1), false)
  check_eq(f:getPathSize(), 1, "start equal to target")
end)

test("bad input: cells outside the graph, no graph, wrong arguments", function()
  local g = map(S.RECT_SHAPE, { "...", "..." })
  local f = finderFor(g)
  local graph = f:getGraph()
  check_eq(graph:getClassName(), "KAMOGridPathGraph", "a grid is searched through a graph made for it")
  local cases = {
    { 0, 2, "no path from node 0 to node 2: the start node is outside the graph of 6 nodes" },
    { 1, 7, "no path from node 1 to node 7: the target node is outside the graph of 6 nodes" },
    { -3, 2 ^ 40, "the start node is outside the graph of 6 nodes" },
  }
  for _, case in ipairs(cases) do
    local logged = decks.logged(function()
      f:init(case[1], case[2])
      check_eq(f:findPath(), false)
      check_eq(f:findPath(), false)
    end)
    check(logged:find(case[3], 1, true), logged)
    local _, count = logged:gsub("PATHFINDER", "")
    check_eq(count, 1, "said once per search")
    check_eq(f:getPathSize(), 0)
  end
  local lone = KAMOPathFinder.new()
  local logged = decks.logged(function()
    lone:init(1, 2)
    check_eq(lone:findPath(), false)
  end)
  check(logged:find("no graph is set", 1, true), logged)

  -- Wrong argument types fail the signature check and change nothing.
  f:init(1, 6)
  while f:findPath() do end
  check_eq(f:getPathSize(), 3)
  logged = decks.logged(function()
    f:init("1", 2)
    f:setGraph(7)
    f:setTerrainDeck("deck")
    check_eq(select("#", f:findPath("x")), 0)
    graph:setGrid(3)
  end)
  local _, mismatches = logged:gsub("Param type mismatch", "")
  check_eq(mismatches, 5, logged)
  check_eq(f:getPathSize(), 3)
  check_eq(f:getGraph(), graph)
  -- An object of the wrong class clears what it was given for.
  logged = decks.logged(function()
    f:setTerrainDeck(g)
    graph:setGrid(KAMOPathTerrainDeck.new())
  end)
  local _, casts = logged:gsub("Bad cast at position 2: unexpected '", "")
  check_eq(casts, 2, logged)
  f:init(1, 6)
  logged = decks.logged(function() check_eq(f:findPath(), false) end)
  check(logged:find("the start node is outside the graph of 0 nodes", 1, true), logged)
  check_eq(f:getPathSize(), 0, "the graph lost its grid")
  f:setGraph(KAMOPathTerrainDeck.new())
  check_eq(f:getGraph(), nil, "anything but a grid or a graph leaves the finder without one")
end)

test("terrain decks: masks and vectors per reserved index", function()
  local t = KAMOPathTerrainDeck.new()
  t:reserve(4, 3)
  check_eq(t:getMask(4), 4294967295)
  check_eq(select("#", t:getMask(5)), 0)
  check_eq(select("#", t:getMask(0)), 0)
  check_eq(table.concat({ t:getTerrainVec(3) }, ","), "0,0,0")
  t:setMask(2, -1)
  check_eq(t:getMask(2), 4294967295)
  t:setMask(2, 6)
  t:setMask(5, 6)
  check_eq(t:getMask(2), 6)
  t:setTerrainVec(1, 5)
  check_eq(table.concat({ t:getTerrainVec(1) }, ","), "5,0,0")
  t:setTerrainVec(1, 1, 2, 3, 4)
  check_eq(table.concat({ t:getTerrainVec(1) }, ","), "1,2,3", "values beyond the vector are ignored")
  t:setTerrainVec(9, 1, 2, 3)
  check_eq(select("#", t:getTerrainVec(9)), 0, "vectors outside the reserved indices neither read nor write")
  t:reserve(4, 3)
  check_eq(t:getMask(2), 4294967295, "reserve discards the contents")
  t:reserve(0, 0)
  check_eq(select("#", t:getMask(1)), 0)
  -- Sizes whose floats cannot be counted in 32 bits are refused whole.
  local logged = decks.logged(function() t:reserve(65536, 65536) end)
  check(logged:find("65536 entries of 65536 components refused", 1, true), logged)
  check_eq(select("#", t:getMask(1)), 0)
  logged = decks.logged(function() t:setMask("2", 1) end)
  check(logged:find("Param type mismatch", 1, true), logged)
end)
