-- Builds engine particle systems from the particle configurations (tables
-- loaded by KVFAssets): one state per configured state, chained in order,
-- and a timed or distance emitter. Systems are known by string ids.
KVFParticles = {
  id = "KVFParticles",
  systems = {},
  nextSystemNo = 1,
  forceTypeIDs = { "Force", "Gravity", "Offset" },
  forceTypes = { KAMOParticleForce.FORCE, KAMOParticleForce.GRAVITY, KAMOParticleForce.OFFSET },
  forceBehaviours = { "Attractor", "Basin", "Linear", "Radial" },
  blendFactors = { KAMOProp.GL_ONE, KAMOProp.GL_ZERO, KAMOProp.GL_SRC_COLOR, KAMOProp.GL_ONE_MINUS_SRC_ALPHA,
    KAMOProp.GL_ONE_MINUS_SRC_COLOR, KAMOProp.GL_SRC_ALPHA, KAMOProp.GL_SRC_ALPHA_SATURATE, KAMOProp.GL_DST_ALPHA,
    KAMOProp.GL_DST_COLOR, KAMOProp.GL_ONE_MINUS_DST_ALPHA, KAMOProp.GL_ONE_MINUS_DST_COLOR },
  blendEquations = { KAMOProp.GL_FUNC_ADD, KAMOProp.GL_FUNC_SUBTRACT, KAMOProp.GL_FUNC_REVERSE_SUBTRACT },
}
KVFParticles.__index = KVFParticles

-- User registers of a particle: the spread, then start and end of each
-- animated value.
local REG = { spreadX = 1, spreadY = 2, rotation = 3, scale = 5, opacity = 7, red = 11, green = 13, blue = 15,
  glow = 17 }
local USER_REGISTERS = 20

local function answersNo() return false end

function KVFParticles:init() end

function KVFParticles:getSystem(id)
  local record = self.systems[id]
  return record and record.system
end

function KVFParticles:getEmitter(id)
  local record = self.systems[id]
  return record and record.emitter
end

function KVFParticles:moveTo(id, x, y, time, ease)
  local record = self.systems[id]
  if not record then return end
  return record.emitter:seekLoc(x, y, 0, time, ease or KAMOEaseType.SOFT_SMOOTH)
end

-- The init and render scripts of state number stateNumber.
function KVFParticles:prepareScripts(cfg, stateNumber)
  local S = KAMOParticleScript
  local R, C = S.packReg, S.packConst
  local function value(name) return cfg[name] or 0 end
  local function bound(name) return math.clamp(0, value(name) + value(name .. "Var"), 1) end

  local init = KAMOParticleScript.new()
  init:randVec(R(REG.spreadX), R(REG.spreadY), C(value("spreadX")), C(value("spreadY")))
  for _, name in ipairs({ "Rotation", "Scale", "Glow" }) do
    local reg = REG[string.lower(name)]
    init:rand(R(reg), C(value("start" .. name)), C(value("start" .. name) + value("start" .. name .. "Var")))
    init:rand(R(reg + 1), C(value("end" .. name)), C(value("end" .. name) + value("end" .. name .. "Var")))
  end
  for _, name in ipairs({ "Red", "Green", "Blue", "Opacity" }) do
    local reg = REG[string.lower(name)]
    init:rand(R(reg), C(value("start" .. name)), C(bound("start" .. name)))
    init:rand(R(reg + 1), C(value("end" .. name)), C(bound("end" .. name)))
  end

  local first = stateNumber == 1
  local render = KAMOParticleScript.new()
  if value("spreadX") > 0 and value("spreadY") > 0 then
    render:ease(S.PARTICLE_X, first and C(0) or S.PARTICLE_X, R(REG.spreadX), KAMOEaseType.EASE_IN)
    render:ease(S.PARTICLE_Y, first and C(0) or S.PARTICLE_Y, R(REG.spreadY), KAMOEaseType.EASE_IN)
  end
  render:sprite()
  if value("velocityX") ~= 0 and value("velocityY") ~= 0 then
    render:ease(S.PARTICLE_DX, first and C(0) or S.PARTICLE_DX, C(value("velocityX")), KAMOEaseType.SHARP_EASE_IN)
    render:ease(S.PARTICLE_DY, first and C(0) or S.PARTICLE_DY, C(value("velocityY")), KAMOEaseType.SHARP_EASE_IN)
  end
  render:ease(S.SPRITE_ROT, R(REG.rotation), R(REG.rotation + 1), KAMOEaseType.SHARP_EASE_IN)
  for _, target in ipairs({ { S.SPRITE_X_SCL, REG.scale }, { S.SPRITE_Y_SCL, REG.scale }, { S.SPRITE_GLOW, REG.glow },
    { S.SPRITE_RED, REG.red }, { S.SPRITE_GREEN, REG.green }, { S.SPRITE_BLUE, REG.blue },
    { S.SPRITE_OPACITY, REG.opacity } }) do
    render:ease(target[1], R(target[2]), R(target[2] + 1), KAMOEaseType.EASE_IN)
  end
  return init, render
end

