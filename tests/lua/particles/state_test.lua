-- Particle states and forces: movement, damping, the kinds of force and
-- their shapes, terms and masses, state chains, and states that live on
-- while particles are in them.
local P = dofile("support/particles.lua")
local F = KAMOParticleForce
local STEP = P.STEP
KAMOTestSim.seedRandom(11)

-- One particle at (x, y) with velocity (dx, dy) in a long-lived state with
-- the given forces, after n steps (1): its registers and mass.
local function moved(opts)
  local system, state = P.system(1)
  state:setTerm(100)
  if opts.mass then state:setMass(opts.mass) end
  if opts.damping then state:setDamping(opts.damping) end
  for _, force in ipairs(opts.forces or {}) do
    force:forceUpdate()
    state:pushForce(force)
  end
  P.start(system)
  system:pushParticle(opts.x or 0, opts.y or 0, opts.dx or 0, opts.dy or 0)
  P.step(opts.steps or 1)
  system:stop()
  return P.registers(system)
end

local function linear(x, y, type)
  local force = F.new()
  force:initLinear(x, y)
  force:setType(type or F.GRAVITY)
  return force
end

local function shaped(init, radius, magnitude, loc)
  local force = F.new()
  force[init](force, radius, magnitude)
  if loc then force:setLoc(loc, 0) end
  return force
end

check_eq(F.FORCE, 0)
check_eq(F.OFFSET, 2)

local cases = {
  -- name, options, expected x, y, dx, dy
  { "no forces: location moves by velocity x step", { dx = 64, dy = -128 }, { 1, -2, 64, -128 } },
  { "damping 0.5 takes 1/128 of the velocity per step", { dx = 128, damping = 0.5 }, { 127 / 64, 0, 127, 0 } },
  { "damping x step of 1 or more stops the particle", { dx = 128, damping = 64 }, { 0, 0, 0, 0 } },
  { "GRAVITY accelerates every mass alike", { mass = 2, forces = { linear(64, 0) } }, { 1 / 64, 0, 1, 0 } },
  { "FORCE acts on a mass of 2 half as strongly", { mass = 2, forces = { linear(64, 0, F.FORCE) } },
    { 0.5 / 64, 0, 0.5, 0 } },
  { "OFFSET moves without touching the velocity", { forces = { linear(640, 0, F.OFFSET) } }, { 10, 0, 0, 0 } },
  { "forces add up, in order", { forces = { linear(64, 0), linear(0, 64) } }, { 1 / 64, 1 / 64, 1, 1 } },
  { "an attractor misses a particle beyond its radius", { x = 150, forces = { shaped("initAttractor", 100, 64) } },
    { 150, 0, 0, 0 } },
  { "an attractor at half its radius pulls with a quarter", { x = 50, forces = { shaped("initAttractor", 100, 64) } },
    { 50 - 0.25 / 64, 0, -0.25, 0 } },
  { "a basin pulls the harder the farther", { x = 200, forces = { shaped("initBasin", 100, 1) } },
    { 200 - 4 / 64 / 64, 0, -4 / 64, 0 } },
  { "a radial force pulls towards its origin", { y = -30, forces = { shaped("initRadial", 64) } },
    { 0, -30 + 1 / 64, 0, 1 } },
  { "a force pulls from where its transform puts it", { forces = { shaped("initRadial", 64, nil, 10) } },
    { 1 / 64, 0, 1, 0 } },
}
for _, case in ipairs(cases) do
  test(case[1], function()
    local registers = moved(case[2])
    for i = 1, 4 do check_near(registers[i], case[3][i], 1e-4, case[1] .. ": register " .. i) end
  end)
end

test("a linear force turns with its transform", function()
  local force = linear(64, 0)
  force:setRot(0, 0, 90)
  local registers = moved({ forces = { force } })
  check_near(registers[3], 0, 1e-4)
  check_near(registers[4], 1, 1e-4)
end)

test("terms and masses are drawn in their ranges on entry", function()
  local system, state = P.system(64)
  state:setTerm(1, 3)
  state:setMass(2, 5)
  system:surge(64)
  local spread = {}
  for n = 1, 64 do
    local _, age, term, mass = P.registers(system, n)
    check_eq(age, 0)
    check(term >= 1 and term <= 3, term)
    check(mass >= 2 and mass <= 5, mass)
    spread[math.floor(term)] = true
  end
  check(spread[1] and spread[2], "terms are spread over the range")
end)

test("a particle passing to the next state keeps its registers; its age restarts", function()
  local system, first = P.system(1, 1)
  first:setTerm(2 * STEP)
  first:setInitScript(P.script(function(s, S) s:set(S.packReg(1), S.packConst(7)) end))
  local second = KAMOParticleState.new()
  second:setTerm(100)
  first:setNext(second)
  P.start(system)
  system:pushParticle(0, 0, 64, 0)
  P.step(2)
  local registers, age = P.registers(system)
  check_eq(P.clock.list(registers), "2,0,64,0,7")
  check_eq(age, 0)
  P.step(3)
  registers, age = P.registers(system)
  check_eq(registers[1], 5)
  check_eq(age, 3 * STEP)
  system:stop()
end)

