-- Layers without a window: window and world coordinates both ways, fitting,
-- parallax, sort settings, inserting and removing props, bad input.
local clock = dofile("support/simclock.lua")
local L = KAMOLayer

local function gameLayer(camera)
  local layer = L.new()
  local viewport = KAMOViewport.new()
  viewport:setSize(1024, 768)
  viewport:setScale(1024, 768)
  layer:setViewport(viewport)
  if camera then layer:setCamera(camera) end
  return layer
end

local function near3(message, x, y, z, ex, ey, ez)
  check_near(x, ex, 1e-3, message .. " x")
  check_near(y, ey, 1e-3, message .. " y")
  check_near(z, ez, 1e-3, message .. " z")
end

test("window points become world points and back", function()
  local layer = gameLayer()
  local x, y, z, dx, dy, dz = layer:wndToWorld(512, 384)
  near3("centre", x, y, z, 0, 0, 0)
  near3("direction", dx, dy, dz, 0, 0, -1)
  x, y, z = layer:wndToWorld(0, 0)
  near3("top left", x, y, z, -512, 384, 0)
  x, y, z = layer:worldToWnd(-512, 384, 0)
  near3("back", x, y, z, 0, 0, 0)
  -- The layer's own transform moves what it draws.
  layer:setLoc(10, 20, 0)
  layer:forceUpdate()
  x, y, z = layer:worldToWnd(0, 0)
  near3("moved layer", x, y, z, 522, 404, 0)
  -- Without a viewport the window is the world.
  x, y, z = L.new():worldToWnd(3, 4, 5)
  near3("no viewport", x, y, z, 3, 4, 5)
end)

test("parallax scales the camera's translation only", function()
  local camera = KAMOCamera.new()
  camera:setOrtho(true)
  camera:setLoc(100, 0, 0)
  camera:forceUpdate()
  local layer = gameLayer(camera)
  local plain = { layer:worldToWnd(50, 0, 0) }
  layer:setParallax(0.5, 0.5, 1)
  local x, y, z = layer:worldToWnd(0, 0, 0)
  near3("camera at 50", x, y, z, plain[1], plain[2], plain[3])
  -- The scale stays whole: ten world units span as many window units as before.
  camera:setScl(2, 2, 1)
  camera:forceUpdate()
  local a = layer:worldToWnd(0, 0, 0)
  local b = layer:worldToWnd(10, 0, 0)
  layer:setParallax()
  local c = layer:worldToWnd(0, 0, 0)
  local d = layer:worldToWnd(10, 0, 0)
  check_near(b - a, d - c, 1e-3)
  check(math.abs(a - c) > 1, "the translation is halved")
end)

test("fitting: the zoom that fills the viewport", function()
  local layer = gameLayer(KAMOCamera.new())
  local cx, cy, zoom = layer:getFitting(0, 0, 200, 100)
  check_eq(cx, 100)
  check_eq(cy, 50)
  check_near(zoom, 5.12, 1e-5)
  cx, cy, zoom = layer:getFitting(200, 100, 0, 0, 12, 0)
  check_eq(cx, 100, "corners taken in order")
  check_near(zoom, 5, 1e-5, "the pads come off the viewport")
  check_eq(select(3, gameLayer():getFitting(0, 0, 200, 100)), 1, "no camera: 1")
end)

test("sort settings", function()
  local layer = L.new()
  check_eq(layer:getSortMode(), L.SORT_PRIORITY_ASCENDING)
  layer:setSortMode(L.SORT_PRIORITY_DESCENDING)
  check_eq(layer:getSortMode(), 0x80000003)
  layer:setSortMode()
  check_eq(layer:getSortMode(), 3)
  layer:setSortScale(1, 2, 3, 4)
  local x, y, p = layer:getSortScale()
  check(x == 1 and y == 2 and p == 4, "x, y and priority")
  local constants = {
    SORT_NONE = 0, SORT_ISO = 1, SORT_PRIORITY_ASCENDING = 3, SORT_PRIORITY_DESCENDING = 0x80000003,
    SORT_X_ASCENDING = 4, SORT_X_DESCENDING = 0x80000004, SORT_Y_ASCENDING = 5, SORT_Y_DESCENDING = 0x80000005,
    SORT_Z_ASCENDING = 6, SORT_Z_DESCENDING = 0x80000006, SORT_VECTOR_ASCENDING = 7,
    SORT_VECTOR_DESCENDING = 0x80000007,
  }
  for name, value in pairs(constants) do check_eq(L[name], value, name) end
  check(L.ATTR_X_LOC ~= nil and L.BLEND_ADD ~= nil, "the prop's constants too")
end)

test("props go into a partition made on demand", function()
  local layer = L.new()
  check_eq(layer:getPartition(), nil)
  layer:removeProp(KAMOProp.new())
  check_eq(layer:getPartition(), nil, "removeProp makes none")
  layer:insertProp(layer)
  check_eq(layer:getPartition(), nil, "the layer itself is refused")
  local prop = KAMOProp.new()
  prop:setBounds(0, 0, 0, 10, 10, 0)
  layer:insertProp(prop)
  local partition = layer:getPartition()
  check_eq(partition:getClassName(), "KAMOPartition")
  clock.frame(1)
  check(partition:propForPoint(5, 5) == prop)
  layer:removeProp(prop)
  clock.frame(1)
  check_eq(partition:propForPoint(5, 5), nil)
  layer:insertProp(prop)
  layer:clear()
  check_eq(select("#", prop:getWorldBounds()), 0, "clear empties the partition")
  -- Another layer given the same partition shares its props.
  local other = L.new()
  other:setPartition(partition)
  check(other:getPartition() == partition)
  other:setPartition()
  check_eq(other:getPartition(), nil)
end)

test("bad arguments change nothing", function()
  local layer = L.new()
  local camera = KAMOCamera.new()
  layer:setCamera(camera)
  KAMOLogMgr.openFile(os.tmpname())
  layer:setCamera(5)
  layer:setViewport("no")
  layer:insertProp(KAMOTransform.new())
  check_eq(select("#", layer:wndToWorld("a", 1)), 0)
  check_eq(select("#", layer.getSortMode(KAMOProp.new())), 0)
  KAMOLogMgr.closeFile()
  check_eq(layer:getPartition(), nil)
  -- setCamera(5) failed its check: the camera stays, so fitting still has one.
  local viewport = KAMOViewport.new()
  viewport:setSize(100, 100)
  layer:setViewport(viewport)
  check_near(select(3, layer:getFitting(0, 0, 50, 50)), 2, 1e-6)
end)
