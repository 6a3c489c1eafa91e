-- The finalize listener finds the engine's classes still at work: it can
-- start actions and coroutines, run an update, and serialize.
-- status: 0
-- output: finalize listener done
dofile("exit/write_file.lua")
KAMOTestSim.setClock(1000)
KAMOTestSim.update()
KAMOSim.setListener(KAMOSim.EVENT_FINALIZE, function()
  local ran = {}
  local action = KAMOTestAction.new()
  action:setAutoStop(false)
  action:setListener(KAMOTestAction.EVENT_TEST_UPDATE, function() ran.action = true end)
  action:start()
  KAMOCoroutine.new():run(function() ran.coroutine = true end)
  KAMOTestSim.advanceClock(1)
  KAMOTestSim.update()
  check(ran.action and ran.coroutine, "an update at finalize runs actions and coroutines")
  local text = KAMOSerializer.serializeToString({ saved = "at finalize" })
  check_eq(KAMODeserializer.deserializeFromString(text).saved, "at finalize")
  print("finalize listener done")
end)
