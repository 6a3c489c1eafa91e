-- An error in the finalize listener is printed with its traceback, the
-- shutdown goes on, and the process ends with 1.
-- status: 1
-- output: finalize_error.lua:9: finalize boom
-- output: stack traceback:
-- output: the shutdown went on
dofile("exit/write_file.lua")
KAMOSim.setListener(KAMOSim.EVENT_FINALIZE, function()
  error("finalize boom")
end)
KAMOTestSingleton.setListener(0, function() print("the shutdown went on") end)
print("script done")
