-- Particle scripts: each instruction's result in the particle's registers
-- (run as an init script, at t = 0, or as a render script over steps), the
-- sprites they push, and operands that name nothing.
local P = dofile("support/particles.lua")
local S = KAMOParticleScript
local R = S.packReg
local C = S.packConst
KAMOTestSim.seedRandom(7)

-- The user registers 1..4 after an init script: registers 5..8 of the particle.
local function initRegisters(build)
  local system, state = P.system(1, 4)
  state:setTerm(100)
  state:setInitScript(P.script(build))
  system:pushParticle(1, 2, 3, 4)
  local registers = P.registers(system)
  return { registers[5], registers[6], registers[7], registers[8] }
end

check_eq(S.PARTICLE_X, 2 * 2 ^ 32)
check_eq(S.SPRITE_IDX, 4 * 2 ^ 32 + 10)
check_eq(R(1), 2 * 2 ^ 32 + 4, "user register 1 is particle register 4")
check_eq(C(1.5), 2 ^ 32 + 0x3FC00000)

local cases = {
  { "set with a plain number stores 0.0", function(s) s:set(R(1), 5) end, { 0 } },
  { "set with a packed constant", function(s) s:set(R(1), C(5)) end, { 5 } },
  { "registers as operands", function(s) s:add(R(1), S.PARTICLE_X, S.PARTICLE_DY) end, { 5 } },
  { "add sub mul div", function(s)
    s:add(R(1), C(2), C(3)); s:sub(R(2), C(2), C(3)); s:mul(R(3), C(2), C(3)); s:div(R(4), C(3), C(2))
  end, { 5, -1, 6, 1.5 } },
  { "an instruction sees the results before it", function(s) s:set(R(1), C(2)); s:mul(R(2), R(1), R(1)) end, { 2, 4 } },
  { "cycle is a triangle wave", function(s)
    s:cycle(R(1), C(2.5), C(0), C(1)); s:cycle(R(2), C(1.25), C(0), C(1)); s:cycle(R(3), C(-0.25), C(0), C(1))
  end, { 0.5, 0.75, 0.25 } },
  { "wrap into the range", function(s)
    s:wrap(R(1), C(370), C(0), C(360)); s:wrap(R(2), C(-30), C(0), C(360)); s:wrap(R(3), C(1e30), C(0), C(360))
  end, { 10, 330, nil } },
  { "vecAngle in degrees", function(s) s:vecAngle(R(1), C(1), C(0)); s:vecAngle(R(2), C(0), C(-1)) end, { 90, 180 } },
  { "norm of a zero vector is zero", function(s) s:set(R(1), C(9)); s:norm(R(1), R(2), C(0), C(0)) end, { 0, 0 } },
  { "norm", function(s) s:norm(R(1), R(2), C(3), C(4)) end, { 0.6, 0.8 } },
  { "angleVec", function(s) s:angleVec(R(1), R(2), C(90)) end, { 0, 1 } },
  { "sin cos tan in radians", function(s) s:sin(R(1), C(0)); s:cos(R(2), C(0)); s:tan(R(3), C(0)) end, { 0, 1, 0 } },
  { "ease and time at t = 0 give the start", function(s)
    s:ease(R(1), C(3), C(9), KAMOEaseType.LINEAR); s:set(R(2), C(7)); s:time(R(2))
  end, { 3, 0 } },
  { "rand over an empty range is its end", function(s) s:rand(R(1), C(4), C(4)) end, { 4 } },
  { "a result that names no register is dropped", function(s) s:set(R(1), C(1)); s:set(C(3), C(2)) end, { 1 } },
  { "a pair of results with one dropped writes neither", function(s)
    s:set(R(1), C(9)); s:set(R(2), C(9)); s:angleVec(R(1), C(3), C(90)); s:norm(C(3), R(2), C(3), C(4))
  end, { 9, 9 } },
}
for _, case in ipairs(cases) do
  local name, build, expected = case[1], case[2], case[3]
  test(name, function()
    local got = initRegisters(build)
    for i = 1, 4 do
      if expected[i] then check_near(got[i], expected[i], 1e-4, name .. ": register " .. i) end
    end
  end)
end

test("wrap of a value far outside the range ends inside it", function()
  local got = initRegisters(function(s) s:wrap(R(1), C(1e30), C(0), C(360)) end)
  check(got[1] >= 0 and got[1] < 360, got[1])
end)

