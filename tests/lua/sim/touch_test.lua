-- The touch sensor: touch numbers, down/move/up/cancel, tap counting and the
-- limits of 16 touches and 16 tap records.
local clock = dofile("support/simclock.lua")
local list = clock.list
local frame = clock.frame
local S = KAMOTestSim
local T = KAMOTouchSensor
S.setInputSensor(0, 3, "touch", 7)
local touch = KAMOInputMgr.device.touch
local SLOT = 3
frame(0)

-- The cases run in order on one clock, each from the touches the one before
-- left.
check_eq(list({ T.TOUCH_DOWN, T.TOUCH_MOVE, T.TOUCH_UP, T.TOUCH_CANCEL }), "0,1,2,3")

local events = {}
touch:setCallback(function(...) events[#events + 1] = list({ ... }) end)
local function take()
  local taken = events
  events = {}
  return table.concat(taken, " ")
end
-- Records carry times on the engine clock; the tap history ages against it.
local function now() return KAMOSim.getDeviceTime() end
local function send(event, id, x, y) S.enqueueTouch(0, SLOT, event, id, x, y, now()) end

test("right after construction nothing is active: the default touch is none", function()
  check_eq(select("#", touch:down()), 0)
  check_eq(select("#", touch:isDown()), 0)
  check_eq(touch:hasTouches(), false)
end)

test("down, move, lift; a lifted touch stays active with UP until the next step", function()
  send(0, 7, 100, 100)
  frame(1)
  check_eq(take(), "0,0,100,100,1")
  check_eq(list({ touch:down(), touch:isDown(), touch:up() }), "true,true,false")
  send(0, 7, 110, 105)
  frame(1)
  check_eq(take(), "1,0,110,105,1")
  check_eq(list({ touch:down(), touch:isDown() }), "false,true")
  send(2, 7, 110, 105)
  frame(1)
  check_eq(take(), "2,0,110,105,1")
  check_eq(list({ touch:isDown(0), touch:up(0), touch:hasTouches() }), "false,true,true")
  check_eq(list({ touch:getTouch(0) }), "110,105,1")
end)

-- A second touch soon after and near where the first was last seen counts
-- one tap more, and a third one more again.
test("a touch soon after and near the last counts one tap more", function()
  for taps = 2, 3 do
    clock.advance(8) -- 1/8 s later
    send(0, 8, 120, 90)
    frame(1)
    check_eq(take(), "0,0,120,90," .. taps)
    send(2, 8, 120, 90)
    frame(1)
    take()
  end
end)

test("exactly the margin away, or later than the tap time, is a first tap again", function()
  clock.advance(8)
  send(0, 9, 120 + 50, 90)
  frame(1)
  check_eq(take(), "0,0,170,90,1", "50 units away on one axis")
  send(2, 9, 170, 90)
  clock.advance(40) -- 0.625 s
  frame(1)
  take()
  send(0, 10, 170, 90)
  frame(1)
  check_eq(take(), "0,0,170,90,1", "after the tap time")
  send(2, 10, 170, 90)
  frame(1)
  take()
end)

test("down and lift within one step leave UP alone afterwards", function()
  send(0, 11, 0, 0)
  send(2, 11, 0, 0)
  frame(1)
  check_eq(list({ touch:down(), touch:isDown(), touch:up(), touch:hasTouches() }), "false,false,true,true")
  frame(1)
  check_eq(touch:hasTouches(), false, "released by the next step's reset")
  check_eq(take(), "0,0,0,0,1 2,0,0,0,1")
end)

test("a lift of a touch that is not active does nothing; event 1 is a lift", function()
  send(2, 99, 0, 0)
  frame(1)
  check_eq(take(), "")
  send(0, 12, 500, 500)
  send(1, 12, 500, 500)
  frame(1)
  check_eq(take(), "0,0,500,500,1 1,0,500,500,1", "the callback gets the record's event")
  check_eq(touch:isDown(0), false)
end)

test("at most 16 touches: the 17th gets no slot and no callback", function()
  clock.advance(64)
  frame(1)
  take()
  for id = 1, 17 do send(0, 100 + id, id * 200, 0) end
  frame(1)
  local started = take()
  local _, count = string.gsub(started, "0,%d+,%d+,0,1", "")
  check_eq(count, 16)
  check_eq(select("#", touch:getActiveTouches()), 16)
  check_eq(list({ touch:getActiveTouches() }), "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15")
  check_eq(select("#", touch:isDown(16)), 0, "no slot 16")
  check_eq(select("#", touch:getTouch(16)), 0)
end)

test("lifting some keeps the others' order; freed numbers are handed out again", function()
  send(2, 103, 0, 0)
  send(2, 101, 0, 0)
  frame(1)
  take()
  frame(1)
  check_eq(list({ touch:getActiveTouches() }), "1,3,4,5,6,7,8,9,10,11,12,13,14,15")
  send(0, 200, 0, 5000)
  frame(1)
  check_eq(take(), "0,2,0,5000,1", "the number freed last is handed out first")
end)

-- A cancel clears every touch and the tap history, and calls nothing...
test("a cancel clears every touch and calls nothing unless cancels are accepted", function()
  send(3)
  frame(1)
  check_eq(take(), "")
  check_eq(touch:hasTouches(), false)
  check_eq(select("#", touch:down()), 0, "cleared: no default touch")
  -- ... unless cancels are accepted: then the callback gets 3 alone.
  touch:setAcceptCancel(true)
  send(3)
  frame(1)
  check_eq(take(), "3")
end)

-- After the last touch is released while tap records remain, the default
-- touch number is a stale one: the queries answer false.
test("after the last touch is released, a stale default touch answers false", function()
  send(0, 300, 0, 0)
  send(2, 300, 0, 0)
  frame(1)
  frame(1)
  check_eq(list({ touch:down(), touch:isDown(), touch:up() }), "false,false,false")
  clock.advance(64)
  frame(1)
  check_eq(select("#", touch:down()), 0, "the tap history aged away: cleared")
end)

test("a full tap history takes no more records; the lift is still reported", function()
  for id = 1, 17 do
    send(0, id, 1000 + id * 200, 0)
    send(2, id, 1000 + id * 200, 0)
    frame(1)
  end
  take()
  send(0, 500, 1000 + 17 * 200, 0)
  frame(1)
  check_eq(take(), "0,0,4400,0,1", "the 17th lift made no tap record")
  send(2, 500, 0, 0)
  frame(1)
  check_eq(take(), "2,0,0,0,0")
end)

test("the tap margin and time are set by script", function()
  clock.advance(64)
  frame(1)
  touch:setTapMargin(10)
  touch:setTapTime(5)
  send(0, 1, 0, 0)
  send(2, 1, 0, 0)
  clock.advance(128) -- 2 s
  frame(1)
  send(0, 2, 9, 0)
  frame(1)
  check_eq(take(), "0,0,0,0,1 2,0,0,0,1 0,0,9,0,2")
  touch:setTapMargin(50)
  touch:setTapTime(0.6)
  send(2, 2, 0, 0)
  frame(1)
end)
