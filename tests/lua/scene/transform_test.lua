-- Transforms: world attributes, rotation wrapping, pivot, scale defaults,
-- shear, parents through both inheritance modes, model/world round trips,
-- singular matrices, serialization and bad input.
local clock = dofile("support/simclock.lua")
dofile("serializer/graph.lua")
local frame = clock.frame
frame(0)

local T = KAMOTransform
local E = 1e-4

-- Expected x, y, z first, then the three results of a call.
local function near3(message, ex, ey, ez, x, y, z, tolerance)
  check_near(x, ex, tolerance or E, message .. " x")
  check_near(y, ey, tolerance or E, message .. " y")
  check_near(z, ez, tolerance or E, message .. " z")
end

-- The transform the serialization cases save.
local function savedTransform()
  local saved = T.new()
  saved:setPiv(1, 2, 3)
  saved:setLoc(4, 5, 6)
  saved:setScl(7, 8, 9)
  saved:setRot(10, 11, 12)
  return saved
end

-- A child at (10, 0, 0) below a parent at (100, 0, 0) turned 90 degrees.
local function parentAndChild()
  local parent = T.new()
  parent:setLoc(100, 0, 0)
  parent:setRot(0, 0, 90)
  local child = T.new()
  child:setLoc(10, 0, 0)
  return parent, child
end

-- Never built: identity matrices; the world rotation reads the rotation itself.
test("a transform never built has identity matrices; the attribute ids", function()
  local fresh = T.new()
  near3("fresh loc", 0, 0, 0, fresh:getWorldLoc())
  near3("fresh scl", 1, 1, 1, fresh:getWorldScl())
  near3("fresh dir", 1, 0, 0, fresh:getWorldDir())
  check_eq(fresh:getWorldRot(), 0)
  check_eq(fresh:getAttr(T.ATTR_WORLD_Z_ROT), 0)
  near3("modelToWorld before any update", 3, 4, 5, fresh:modelToWorld(3, 4, 5))
  check_eq(T.ATTR_WORLD_X_LOC % 65536, 0)
  check_eq(T.TRANSFORM_TRAIT % 65536, 7)
  check_eq(T.INHERIT_TRANSFORM % 65536, 15)
  check(T.ATTR_X_PIV ~= T.ATTR_WORLD_X_LOC, "the base's attributes keep their own class id")
end)

test("world attributes after an update, also through the attribute interface", function()
  local placed = T.new()
  placed:setLoc(1, 2, 3)
  placed:setRot(0, 0, 30)
  placed:setScl(2, 3, 4)
  frame(1)
  near3("world loc", 1, 2, 3, placed:getWorldLoc())
  near3("world scl", 2, 3, 4, placed:getWorldScl())
  near3("world dir", math.cos(math.rad(30)), math.sin(math.rad(30)), 0, placed:getWorldDir())
  check_near(placed:getWorldRot(), 30, E)
  check_near(placed:getAttr(T.ATTR_WORLD_Z_ROT), 30, E)
  check_near(placed:getAttr(T.ATTR_WORLD_X_LOC), 1, E)
  check_near(placed:getAttr(T.ATTR_WORLD_Y_SCL), 3, E)
  placed:setAttr(T.ATTR_WORLD_X_LOC, 50)  -- read-only: answered, changes nothing
  placed:forceUpdate()
  near3("world loc after a write", 1, 2, 3, placed:getWorldLoc())
end)

test("the z rotation wraps into [0, 360) at the update; x and y never wrap", function()
  local wraps = {
    { 720, 0 }, { -90, 270 }, { 370, 10 }, { 359.5, 359.5 }, { -360, 360, 0 },
  }
  for _, case in ipairs(wraps) do
    local t = T.new()
    t:setRot(400, -30, case[1])
    local _, _, before = t:getRot()
    check_eq(before, case[1], "as set until the update")
    frame(1)
    local x, y, z = t:getRot()
    check_near(z, case[2], E, "wrap of " .. case[1])
    check(x == 400 and y == -30, "x and y stay")
    if case[3] then
      t:forceUpdate()
      check_near(select(3, t:getRot()), case[3], E, "second wrap of " .. case[1])
    end
  end
  local rotations = { { 90, 90 }, { 180, 180 }, { 270, -90 }, { -45, -45 } }
  for _, case in ipairs(rotations) do
    local t = T.new()
    t:setRot(0, 0, case[1])
    t:forceUpdate()
    check_near(t:getWorldRot(), case[2], E, "world rotation of " .. case[1])
  end
end)

