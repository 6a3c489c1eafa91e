-- The input manager and its sensors as the host sets them up: device 0 with
-- a keyboard (0), a pointer (1) and the left button (2).
local clock = dofile("support/simclock.lua")
local list = clock.list
local frame = clock.frame
local S = KAMOTestSim
local device = KAMOInputMgr.device
local keyboard, pointer, button = device.keyboard, device.pointer, device.mouseLeft
local KEYBOARD, POINTER, BUTTON = 0, 1, 2
-- The cases run in order on one clock, each from the sensors' state the one
-- before left.
local function buttonBits(sensor) return list({ sensor:isDown(), sensor:down(), sensor:up() }) end
local seen, moves = {}, {}
local wheel
frame(0)

test("the sensors the host sets up; only the engine makes sensors", function()
  check_eq(KAMOInputMgr.configuration, "SDL")
  check_eq(KAMOInputDevice.getExtendedName(device), "")
  check_eq(keyboard:getClassName(), "KAMOKeyboardSensor")
  check_eq(button:getClassName(), "KAMOButtonSensor")
  for _, class in ipairs({ KAMOButtonSensor, KAMOCompassSensor, KAMOJoystickSensor, KAMOKeyboardSensor,
    KAMOLocationSensor, KAMOMotionSensor, KAMOPointerSensor, KAMOTouchSensor, KAMOWheelSensor, KAMOInputDevice }) do
    local said = logged(function() check_eq(select("#", class.new()), 0, "only the engine makes " .. class.getClassName()) end)
    check(said:find("Method 'new' is unsupported", 1, true), said)
  end
  check_eq(list({ KAMOKeyboardSensor.SHIFT, KAMOKeyboardSensor.CONTROL, KAMOKeyboardSensor.ALT }), "256,257,258")
end)

-- Button bits after the records of one step: isDown, down, up.
test("button bits after the records of one step: isDown, down, up", function()
  local buttonCases = {
    { "press", { true }, "true,true,false" },
    { "held", {}, "true,false,false" },
    { "release", { false }, "false,false,true" },
    { "press and release", { true, false }, "false,true,true" },
    { "after that step", {}, "false,false,false" },
    { "release and press", { false, true }, "true,true,true" },
  }
  for _, case in ipairs(buttonCases) do
    for _, down in ipairs(case[2]) do S.enqueueButton(0, BUTTON, down) end
    frame(1)
    check_eq(buttonBits(button), case[3], case[1])
  end
  S.enqueueButton(0, BUTTON, false)
  frame(1)
  check(button:isUp())
end)

