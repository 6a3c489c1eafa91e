-- Emitters: timed emission counts over steps, emission ranges and shapes,
-- start velocities, distance emission along a path, surges, and values from
-- scripts that would never end an emission.
local P = dofile("support/particles.lua")
local list = P.clock.list
KAMOTestSim.seedRandom(5)

-- A long-lived system of 256 particles and an emitter of the given class
-- aimed at it; both started.
local function emitting(class, setup)
  local system, state = P.system(256)
  state:setTerm(1000)
  local emitter = class.new()
  setup(emitter)
  emitter:setSystem(system)
  P.start(system, emitter)
  return emitter, system
end

-- The live counts after each of n steps.
local function counts(system, n)
  local out = {}
  for i = 1, n do
    P.step()
    out[i] = P.live(system)
  end
  return list(out)
end

test("a timed emitter emits at its first update, then after each interval", function()
  local emitter, system = emitting(KAMOParticleTimedEmitter, function(e) e:setFrequency(0.1) end)
  check_eq(P.live(system), 1, "at the first update")
  -- 0.1 s is 6.4 steps of 1/64 s: due at the 7th step after each emission.
  check_eq(counts(system, 14), "1,1,1,1,1,1,2,2,2,2,2,2,2,3")
  emitter:stop()
  system:stop()
end)

test("intervals shorter than the step emit once per step; setEmission sets the count", function()
  local emitter, system = emitting(KAMOParticleTimedEmitter, function(e)
    e:setFrequency(0.001)
    e:setEmission(2, 2)
  end)
  check_eq(counts(system, 3), "4,6,8")
  emitter:stop()
  system:stop()
end)

test("an emitter without a system emits nothing; surge(5) pushes five at the next node update", function()
  local emitter = KAMOParticleTimedEmitter.new()
  emitter:setFrequency(0.001)
  P.start(emitter)
  P.step(3)
  local system, state = P.system(16)
  state:setTerm(1000)
  emitter:stop()
  emitter:setSystem(system)
  emitter:surge(5)
  P.step()
  check_eq(P.live(system), 5)
end)

test("setEmission(1, 3) emits one or two, three only at the top draw", function()
  local seen = {}
  for _ = 1, 40 do
    local system, state = P.system(8)
    state:setTerm(1000)
    local emitter = KAMOParticleTimedEmitter.new()
    emitter:setEmission(1, 3)
    emitter:setSystem(system)
    emitter:surge()
    P.step()
    seen[P.live(system)] = true
  end
  check(seen[1] and seen[2], "one and two")
end)

-- The start places and velocities of n particles surged from an emitter.
local function surged(setup, n)
  local system, state = P.system(n)
  state:setTerm(1000)
  local emitter = KAMOParticleTimedEmitter.new()
  setup(emitter)
  emitter:setSystem(system)
  emitter:surge(n)
  P.step()
  local out = {}
  for i = 1, n do out[i] = P.registers(system, i) end
  return out
end

test("shapes: a point, a disc, a ring, a rectangle given corner first", function()
  for _, r in ipairs(surged(function(e) e:setLoc(5, 6) end, 4)) do check_eq(list({ r[1], r[2] }), "5,6") end
  for _, r in ipairs(surged(function(e) e:setRadius(10) end, 32)) do
    check(math.sqrt(r[1] ^ 2 + r[2] ^ 2) <= 10 + 1e-4)
  end
  for _, r in ipairs(surged(function(e) e:setRadius(5, 10) end, 32)) do
    local d = math.sqrt(r[1] ^ 2 + r[2] ^ 2)
    check(d >= 5 - 1e-4 and d <= 10 + 1e-4, d)
  end
  for _, r in ipairs(surged(function(e) e:setRect(10, 10, -10, -10) end, 32)) do
    check(math.abs(r[1]) <= 10 and math.abs(r[2]) <= 10, list(r))
  end
end)