-- Scale defaults: setScl(x) gives (x, x, 1), nothing gives (0, 0, 1); addScl(d) adds (d, d, 0).
test("scale defaults: setScl(x) gives (x, x, 1), nothing gives (0, 0, 1)", function()
  local scaled = T.new()
  scaled:setScl(2)
  near3("setScl(2)", 2, 2, 1, scaled:getScl())
  scaled:addScl(1)
  near3("addScl(1)", 3, 3, 1, scaled:getScl())
  scaled:setScl()
  near3("setScl()", 0, 0, 1, scaled:getScl())
  scaled:addLoc(1, 2)
  scaled:addLoc(1)
  near3("addLoc", 2, 2, 0, scaled:getLoc())
end)

test("the pivot lands on the location, and the model turns about it", function()
  local pivoted = T.new()
  pivoted:setPiv(10, 0, 0)
  pivoted:setLoc(5, 5, 0)
  pivoted:setRot(0, 0, 90)
  frame(1)
  near3("pivot point", 5, 5, 0, pivoted:modelToWorld(10, 0, 0))
  near3("one past the pivot", 5, 6, 0, pivoted:modelToWorld(11, 0, 0))
  near3("back to the model", 11, 0, 0, pivoted:worldToModel(5, 6, 0))
end)

test("shear acts in model space and shows only with the next rebuild", function()
  local sheared = T.new()
  sheared:setShearByX(1, 0)
  frame(1)
  near3("shear waits for a rebuild", 1, 0, 0, sheared:modelToWorld(1, 0, 0))
  sheared:setLoc(0, 0, 0)
  frame(1)
  near3("shear by x", 1, 1, 0, sheared:modelToWorld(1, 0, 0))
end)

-- Parents: a child at (10, 0, 0) below a parent at (100, 0, 0) turned 90
-- degrees lands at (100, 10, 0) either way; only INHERIT_TRANSFORM turns it.
test("a child lands below its parent either way; only INHERIT_TRANSFORM turns it", function()
  local modes = {
    { "INHERIT_LOC", function(child, parent) child:setAttrLink(T.INHERIT_LOC, parent, T.TRANSFORM_TRAIT) end, { 1, 0, 0 } },
    { "INHERIT_TRANSFORM", function(child, parent) child:setAttrLink(T.INHERIT_TRANSFORM, parent, T.TRANSFORM_TRAIT) end,
      { 0, 1, 0 } },
    { "setParent", function(child, parent) child:setParent(parent) end, { 0, 1, 0 } },
    { "both links", function(child, parent)
      child:setAttrLink(T.INHERIT_LOC, parent, T.TRANSFORM_TRAIT)
      child:setParent(parent)
    end, { 0, 1, 0 } },
  }
  for _, mode in ipairs(modes) do
    local name, link, dir = mode[1], mode[2], mode[3]
    local parent, child = parentAndChild()
    link(child, parent)
    frame(1)
    near3(name .. " loc", 100, 10, 0, child:getWorldLoc())
    near3(name .. " dir", dir[1], dir[2], dir[3], child:getWorldDir())
    -- A parent that moves takes the child along in the same step.
    parent:addLoc(0, 5, 0)
    frame(1)
    near3(name .. " follows", 100, 15, 0, child:getWorldLoc())
  end
end)

test("a grandchild chain updates in dependency order within one step", function()
  local root, middle, leaf = T.new(), T.new(), T.new()
  leaf:setParent(middle)
  middle:setParent(root)
  leaf:setLoc(1, 0, 0)
  middle:setLoc(0, 10, 0)
  root:setLoc(100, 0, 0)
  root:setScl(2, 2, 1)
  frame(1)
  near3("grandchild", 102, 20, 0, leaf:getWorldLoc())
end)

test("modelToWorld and worldToModel round trip with parents, pivots and shear", function()
  local rtParent = T.new()
  rtParent:setLoc(-3, 7, 2)
  rtParent:setRot(10, 20, 30)
  rtParent:setScl(1.5, 0.5, 2)
  local rt = T.new()
  rt:setParent(rtParent)
  rt:setPiv(2, -1, 0.5)
  rt:setLoc(4, 5, 6)
  rt:setRot(-15, 40, 200)
  rt:setScl(0.25, 3, 1)
  rt:setShearByY(0.3, -0.2)
  frame(1)
  for _, p in ipairs({ { 0, 0, 0 }, { 1, 2, 3 }, { -50, 12.5, 7 }, { 1000, -1000, 0 } }) do
    local wx, wy, wz = rt:modelToWorld(p[1], p[2], p[3])
    local mx, my, mz = rt:worldToModel(wx, wy, wz)
    near3("round trip", p[1], p[2], p[3], mx, my, mz, 1e-2)
  end
end)

test("worldToModel of a singular matrix uses the matrix itself", function()
  local flat = T.new()
  flat:setLoc(1, 2, 3)
  flat:setScl(0, 1, 1)
  frame(1)
  local fx, fy, fz = flat:modelToWorld(4, 5, 6)
  near3("singular", fx, fy, fz, flat:worldToModel(4, 5, 6))
end)

