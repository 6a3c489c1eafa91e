-- Helpers of the physics tests: a world on the hand-driven clock, stepping,
-- and the log output of a call.
local clock = dofile("support/simclock.lua")
local physics = { clock = clock, STEP = clock.STEP }

-- A started world with the gravity given (none by default).
function physics.world(gx, gy)
  local world = KAMOBox2DWorld.new()
  world:setGravity(gx or 0, gy or 0)
  world:start()
  clock.frame(1) -- the first update of a started action steps by 0
  return world
end

-- Steps every started world n times (one simulation step each).
function physics.step(n)
  for _ = 1, n or 1 do clock.frame(1) end
end

-- A dynamic body with a box of the half size (1 by default) and density 1.
function physics.box(world, x, y, half)
  half = half or 1
  local body = world:addBody(KAMOBox2DBody.DYNAMIC, x, y)
  local fixture = body:addRect(-half, -half, half, half)
  fixture:setDensity(1)
  body:resetMassData()
  return body, fixture
end

-- A ball over a box on the ground (u: units to meters); Box2D makes the
-- polygon fixture A of a polygon-circle contact. Returns the world, the
-- floor's fixture, the ball's fixture and the ball.
function physics.ballOverFloor(u)
  local world = physics.world(0, -10)
  if u then world:setUnitsToMeters(u) end
  local ground = world:addBody(KAMOBox2DBody.STATIC, 0, 0)
  local floor = ground:addRect(-10, -1, 10, 0)
  local ball = world:addBody(KAMOBox2DBody.DYNAMIC, 0, 1.5)
  local circle = ball:addCircle(0, 0, 0.5)
  circle:setDensity(1)
  ball:resetMassData()
  return world, floor, circle, ball
end

local function pack(...) return { n = select("#", ...), ... } end

-- What fn wrote to the log, and how many results fn returned, then the
-- results themselves.
function physics.logged(fn, ...)
  local path = os.tmpname()
  KAMOLogMgr.openFile(path)
  local results = pack(pcall(fn, ...))
  KAMOLogMgr.closeFile()
  local f = assert(io.open(path, "r"))
  local text = f:read("*a")
  f:close()
  os.remove(path)
  if not results[1] then error(results[2], 2) end
  return text, results.n - 1, unpack(results, 2, results.n)
end

return physics