test("a state that is its own next keeps its particles", function()
  local system, state = P.system(2)
  state:setTerm(STEP)
  state:setNext(state)
  P.start(system)
  system:surge(2)
  P.step(10)
  check_eq(P.live(system), 2)
  system:stop()
end)

test("states dropped while particles are in them live until the particles leave", function()
  local system = P.system(2, 1)
  P.start(system)
  do
    local first = KAMOParticleState.new()
    first:setTerm(3 * STEP)
    first:setRenderScript(P.script(function(s, S) s:add(S.packReg(1), S.packReg(1), S.packConst(1)) end))
    local second = KAMOParticleState.new()
    second:setTerm(2 * STEP)
    second:setRenderScript(P.script(function(s, S) s:add(S.packReg(1), S.packReg(1), S.packConst(10)) end))
    first:setNext(second)
    system:setState(1, first)
    system:pushParticle()
  end
  -- Neither state is held by a script or the table any more.
  system:setState(1, nil)
  system:reserveStates(2)
  KAMOSim.forceGC()
  KAMOSim.forceGC()
  P.step(3)
  KAMOSim.forceGC()
  check_eq(P.registers(system)[5], 3, "still processed by the dropped first state")
  P.step(1)
  KAMOSim.forceGC()
  check_eq(P.registers(system)[5], 13, "then by the dropped second state")
  P.step(1)
  check(system:isIdle())
  KAMOSim.forceGC()
  system:stop()
end)

test("zero radii are refused, logged; the force stays as it was", function()
  local force = linear(64, 0)
  local log = P.logged(function()
    force:initAttractor(0, 5)
    force:initBasin(-1, 5)
  end)
  check(log:find("initAttractor: 0 refused"), log)
  check(log:find("initBasin: %-1 refused"), log)
  local registers = moved({ forces = { force } })
  check_near(registers[3], 1, 1e-6, "still the linear force")
end)

test("zero and negative terms pass in one step with finite times, logged when negative", function()
  local log = P.logged(function()
    for _, term in ipairs({ 0, -1 }) do
      local system, state = P.system(1, 1)
      state:setTerm(term)
      state:setRenderScript(P.script(function(s, S) s:time(S.packReg(1)) end))
      local second = KAMOParticleState.new()
      second:setTerm(100)
      state:setNext(second)
      P.start(system)
      system:pushParticle()
      P.step()
      local registers, _, nextTerm = P.registers(system)
      check_eq(registers[5], 1, "t1 of a term " .. term)
      check_eq(nextTerm, 100, "passed on")
      system:stop()
    end
  end)
  check(log:find("setTerm: %-1 clamped to 0"), log)
end)

test("wrong argument types fail the check and change nothing", function()
  local state = KAMOParticleState.new()
  local log = P.logged(function()
    state:setTerm("long")
    state:setNext(KAMOParticleForce.new())
    state:pushForce("gravity")
  end)
  check(log:find("mismatch"), log)
end)

test("a plug-in sets up its registers and fills one sprite per step", function()
  local system, state = P.system(2, 2, 8)
  state:setTerm(4 * STEP)
  local plugin = KAMOTestParticlePlugin.new()
  plugin:setSize(2)
  check_eq(plugin:getSize(), 2)
  state:setPlugin(plugin)
  P.start(system)
  system:pushParticle(3, 4)
  check_eq(P.clock.list(P.registers(system)), "3,4,0,0,9,9")
  P.step()
  check_eq(P.clock.list(P.sprites(system)[1]), "3,4,9,0.25,0.25,1,1,1,1,2")
  system:stop()
end)

test("a plug-in needing more registers than the particles have is skipped, logged once", function()
  local log = P.logged(function()
    local system, state = P.system(2, 1, 8)
    state:setTerm(100)
    local plugin = KAMOTestParticlePlugin.new()
    plugin:setSize(64)
    state:setPlugin(plugin)
    P.start(system)
    system:surge(2, 3, 4)
    P.step(2)
    check_eq(P.clock.list(P.registers(system)), "3,4,0,0,0", "nothing written past the registers")
    check_eq(#P.sprites(system), 0)
    system:stop()
  end)
  local _, count = log:gsub("a plug%-in using 64 registers from register 4 is skipped on particles of 5 registers", "")
  check_eq(count, 1, log)
end)

test("loops of states keep cycling while held and leave nothing behind when dropped", function()
  local system = P.system(1, 1)
  local a, b = KAMOParticleState.new(), KAMOParticleState.new()
  for i, state in ipairs({ a, b }) do
    state:setTerm(STEP)
    state:setRenderScript(P.script(function(s, S) s:add(S.packReg(1), S.packReg(1), S.packConst(i)) end))
  end
  a:setNext(b)
  b:setNext(a)
  system:setState(1, a)
  a, b = nil, nil
  KAMOSim.forceGC()
  P.start(system)
  system:pushParticle()
  P.step(4)
  check_eq(P.registers(system)[5], 6, "a, b, a, b")
  local self = KAMOParticleState.new()
  self:setNext(self)
  self:setNext(nil)
  self:setNext(self)
  system:stop()
end)
