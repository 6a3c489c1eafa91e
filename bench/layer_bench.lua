-- Layer drawing benchmark, under a virtual display:
--   xvfb-run -a -s "-screen 0 1024x768x24" build/bin/kamo_test bench/layer_bench.lua
-- A 1024 x 768 window with one layer on the game's viewport. Workloads: the
-- hidden-object scene (a background and 200 objects of 128 x 128 from 32
-- textures) and bunnies (32 x 32 sprites of one texture, every one moved
-- by setLoc each frame) at 1k, 10k and 50k (KAMO_BENCH_SPRITES="1000 10000"
-- chooses others). Each prints ms per frame (update and render, the median
-- of its frames) and draw calls. Then the cost of one setLoc from Lua, as a
-- ratio to an empty Lua call. Status messages (texture memory use) are off.
local W, H = 1024, 768
KAMOLogMgr.setLogLevel(KAMOLogMgr.LOG_WARNING)
KAMOSim.openWindow("layer bench", W, H)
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

-- The median ms of frames frames of update and render, and the draw calls
-- of the last.
local function measure(frames, perFrame)
  local times = {}
  for i = 1, frames do
    local start = now()
    if perFrame then perFrame() end
    KAMOTestSim.update()
    KAMOTestSim.render()
    times[i] = (now() - start) * 1000
  end
  table.sort(times)
  return times[math.floor(frames / 2) + 1], window:getPerformanceDrawCount()
end

local function run(name, layer, frames, perFrame)
  window:setRenderTable({ layer })
  measure(2, perFrame) -- warm-up: textures upload, buffers grow
  local ms, calls = measure(frames, perFrame)
  window:setRenderTable(nil)
  print(string.format("%-14s %8.2f ms/frame  %5d draw calls", name, ms, calls))
end

-- The hidden-object scene.
do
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
  run("scene", layer, 20)
end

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
  run(string.format("bunnies %d", count), layer, count > 20000 and 5 or 15, move)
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
