-- os.exit with close = true: the state is closed once, the code is the status.
-- status: 7
-- output: finalized
dofile("exit/write_file.lua")
KAMOSim.setListener(KAMOSim.EVENT_FINALIZE, function() print("finalized") end)
os.exit(7, true)
