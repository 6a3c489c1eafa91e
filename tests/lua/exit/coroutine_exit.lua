-- os.exit from inside a coroutine, during an update: the coroutine's
-- update is never finished, the process still ends in order.
-- status: 5
-- output: finalized
dofile("exit/write_file.lua")
KAMOSim.setListener(KAMOSim.EVENT_FINALIZE, function() print("finalized") end)
KAMOCoroutine.new():run(function()
  coroutine.yield()
  os.exit(5, true)
end)
for _ = 1, 3 do
  KAMOTestSim.advanceClock(1)
  KAMOTestSim.update()
end
print("never reached")
os.exit(0)