-- Bad input changes nothing: wrong argument types fail the signature check,
-- a parent that is no transform is reported and clears the link, as nil does.
test("bad input changes nothing; a parent that is no transform clears the link", function()
  local log = graph.openLog()
  local guarded = T.new()
  guarded:setLoc(1, 2, 3)
  check_eq(select("#", guarded:setLoc("a", 5)), 0)
  guarded:setRot({}, 1)
  guarded:moveLoc(1, 2, 3, "slow")
  guarded:move(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, true)
  near3("after bad setLoc", 1, 2, 3, guarded:getLoc())
  near3("after bad setRot", 0, 0, 0, guarded:getRot())
  local text = log.take()
  check(text:find("position 2: expected a 'number' but got a 'string'", 1, true), text)
  check(text:find("position 5: expected a 'number' but got a 'string'", 1, true), text)
  check(text:find("position 12: expected a 'number' but got a 'boolean'", 1, true), text)

  local parent, child = parentAndChild()
  child:setParent(parent)
  child:setParent(5)  -- no object at all: fails the check, the link stays
  check(text ~= log.take())
  frame(1)
  near3("link kept", 100, 10, 0, child:getWorldLoc())
  child:setParent(KAMOAction.new())
  check(log.take():find("Bad cast at position 2: unexpected 'KAMOAction'", 1, true))
  frame(1)
  near3("link cleared by another class", 10, 0, 0, child:getWorldLoc())
  child:setParent(parent)
  frame(1)
  child:setParent(nil)
  frame(1)
  near3("link cleared by nil", 10, 0, 0, child:getWorldLoc())
  child:setParent(child)
  frame(1)
  near3("no parent of itself", 10, 0, 0, child:getWorldLoc())
  T.getInterfaceTable().setLoc(KAMOAction.new(), 1, 2, 3)
  check(log.take():find("Bad cast at position 1: unexpected 'KAMOAction'", 1, true))
  log.close()
end)

test("parent cycles end: each update takes the other's matrix of the moment", function()
  local a, b = T.new(), T.new()
  a:setLoc(1, 0, 0)
  b:setLoc(0, 1, 0)
  a:setParent(b)
  b:setParent(a)
  frame(1)
  a:addLoc(1, 0, 0)
  frame(1)
  for _, t in ipairs({ a, b }) do
    local x, y, z = t:getWorldLoc()
    check(x == x and y == y and z == z, "finite world location in a cycle")
  end
end)

test("attributes move the fields; the update shows them", function()
  local attrs = T.new()
  attrs:setAttr(T.ATTR_X_LOC, 5)
  attrs:setAttr(T.ATTR_Z_ROT, 90)
  attrs:setAttr(T.ATTR_Y_SCL, 3)
  attrs:setAttr(T.ATTR_X_PIV, 1)
  near3("loc by attribute", 5, 0, 0, attrs:getLoc())
  frame(1)
  near3("pivot through the update", 5, 0, 0, attrs:modelToWorld(1, 0, 0))
  check_near(attrs:getAttr(T.ATTR_WORLD_Y_SCL), 3, E)
end)

test("serialization keeps the 2D state: pivot, location, scale x and y, z rotation", function()
  local saved = savedTransform()
  local back = KAMODeserializer.deserializeFromString(KAMOSerializer.serializeToString(saved))
  check_eq(back:getClassName(), "KAMOTransform")
  near3("piv back", 1, 2, 0, back:getPiv())
  near3("loc back", 4, 5, 0, back:getLoc())
  near3("scl back", 7, 8, 1, back:getScl())
  near3("rot back", 0, 0, 12, back:getRot())
  back:forceUpdate()
  near3("rebuilt", 4, 5, 0, back:modelToWorld(1, 2, 0))
end)

test("a damaged save reads fields that are not numbers, or missing, as their defaults", function()
  local saved = savedTransform()
  local damaged = KAMOSerializer.serializeToString(saved)
  local damages = {
    { '%[ "mLoc%.mX" %] = [^,]+,', '[ "mLoc.mX" ] = "far",' },
    { '%[ "mScale%.mY" %] = [^,]+,', '[ "mScale.mY" ] = {},' },
    { '%[ "mDegrees" %] = [^,]+,', '' },
  }
  for _, damage in ipairs(damages) do
    local count
    damaged, count = damaged:gsub(damage[1], damage[2])
    check_eq(count, 1, damage[1])
  end
  local repaired = KAMODeserializer.deserializeFromString(damaged)
  near3("damaged loc", 0, 5, 0, repaired:getLoc())
  near3("damaged scale", 7, 1, 1, repaired:getScl())
  near3("damaged rotation", 0, 0, 0, repaired:getRot())
end)
