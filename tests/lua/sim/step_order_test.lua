-- What happens inside one fixed step, in order: every sensor is reset, the
-- queued records are replayed (callbacks run at once), the action tree runs
-- pass by pass, the dirty nodes are recomputed, then simulation time moves.
local clock = dofile("support/simclock.lua")
local list = clock.list
local frame = clock.frame
local S = KAMOTestSim
local button = KAMOInputMgr.device.mouseLeft
local BUTTON = 2

frame(0) -- the first, zero-length step

local log = {}
local function note(text) log[#log + 1] = text .. "@" .. KAMOSim.getElapsedFrames() end
local function take()
  local taken = log
  log = {}
  return list(taken)
end

local node = KAMOTestNode.new()
node:setListener(KAMOTestNode.EVENT_UPDATE, function() note("node") end)
local watcher = KAMOTestAction.new()
watcher:setAutoStop(false)
watcher:setListener(KAMOTestAction.EVENT_TEST_UPDATE, function()
  note("action")
  node:scheduleUpdate()
end)
watcher:start()
button:setCallback(function(down)
  note((down and "down" or "up") .. (button:down() and "+D" or "") .. (button:up() and "+U" or ""))
end)
frame(1)
take()
-- The cases run in order on one clock.

test("records queued before an update go to its first step, before the actions; nodes follow", function()
  S.enqueueButton(0, BUTTON, true)
  S.enqueueButton(0, BUTTON, false)
  frame(2)
  check_eq(take(), "down+D@1,up+D+U@1,action@1,node@1,action@2,node@2")
  check_eq(KAMOSim.getElapsedFrames(), 3)
  check(not button:down() and not button:up(), "the second step's reset cleared the step bits")
end)

test("each step starts with a reset: a release in the next step finds DOWN gone", function()
  S.enqueueButton(0, BUTTON, true)
  frame(1)
  check(button:down() and button:isDown())
  S.enqueueButton(0, BUTTON, false)
  frame(1)
  check_eq(take(), "down+D@3,action@3,node@3,up+U@4,action@4,node@4")
end)

test("an update that runs no step leaves the records queued", function()
  S.enqueueButton(0, BUTTON, true)
  frame(0.5)
  check_eq(take(), "", "no step, no replay")
  frame(0.5)
  check_eq(take(), "down+D@5,action@5,node@5")
end)

test("three steps in one call replay the queue in the first and only reset in the others", function()
  KAMOSim.setStepMultiplier(3)
  S.enqueueButton(0, BUTTON, false)
  frame(3)
  check_eq(take(), "up+U@6,action@6,node@6,action@7,node@7,action@8,node@8")
  check(not button:up(), "reset again by the later steps")
  KAMOSim.setStepMultiplier(1)
end)

test("records queued while paused are replayed in the zero-length step after the resume", function()
  KAMOSim.pauseTimer(true)
  S.enqueueButton(0, BUTTON, true)
  frame(2)
  check_eq(take(), "")
  KAMOSim.pauseTimer(false)
  frame(2)
  check_eq(take(), "down+D@9,action@9,node@9")
end)

-- Actions attached during the action pass run in an extra pass of the same
-- step, with a step of 0, and so does a start from one of those (pass 2);
-- one started from an input callback runs in pass 0 of that step, also with
-- a step of 0. The node pass comes after all the passes.
test("actions attached during the action pass run in an extra pass of the same step", function()
  local function stepper(name, onFirst)
    local action = KAMOTestAction.new()
    action:setAutoStop(false)
    action:setListener(KAMOTestAction.EVENT_TEST_UPDATE, function(self, step)
      note(name .. " " .. step / clock.STEP)
      if self:getUpdateCount() == 1 and onFirst then onFirst() end
    end)
    return action
  end
  local nested = stepper("nested")
  local started = stepper("started", function() nested:start() end)
  local fromInput = stepper("input")
  watcher:setListener(KAMOTestAction.EVENT_TEST_UPDATE, function(self, step)
    note("watcher " .. step / clock.STEP)
    node:scheduleUpdate()
    if not started:isActive() then started:start() end
  end)
  button:setCallback(function() fromInput:start() end)
  S.enqueueButton(0, BUTTON, false)
  frame(1)
  check_eq(take(), "watcher 1@9,input 0@9,started 0@9,nested 0@9,node@9")
  frame(1)
  check_eq(take(), "watcher 1@10,input 1@10,started 1@10,nested 1@10,node@10", "later steps run in pass 0 only")
end)
