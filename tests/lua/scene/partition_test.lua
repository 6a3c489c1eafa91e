-- Partitions: filing props by their bounds into levels, biggies, globals and
-- empties; point, rectangle and ray queries in priority and distance order;
-- level configuration and bad input.
local clock = dofile("support/simclock.lua")
local P = KAMOPartition
local L = KAMOLayer

-- A prop with the box as its bounds, filed in the partition; the node pass
-- that files it runs at the next settle().
local function boxProp(partition, x0, y0, x1, y1, z0, z1, name)
  local prop = KAMOProp.new()
  prop:setBounds(x0, y0, z0 or 0, x1, y1, z1 or 0)
  prop.name = name
  if partition then partition:insertProp(prop) end
  return prop
end

local function settle() clock.frame(1) end

-- Names of the props a query returned, joined by spaces.
local function names(...)
  local out = {}
  for i, prop in ipairs({ ... }) do out[i] = prop.name or "?" end
  return table.concat(out, " ")
end

local logged = dofile("support/logged.lua")

test("priorities are handed out in insertion order; picking goes by them", function()
  local p = P.new()
  local a = boxProp(p, 0, 0, 10, 10, 0, 0, "a")
  local b = boxProp(p, 5, 5, 15, 15, 0, 0, "b")
  local c = KAMOProp.new()
  c:setBounds(2, 2, 0, 8, 8, 0)
  c.name = "c"
  c:setPriority(7)
  p:insertProp(c)
  local d = boxProp(p, 0, 0, 10, 10, 0, 0, "d")
  settle()
  check_eq(a:getPriority(), 0)
  check_eq(b:getPriority(), 1)
  check_eq(c:getPriority(), 7, "a prop's own priority stays")
  check_eq(d:getPriority(), 2)
  check_eq(names(p:propListForPoint(6, 6)), "a b c d", "mode 0: gather order")
  check_eq(names(p:propListForPoint(6, 6, 0, L.SORT_PRIORITY_DESCENDING)), "c d b a")
  check_eq(names(p:propListForPoint(6, 6, 0, L.SORT_PRIORITY_ASCENDING)), "a b d c")
  check_eq(names(p:propForPoint(6, 6)), "c", "the highest priority under the point")
  check_eq(names(p:propForPoint(12, 12)), "b")
  check_eq(select("#", p:propForPoint(50, 50)), 0, "nothing under the point")
  check_eq(names(p:propListForPoint(10, 10)), "a b d", "bounds include their faces")
end)

test("setPriority() takes the partition's next value", function()
  local p = P.new()
  local a = boxProp(p, 0, 0, 1, 1)
  a:setPriority(0x7FFFFFFE)
  for _ = 1, 3 do a:setPriority() end
  check_eq(a:getPriority(), 3)
  check_eq(boxProp(p, 0, 0, 1, 1):getPriority(), 4)
end)

test("point-sized bounds are never reported; global bounds always are", function()
  local p = P.new()
  boxProp(p, 3, 3, 3, 3, 0, 0, "point")
  local grid = KAMOGrid.new()
  grid:setSize(2, 2, 10, 10)
  grid:setRepeat(true)
  local global = KAMOProp.new()
  global:setGrid(grid)
  global.name = "global"
  p:insertProp(global)
  boxProp(p, 0, 0, 4, 4, 0, 0, "box")
  settle()
  check_eq(names(p:propListForPoint(3, 3)), "box global")
  check_eq(names(p:propListForPoint(-500, 900)), "global", "wherever the point is")
  check_eq(names(p:propListForRect(-500, -500, -400, -400)), "global")
  check_eq(select("#", global:getWorldBounds()), 0, "a global prop reports no bounds")
end)

test("rectangles meet the bounds that reach z = 0", function()
  local p = P.new()
  boxProp(p, 0, 0, 10, 10, 1, 5, "above")
  boxProp(p, 0, 0, 10, 10, -1, 0, "touching")
  boxProp(p, 20, 20, 30, 30, 0, 0, "far")
  settle()
  check_eq(names(p:propListForRect(10, 10, 0, 0)), "touching", "reversed corners are taken in order")
  check_eq(names(p:propListForRect(0, 0, 40, 40, L.SORT_PRIORITY_DESCENDING)), "far touching")
end)

test("rays: the nearest hit first, and propForRay takes the nearest", function()
  local p = P.new()
  boxProp(p, -1, -1, 1, 1, -30, -20, "far")
  boxProp(p, -1, -1, 1, 1, -10, -5, "near")
  boxProp(p, 5, 5, 6, 6, -10, -5, "aside")
  settle()
  check_eq(names(p:propListForRay(0, 0, 0, 0, 0, -1)), "near far")
  check_eq(names(p:propListForRay(0, 0, 0, 0, 0, -2, L.SORT_PRIORITY_DESCENDING)), "near far")
  check_eq(names(p:propForRay(0, 0, 0, 0, 0, -3)), "near")
  check_eq(names(p:propForRay(0, 0, -7, 0, 0, -1)), "near", "a ray starting inside enters at once")
  check_eq(select("#", p:propForRay(0, 0, 0, 0, 0, 0)), 0, "a direction of no length finds nothing")
  check_eq(select("#", p:propListForRay(0, 0, 0, 0, 0, 0)), 0)
  check_eq(select("#", p:propListForRay(0, 0, 0, 0, 0, 1)), 0, "only ahead of the origin")
end)

