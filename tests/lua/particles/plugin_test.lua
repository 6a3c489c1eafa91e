-- Particle plug-ins: emitter configurations loaded from files (their
-- derived settings, register use, both particle models, refusals) and the
-- callback plug-in driven by script functions.
local P = dofile("support/particles.lua")
local STEP = P.STEP
local Pex = KAMOParticlePexPlugin
local FIXTURE = "particles/fixtures/ember.pex"
KAMOTestSim.seedRandom(5)

local function write(path, text)
  local f = assert(io.open(path, "wb"))
  f:write(text)
  f:close()
end

-- A configuration file of the given elements under a root (default
-- "emitter"); returns its path.
local function config(elements, root)
  local path = os.tmpname()
  root = root or "emitter"
  write(path, "<" .. root .. ">\n" .. elements .. "\n</" .. root .. ">\n")
  return path
end

local BASE = '<maxParticles value="10"/><particleLifeSpan value="2"/>'

local function loaded(elements, root)
  local path = config(elements, root)
  local plugin = Pex.load(path)
  os.remove(path)
  return plugin
end

-- A system whose state runs the plug-in for life seconds (2).
local function pluginSystem(plugin, life)
  local system, state = P.system(4, plugin:getSize(), 8)
  state:setTerm(life or 2)
  state:setPlugin(plugin)
  P.start(system)
  return system
end

local derived = {
  -- name, elements, getter, expected results as "a,b,..."
  { "a burst each 0.05 s at least: 100 over 2 s", '<maxParticles value="100"/><particleLifeSpan value="2"/>',
    "getEmission", "3" },
  { "... with the interval widened to match", '<maxParticles value="100"/><particleLifeSpan value="2"/>',
    "getFrequency", "0.06" },
  { "10 over 2 s: one every 0.2 s", BASE, "getFrequency", "0.2" },
  { "the lifespan range stops at 0",
    '<maxParticles value="10"/><particleLifeSpan value="1"/><particleLifespanVariance value="2"/>',
    "getLifespan", "0,3" },
  { "GL blend factors become the engine's", BASE .. '<blendFuncSource v="770"/><blendFuncDestination v="1"/>',
    "getBlendMode", "7,2" },
  { "an unknown GL factor is DST_ALPHA", BASE .. '<blendFuncSource v="772"/><blendFuncDestination v="5"/>',
    "getBlendMode", "0,0" },
  { "the spawn rectangle spans the position variance", BASE .. '<sourcePositionVariance x="20" y="5"/>',
    "getRect", "-20,-5,20,5" },
  { "gravity without variances: origin and velocity registers", BASE, "getSize", "4" },
  { "radial without variances: origin, rotation speed and angle", BASE .. '<emitterType value="1"/>',
    "getSize", "4" },
  { "a zero variance takes no register", BASE .. '<angleVariance value="0"/>', "getSize", "4" },
  { "a variance takes the next register", BASE .. '<angleVariance value="10"/>', "getSize", "5" },
  { "each varied colour channel takes one", BASE .. '<startColorVariance r="0.5" g="0" b="0.25" a="0"/>',
    "getSize", "6" },
  { "attributes count by position, whatever their names", BASE .. '<duration zzz="3" value="9"/>',
    "getDuration", "3" },
  { "a count beyond 32 bits saturates", '<maxParticles value="99999999999"/><particleLifeSpan value="1"/>',
    "getMaxParticles", "2.14748e+09" },
  { "elements without attributes and unknown names are ignored",
    BASE .. '<duration/><durationX value="4"/><maxParticles>50</maxParticles>', "getMaxParticles", "10" },
}
for _, case in ipairs(derived) do
  test(case[1], function()
    local plugin = loaded(case[2])
    check(plugin, "loads")
    -- Settings are single precision: six digits tell them apart.
    local results = {}
    for i, value in ipairs({ plugin[case[3]](plugin) }) do results[i] = string.format("%.6g", value) end
    check_eq(table.concat(results, ","), case[4], case[1])
  end)
end

test("the texture name is the configuration's absolute directory and the given name", function()
  local plugin = Pex.load(FIXTURE)
  local name = plugin:getTextureName()
  check(name:sub(1, 1) == "/", name)
  check(name:match("/particles/fixtures/ember%.png$"), name)
  check_eq(plugin:getMaxParticles(), 10)
end)

