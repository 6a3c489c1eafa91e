-- One update runs at most a bounded number of action passes: actions that
-- keep starting each other (a stop listener restarting its action) wait for
-- the next update instead of holding the update for ever; the cut is logged
-- once, and what it left due runs first in the next update.
local clock = dofile("support/simclock.lua")
local logged = dofile("support/logged.lua")
clock.frame(0)

test("an action its stop listener restarts does not hold the update", function()
  local runs = 0
  local restarting = KAMOAction.new() -- done after each update, so it stops
  restarting:setListener(KAMOAction.EVENT_STOP, function(self)
    runs = runs + 1
    self:start()
  end)
  local steady = clock.recorder()
  restarting:start()

  local text = logged(function() clock.frame(1) end)
  check(runs > 1, "the restarted action ran again in the same update")
  check(text:find("the update stopped after " .. runs .. " passes", 1, true), text)
  check_eq(#steady.take(), 1, "an action due once ran once")

  local before = runs
  text = logged(function() clock.frame(1) end)
  check_eq(runs, 2 * before, "the next update ran as many passes")
  check_eq(text, "", "the cut is logged once")
  check_eq(#steady.take(), 1)

  restarting:setListener(KAMOAction.EVENT_STOP, nil)
  clock.frame(1)
  check_eq(runs, 2 * before, "no stop listener any more")
  check(not restarting:isActive(), "the action the cut left due ran in the next update and stopped")
  steady.action:stop()
end)