test("setAngle(90, 90) with setMagnitude(50) starts particles moving up, turned with the emitter", function()
  for _, r in ipairs(surged(function(e) e:setAngle(90, 90); e:setMagnitude(50) end, 2)) do
    check_near(r[3], 0, 1e-3)
    check_near(r[4], 50, 1e-3)
  end
  for _, r in ipairs(surged(function(e) e:setAngle(90, 90); e:setMagnitude(50); e:setRot(0, 0, 90) end, 2)) do
    check_near(r[3], -50, 1e-3)
    check_near(r[4], 0, 1e-3)
  end
end)

test("a distance emitter emits at points spaced along its path; unused distance carries over", function()
  local emitter, system = emitting(KAMOParticleDistanceEmitter, function(e)
    e:setDistance(10)
    e:setMagnitude(0)
  end)
  check_eq(P.live(system), 0, "the first recompute only records the place")
  P.step()
  check_eq(P.live(system), 0, "standing still")
  emitter:setLoc(35, 0)
  P.step()
  check_eq(P.xs(system), "0,10,20")
  emitter:setLoc(39, 0)
  P.step()
  check_eq(P.live(system), 3)
  emitter:setLoc(40, 0)
  P.step()
  check_eq(P.xs(system), "0,10,20,30")
  emitter:stop()
  system:stop()
end)

test("a distance emitter turns its shape and velocities so that +y points along the travel", function()
  local emitter, system = emitting(KAMOParticleDistanceEmitter, function(e)
    e:setDistance(10)
    e:setAngle(90, 90)
    e:setMagnitude(8)
    e:setRect(3, 0, 3, 0)
  end)
  emitter:setLoc(15, 0)
  P.step()
  check_eq(P.live(system), 1)
  local r = P.registers(system)
  check_near(r[1], 0, 1e-4)
  check_near(r[2], -3, 1e-4, "local x is the travel turned clockwise")
  check_near(r[3], 8, 1e-4, "local +y along the travel")
  check_near(r[4], 0, 1e-4)
  emitter:stop()
  system:stop()
end)

test("a distance emitter emits a surge where it stands", function()
  local emitter, system = emitting(KAMOParticleDistanceEmitter, function(e)
    e:setDistance(10)
    e:setMagnitude(0)
    e:setLoc(7, 0)
  end)
  emitter:surge(2)
  P.step()
  check_eq(P.xs(system), "7,7")
  emitter:stop()
  system:stop()
end)

test("a long jump emits a bounded number of points", function()
  local emitter, system = emitting(KAMOParticleDistanceEmitter, function(e) e:setDistance(1) end)
  emitter:setLoc(1e7, 0)
  P.step()
  check_eq(P.live(system), 256, "the pool is full, not a million pushes later")
  emitter:stop()
  system:stop()
end)

test("distances of 0 or less and negative or huge surges are refused or clamped, logged", function()
  local log = P.logged(function()
    local emitter, system = emitting(KAMOParticleDistanceEmitter, function(e)
      e:setDistance(0)
      e:setDistance(-5, 10)
      e:setDistance(4, 0)
    end)
    emitter:setLoc(100, 0)
    P.step()
    check_eq(P.live(system), 0, "no distance: no emission")
    emitter:stop()
    system:stop()
    local timed = KAMOParticleTimedEmitter.new()
    local target = P.system(4)
    timed:setSystem(target)
    timed:surge(-3)
    P.step()
    check_eq(P.live(target), 0)
    timed:surge(2 ^ 40)
    P.step()
    check_eq(P.live(target), 4)
  end)
  check(log:find("setDistance: 0 refused"), log)
  check(log:find("setDistance: %-5 refused"), log)
  check(log:find("surge: %-3 refused"), log)
  check(log:find("surge: 1099511627776 clamped"), log)
end)

test("setSystem with something else is refused by the check", function()
  local emitter = KAMOParticleTimedEmitter.new()
  local system = P.system(2)
  emitter:setSystem(system)
  local log = P.logged(function() emitter:setSystem("system") end)
  check(log:find("mismatch"), log)
  emitter:surge(1)
  P.step()
  check_eq(P.live(system), 1, "the system is kept")
  check_eq(rawget(_G, "KAMOParticleEmitter"), nil, "the base class has no global")
end)
