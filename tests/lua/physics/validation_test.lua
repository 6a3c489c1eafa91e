-- Input that Box2D would assert on is refused with a logged message, and the
-- world goes on stepping.
local physics = dofile("support/physics.lua")
local logged = physics.logged
local Body = KAMOBox2DBody
local nan, inf = 0 / 0, math.huge

local world = physics.world(0, -10)
local ground = world:addBody(Body.STATIC, 0, 0)
local groundBox = ground:addRect(-10, -1, 10, 0)
local body, fixture = physics.box(world, 0, 3, 0.5)
local other = physics.box(world, 3, 3, 0.5)
local hinge = world:addRevoluteJoint(ground, body, 0, 3)
local slider = world:addPrismaticJoint(ground, other, 3, 3, 1, 0)
local weld = world:addWeldJoint(body, other, 1.5, 3)
local friction = world:addFrictionJoint(ground, other, 3, 3)
local mouse = world:addMouseJoint(ground, body, 0, 3, 10)
local wheel = world:addWheelJoint(ground, other, 3, 3, 0, 1)

local NO_AREA = "enclose no area"
local NOT_FINITE = "is not a finite number"
local NEGATIVE = "must be 0 or more"

local cases = {
  { "a polygon of 2 vertices", function() return body:addPolygon({ 0, 0, 1, 0 }) end, "Vertex count 2" },
  { "collinear polygon", function() return body:addPolygon({ 0, 0, 1, 0, 2, 0 }) end, NO_AREA },
  { "coincident polygon", function() return body:addPolygon({ 0, 0, 0, 0, 0, 0, 1e-4, 0 }) end, NO_AREA },
  { "polygon with NaN", function() return body:addPolygon({ 0, 0, 1, nan, 1, 1 }) end, NOT_FINITE },
  { "flat rectangle", function() return body:addRect(0, 0, 0, 5) end, NO_AREA },
  { "loop of 2 vertices", function() return body:addChain({ 0, 0, 1, 0 }, true) end, "at least 3 vertices" },
  { "chain with coincident vertices", function() return body:addChain({ 0, 0, 0, 0, 1, 1 }) end, "coincide" },
  { "loop closing on its start", function() return body:addChain({ 0, 0, 1, 0, 1, 1, 0, 0 }, true) end, "coincide" },
  { "chain of 5 numbers", function() return body:addChain({ 0, 0, 1, 0, 1 }) end, "Vertex count 5" },
  { "edge of no length", function() return body:addEdges({ 1, 1, 1, 1 }) end, "coincide" },
  { "negative radius", function() return body:addCircle(0, 0, -1) end, NEGATIVE },
  { "joint between a body and itself", function() return world:addWeldJoint(body, body, 0, 0) end, "same body" },
  { "gear over weld joints", function() return world:addGearJoint(weld, weld, 1) end, "only revolute and prismatic" },
  { "gear over a destroyed joint", function()
    local gone = world:addRevoluteJoint(ground, other, 3, 3)
    gone:destroy()
    return world:addGearJoint(hinge, gone, 1)
  end, "missing Box2D joint instance" },
  { "pulley ratio 0", function()
    return world:addPulleyJoint(body, other, 0, 5, 3, 5, 0, 3, 3, 3, 0, 2, 2)
  end, "must be above 0" },
  { "prismatic axis of no length", function() return world:addPrismaticJoint(ground, other, 3, 3, 0, 0) end,
    "axis has no length" },
  { "inverted revolute limits", function() return hinge:setLimit(10, -10) end, "is above the upper limit" },
  { "inverted prismatic limits", function() return slider:setLimit(1, -1) end, "is above the upper limit" },
  { "negative density", function() return fixture:setDensity(-1) end, NEGATIVE },
  { "negative friction", function() return fixture:setFriction(-0.5) end, NEGATIVE },
  { "negative friction force", function() return friction:_setMaxForce(-1) end, NEGATIVE },
  { "negative friction torque", function() return friction:_setMaxTorque(-1) end, NEGATIVE },
  { "negative friction joint force", function() return world:addFrictionJoint(ground, body, 0, 0, -1, 0) end,
    NEGATIVE },
  { "negative mouse force", function() return mouse:setMaxForce(-1) end, NEGATIVE },
  { "negative mouse frequency", function() return mouse:setFrequency(-1) end, NEGATIVE },
  { "negative motor torque", function() return hinge:setMotor(1, -5) end, NEGATIVE },
  { "negative maximum motor torque", function() return wheel:setMaxMotorTorque(-5) end, NEGATIVE },
  { "negative motor force", function() return slider:setMaxMotorForce(-5) end, NEGATIVE },
  { "inertia not above mass x centre^2", function() return body:setMassData(1, 0.5, 1, 0) end,
    "must exceed mass x |centre|^2" },
  { "body type 7", function() return body:setType(7) end, "must be STATIC, KINEMATIC or DYNAMIC" },
  { "new body of type 5", function() return world:addBody(5) end, "must be STATIC, KINEMATIC or DYNAMIC" },
  { "units of -1", function() return world:setUnitsToMeters(-1) end, "must be above 0" },
  { "NaN position", function() return body:setTransform(nan, 0) end, NOT_FINITE },
  { "NaN gravity", function() return world:setGravity(0, nan) end, NOT_FINITE },
  { "infinite velocity", function() return body:setLinearVelocity(inf, 0) end, NOT_FINITE },
  { "NaN force", function() return body:applyForce(0, nan) end, NOT_FINITE },
  { "NaN new body", function() return world:addBody(Body.DYNAMIC, nan, 0) end, NOT_FINITE },
  { "NaN mouse target", function() return mouse:setTarget(nan, 1) end, NOT_FINITE },
  { "NaN ray", function() return world:getRayCast(0, 0, nan, 1) end, NOT_FINITE },
  { "NaN anchor", function() return world:addDistanceJoint(ground, body, nan, 0, 0, 3) end, NOT_FINITE },
  { "NaN attribute", function() return body:setAttr(KAMOTransform.ATTR_X_LOC, nan) end, NOT_FINITE },
  { "NaN angle", function() return body:setAngularVelocity(nan) end, NOT_FINITE },
}

