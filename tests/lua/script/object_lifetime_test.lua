-- Objects live while scripts or native holders keep them, and no longer.
local T = KAMOTestObject

local function collect() collectgarbage("collect") collectgarbage("collect") end

test("an object the script drops and nothing retains goes in the next collection", function()
  collect()
  local base = T.getLiveCount()
  do local o = T.new() check_eq(T.getLiveCount(), base + 1) end
  collect()
  check_eq(T.getLiveCount(), base, "unreferenced object deleted")
end)

test("a natively retained object outlives its userdata and goes with its last release", function()
  collect()
  local base = T.getLiveCount()
  local kept = T.new()
  kept:retain()
  check_eq(kept:getRetainCount(), 1)
  kept:release()
  check_eq(kept:getRetainCount(), 0)
  kept:release()  -- releasing what nobody retains does nothing
  check_eq(T.getLiveCount(), base + 1, "released to 0 before collection: not deleted")
  local holder = T.new()
  holder:holdNatively(kept)
  holder:setWeak(kept)
  local liveBound = KAMOSim.getLuaObjectCount()
  kept = nil
  collect()
  check_eq(T.getLiveCount(), base + 2, "a retained object survives collection")
  check_eq(KAMOSim.getLuaObjectCount(), liveBound - 1, "its userdata is gone")
  check_eq(holder:getWeak(), nil, "weak reference is nil after collection")
  holder:dropNative()
  check_eq(T.getLiveCount(), base + 1, "deleted by its last release")
end)

test("a member lives as long as its holder, natively and on the script side", function()
  local owner = T.new()
  do
    local partner = T.new()
    partner.tag = "partner"
    owner:setPartner(partner)
    check_eq(partner:getRetainCount(), 1)
  end
  collect()
  check_eq(owner:getPartner().tag, "partner", "member kept alive with its script fields")
  local before = T.getLiveCount()
  owner:setPartner(nil)
  collect()
  check_eq(T.getLiveCount(), before - 1, "released member deleted")
end)

test("pin and unpin count in the owner's ref table", function()
  local a, b = T.new(), T.new()
  a:pin(b) a:pin(b)
  check_eq(b:getRetainCount(), 2)
  a:unpin(b)
  check_eq(b:getRetainCount(), 1)
  local ud = b
  check_eq(a:getRefTable()[ud], 1)
  a:unpin(b)
  check_eq(a:getRefTable()[ud], nil)
  check_eq(b:getRetainCount(), 0)
  a:unpin(b)  -- never acquired any more: nothing at all
  check_eq(b:getRetainCount(), 0)
end)

test("a finalizer function runs once", function()
  local ran = 0
  do local o = T.new() o:setFinalizer(function() ran = ran + 1 end) end
  collect()
  check_eq(ran, 1)
end)

test("fields, interface, members table and names", function()
  local o = T.new()
  check_eq(o.nothing, nil)
  o.x = 5
  check_eq(rawget(T.getInterfaceTable(), "x"), nil, "writes land in the member table")
  check_eq(o:getClassName(), "KAMOTestObject")
  check_eq(T.getClassName(), "KAMOTestObject")
  check_eq(T.new(1, 2, 3):getClassName(), "KAMOTestObject", "new ignores its arguments")
  check(o:getClass() == T)
  check(string.find(tostring(o), "^0x%x+ <KAMOTestObject>$") or string.find(tostring(o), "^%w+ <KAMOTestObject>$"), tostring(o))
  o.getClassName = function() return "Renamed" end
  check(string.find(tostring(o), "<Renamed>$"), tostring(o))
  o:setMembers({ y = 1 })
  check_eq(o.x, nil, "old fields dropped")
  check_eq(o.y, 1)
  check_eq(o:add(2, 3), 5, "methods still reachable")
  check_eq(getmetatable(o), o:getRefTable())
end)

test("every class a script can create has the methods every object has", function()
  local base = { "getClass", "getClassName", "getRefTable", "pin", "setFinalizer", "setInterface", "setMembers", "unpin" }
  local created = 0
  for name, class in pairs(_G) do
    if type(class) == "table" and rawget(class, "getInterfaceTable") and rawget(class, "new") then
      local methods = class.getInterfaceTable()
      for _, method in ipairs(base) do check(type(methods[method]) == "function", name .. " lacks " .. method) end
      -- Classes whose instances only the engine makes answer new with nothing.
      local instance
      logged(function() instance = class.new() end)
      if instance then
        check_eq(instance:getClassName(), class.getClassName(), name)
        created = created + 1
      end
    end
  end
  check(created > 50, created .. " classes created")
end)
