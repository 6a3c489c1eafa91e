-- Runs after examples/first_script.lua, which the README shows a newcomer:
-- its first frame holds the sprite, upright in the middle, and the line of
-- text below it, and nothing else. KAMO_FRAME_OUT names a PNG file to keep
-- the frame in.
local W, H = 640, 480
local frame = KAMOImage.new()
KAMOGfxDevice.getFrameBuffer():grabNextFrame(frame)
KAMOTestSim.update()
KAMOTestSim.render()
if os.getenv("KAMO_FRAME_OUT") then frame:writePNG(os.getenv("KAMO_FRAME_OUT")) end

-- A pixel as what it shows: the face's orange, the rim's and features' blue,
-- black, or something else.
local function seen(x, y)
  local r, g, b = frame:getRGBA(x, y)
  if r > 0.9 and g > 0.6 and g < 0.8 and b < 0.3 then return "face" end
  if b > 0.45 and r < 0.25 then return "feature" end
  if math.max(r, g, b) < 0.02 then return "black" end
  return string.format("%.2f,%.2f,%.2f", r, g, b)
end

test("the sprite is drawn in the middle, upright", function()
  check_eq(seen(W / 2, H / 2), "face", "the window's middle")
  check_eq(seen(W / 2 - 20, H / 2 - 14), "feature", "an eye above the middle")
  check_eq(seen(W / 2, H / 2 + 24), "feature", "the smile below it")
  check_eq(seen(W / 2, H / 2 - 40), "face", "no smile above the middle")
  check_eq(seen(W / 2 - 62, H / 2 - 62), "black", "the picture's clear corner")
end)

test("the text is one line below the sprite, centred, and nothing else is drawn", function()
  local lit = { count = 0 }
  for y = 0, H - 1 do
    for x = 0, W - 1 do
      local inSprite = math.abs(x - W / 2) < 64 and math.abs(y - H / 2) < 64
      local r, g, b = frame:getRGBA(x, y)
      if not inSprite and math.max(r, g, b) > 0.5 then
        lit.count = lit.count + 1
        lit.x0, lit.x1 = math.min(lit.x0 or x, x), math.max(lit.x1 or x, x)
        lit.y0, lit.y1 = math.min(lit.y0 or y, y), math.max(lit.y1 or y, y)
      end
    end
  end
  check(lit.count > 300, "the text has ink: " .. lit.count)
  check(lit.y0 >= H / 2 + 90 and lit.y1 < H / 2 + 130, "within the text's rectangle: " .. lit.y0 .. "-" .. lit.y1)
  check(lit.x1 - lit.x0 > 200, "a whole line wide: " .. lit.x0 .. "-" .. lit.x1)
  check_near((lit.x0 + lit.x1) / 2, W / 2, 4, "centred")
end)

KAMOTestSim.pushQuit()
