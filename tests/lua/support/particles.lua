-- Particle systems for the tests: one state, a small deck so that sprites
-- are kept, the hand-driven clock for steps, and the particles' registers
-- and sprites read back through KAMOTestSim.
local clock = dofile("support/simclock.lua")
local particles = { clock = clock, STEP = clock.STEP }

function particles.deck(half)
  local deck = KAMOGfxQuad2D.new()
  half = half or 1
  deck:setRect(-half, -half, half, half)
  return deck
end

-- A system of count particles (8) with user registers (0) and a ring of
-- sprites (16) whose state 1 is the given state (or a new one).
function particles.system(count, userRegisters, ring, state)
  local system = KAMOParticleSystem.new()
  system:reserveParticles(count or 8, userRegisters or 0)
  system:reserveSprites(ring or 16)
  system:reserveStates(1)
  state = state or KAMOParticleState.new()
  system:setState(1, state)
  system:setDeck(particles.deck())
  return system, state
end

-- A script built by fn(script, KAMOParticleScript).
function particles.script(fn)
  local script = KAMOParticleScript.new()
  fn(script, KAMOParticleScript)
  return script
end

-- Starts the actions and runs their zero-length first update.
function particles.start(...)
  for _, action in ipairs({ ... }) do action:start() end
  clock.frame(1)
end

-- Runs n steps (1), one frame each.
function particles.step(n)
  for _ = 1, n or 1 do clock.frame(1) end
end

-- The registers of the n-th live particle (oldest first), then age, term, mass.
function particles.registers(system, n)
  return KAMOTestSim.particleRegisters(system, n or 1)
end

-- The first register of every live particle, oldest first, as "a,b,c".
function particles.xs(system)
  local xs, n = {}, 1
  while true do
    local registers = KAMOTestSim.particleRegisters(system, n)
    if not registers then return clock.list(xs) end
    xs[n] = registers[1]
    n = n + 1
  end
end

function particles.live(system)
  local n = 0
  while KAMOTestSim.particleRegisters(system, n + 1) do n = n + 1 end
  return n
end

function particles.sprites(system)
  return KAMOTestSim.particleSprites(system)
end

particles.logged = dofile("support/logged.lua")

return particles
