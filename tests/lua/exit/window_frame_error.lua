-- An error no script catches in the frame loop (no coroutine, no traceback
-- function) is printed with its traceback and ends the process with 1, in
-- order: scripts still hear of the shutdown.
-- status: 1
-- output: window_frame_error.lua:14: fails in a frame
-- output: stack traceback:
-- output: finalized
dofile("exit/write_file.lua")
KAMOSim.setListener(KAMOSim.EVENT_FINALIZE, function() print("finalized") end)
KAMOSim.openWindow("error in a frame", 1024, 768)
local action = KAMOTestAction.new()
action:setAutoStop(false)
action:setListener(KAMOTestAction.EVENT_TEST_UPDATE, function()
  error("fails in a frame")
end)
action:start()
