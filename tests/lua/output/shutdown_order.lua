-- Run with its output checked: singletons hear about shutdown while the
-- script state is still open and logging still works; objects left over are
-- deleted when the runtime closes the state.
local o = KAMOTestObject.new()
KAMOTestSingleton.setListener(0, function()
  print("listener at shutdown")
  o:add()  -- logs a mismatch: the log manager is still there
end)
Leftover = KAMOTestObject.new()
Leftover:retain()
Leftover:release()
print("script done")
