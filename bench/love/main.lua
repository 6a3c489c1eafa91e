-- The workloads of bench/layer_bench.lua drawn by LOVE: the hidden-object
-- scene (a background and 200 objects of 128 x 128 from 32 textures) and
-- bunnies (32 x 32 sprites of one texture, all moved every frame), textures
-- filtered linearly (LOVE's default). Each prints a line as
-- bench/layer_bench.lua does: the medians of the whole frame and of its
-- update, draw and present, and the draw calls.
local W, H = 1024, 768
local lg = love.graphics

local function textureOf(size, seed)
  local data = love.image.newImageData(size, size)
  local r, g, b = (seed % 3) / 2, (seed % 5) / 4, (seed % 7) / 6
  data:mapPixel(function() return r, g, b, 1 end)
  return lg.newImage(data)
end

local function median(list)
  table.sort(list)
  return list[math.floor(#list / 2) + 1]
end

-- The medians (ms) of frames frames, whole and by part, as
-- bench/layer_bench.lua measures ours; and the draw calls of the last.
local function measure(frames, update, draw)
  local total, updates, draws, presents, calls = {}, {}, {}, {}, 0
  local now = love.timer.getTime
  for i = 1, frames do
    local t0 = now()
    if update then update() end
    local t1 = now()
    lg.origin()
    lg.clear(0, 0, 0, 1)
    draw()
    local t2 = now()
    calls = lg.getStats().drawcalls
    -- The present flushes LOVE's batch and makes the software renderer
    -- draw the frame's pixels, as our swap does.
    lg.present()
    local t3 = now()
    total[i], updates[i], draws[i], presents[i] = t3 - t0, t1 - t0, t2 - t1, t3 - t2
  end
  local ms = function(list) return median(list) * 1000 end
  return ms(total), ms(updates), ms(draws), ms(presents), calls
end

local function run(name, frames, update, draw)
  measure(2, update, draw)
  local total, u, d, p, calls = measure(frames, update, draw)
  print(string.format("%-14s %8.3f ms/frame  update %7.3f  draw %7.3f  present %7.3f  %5d draw calls", name, total,
    u, d, p, calls))
  io.stdout:flush()
end

function love.run()
  love.load = nil
  -- The scene.
  local background = textureOf(64, 99)
  local textures = {}
  for i = 1, 32 do textures[i] = textureOf(32, i) end
  local objects = {}
  for i = 1, 200 do objects[i] = { t = textures[(i - 1) % 32 + 1], x = (i * 97) % W, y = (i * 61) % H } end
  run("scene", 20, nil, function()
    lg.draw(background, 0, 0, 0, W / 64, H / 64)
    for i = 1, 200 do
      local o = objects[i]
      lg.draw(o.t, o.x - 64, o.y - 64, 0, 4, 4)
    end
  end)

  local bunny = textureOf(32, 1)
  for n in string.gmatch(os.getenv("KAMO_BENCH_SPRITES") or "1000 10000 50000", "%d+") do
    local count = tonumber(n)
    local bunnies = {}
    for i = 1, count do
      bunnies[i] = { x = (i * 37) % W, y = (i * 53) % H, dx = (i % 7) - 3, dy = (i % 5) - 2 }
    end
    local function move()
      for i = 1, count do
        local b = bunnies[i]
        local x, y = b.x + b.dx, b.y + b.dy
        if x < 0 or x > W then b.dx = -b.dx end
        if y < 0 or y > H then b.dy = -b.dy end
        b.x, b.y = x, y
      end
    end
    run("bunnies_" .. count, count > 20000 and 5 or 15, move, function()
      for i = 1, count do
        local b = bunnies[i]
        lg.draw(bunny, b.x - 16, b.y - 16)
      end
    end)
  end
  return function() return 0 end
end
