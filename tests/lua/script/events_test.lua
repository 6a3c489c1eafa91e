-- Listeners by event id, on instances and on singletons.
local o = KAMOTestObject.new()
check_eq(o:getListener(7), nil)
local got
local function listener(self, a, b) got = { self, a, b } end
o:setListener(KAMOTestObject.EVENT_TEST, listener)
check(o:getListener(7) == listener)
o:fire(7, "x", 2)
check(got[1] == o and got[2] == "x" and got[3] == 2, "listener called with self first")

o:setListener(7, nil)
check_eq(o:getListener(7), nil)
got = nil
o:fire(7)
check_eq(got, nil)

o:setListener(7, 42)  -- stored, but not a function: never delivered
check_eq(o:getListener(7), nil)
o:fire(7)
local said = logged(function() o:setListener("7", listener) end)  -- ids are numbers
check(said:find("Param type mismatch at position 2: expected a 'number' but got a 'string'", 1, true), said)
check_eq(o:getListener(7), nil)

-- Both call forms of a singleton's class functions.
local f = function() end
KAMOTestSingleton.setListener(1, f)
check(KAMOTestSingleton:getListener(1) == f)
KAMOTestSingleton:setListener(2, f)
check(KAMOTestSingleton.getListener(2) == f)
check_eq(KAMOTestSingleton.getListener("x"), nil)

-- Errors in listeners: contained once a traceback function is set.
o:setListener(7, function() error("listener failed") end)
check_error(function() o:fire(7) end, "listener failed", "unprotected without a traceback function")
local reported
KAMOSim.setTraceback(function(message) reported = message end)
o:fire(7)
check(reported and string.find(reported, "listener failed", 1, true), "reported through the traceback function")
KAMOSim.setTraceback(nil)