-- Every query over levels that wrap must find exactly what a search of all
-- props finds.
test("levels file every prop where the queries find it", function()
  local p = P.new()
  p:reserveLevels(3)
  p:setLevel(1, 16, 4, 3)
  p:setLevel(2, 64, 2, 2)
  p:setLevel(3, 64, 1, 1)
  local props = {}
  local seed = 12345
  local function rand(n)
    seed = (seed * 1103515245 + 12345) % 2147483648
    return seed % n
  end
  for i = 1, 120 do
    local x, y = rand(400) - 200, rand(400) - 200
    local w, h = 1 + rand(i % 3 == 0 and 150 or 40), 1 + rand(40)
    props[i] = boxProp(p, x, y, x + w, y + h, 0, 0, tostring(i))
    props[i].box = { x, y, x + w, y + h }
  end
  settle()
  local function inside(b, x, y) return b[1] <= x and x <= b[3] and b[2] <= y and y <= b[4] end
  local function sortedNames(list)
    table.sort(list, function(a, b) return tonumber(a) < tonumber(b) end)
    return table.concat(list, " ")
  end
  local function found(...)
    local list = {}
    for i, prop in ipairs({ ... }) do list[i] = prop.name end
    return sortedNames(list)
  end
  -- Random points, and the corners and centre of every prop.
  local points = {}
  for _ = 1, 60 do points[#points + 1] = { rand(440) - 220, rand(440) - 220 } end
  for _, prop in ipairs(props) do
    local b = prop.box
    points[#points + 1] = { b[1], b[2] }
    points[#points + 1] = { b[3], b[4] }
    points[#points + 1] = { (b[1] + b[3]) / 2, (b[2] + b[4]) / 2 }
  end
  for _, point in ipairs(points) do
    local x, y = point[1], point[2]
    local expected = {}
    for _, prop in ipairs(props) do
      if inside(prop.box, x, y) then expected[#expected + 1] = prop.name end
    end
    check_eq(found(p:propListForPoint(x, y)), sortedNames(expected), "point " .. x .. ", " .. y)
    local x1, y1 = x + rand(100), y + rand(100)
    expected = {}
    for _, prop in ipairs(props) do
      local b = prop.box
      if b[1] <= x1 and x <= b[3] and b[2] <= y1 and y <= b[4] then expected[#expected + 1] = prop.name end
    end
    check_eq(found(p:propListForRect(x, y, x1, y1)), sortedNames(expected), "rect at " .. x .. ", " .. y)
  end
  -- Reconfiguring moves every prop into empties until it updates again.
  p:setLevel(2, 32, 3, 3)
  check_eq(select("#", p:propListForRect(-300, -300, 300, 300)), 0, "nothing before the props update")
  settle()
  check_eq(select("#", p:propListForRect(-300, -300, 300, 300)), #props)
  p:setPlane(P.PLANE_XZ)
  settle()
  check_eq(select("#", p:propListForRect(-300, -300, 300, 300)), #props, "filed on the x-z plane")
  p:setPlane(P.PLANE_XZ)
  check_eq(select("#", p:propListForRect(-300, -300, 300, 300)), #props, "the same plane changes nothing")
end)

test("a prop moves between partitions and leaves only its own", function()
  local p, q = P.new(), P.new()
  local a = boxProp(p, 0, 0, 1, 1, 0, 0, "a")
  settle()
  q:removeProp(a)
  settle()
  check_eq(names(p:propListForPoint(0, 0)), "a", "another partition's removeProp leaves it")
  q:insertProp(a)
  settle()
  check_eq(select("#", p:propListForPoint(0, 0)), 0)
  check_eq(names(q:propListForPoint(0, 0)), "a")
  check_eq(a:getPriority(), 0, "the priority travels along")
  q:clear()
  settle()
  check_eq(select("#", q:propListForPoint(0, 0)), 0)
  q:insertProp(a)
  q = nil
  KAMOSim.forceGC()
  settle()
  check_eq(select("#", a:getWorldBounds()), 0, "a collected partition lets its props go")
end)

test("setLevel and reserveLevels refuse what does not fit", function()
  local p = P.new()
  local a = boxProp(p, 0, 0, 1, 1, 0, 0, "a")
  settle()
  check(logged(function() p:setLevel(1, 16, 2, 2) end):find("no level 1 (levels 1 to 0)", 1, true))
  p:reserveLevels(2)
  check(logged(function() p:setLevel(3, 16, 2, 2) end):find("no level 3", 1, true))
  check(logged(function() p:setLevel(0, 16, 2, 2) end):find("no level 0", 1, true))
  check(logged(function() p:setLevel(1, 16, 65536, 65536) end):find("65536 x 65536 cells", 1, true))
  check(logged(function() p:setLevel(1, 16, -1, 2) end):find("cells", 1, true))
  check(logged(function() p:reserveLevels(1e6) end):find("levels refused", 1, true))
  settle()
  check_eq(names(p:propListForPoint(0.5, 0.5)), "a", "refusals keep the props filed")
  -- A level with no cells takes no prop.
  p:setLevel(1, 16, 0, 4)
  settle()
  check_eq(names(p:propListForPoint(0.5, 0.5)), "a")
end)

test("bad arguments change nothing and return nothing", function()
  local p = P.new()
  local a = boxProp(p, 0, 0, 1, 1, 0, 0, "a")
  settle()
  logged(function()
    p:insertProp(KAMOTransform.new())
    p:insertProp(5)
    p:removeProp(KAMOColor.new())
    check_eq(select("#", p:propListForPoint("x", 0)), 0)
    check_eq(select("#", p:propForPoint(0, 0, "z")), 0)
    check_eq(select("#", p.propListForPoint(KAMOTransform.new(), 0, 0)), 0)
    p:setLevel("one")
  end)
  check_eq(names(p:propListForPoint(0, 0)), "a")
  check_eq(P.PLANE_XY, 0)
  check_eq(P.PLANE_XZ, 1)
  check_eq(P.PLANE_YZ, 2)
end)