-- Keys: the same bits per key, held across steps; one result per key asked.
test("keys have the same bits per key, held across steps; one result per key asked", function()
  keyboard:setCallback(function(key, down) seen[#seen + 1] = key .. (down and "v" or "^") end)
  S.enqueueKey(0, KEYBOARD, 97, true)
  S.enqueueKey(0, KEYBOARD, 98, true)
  S.enqueueKey(0, KEYBOARD, 98, false)
  S.enqueueKey(0, KEYBOARD, 98, true)
  frame(1)
  check_eq(list(seen), "97v,98v,98^,98v")
  check_eq(list({ keyboard:keyDown("ab") }), "true,true")
  check_eq(list({ keyboard:keyUp("ab") }), "false,true")
  check_eq(list({ keyboard:keyIsDown(97) }), "true")
  check_eq(select("#", keyboard:keyDown("")), 0)
  check_eq(select("#", keyboard:keyDown(true)), 0)
  check_eq(select("#", keyboard:keyDown()), 0)
  frame(1)
  check_eq(list({ keyboard:keyIsDown("ab") }), "true,true", "held keys stay down")
  check_eq(list({ keyboard:keyDown("ab") }), "false,false")
  S.enqueueKey(0, KEYBOARD, 54, true)
  frame(1)
  check_eq(list({ keyboard:keyIsDown("65") }), "true,false", "a string asks for its characters")
  check_eq(keyboard:keyIsDown(65), false)
  S.enqueueKey(0, KEYBOARD, 97, false)
  S.enqueueKey(0, KEYBOARD, 98, false)
  S.enqueueKey(0, KEYBOARD, 54, false)
  frame(1)
  check_eq(list({ keyboard:keyUp("ab6") }), "true,true,true")
end)

-- Key codes past the table (media keys give 256 + scan codes over 255):
-- delivered to the callback, but they change and report no key state.
test("key codes past the table reach the callback but change no key state", function()
  seen = {}
  S.enqueueKey(0, KEYBOARD, 511, true)
  S.enqueueKey(0, KEYBOARD, 512, true)
  S.enqueueKey(0, KEYBOARD, 4000000000, true)
  frame(1)
  check_eq(list(seen), "511v,512v,4000000000v")
  check_eq(list({ keyboard:keyIsDown(511), keyboard:keyIsDown(512), keyboard:keyIsDown(-1), keyboard:keyDown(1e12) }),
    "true,false,false,false")
  check_eq(keyboard:keyIsUp(100000), true)
  S.enqueueKey(0, KEYBOARD, 511, false)
  frame(1)
end)

test("the pointer; a record for a sensor of another kind is dropped", function()
  pointer:setCallback(function(x, y) moves[#moves + 1] = x .. ":" .. y end)
  S.enqueuePointer(0, POINTER, 10, -20)
  S.enqueuePointer(0, KEYBOARD, 1, 1)
  S.enqueuePointer(0, 3, 1, 1)
  S.enqueuePointer(1, POINTER, 1, 1)
  S.enqueueKey(0, POINTER, 97, true)
  seen = {}
  frame(1)
  check_eq(list(moves), "10:-20")
  check_eq(list(seen), "")
  check_eq(list({ pointer:getLoc() }), "10,-20")
end)

test("setCallback() clears: state still changes, nothing is called", function()
  pointer:setCallback()
  S.enqueuePointer(0, POINTER, 3, 4)
  frame(1)
  check_eq(#moves, 1)
  check_eq(list({ pointer:getLoc() }), "3,4")
end)

-- A wheel in the free slot: the value sums every delta, the delta is the
-- step's last and 0 after a step without records.
test("a wheel sums every delta; its delta is the step's last", function()
  S.setInputSensor(0, 3, "wheel", 8)
  wheel = device.wheel
  check_eq(wheel:getClassName(), "KAMOWheelSensor")
  S.enqueueWheel(0, 3, 1.5)
  S.enqueueWheel(0, 3, 2)
  frame(1)
  check_eq(list({ wheel:getValue(), wheel:getDelta() }), "3.5,2")
  frame(1)
  check_eq(list({ wheel:getValue(), wheel:getDelta() }), "3.5,0")
  S.enqueueWheel(0, 3, -0.5)
  frame(1)
  check_eq(wheel:getValue(), 3)
end)

-- The other kinds, in the same slot in turn; a record queued before its
-- sensor was replaced is skipped whole, and the next record still arrives.
test("the other sensor kinds in the same slot in turn; a record for a replaced sensor is skipped", function()
  S.enqueueWheel(0, 3, 100)
  S.setInputSensor(0, 3, "compass", 1)
  S.enqueueCompass(0, 3, 90)
  frame(1)
  check_eq(wheel:getValue(), 3, "the old wheel no longer gets records")
  check_eq(device.compass:getHeading(), 90)
  S.setInputSensor(0, 3, "stick", 2)
  S.enqueueJoystick(0, 3, 0.5, -0.25)
  S.enqueueButton(0, BUTTON, true)
  frame(1)
  check_eq(list({ device.stick:getVector() }), "0.5,-0.25")
  check(button:down())
  S.setInputSensor(0, 3, "motion", 4)
  S.enqueueMotion(0, 3, 1, 2, 3)
  frame(1)
  check_eq(list({ device.motion:getLevel() }), "1,2,3")
  S.setInputSensor(0, 3, "location", 5)
  local where
  device.location:setCallback(function(...) where = list({ ... }) end)
  S.enqueueLocation(0, 3, 1.25, 2.5, 3.75, 4, 5, 6)
  frame(1)
  check_eq(where, "1.25,2.5,4,3.75,5,6", "callback order: first, second, fourth, third, fifth, sixth")
  check_eq(list({ device.location:getLocation() }), where)
  S.setInputSensor(0, 9, "nowhere", 8)
  S.setInputSensor(0, 3, "nothing", 9)
  check_eq(device.nowhere, nil)
  check_eq(device.nothing, nil)
end)

-- A failing callback stops the replay unless a traceback function is set;
-- with one, the error is reported and the next record still arrives.
test("a failing callback stops the replay unless a traceback function reports it", function()
  button:setCallback(function(down) if down then error("callback failed") end end)
  S.enqueueButton(0, BUTTON, true)
  check_error(function() frame(1) end, "callback failed")
  clock.restart() -- that update stopped halfway: start the clock afresh
  local reported
  KAMOSim.setTraceback(function(message) reported = message end)
  S.enqueueButton(0, BUTTON, false)
  S.enqueueButton(0, BUTTON, true)
  S.enqueueButton(0, BUTTON, false)
  frame(1)
  check(reported and string.find(reported, "callback failed", 1, true))
  check_eq(buttonBits(button), "false,true,true", "the records after the failing one were replayed")
  KAMOSim.setTraceback()
  button:setCallback()
end)

-- Replacing a device: the class-table field of the old name keeps the old one.
test("replacing a device keeps the old one under its name", function()
  S.setInputDevice(0, "other")
  check(KAMOInputMgr.other ~= device and KAMOInputMgr.device == device)
  local calls = 0
  button:setCallback(function() calls = calls + 1 end)
  S.enqueueButton(0, BUTTON, true)
  frame(1)
  check_eq(calls, 0, "the new device has no sensors: the record is dropped")
end)