local function makeState(self, cfg, n)
  local state = KAMOParticleState.new()
  state:setTerm(cfg.lifespanMin or 1, cfg.lifespanMax or cfg.lifespanMin or 1)
  state:setDamping(cfg.damping or 0)
  state:setMass(cfg.massMin or 1, cfg.massMax or cfg.massMin or 1)
  local force = KAMOParticleForce.new()
  local behaviour = self.forceBehaviours[cfg.forceBehaviour]
  if behaviour == "Attractor" then
    force:initAttractor(cfg.forceRadius or 0, cfg.forceStrength or 0)
  elseif behaviour == "Basin" then
    force:initBasin(cfg.forceRadius or 0, cfg.forceStrength or 0)
  elseif behaviour == "Linear" then
    force:initLinear(cfg.gravityX or 0, cfg.gravityY or 0)
  else
    force:initRadial(cfg.forceRadius or 0)
  end
  force:setType(self.forceTypes[cfg.forceType] or KAMOParticleForce.FORCE)
  local init, render = self:prepareScripts(cfg, n)
  state:setInitScript(init)
  state:setRenderScript(render)
  state:pushForce(force)
  return state
end

-- A stopped system of the configuration in the layer; returns its id.
function KVFParticles:createSystem(configID, hostLayer, x, y)
  local cfg = KVFAssets:getParticleSystemCfg(configID)
  local texture = KVFAssets:getImage("PFX_PTX__" .. tostring(cfg.currentParticle))
  local w, h = texture:getSize()
  local deck = KAMOGfxQuad2D.new()
  deck:setTexture(texture)
  deck:setRect(-w / 2, -h / 2, w / 2, h / 2)

  local system = KAMOParticleSystem.new()
  system:reserveParticles(cfg.maxParticles, USER_REGISTERS)
  system:reserveSprites(cfg.maxParticles)
  system:reserveStates(#cfg.states)
  system:setDeck(deck)
  system:setBlendEquation(self.blendEquations[cfg.blendEquation] or KAMOProp.GL_FUNC_ADD)
  system:setBlendMode(self.blendFactors[cfg.srcFactor] or KAMOProp.GL_SRC_ALPHA,
    self.blendFactors[cfg.dstFactor] or KAMOProp.GL_ONE_MINUS_SRC_ALPHA)
  system.getVisible, system.getMouseEnabled, system.onMouseReleased = answersNo, answersNo, answersNo
  hostLayer:insertChild(system)
  if cfg.emitterType == "distance" then
    system:setLoc(0, 0, 0)
  else
    system:setLoc(x or cfg.locX or 0, y or cfg.locY or 0, 0)
  end

  local states = {}
  for n, stateCfg in ipairs(cfg.states) do
    states[n] = makeState(self, stateCfg, n)
    system:setState(n, states[n])
  end
  for n = 1, #states - 1 do states[n]:setNext(states[n + 1]) end
  if #states > 1 then states[#states]:setNext(states[1]) end

  local emitter
  if cfg.emitterType == "timed" then
    emitter = KAMOParticleTimedEmitter.new()
    emitter:setFrequency(cfg.frequencyMin, cfg.frequencyMax)
    emitter:setLoc(0, 0, 0)
  else
    emitter = KAMOParticleDistanceEmitter.new()
    emitter:setDistance(cfg.distanceMin, cfg.distanceMax)
    emitter:setLoc(x or 0, y or 0, 0)
  end
  emitter:setAngle(cfg.angleMin, cfg.angleMax)
  emitter:setEmission(cfg.emissionMin, cfg.emissionMax)
  emitter:setMagnitude(cfg.magnitudeMin, cfg.magnitudeMax)
  emitter:setRadius(cfg.innerRadius, cfg.outerRadius)
  emitter:setSystem(system)
  emitter:forceUpdate()

  local id = configID .. "__" .. self.nextSystemNo
  self.nextSystemNo = self.nextSystemNo + 1
  self.systems[id] = { system = system, emitter = emitter, hostLayer = hostLayer, deck = deck, states = states }
  return id
end

function KVFParticles:startSystem(id, autoRemove, duration)
  local record = self.systems[id]
  if not record then return end
  record.system:clear()
  record.emitter:clear()
  record.system:start()
  record.emitter:start()
  if autoRemove and duration then
    performWithDelayTmp(self, duration, function(particles) particles:destroySystem(id) end)
  end
end

function KVFParticles:stopSystem(id)
  local record = self.systems[id]
  if not record then return end
  record.system:stop()
  record.emitter:stop()
end

function KVFParticles:destroySystem(id, hostLayer)
  local record = self.systems[id]
  if not record then return end
  local system = record.system
  system:stop()
  system:clear()
  record.emitter:stop()
  record.emitter:clear()
  system:setDeck(nil)
  ;(hostLayer or record.hostLayer):removeChild(system)
  system:clearSprites()
  for _, state in ipairs(record.states) do state:clearForces() end
  self.systems[id] = nil
end

function KVFParticles:destroyAllSystems()
  local ids = {}
  for id in pairs(self.systems) do ids[#ids + 1] = id end
  for _, id in ipairs(ids) do self:destroySystem(id) end
end

function KVFParticles:destroy() end
