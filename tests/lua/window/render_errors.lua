-- Run by render_errors_test.lua in a child process: the case KAMO_CASE of a
-- render callback that fails while a frame is drawn, between two quads.
-- Cases that end normally print "the frames went on" and exit with 0.
local case = os.getenv("KAMO_CASE")
local W, H = 32, 16

KAMOSim.setListener(KAMOSim.EVENT_FINALIZE, function() print("finalized") end)
KAMOSim.openWindow("render errors", W, H)
local window = KAMOGfxDevice.getFrameBuffer()

local function quad(x0, x1, r, g, b)
  local q = KAMOTestRenderable.new()
  q:setRect(x0, 0, x1, H)
  q:setColor(r, g, b, 1)
  return q
end
local before, failing, after = quad(0, 8, 1, 0, 0), quad(8, 16, 0, 0, 1), quad(16, 24, 0, 1, 0)
local failures, laterDraws = 0, 0
failing:setOnDraw(function()
  failures = failures + 1
  error("draw fails")
end)
after:setOnDraw(function() laterDraws = laterDraws + 1 end)
window:setRenderTable({ before, failing, after })

local function rgb(image, x, y)
  local r, g, b = image:getRGBA(x, y)
  return string.format("%d,%d,%d", math.floor(r * 255 + 0.5), math.floor(g * 255 + 0.5), math.floor(b * 255 + 0.5))
end

-- The next frame, with the failing callback gone, draws every quad.
local function checkFramesGoOn()
  failing:setOnDraw(nil)
  local image = KAMOImage.new()
  window:grabNextFrame(image)
  KAMOTestSim.render()
  check_eq(rgb(image, 4, 8) .. " " .. rgb(image, 12, 8) .. " " .. rgb(image, 20, 8), "255,0,0 0,0,255 0,255,0")
  print("the frames went on")
end

if case == "render" then
  local ok, message = pcall(KAMOTestSim.render)
  check(not ok, "the error reached the render's caller")
  check(tostring(message):find("render_errors.lua:%d+: draw fails"), tostring(message))
  check_eq(after:getRenderCount(), 1, "the frame was finished")
  check_eq(laterDraws, 0, "no script ran in the frame after the failure")
  checkFramesGoOn()
  os.exit(0)
elseif case == "reported" then
  local reported = {}
  KAMOSim.setTraceback(function(message) reported[#reported + 1] = message end)
  check(pcall(KAMOTestSim.render), "the error stayed in the callback")
  check_eq(#reported, 1)
  check_eq(laterDraws, 1, "the frame's later callbacks ran")
  checkFramesGoOn()
  os.exit(0)
end
-- "loop": the runner's frame loop draws the frame; the process ends.
