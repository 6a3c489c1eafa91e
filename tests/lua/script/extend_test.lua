-- Deriving classes in scripts from factory and singleton classes.
local seen
KAMOTestObject.extend("Derived", function(interface, class, superInterface, superClass)
  seen = { interface, class, superInterface, superClass }
  function interface:double(x) return self:add(x, x) end
end)
check(Derived and Derived ~= KAMOTestObject)
check(seen[2] == Derived and seen[4] == KAMOTestObject and seen[3] == KAMOTestObject.getInterfaceTable())
check_eq(Derived.getClassName(), "Derived")

local d = Derived.new()
check_eq(d:double(4), 8, "derived methods")
check_eq(d:add(1, 1), 2, "inherited methods")
check_eq(d:getClassName(), "Derived")
check(d:getClass() == Derived)

-- Extensions chain, and a name that is not a string publishes under "".
Derived.extend("Derived2", function(interface) function interface:triple(x) return x * 3 end end)
local d2 = Derived2.new()
check_eq(d2:triple(2), 6)
check_eq(d2:double(2), 4)
KAMOTestObject.extend(42)
check(_G[""] ~= nil)
_G[""] = nil

-- Replacing a class under its own name keeps the native class behind it.
local original = KAMOTestObject
KAMOTestObject.extend("KAMOTestObject", function(interface) function interface:hello() return "hi" end end)
check(KAMOTestObject ~= original)
check_eq(KAMOTestObject.new():hello(), "hi")
KAMOTestObject = original

-- A singleton class: the global becomes a userdata whose fields live in the derived table.
KAMOTestSingleton.extend("MySingleton", function(class, super)
  check(super == KAMOTestSingleton)
  class.answer = 42
end)
check_eq(type(MySingleton), "userdata")
check_eq(MySingleton.answer, 42)
MySingleton.stored = "x"
check_eq(MySingleton.stored, "x")
check_eq(MySingleton.getClassName(), "MySingleton")
check_eq(KAMOTestSingleton.getClassName(), "KAMOTestSingleton")
local called = false
MySingleton:setListener(3, function() called = true end)
check(type(KAMOTestSingleton.getListener(3)) == "function", "the derived userdata reaches the singleton")
check_eq(KAMOLogMgr.getClassName(), "KAMOLogMgr")
