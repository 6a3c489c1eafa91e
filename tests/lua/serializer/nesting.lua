-- Run by nesting_test.lua in a child process: a class whose getClassName
-- serializes its object again, so the serializer and the script call each
-- other without end; KAMO_CASE "reported" sets a traceback function first.
-- A run that ends normally prints "the serializer came back".
local reported = {}
if os.getenv("KAMO_CASE") == "reported" then
  KAMOSim.setTraceback(function(message) reported[#reported + 1] = message end)
end
KAMOTestObject.extend("Recursive", function(interface)
  function interface.getClassName(self)
    KAMOSerializer.serializeToString({ self })
    return "Recursive"
  end
end)

local ok, result = pcall(KAMOSerializer.serializeToString, { Recursive.new() })
if os.getenv("KAMO_CASE") == "reported" then
  check(ok, tostring(result))
  check_eq(#reported, 1, "the innermost call reported the overflow")
  check(reported[1]:find("C stack overflow", 1, true), reported[1])
  check(result:find("Recursive", 1, true), "the outer calls went on with the class name")
else
  check(not ok, "the overflow raised an error")
  check(tostring(result):find("C stack overflow", 1, true), tostring(result))
end
print("the serializer came back")
