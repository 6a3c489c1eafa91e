-- Run with its output checked: the simulation tells scripts about shutdown
-- while the script state is open; actions left running are torn down
-- afterwards without calling into scripts.
KAMOSim.setListener(KAMOSim.EVENT_FINALIZE, function() print("sim finalized") end)
local running = KAMOAction.new()
running:setAutoStop(false)
running:setListener(KAMOAction.EVENT_STOP, function() print("stopped at shutdown") end)
running:addChild(KAMOAction.new())
running:start()
KAMOTestSim.update()
print("script done")
