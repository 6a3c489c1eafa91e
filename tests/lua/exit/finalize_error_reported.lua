-- An error in the finalize listener that the script's traceback function
-- reported is taken care of: the shutdown goes on and the run ends with 0.
-- status: 0
-- output: finalize_error_reported.lua:11: finalize boom
-- output: the shutdown went on
dofile("exit/write_file.lua")
KAMOSim.setTraceback(function(message)
  print("reported: " .. message)
end)
KAMOSim.setListener(KAMOSim.EVENT_FINALIZE, function()
  error("finalize boom")
end)
KAMOTestSingleton.setListener(0, function() print("the shutdown went on") end)