test("rand and randVec stay in their ranges", function()
  for _ = 1, 20 do
    local got = initRegisters(function(s) s:rand(R(1), C(2), C(3)); s:randVec(R(2), R(3), C(5), C(5)) end)
    check(got[1] >= 2 and got[1] <= 3, got[1])
    check_near(math.sqrt(got[2] ^ 2 + got[3] ^ 2), 5, 1e-4)
  end
end)

test("easeDelta adds b - a over the whole term, whatever the steps", function()
  local E = KAMOEaseType
  for _, mode in ipairs({ E.LINEAR, E.SMOOTH, E.EASE_IN, E.SOFT_EASE_OUT }) do
    local system, state = P.system(1, 1)
    -- 6.4 steps: the last one is clamped to the term.
    state:setTerm(0.1)
    state:setNext(state)
    state:setRenderScript(P.script(function(s) s:easeDelta(R(1), C(0), C(10), mode) end))
    P.start(system)
    system:pushParticle()
    P.step(7)
    check_near(P.registers(system)[5], 10, 1e-4, "mode " .. mode)
    system:stop()
  end
end)

test("render scripts see (t0, t1) of each step; the particle dies at its term", function()
  local system, state = P.system(1, 1)
  state:setTerm(4 * P.STEP)
  state:setRenderScript(P.script(function(s) s:time(R(1)) end))
  P.start(system)
  system:pushParticle()
  local times = {}
  for _ = 1, 3 do
    P.step()
    times[#times + 1] = P.registers(system)[5]
  end
  check_eq(P.clock.list(times), "0.25,0.5,0.75")
  P.step()
  check(system:isIdle(), "dead after its term")
  system:stop()
end)

test("sprites: defaults, premultiplied opacity, glow, two per run, defaults over earlier writes", function()
  local system, state = P.system(1, 0, 8)
  state:setTerm(100)
  state:setRenderScript(P.script(function(s)
    s:set(S.SPRITE_RED, C(0))
    s:sprite()
    s:set(S.SPRITE_OPACITY, C(0.5))
    s:set(S.SPRITE_IDX, C(3.7))
    s:add(S.PARTICLE_X, S.PARTICLE_X, C(10))
    s:sprite()
    s:set(S.SPRITE_GLOW, C(1))
    s:set(S.SPRITE_ROT, C(45))
  end))
  P.start(system)
  system:pushParticle(1, 2)
  P.step()
  local sprites = P.sprites(system)
  check_eq(#sprites, 2)
  check_eq(P.clock.list(sprites[1]), "1,2,0,1,1,0.5,0.5,0.5,0.5,3", "the first keeps what it held")
  check_eq(P.clock.list(sprites[2]), "11,2,45,1,1,1,1,1,0,1", "glow 1: alpha 0")
  system:stop()
end)

test("instructions appended after a state took the script do nothing", function()
  local script = P.script(function(s) s:set(R(1), C(1)) end)
  local system, state = P.system(1, 2)
  state:setInitScript(script)
  script:set(R(2), C(2))
  system:pushParticle()
  check_eq(P.registers(system)[6], 0)
end)

test("sprite register indices past the sprite registers name nothing, logged", function()
  local log = P.logged(function()
    local got = initRegisters(function(s)
      s:set(R(1), C(4))
      s:set(4 * 2 ^ 32 + 200, C(9))
      s:add(R(2), 4 * 2 ^ 32 + 11, C(1))
    end)
    check_eq(got[1], 4)
    check_eq(got[2], 1, "reads as 0")
  end)
  check(log:find("sprite register 200 does not exist"), log)
  check(log:find("sprite register 11 does not exist"), log)
end)

test("cycle and wrap over empty ranges give the lower end, logged once per script", function()
  local log = P.logged(function()
    local got = initRegisters(function(s)
      s:cycle(R(1), C(5), C(2), C(2))
      s:wrap(R(2), C(5), C(3), C(1))
      s:wrap(R(3), C(5), C(3), C(3))
    end)
    check_eq(P.clock.list(got), "2,3,3,0")
  end)
  local _, count = log:gsub("empty range", "")
  check_eq(count, 1, log)
end)

test("wrong argument types fail the signature check and append nothing", function()
  local script = KAMOParticleScript.new()
  local log = P.logged(function()
    script:set(R(1), "5")
    script:ease(R(1), C(1), C(2), {})
  end)
  check(log:find("Param type mismatch") or log:find("mismatch"), log)
  local got
  log = P.logged(function()
    got = initRegisters(function(s)
      s:set(R(1), C(1))
      s:set(R(1), "x")
    end)
  end)
  check(log:find("Param type mismatch at position 3", 1, true), log)
  check_eq(got[1], 1)
end)
