-- Listeners by event id, on instances and on singletons.
local function recorder()
  local calls = {}
  return calls, function(self, a, b) calls[#calls + 1] = { self, a, b } end
end

test("a listener gets self first, then the fired values", function()
  local o = KAMOTestObject.new()
  check_eq(o:getListener(7), nil)
  local calls, listener = recorder()
  o:setListener(KAMOTestObject.EVENT_TEST, listener)
  check(o:getListener(7) == listener)
  o:fire(7, "x", 2)
  check(calls[1][1] == o and calls[1][2] == "x" and calls[1][3] == 2, "listener called with self first")
end)

test("a cleared listener, or one that is no function, is never called", function()
  local o = KAMOTestObject.new()
  local calls, listener = recorder()
  o:setListener(7, listener)
  o:setListener(7, nil)
  check_eq(o:getListener(7), nil)
  o:fire(7)
  o:setListener(7, 42)  -- stored, but not a function: never delivered
  check_eq(o:getListener(7), nil)
  o:fire(7)
  check_eq(#calls, 0)
end)

test("event ids are numbers", function()
  local o = KAMOTestObject.new()
  local _, listener = recorder()
  local said = logged(function() o:setListener("7", listener) end)
  check(said:find("Param type mismatch at position 2: expected a 'number' but got a 'string'", 1, true), said)
  check_eq(o:getListener(7), nil)
end)

test("a singleton's class functions take both call forms", function()
  local f = function() end
  KAMOTestSingleton.setListener(1, f)
  check(KAMOTestSingleton:getListener(1) == f)
  KAMOTestSingleton:setListener(2, f)
  check(KAMOTestSingleton.getListener(2) == f)
  check_eq(KAMOTestSingleton.getListener("x"), nil)
end)

test("a listener's error is contained once a traceback function is set", function()
  local o = KAMOTestObject.new()
  o:setListener(7, function() error("listener failed") end)
  check_error(function() o:fire(7) end, "listener failed", "unprotected without a traceback function")
  local reported
  KAMOSim.setTraceback(function(message) reported = message end)
  o:fire(7)
  KAMOSim.setTraceback(nil)
  check(reported and string.find(reported, "listener failed", 1, true), "reported through the traceback function")
end)
