-- os.exit(false) is a failure, as in the standard library.
-- status: 1
-- output: finalized
dofile("exit/write_file.lua")
KAMOSim.setListener(KAMOSim.EVENT_FINALIZE, function() print("finalized") end)
os.exit(false, true)
