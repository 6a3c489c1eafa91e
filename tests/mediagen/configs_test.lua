-- Loads every particle and animation configuration the build generated the
-- way a pure table must load (text only, empty environment) and checks its
-- fields, then the audio-length module.
--   luajit configs_test.lua MANIFEST ASSETS_DIR AUDIO_LENGTHS_MODULE
local manifestPath, assets, lengthsPath = ...
local failures, checked = 0, 0

local function fail(where, message)
  failures = failures + 1
  io.stderr:write(where, ": ", message, "\n")
end

local function split(line)
  local fields = {}
  for field in (line .. "\t"):gmatch("([^\t]*)\t") do fields[#fields + 1] = field end
  return fields
end

local entries, textures, audioIds = {}, {}, {}
for line in io.lines(manifestPath) do
  line = line:gsub("\r$", ""):gsub("^\239\187\191", "")
  if line:match("%S") and not line:match("^#") then
    local f = split(line)
    entries[#entries + 1] = {kind = f[1], id = f[2], path = f[3], role = f[6]}
    if f[1] == "image" and f[2]:match("^PFX_PTX__") then textures[f[2]:sub(10)] = true end
    if f[1] == "sound" or f[1] == "music" then audioIds[f[2]] = true end
  end
end
if next(textures) == nil then
  for name in ("bubble cloud dot drop dust flame flare glow leaf magic mist ring smoke spark star"):gmatch("%S+") do
    textures[name] = true
  end
end

-- Loads a file as a pure table: text only, nothing from outside, no functions.
local function loadTable(path)
  local file = io.open(path, "rb")
  if not file then return nil, "missing" end
  local text = file:read("*a")
  file:close()
  if not text:match("^return {") then return nil, "does not start with 'return {'" end
  if text:match("function") then return nil, "holds a function" end
  local chunk, err = loadfile(path, "t", {})
  if not chunk then return nil, err end
  local ok, value = pcall(chunk)
  if not ok then return nil, value end
  if type(value) ~= "table" then return nil, "returns " .. type(value) end
  return value
end

local function isInteger(v, low, high)
  return type(v) == "number" and v == math.floor(v) and v >= low and v <= high
end

-- Field rules as a table: name -> check.
local function number(v) return type(v) == "number" end
local function unit(v) return number(v) and v >= 0 and v <= 1 end
local emitterRules = {
  currentParticle = function(v) return textures[v] == true end,
  maxParticles = function(v) return isInteger(v, 1, 10000) end,
  blendEquation = function(v) return isInteger(v, 1, 3) end,
  srcFactor = function(v) return isInteger(v, 1, 11) end,
  dstFactor = function(v) return isInteger(v, 1, 11) end,
  emitterType = function(v) return v == "timed" or v == "distance" end,
}
for name in ("locX locY frequencyMin frequencyMax distanceMin distanceMax angleMin angleMax emissionMin emissionMax " ..
             "magnitudeMin magnitudeMax innerRadius outerRadius"):gmatch("%S+") do
  emitterRules[name] = number
end
local stateRules = {
  forceType = function(v) return isInteger(v, 1, 3) end,
  forceBehaviour = function(v) return isInteger(v, 1, 4) end,
  lifespanMin = function(v) return number(v) and v > 0 end,
}
for name in ("lifespanMax damping massMin massMax forceRadius forceStrength gravityX gravityY spreadX spreadY " ..
             "velocityX velocityY"):gmatch("%S+") do
  stateRules[name] = number
end
for _, ramp in ipairs({"Rotation", "Scale", "Glow", "Red", "Green", "Blue", "Opacity"}) do
  local colour = ramp == "Red" or ramp == "Green" or ramp == "Blue" or ramp == "Opacity"
  for _, edge in ipairs({"start", "end"}) do
    stateRules[edge .. ramp] = colour and unit or number
    stateRules[edge .. ramp .. "Var"] = number
  end
end

local function checkFields(where, value, rules)
  for name, rule in pairs(rules) do
    if not rule(value[name]) then fail(where, name .. " = " .. tostring(value[name]) .. " is out of range") end
  end
end

local function checkPairs(where, value, names)
  for _, base in ipairs(names) do
    local low, high = value[base .. "Min"], value[base .. "Max"]
    if number(low) and number(high) and low > high then fail(where, base .. "Min above " .. base .. "Max") end
  end
end

local function checkParticles(where, cfg, id)
  checkFields(where, cfg, emitterRules)
  checkPairs(where, cfg, {"frequency", "distance", "angle", "emission", "magnitude"})
  if id:lower():match("trail") and cfg.emitterType ~= "distance" then fail(where, "a trail emits by distance") end
  if type(cfg.states) ~= "table" or #cfg.states < 1 then return fail(where, "no states") end
  for n, state in ipairs(cfg.states) do
    checkFields(where .. " state " .. n, state, stateRules)
    checkPairs(where .. " state " .. n, state, {"lifespan", "mass"})
  end
end

local function inUnit(...)
  for i = 1, select("#", ...) do if not unit(select(i, ...)) then return false end end
  return true
end

local function checkFlipbook(where, cfg)
  if not (number(cfg.fps) and cfg.fps > 0) then fail(where, "fps") end
  local deck = cfg.spriteDeck
  if type(deck) ~= "table" then return fail(where, "no spriteDeck") end
  for i, r in ipairs(deck.uvRects or {}) do
    if not (inUnit(r.x0, r.y0, r.x1, r.y1) and r.x0 < r.x1 and r.y0 < r.y1) then fail(where, "uvRect " .. i) end
  end
  for i, q in ipairs(deck.quads or {}) do
    if not (number(q.x0) and number(q.y1) and q.x0 < q.x1 and q.y0 < q.y1) then fail(where, "quad " .. i) end
  end
  for i, p in ipairs(deck.prims or {}) do
    if not (isInteger(p.uv, 1, #deck.uvRects) and isInteger(p.q, 1, #deck.quads)) then fail(where, "prim " .. i) end
  end
  for i, s in ipairs(deck.sprites or {}) do
    if not (isInteger(s.base, 1, #deck.prims) and isInteger(s.size, 1, #deck.prims - s.base + 1)) then
      fail(where, "sprite " .. i)
    end
  end
  if #(deck.sprites or {}) < 2 then fail(where, "fewer than two sprites") end
  local last = -1
  for i, f in ipairs(cfg.frames or {}) do
    if not (isInteger(f.id, 1, #deck.sprites) and number(f.start) and f.start > last) then fail(where, "frame " .. i) end
    last = f.start
  end
  if #(cfg.frames or {}) < 2 then fail(where, "fewer than two frames") end
end

local function checkTween(where, cfg)
  if not (number(cfg.fps) and cfg.fps > 0) then fail(where, "fps") end
  local brushes = cfg.brushDeck or {}
  if #brushes < 1 then fail(where, "no brushes") end
  for i, b in ipairs(brushes) do
    if not (inUnit(b.u0, b.v0, b.u1, b.v1) and number(b.w) and b.w > 0 and number(b.h) and b.h > 0) then
      fail(where, "brush " .. i)
    end
  end
  local layers = cfg.timeline and cfg.timeline.layers or {}
  if #layers < 1 then fail(where, "no timeline layers") end
  for l, layer in ipairs(layers) do
    local last = -1
    for i, f in ipairs(layer.frames or {}) do
      local t = f.transform or {}
      local brushOk = isInteger(f.id, 1, #brushes) or (number(f.id) and f.id <= -1)
      if not (brushOk and number(f.start) and f.start > last and isInteger(f.ease, -100, 100) and number(t.x) and
              number(t.y) and number(t.r) and number(t.sx) and number(t.sy) and number(t.alpha) and t.alpha >= 0 and
              t.alpha <= 100) then
        fail(where, "layer " .. l .. " frame " .. i)
      end
      last = f.start or last
    end
  end
end

-- Particle configurations are "particles" or "pscript" lines; animations are
-- flipbooks only when their role says so (the game takes the rest as tweens).
for _, e in ipairs(entries) do
  local particles = e.kind == "particles" or e.kind == "pscript"
  if particles or e.kind == "anim" then
    local where = e.path
    local cfg, err = loadTable(assets .. "/" .. e.path)
    if not cfg then
      fail(where, err)
    elseif particles then
      checkParticles(where, cfg, e.id)
    elseif e.role == "flipbook" then
      checkFlipbook(where, cfg)
    else
      checkTween(where, cfg)
    end
    checked = checked + 1
  end
end

-- Module 1 sets one global whose __index is itself, one number per sound id.
local env = {}
local chunk, err = loadfile(lengthsPath, "t", env)
if not chunk then
  fail(lengthsPath, err)
else
  chunk()
  local map = env.KVFMap_AudioLenghts
  if type(map) ~= "table" or map.__index ~= map then fail(lengthsPath, "KVFMap_AudioLenghts is not set up") end
  for id in pairs(audioIds) do
    if not (map and number(rawget(map, id)) and map[id] > 0) then fail(lengthsPath, "no length for " .. id) end
  end
  for name in pairs(env) do
    if name ~= "KVFMap_AudioLenghts" then fail(lengthsPath, "sets another global: " .. name) end
  end
end

print(("%d configurations checked, %d faults"):format(checked, failures))
if checked == 0 then fail(manifestPath, "names no configuration") end
os.exit(failures == 0 and 0 or 1)
