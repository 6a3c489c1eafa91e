-- The playthroughs' golden-image comparison: pixels whose channels differ by
-- more than the tolerance are counted; unreadable files and other sizes give nil.
local base = os.tmpname()
local function png(name, width, height, paint)
  local image = KAMOImage.new()
  image:init(width, height, KAMOImage.COLOR_FMT_RGBA_8888)
  for y = 0, height - 1 do
    for x = 0, width - 1 do image:setRGBA(x, y, 128 / 255, 64 / 255, 192 / 255, 1) end
  end
  if paint then paint(image) end
  local path = base .. name .. ".png"
  check(image:writePNG(path), "wrote " .. path)
  return path
end

local golden = png("golden", 8, 4)
local nudged = png("nudged", 8, 4, function(image) image:setRGBA(1, 1, 131 / 255, 64 / 255, 192 / 255, 1) end)
local changed = png("changed", 8, 4, function(image)
  image:setRGBA(0, 0, 1, 64 / 255, 192 / 255, 1)
  image:setRGBA(7, 3, 128 / 255, 64 / 255, 192 / 255, 0.5)
end)
local wider = png("wider", 9, 4)

test("counts the pixels beyond the tolerance", function()
  local cases = {
    { golden, golden, 0, 0 },
    { golden, nudged, 0, 1 },
    { golden, nudged, 3, 0 },
    { golden, changed, 8, 2 }, -- a colour and an alpha channel
  }
  for _, case in ipairs(cases) do
    check_eq(KAMOTestHost.compareImages(case[1], case[2], case[3]), case[4], case[2] .. " tolerance " .. case[3])
  end
end)

test("no count for other sizes or unreadable files", function()
  check_eq(KAMOTestHost.compareImages(golden, wider), nil)
  check_eq(KAMOTestHost.compareImages(golden, base .. "missing.png"), nil)
end)

for _, name in ipairs({ "golden", "nudged", "changed", "wider" }) do os.remove(base .. name .. ".png") end
os.remove(base)
