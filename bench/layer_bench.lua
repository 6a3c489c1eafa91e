-- Layer drawing benchmark, under a virtual display:
--   xvfb-run -a -s "-screen 0 1024x768x24" build/bin/kamo_test bench/layer_bench.lua
-- A 1024 x 768 window with one layer on the game's viewport, textures
-- filtered linearly. Every frame is the host's frame: an update that runs
-- exactly one simulation step (so every moved prop is recomputed in every
-- frame), the render, and the buffer swap, where the software renderer
-- draws the pixels. Workloads: the hidden-object scene (a background and
-- 200 objects of 128 x 128 from 32 textures), bunnies (32 x 32 sprites of
-- one texture, every one moved by setLoc each frame) at 1k, 10k and 50k
-- (KAMO_BENCH_SPRITES="1000 10000" chooses others), and a frame of the
-- game's kind (the scene, a text box and a particle effect of 500
-- particles, 60 steps per second). Each prints one line:
--   NAME  TOTAL ms/frame  update U  draw D  present P  CALLS draw calls
-- the medians over its frames of the whole frame and of its three parts.
-- Then the cost of one setLoc from Lua, as a ratio to an empty Lua call.
-- Status messages (texture memory use) are off.
local W, H = 1024, 768
local DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
KAMOLogMgr.setLogLevel(KAMOLogMgr.LOG_WARNING)
KAMOSim.openWindow("layer bench", W, H)
KAMOSim.setLoopFlags(KAMOSim.LOOP_FLAGS_FIXED)
KAMOTestSim.useRealClock()
local window = KAMOGfxDevice.getFrameBuffer()
window:setClearColor(0, 0, 0, 1)

local viewport = KAMOViewport.new()
viewport:setSize(0, 0, W, H)
viewport:setScale(W, -H)
viewport:setOffset(-1, 1)

local function now() return KAMOSim.getDeviceTime() end

local function textureOf(size, seed)
  local image = KAMOImage.new()
  image:init(size, size, KAMOImage.COLOR_FMT_RGBA_8888)
  image:fillRect(0, 0, size, size, (seed % 3) / 2, (seed % 5) / 4, (seed % 7) / 6, 1)
  local texture = KAMOTexture.new()
  texture:load(image)
  texture:setFilter(KAMOTexture.GL_LINEAR)
  return texture
end

local function decksOf(count, size)
  local list = {}
  for i = 1, count do
    local deck = KAMOGfxQuad2D.new()
    deck:setTexture(textureOf(32, i))
    deck:setRect(-size / 2, -size / 2, size / 2, size / 2)
    list[i] = deck
  end
  return list
end

