-- os.exit(0) asks for success, but the finalize listener then fails: 1.
-- status: 1
-- output: finalize_error after exit
dofile("exit/write_file.lua")
KAMOSim.setListener(KAMOSim.EVENT_FINALIZE, function()
  error("finalize_error after exit")
end)
os.exit(0)
