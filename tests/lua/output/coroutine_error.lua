-- Run with its output checked: an error in a coroutine is reported with the
-- thread's traceback even though no script set a traceback function, and the
-- coroutine stops.
local co = KAMOCoroutine.new()
co:setListener(KAMOAction.EVENT_STOP, function() print("stopped") end)
local function fail() error("boom") end
co:run(function() fail() end)
KAMOTestSim.update()
print("script done")
