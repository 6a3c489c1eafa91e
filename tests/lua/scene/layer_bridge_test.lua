-- Layer bridges: a transform of one layer shown at the same window place in
-- another, whatever the two cameras do; init takes all three objects or none.
local clock = dofile("support/simclock.lua")
dofile("serializer/graph.lua")
local frame = clock.frame
frame(0)

local function layer(camera)
  local l = KAMOLayer.new()
  local viewport = KAMOViewport.new()
  viewport:setSize(1024, 768)
  viewport:setScale(1024, 768)
  l:setViewport(viewport)
  l:setCamera(camera)
  return l
end

local function camera(x, y, scale)
  local c = KAMOCamera.new()
  c:setOrtho(true)
  c:setLoc(x, y, 0)
  c:setScl(scale, scale, 1)
  return c
end

test("a bridge shows the source at its window place in the other layer", function()
  local sceneCamera, hudCamera = camera(100, 50, 2), camera(-30, 0, 1)
  local scene, hud = layer(sceneCamera), layer(hudCamera)
  local thing = KAMOTransform.new()
  thing:setLoc(140, 10, 0)
  local bridge = KAMOLayerBridge.new()
  check_eq(KAMOLayerBridge2D, KAMOLayerBridge, "the start-up alias")
  bridge:init(thing, scene, hud)
  frame(1)
  -- A prop-like child of the bridge lands where the scene shows the thing.
  local function checkPlace(label)
    local wx, wy = scene:worldToWnd(thing:getWorldLoc())
    local hx, hy = hud:worldToWnd(bridge:getWorldLoc())
    check_near(hx, wx, 1e-3, label .. ": window x")
    check_near(hy, wy, 1e-3, label .. ": window y")
  end
  checkPlace("at rest")
  local x, y = bridge:getWorldLoc()
  check_near(x, (140 - 100) / 2 - 30, 1e-3, "the scene's zoom halves the offset")
  check_near(y, (10 - 50) / 2, 1e-3)

  -- The thing moves, then each camera: the bridge follows in the same step.
  local moves = {
    { "thing", function() thing:setLoc(-200, 300, 0) end },
    { "scene camera", function() sceneCamera:setLoc(0, 0, 0) sceneCamera:setScl(0.5, 0.5, 1) end },
    { "hud camera", function() hudCamera:setLoc(7, -9, 0) end },
  }
  for _, move in ipairs(moves) do
    move[2]()
    frame(1)
    checkPlace(move[1])
  end

  -- The bridge's own location is added on top, like a child's offset.
  bridge:setLoc(5, 6, 0)
  local bx, by = bridge:getWorldLoc()
  frame(1)
  local ax, ay = bridge:getWorldLoc()
  check(ax ~= bx or ay ~= by, "scheduled by its own change")
  local px, py = hud:worldToWnd(ax - 5, ay - 6)
  local wx, wy = scene:worldToWnd(thing:getWorldLoc())
  check_near(px, wx, 1e-3)
  check_near(py, wy, 1e-3)
end)

test("init takes all three or nothing", function()
  local scene, hud = layer(camera(0, 0, 1)), layer(camera(50, 50, 1))
  local thing = KAMOTransform.new()
  thing:setLoc(10, 10, 0)
  local log = graph.openLog()
  local bridge = KAMOLayerBridge.new()
  bridge:init(thing, scene, nil)
  bridge:init(thing, scene, KAMOViewport.new())
  bridge:init(thing, "scene", hud)
  bridge:init(KAMOViewport.new(), scene, hud)
  bridge:init(bridge, scene, hud)
  local text = log.take()
  log.close()
  check(text ~= "", "the refusals are logged")
  frame(1)
  local x, y = bridge:getWorldLoc()
  check(x == 0 and y == 0, "a bridge without its objects is a plain transform")
  -- The objects are held by the bridge.
  bridge:init(thing, scene, hud)
  thing, scene, hud = nil, nil, nil
  KAMOSim.forceGC()
  frame(1)
  x, y = bridge:getWorldLoc()
  -- The HUD camera sits 50 units further on: the same window place is 50 on.
  check_near(x, 10 + 50, 1e-3)
  check_near(y, 10 + 50, 1e-3)
end)
