-- Run with its output checked: the runtime reports collected objects when
-- asked, and its traceback handler prints message and traceback.
KAMOLuaRuntime.reportGC(true)
do KAMOTestObject.new() end
collectgarbage("collect")
KAMOLuaRuntime.reportGC(false)
xpcall(function() error("handled here") end, KAMOLuaRuntime.traceback)
KAMOLuaRuntime.debugCall(function() print("debug call ran") end)
