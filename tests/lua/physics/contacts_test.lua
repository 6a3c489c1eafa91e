-- Contacts: handlers in begin, pre-solve, post-solve and end order, fixture
-- A's first; the masks; the arbiter's values; what a handler may do while the
-- world steps.
local physics = dofile("support/physics.lua")
local logged, step = physics.logged, physics.step
local Arbiter = KAMOBox2DArbiter
local Body = KAMOBox2DBody

local names = { [1] = "begin", [2] = "end", [4] = "post", [8] = "pre" }

local scene = physics.ballOverFloor

test("handlers run in phase order, fixture A's first", function()
  local world, floor, circle, ball = scene()
  local log = {}
  local function record(phase, fixture, other, arbiter)
    local who = fixture == floor and "floor" or "ball"
    check(other == (fixture == floor and circle or floor), "the other fixture")
    log[#log + 1] = names[phase] .. ":" .. who
    if phase == Arbiter.BEGIN then
      local nx, ny = arbiter:getContactNormal()
      check(nx == 0 and ny == 0 and arbiter:getNormalImpulse() == 0, "nothing solved at the begin")
    elseif phase == Arbiter.POST_SOLVE and who == "floor" then
      local nx, ny = arbiter:getContactNormal()
      check(math.abs(nx) < 1e-4 and math.abs(ny - 1) < 1e-4, "the normal points from A to B")
      check(arbiter:getNormalImpulse() > 0, "the ball presses on the floor")
    end
  end
  floor:setCollisionHandler(record)
  circle:setCollisionHandler(record)
  step(64)
  check(#log >= 6, "events came")
  check_eq(table.concat(log, " ", 1, 2), "begin:floor begin:ball")
  check_eq(table.concat(log, " ", 3, 4), "pre:floor pre:ball")
  check_eq(table.concat(log, " ", 5, 6), "post:floor post:ball")
  for i = 1, #log, 2 do
    check_eq(log[i]:match("^%a+"), log[i + 1]:match("^%a+"), "one event, both handlers")
    check(log[i]:find(":floor") and log[i + 1]:find(":ball"), "A first")
  end
  for k in pairs(log) do log[k] = nil end
  ball:setTransform(0, 50)
  ball:setAwake(true) -- a sleeping body keeps its contacts
  step(1)
  check_eq(table.concat(log, " "), "end:floor end:ball")
  world:stop()
end)

test("the masks choose phases and other fixtures", function()
  local world, floor, circle = scene()
  local phases, silent = {}, 0
  circle:setCollisionHandler(function(phase) phases[#phases + 1] = names[phase] end, Arbiter.BEGIN + Arbiter.END)
  floor:setCollisionHandler(function() silent = silent + 1 end, Arbiter.ALL, 2)
  step(64)
  check_eq(table.concat(phases, " "), "begin", "only the phases asked for")
  check_eq(silent, 0, "the ball's category bits are 1, not 2")
  local category, mask, group = circle:getFilter()
  check(category == 1 and mask == 65535 and group == 0, "the default filter")
  circle:setFilter(65539)
  category, mask = circle:getFilter()
  check(category == 3 and mask == 65535, "16 bits")
  local ball = circle:getBody()
  ball:setTransform(0, 50)
  ball:setAwake(true)
  step(1)
  ball:setTransform(0, 0.5)
  step(2)
  check(silent > 0, "category 3 includes 2")
  world:stop()
end)

test("impulses are in world units", function()
  local impulses = {}
  for _, u in ipairs({ 1, 2 }) do
    local world, floor = scene()
    world:setUnitsToMeters(u)
    floor:setCollisionHandler(function(_, _, _, arbiter) impulses[u] = arbiter:getNormalImpulse() end,
      Arbiter.POST_SOLVE)
    step(64)
    world:stop()
  end
  check(impulses[1] > 0, "pressed")
  check_near(impulses[2], impulses[1] / 2, impulses[1] * 1e-3, "the same contact answers half at u 2")
end)

test("a handler cannot change the world while it steps", function()
  local world, floor, circle, ball = scene()
  local other = world:addBody(Body.DYNAMIC, 5, 5)
  local refusals = {
    addBody = function() return world:addBody(Body.DYNAMIC, 0, 0) end,
    addJoint = function() return world:addWeldJoint(ball, other, 0, 0) end,
    addRect = function() return ball:addRect(0, 0, 1, 1) end,
    addCircle = function() return ball:addCircle(0, 0, 1) end,
    setTransform = function() return ball:setTransform(3, 3) end,
    setType = function() return ball:setType(Body.STATIC) end,
    setMassData = function() return ball:setMassData(4) end,
    setActive = function() return ball:setActive(false) end,
    resetMassData = function() return ball:resetMassData() end,
    setAttr = function() return ball:setAttr(KAMOTransform.ATTR_X_LOC, 3) end,
  }
  local seen = {}
  local reads
  circle:setCollisionHandler(function()
    if next(seen) then return end
    for name, call in pairs(refusals) do
      local text, count = logged(call)
      seen[name] = count == 0 and text:find("illegal operation during collision update", 1, true) ~= nil
    end
    reads = logged(function() return ball:getAttr(KAMOTransform.ATTR_X_LOC), ball:getPosition() end)
  end, Arbiter.BEGIN)
  step(64)
  for name in pairs(refusals) do check(seen[name], name .. " is refused with message 14") end
  check_eq(reads, "", "reading an attribute logs nothing")
  local x = ball:getPosition()
  check_near(x, 0, 1e-3, "nothing moved the ball")
  check(ball:isActive() and ball:getMass() ~= 4, "nothing changed it")
  world:stop()
end)

-- A hit that turns the ball into a ghost: its filter changes at once and
-- the floor no longer holds it.
test("a handler may change a fixture's filter", function()
  local world, floor, circle, ball = scene()
  local text
  circle:setCollisionHandler(function() text = logged(function() circle:setFilter(2, 0) end) end, Arbiter.BEGIN)
  step(120)
  check_eq(text, "", "nothing refused")
  local category, mask = circle:getFilter()
  check(category == 2 and mask == 0, "category 2, mask 0")
  local _, y = ball:getPosition()
  check(y < -2, "the ball fell through the floor, at " .. y)
  world:stop()
end)

test("destruction asked for by a handler waits for the end of the step", function()
  local world, floor, circle, ball = scene()
  local during
  circle:setCollisionHandler(function()
    ball:destroy()
    ball:destroy()
    circle:destroy()
    during = ball:getPosition() ~= nil and circle:getBody() == ball
  end, Arbiter.BEGIN)
  step(64)
  check(during, "still there inside the step")
  local text, count = logged(function() return ball:getPosition() end)
  check(count == 0 and text:find("missing Box2D body instance", 1, true), "gone after it")
  check_eq(select("#", circle:getBody()), 0)
  world:stop()
end)

test("the contact is usable only inside its handler", function()
  local world, floor, circle, ball = scene()
  local kept
  floor:setCollisionHandler(function(_, _, _, arbiter)
    kept = arbiter
    arbiter:setContactEnabled(false)
  end, Arbiter.PRE_SOLVE)
  step(64)
  local _, y = ball:getPosition()
  check(y < -1, "a disabled contact lets the ball fall through")
  local text = logged(function() kept:setContactEnabled(false) end)
  check(text:find("usable only inside its collision handler", 1, true), text)
  text = logged(function() check_eq(select("#", Arbiter.new()), 0) end)
  check(text:find("Method 'new' is unsupported", 1, true), text)
  world:stop()
end)