test("a root named patricleEmitterConfig carries no settings; such a plug-in leaves particles alone", function()
  for _, plugin in ipairs({ loaded(BASE .. '<angleVariance value="10"/>', "patricleEmitterConfig"), Pex.new() }) do
    check_eq(plugin:getSize(), 0)
    check_eq(plugin:getMaxParticles(), 0)
    local system = pluginSystem(plugin)
    system:pushParticle(3, 4, 64, 0)
    P.step()
    check_eq(P.clock.list(P.registers(system)), "4,4,64,0", "only the state moved it")
    check_eq(P.clock.list(P.sprites(system)[1]), "0,0,0,1,1,1,1,1,1,1")
    system:stop()
  end
end)

local refused = {
  -- name, file text or false for a missing file, logged text
  { "a missing file", false, "File not found: " },
  { "malformed XML", "<emitter><maxParticles value='10'></emitter>", "parse error at row 1" },
  { "a document without elements", "<!-- nothing -->", "holds no element" },
  { "elements nested too deeply", string.rep("<a>", 600) .. string.rep("</a>", 600), "nested deeper than 512 levels" },
  { "an element with too many attributes", "<e" .. string.rep(" a='1'", 2000) .. "/>",
    "an element with more than 1024 attributes" },
  { "no particles", '<e><maxParticles value="0"/><particleLifeSpan value="2"/></e>', "maxParticles refused" },
  { "a negative particle count", '<e><maxParticles value="-5"/><particleLifeSpan value="2"/></e>',
    "maxParticles refused" },
  { "a life span of 0", '<e><maxParticles value="10"/><particleLifeSpan value="0"/></e>',
    "particleLifeSpan refused" },
  { "a negative life span", '<e><maxParticles value="10"/><particleLifeSpan value="-1"/></e>',
    "particleLifeSpan refused" },
  { "an infinite life span", '<e><maxParticles value="10"/><particleLifeSpan value="1e999"/></e>',
    "particleLifeSpan refused" },
}
for _, case in ipairs(refused) do
  test("refused: " .. case[1], function()
    local path = os.tmpname()
    if case[2] then write(path, case[2]) else os.remove(path) end
    local plugin
    local log = P.logged(function() plugin = Pex.load(path) end)
    os.remove(path)
    check_eq(plugin, nil, case[1])
    check(log:find(case[3], 1, true), log)
    check(log:find(path, 1, true), "the file is named: " .. log)
  end)
end

test("an element with too few attributes is ignored with a message; the rest loads", function()
  local plugin
  local log = P.logged(function() plugin = loaded(BASE .. '<gravity x="5"/><duration value="7"/>') end)
  check(log:find("gravity refused: too few attributes", 1, true), log)
  check_eq(plugin:getDuration(), 7)
end)

test("load takes a string only", function()
  local log = P.logged(function() check_eq(Pex.load(12), nil) end)
  check(log:find("Param type mismatch", 1, true), log)
end)

test("gravity model: unit direction plus its own speed, gravity, colours, size and rotation eased", function()
  local system = pluginSystem(Pex.load(FIXTURE))
  system:pushParticle(10, 20)
  P.step()
  local s = P.sprites(system)[1]
  local t = STEP / 2
  -- The state moves the particle by its unit direction (1, 0) per second,
  -- the plug-in by its own velocity (64, 0) and gravity's pull on it.
  check_near(s[1], 10 + STEP + 64 * STEP, 1e-4, "x")
  check_near(s[2], 20 - 64 * STEP * STEP, 1e-4, "y")
  check_near(s[3], 90 * t, 1e-4, "rotation")
  check_near(s[4], 8 - 4 * t, 1e-4, "size")
  check_eq(s[4], s[5])
  local colour = P.clock.list({ s[6], s[7], s[8], s[9] })
  check_eq(colour, P.clock.list({ 1 - t, 0, t, 1 - t }))
  check_eq(s[10], 1)
  system:stop()
end)

test("radial model: starts max radius out along the angle and closes in on the origin", function()
  local plugin = loaded(BASE .. '<emitterType value="1"/><angle value="90"/><maxRadius value="10"/>' ..
    '<minRadius value="0"/><rotatePerSecond value="0"/>')
  local system = pluginSystem(plugin)
  system:pushParticle(5, 5)
  check_near(P.registers(system)[2], 15, 1e-4, "placed max radius along the angle")
  P.step()
  local s = P.sprites(system)[1]
  check_near(s[1], 5, 1e-4)
  check_near(s[2], 5 - 10 * (1 - STEP / 2), 1e-4)
  system:stop()
end)

