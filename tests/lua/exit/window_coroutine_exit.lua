-- os.exit from inside a coroutine in the window's frame loop.
-- status: 3
-- output: finalized
dofile("exit/write_file.lua")
KAMOSim.setListener(KAMOSim.EVENT_FINALIZE, function() print("finalized") end)
KAMOSim.openWindow("exit from a coroutine", 1024, 768)
KAMOCoroutine.new():run(function()
  for _ = 1, 3 do coroutine.yield() end
  os.exit(3, true)
end)
