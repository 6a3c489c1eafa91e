-- Deriving classes in scripts from factory and singleton classes.

test("a derived factory class gets its own methods and inherits the rest", function()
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
end)

test("extensions chain, and a name that is not a string publishes under \"\"", function()
  KAMOTestObject.extend("Base1", function(interface) function interface:double(x) return x * 2 end end)
  Base1.extend("Derived2", function(interface) function interface:triple(x) return x * 3 end end)
  local d2 = Derived2.new()
  check_eq(d2:triple(2), 6)
  check_eq(d2:double(2), 4)
  KAMOTestObject.extend(42)
  check(_G[""] ~= nil)
  _G[""] = nil
end)

test("replacing a class under its own name keeps the native class behind it", function()
  local original = KAMOTestObject
  KAMOTestObject.extend("KAMOTestObject", function(interface) function interface:hello() return "hi" end end)
  local replaced = KAMOTestObject
  KAMOTestObject = original
  check(replaced ~= original)
  check_eq(replaced.new():hello(), "hi")
end)

test("a derived singleton's global is a userdata whose fields live in the derived table", function()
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
  MySingleton:setListener(3, function() end)
  check(type(KAMOTestSingleton.getListener(3)) == "function", "the derived userdata reaches the singleton")
  check_eq(KAMOLogMgr.getClassName(), "KAMOLogMgr")
end)
