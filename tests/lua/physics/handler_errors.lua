-- Run by handler_errors_test.lua in a child process: the case KAMO_CASE of a
-- collision handler that fails while Box2D is busy, in the phase KAMO_PHASE.
-- Cases that end normally print "the world went on".
local physics = dofile("support/physics.lua")
local Arbiter, Body = KAMOBox2DArbiter, KAMOBox2DBody
local case = os.getenv("KAMO_CASE")
local phase = Arbiter[os.getenv("KAMO_PHASE") or "BEGIN"]

-- A ball falling onto the floor: the floor is fixture A, its handler runs first.
local world, floor, circle, ball = physics.ballOverFloor()

local failures, heard, reported = 0, 0, {}
local function failing(p)
  failures = failures + 1
  error("fails in phase " .. p)
end
local function listening() heard = heard + 1 end
local function quiet(fixture) fixture:setCollisionHandler(function() end, 0) end

-- The world still takes changes and runs handlers: a new ball lands.
local function checkWorldGoesOn()
  local log, _, body = physics.logged(function() return world:addBody(Body.DYNAMIC, 3, 1.5) end)
  check_eq(log, "", "no refusal: the world is not locked")
  check(body, "a body was added")
  local probe = body:addCircle(0, 0, 0.5)
  probe:setDensity(1)
  body:resetMassData()
  local landed = 0
  probe:setCollisionHandler(function() landed = landed + 1 end, Arbiter.BEGIN)
  physics.step(64)
  check(landed > 0, "a handler ran after the failure")
end

if case == "step" then
  floor:setCollisionHandler(failing, phase)
  circle:setCollisionHandler(listening, phase)
  local ok, message = pcall(physics.step, 64)
  check(not ok, "the error reached the update's caller")
  check(tostring(message):find("handler_errors.lua:%d+: fails in phase " .. phase), tostring(message))
  check_eq(failures, 1, "the step ran no handler after the failing one")
  check_eq(heard, 0, "the other fixture's handler was skipped")
  quiet(floor)
  quiet(circle)
  checkWorldGoesOn()
elseif case == "destroy" or case == "deactivate" or case == "retype" then
  physics.step(64) -- the ball rests on the floor
  floor:setCollisionHandler(failing, Arbiter.END)
  local calls = {
    destroy = function() circle:destroy() end,
    deactivate = function() ball:setActive(false) end,
    retype = function() ball:setType(Body.STATIC) end,
  }
  local ok, message = pcall(calls[case])
  check(not ok, "the error reached the caller")
  check(tostring(message):find("fails in phase " .. Arbiter.END, 1, true), tostring(message))
  quiet(floor)
  checkWorldGoesOn()
elseif case == "reported" then
  KAMOSim.setTraceback(function(message) reported[#reported + 1] = message end)
  floor:setCollisionHandler(failing, phase)
  circle:setCollisionHandler(listening, phase)
  check(pcall(physics.step, 64), "the error stayed in the handler")
  check(failures > 1, "each step ran its handlers")
  check_eq(#reported, failures, "every error reported")
  check_eq(heard, failures, "the other fixture's handler ran after each failure")
  KAMOSim.setTraceback(nil)
  quiet(floor)
  checkWorldGoesOn()
elseif case == "uncaught" then
  floor:setCollisionHandler(failing, phase)
  physics.step(64)
  error("not reached: the step raised the handler's error")
end

-- The world goes with its bodies, as the collector finds them.
world:stop()
world, floor, ball, circle = nil, nil, nil, nil
KAMOSim.forceGC()
physics.step(2)
print("the world went on")
