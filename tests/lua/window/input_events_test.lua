-- Under a real window: the script opens it through the simulation, and
-- window-system events pushed into the host's queue reach the sensor
-- callbacks in the first engine update of the frame loop.
local S = KAMOTestSim
local device = KAMOInputMgr.device
local seen = {}
local function note(text) seen[#seen + 1] = text end
device.keyboard:setCallback(function(key, down) note("key " .. key .. " " .. tostring(down)) end)
device.pointer:setCallback(function(x, y) note("pointer " .. x .. " " .. y) end)
device.mouseLeft:setCallback(function(down) note("button " .. tostring(down)) end)

KAMOSim.openWindow("input events", 320, 240)
check_eq(table.concat({ S.getViewSize() }, "x"), "320x240")
KAMOSim.openWindow("a second window", 640, 480) -- the host ignores it; the size follows

S.pushKeyEvent(97, true)
S.pushKeyEvent(0x40000052, true) -- a key without a character: 256 + its scan code
S.pushMouseMotion(12, 34)
S.pushMouseButton(1, true)
S.pushMouseButton(3, true) -- not the left button: no record
S.pushMouseButton(1, false)
S.pushKeyEvent(97, false)

-- The window system may add events of its own (pointer motion as the window
-- appears); the pushed ones must all be there, in order.
local expected = { "key 97 true", "key 338 true", "pointer 12 34", "button true", "button false", "key 97 false" }
local function pushedInOrder()
  local next = 1
  for _, text in ipairs(seen) do
    if text == expected[next] then next = next + 1 end
  end
  return next > #expected
end

local updates = 0
local watcher = KAMOTestAction.new()
watcher:setAutoStop(false)
watcher:setListener(KAMOTestAction.EVENT_TEST_UPDATE, function()
  updates = updates + 1
  if updates == 1 then
    -- Runs after the input replay of the first step of the first update.
    check(pushedInOrder(), "pushed events replayed in the first update: " .. table.concat(seen, ", "))
    check(device.mouseLeft:isUp() and device.keyboard:keyIsDown(338))
    S.pushQuit()
  end
end)
watcher:start()
