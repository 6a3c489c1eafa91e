-- os.exit called by the finalize listener notes its status; the shutdown
-- under way finishes and ends the process with it.
-- status: 4
-- output: listener went on
dofile("exit/write_file.lua")
KAMOSim.setListener(KAMOSim.EVENT_FINALIZE, function()
  os.exit(4)
  print("listener went on")
end)