local function median(list)
  table.sort(list)
  return list[math.floor(#list / 2) + 1]
end

-- The medians (ms) of frames frames: whole, update, draw and present; and
-- the draw calls of the last.
local function measure(frames, perFrame)
  local total, update, draw, present = {}, {}, {}, {}
  for i = 1, frames do
    local t0 = now()
    if perFrame then perFrame() end
    KAMOTestSim.update()
    local t1 = now()
    KAMOTestSim.render()
    local t2 = now()
    KAMOTestSim.present()
    local t3 = now()
    total[i], update[i], draw[i], present[i] = t3 - t0, t1 - t0, t2 - t1, t3 - t2
  end
  local ms = function(list) return median(list) * 1000 end
  return ms(total), ms(update), ms(draw), ms(present), window:getPerformanceDrawCount()
end

local function run(name, layer, frames, perFrame)
  window:setRenderTable({ layer })
  measure(2, perFrame) -- warm-up: textures upload, buffers grow
  local total, update, draw, present, calls = measure(frames, perFrame)
  window:setRenderTable(nil)
  print(string.format("%-14s %8.3f ms/frame  update %7.3f  draw %7.3f  present %7.3f  %5d draw calls", name, total,
    update, draw, present, calls))
  io.stdout:flush()
end

-- The hidden-object scene.
local function sceneLayer()
  local layer = KAMOLayer2D.new()
  layer:setViewport(viewport)
  local background = KAMOGfxQuad2D.new()
  background:setTexture(textureOf(64, 99))
  background:setRect(0, 0, W, H)
  local prop = KAMOProp2D.new()
  prop:setDeck(background)
  layer:insertProp(prop)
  local objectDecks = decksOf(32, 128)
  for i = 1, 200 do
    local object = KAMOProp2D.new()
    object:setDeck(objectDecks[(i - 1) % 32 + 1])
    object:setLoc((i * 97) % W, (i * 61) % H)
    layer:insertProp(object)
  end
  return layer
end
run("scene", sceneLayer(), 20)

-- Bunnies.
local counts = {}
for n in string.gmatch(os.getenv("KAMO_BENCH_SPRITES") or "1000 10000 50000", "%d+") do
  counts[#counts + 1] = tonumber(n)
end
local bunnyDeck = decksOf(1, 32)[1]
for _, count in ipairs(counts) do
  local layer = KAMOLayer2D.new()
  layer:setViewport(viewport)
  local bunnies = {}
  for i = 1, count do
    local bunny = KAMOProp2D.new()
    bunny:setDeck(bunnyDeck)
    bunny.x, bunny.y = (i * 37) % W, (i * 53) % H
    bunny.dx, bunny.dy = (i % 7) - 3, (i % 5) - 2
    layer:insertProp(bunny)
    bunnies[i] = bunny
  end
  local function move()
    for i = 1, count do
      local b = bunnies[i]
      local x, y = b.x + b.dx, b.y + b.dy
      if x < 0 or x > W then b.dx = -b.dx end
      if y < 0 or y > H then b.dy = -b.dy end
      b.x, b.y = x, y
      b:setLoc(x, y)
    end
  end
  run(string.format("bunnies_%d", count), layer, count > 20000 and 5 or 15, move)
end

-- A frame of the game's kind: the scene, a text box over it and a particle
-- effect of 500 live particles that fall and fade, emitted as they die.
do
  local layer = sceneLayer()
  local font = KAMOFont.new()
  font:loadFromTTF(DEJAVU, "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ.,", 24)
  local box = KAMOTextBox.new()
  box:setFont(font)
  box:setTextSize(24)
  box:setRect(32, 600, 992, 736)
  box:setString("Find the lantern, the key and the old map before the tide comes in. " ..
    "Every object you find brings the story closer to the lighthouse.")
  layer:insertProp(box)

  local PS = KAMOParticleScript
  local render = PS.new()
  render:sprite()
  render:ease(PS.SPRITE_OPACITY, PS.packConst(1), PS.packConst(0), KAMOEaseType.LINEAR)
  render:ease(PS.SPRITE_X_SCL, PS.packConst(1), PS.packConst(2), KAMOEaseType.SMOOTH)
  local init = PS.new()
  init:randVec(PS.PARTICLE_DX, PS.PARTICLE_DY, PS.packConst(20), PS.packConst(80))
  local force = KAMOParticleForce.new()
  force:initLinear(0, 60)
  local state = KAMOParticleState.new()
  state:setTerm(2, 2)
  state:setInitScript(init)
  state:setRenderScript(render)
  state:pushForce(force)
  local system = KAMOParticleSystem.new()
  system:reserveParticles(500, 0)
  system:reserveSprites(500)
  system:reserveStates(1)
  system:setState(1, state)
  system:setDeck(decksOf(1, 16)[1])
  system:setLoc(W / 2, H / 3)
  layer:insertProp(system)
  local emitter = KAMOParticleTimedEmitter.new()
  emitter:setSystem(system)
  emitter:setFrequency(1 / 60)
  emitter:setEmission(5, 5)
  emitter:setRadius(0, 200)
  system:start()
  emitter:start()
  for _ = 1, 120 do KAMOTestSim.update() end -- two seconds: the pool fills
  run("game_frame", layer, 30)
  emitter:stop()
  system:stop()
end

-- One setLoc from Lua against an empty Lua call.
do
  local prop = KAMOProp2D.new()
  local base = KAMOProp.getInterfaceTable().setLoc
  local function nothing() end
  local n = 200000
  local start = now()
  for i = 1, n do base(prop, i, i, 0) end
  local setLoc = (now() - start) / n
  start = now()
  for i = 1, n do nothing(prop, i, i, 0) end
  local call = (now() - start) / n
  print(string.format("setLoc         %8.3f us  ratio to an empty Lua call %6.1f", setLoc * 1e6, setLoc / call))
end

KAMOTestSim.pushQuit()