for _, case in ipairs(cases) do
  test(case[1], function()
    local text, count = logged(case[2])
    check_eq(count, 0, "no results")
    check(text:find(case[3], 1, true), "logged '" .. case[3] .. "': " .. text)
  end)
end

-- At 0.5 meters a unit Box2D sees half of every length and force: the
-- message still names the value the script gave.
test("refused forces and lengths are logged as the script gave them", function()
  local scaled = physics.world(0, 0)
  scaled:setUnitsToMeters(0.5)
  local base = scaled:addBody(Body.STATIC, 0, 0)
  local a = physics.box(scaled, 0, 3, 0.5)
  local b = physics.box(scaled, 3, 3, 0.5)
  local rub = scaled:addFrictionJoint(base, a, 0, 3)
  local pull = scaled:addMouseJoint(base, a, 0, 3, 10)
  local rail = scaled:addPrismaticJoint(base, b, 3, 3, 1, 0)
  local rope = scaled:addRopeJoint(a, b, 3)
  local refusals = {
    { "friction force", function() return rub:_setMaxForce(-6) end },
    { "friction torque", function() return rub:_setMaxTorque(-6) end },
    { "new friction joint", function() return scaled:addFrictionJoint(base, b, 0, 0, -6, 0) end },
    { "mouse force", function() return pull:setMaxForce(-6) end },
    { "motor force", function() return rail:setMaxMotorForce(-6) end },
    { "motor with force", function() return rail:setMotor(1, -6) end },
    { "rope length", function() return rope:setMaxLength(-6) end },
    { "new rope", function() return scaled:addRopeJoint(a, b, -6) end },
    { "pulley length", function() return scaled:addPulleyJoint(a, b, 0, 5, 3, 5, 0, 3, 3, 3, 1, -6, 2) end },
  }
  for _, refusal in ipairs(refusals) do
    local text = logged(refusal[2])
    check(text:find("-6", 1, true) and text:find(NEGATIVE, 1, true), refusal[1] .. ": " .. text)
  end
  scaled:stop()
end)

test("the messages keep their ids", function()
  check_eq(KAMOLogMgr.KAMOBox2DWorld_IsLocked, 14)
  check_eq(KAMOLogMgr.KAMOBox2D_NotFinite_D, 1070)
  check_eq(KAMOLogMgr.KAMOBox2DArbiter_NoContact, 1076)
end)

test("the world steps on unharmed", function()
  physics.step(64)
  local x, y = body:getPosition()
  check(x == x and y == y and math.abs(y) < 100, "a finite position")
  check(body:getMass() > 0 and body:getMass() < 2, "the mass data was not replaced")
  check_near(hinge:getLowerLimit(), 0, 1e-6, "the limits were not set")
  check_eq(hinge:isLimitEnabled(), false)
  local _, gy = world:getGravity()
  check_eq(gy, -10)
  check(world:getRayCast(0, 10, 0, -10), "the ground is still there")
end)

world:stop()