test("varied settings are drawn per particle into the plug-in's registers", function()
  local plugin = loaded(BASE .. '<startParticleSize value="8"/><startParticleSizeVariance value="2"/>')
  check_eq(plugin:getSize(), 5)
  local system = pluginSystem(plugin)
  system:surge(4)
  for n = 1, 4 do
    local size = P.registers(system, n)[5]
    check(size >= 6 and size <= 10, "size " .. size)
  end
  system:stop()
end)

local Callback = KAMOParticleCallbackPlugin

test("callback plug-in: script functions see and change both register arrays and fill the sprite", function()
  local plugin = Callback.new()
  plugin:setSize(2)
  check_eq(plugin:getSize(), 2)
  local seen
  plugin:setCallbacks(function(particle, own)
    own[1], own[2] = particle[1] * 2, 7
  end, function(particle, own, t0, t1, term)
    seen = P.clock.list({ t0, t1, term })
    particle[1] = own[1]
    return own[1], own[2], 45, 2, 3, 0.5, 0.25, 0, 1, 3
  end)
  local system = pluginSystem(plugin, 1)
  system:pushParticle(3, 4)
  check_eq(P.clock.list(P.registers(system)), "3,4,0,0,6,7")
  P.step()
  check_eq(seen, P.clock.list({ 0, STEP, 1 }))
  check_eq(P.clock.list(P.sprites(system)[1]), "6,7,45,2,3,0.5,0.25,0,1,3")
  check_eq(P.registers(system)[1], 6)
  system:stop()
end)

test("callback plug-in: a failing callback is logged and the particles carry on", function()
  local plugin = Callback.new()
  plugin:setSize(1)
  plugin:setCallbacks(function(_, own) own[1] = 5 error("init broke") end, function() error("render broke") end)
  local system
  local log = P.logged(function()
    system = pluginSystem(plugin)
    system:surge(2, 1, 1)
    P.step(2)
  end)
  check(log:find("the init callback failed: .*init broke"), log)
  check(log:find("the render callback failed: .*render broke"), log)
  check_eq(P.live(system), 2)
  check_eq(P.registers(system)[5], 0, "a failed call changes nothing")
  check_eq(#P.sprites(system), 2)
  system:stop()
end)

test("callback plug-in: replacing the pool from a callback is refused, the walk goes on", function()
  local plugin = Callback.new()
  local system
  plugin:setCallbacks(nil, function() system:reserveParticles(100, 0) end)
  local log = P.logged(function()
    system = pluginSystem(plugin)
    system:surge(3)
    P.step(2)
  end)
  check(log:find("the pool cannot be replaced while its particles are being processed", 1, true), log)
  check_eq(P.live(system), 3)
  system:stop()
  system:reserveParticles(100, 0)
  check_eq(P.live(system), 0, "outside the walk the pool is replaced")
end)

test("callback plug-in: register counts beyond a particle's are clamped", function()
  local plugin = Callback.new()
  local log = P.logged(function() plugin:setSize(1e12) end)
  check_eq(plugin:getSize(), 252)
  check(log:find("clamped", 1, true), log)
  log = P.logged(function() plugin:setSize(-3) end)
  check_eq(plugin:getSize(), 0)
  check(log:find("-3 clamped to 0", 1, true), log)
end)

test("configurations load from folders and mounted archives, with any line ends", function()
  local data = dofile("data/support.lua")
  local dir, leave = data.sandbox()
  local ok, err = pcall(function()
    data.shell(dir, "mkdir -p assets/fx")
    data.write(dir .. "assets/fx/spark.pex",
      '<emitter>\r\n<texture name="spark.png"/>\r<maxParticles value="10"/>\r\n<particleLifeSpan value="2"/></emitter>')
    local plugin = Pex.load("assets/fx/spark.pex")
    check_eq(plugin:getTextureName(), dir .. "assets/fx/spark.png")
    data.shell(dir, "zip -q -r fx.zip assets && rm -r assets")
    check(KAMOFileSystem.mountVirtualDirectory("mounted", "fx.zip"))
    plugin = Pex.load("mounted/assets/fx/spark.pex")
    check(plugin, "loads from the archive")
    check_eq(plugin:getMaxParticles(), 10)
    check_eq(plugin:getTextureName(), dir .. "mounted/assets/fx/spark.png")
    KAMOFileSystem.mountVirtualDirectory("mounted")
  end)
  leave()
  if not ok then error(err, 0) end
end)
