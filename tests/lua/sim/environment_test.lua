-- The environment record: probed facts, values, the change listener, GUIDs.
local E = KAMOEnvironment

test("the probed facts and constants", function()
  check_eq(E.getClassName(), "KAMOEnvironment")
  check_eq(E.osBrand, "Linux")
  check_eq(E.osBrand, E.OS_BRAND_LINUX)
  check(string.find(E.osVersion, "^Linux "), E.osVersion)
  check(string.find(E.udid, "^%x%x%x%x%x%x%x%x%x%x%x%x$") and E.udid == E.udid:upper(), E.udid)
  check(type(E.documentDirectory) == "string" and #E.documentDirectory > 0)
  check_eq(E.EVENT_VALUE_CHANGED, 0)
  check_eq(E.CONNECTION_TYPE_WWAN, 2)
  check_eq(E.getMACAddress(), "000000000000")
end)

test("a value set under a string key is kept and heard by the listener", function()
  check_eq(E.getListener(E.EVENT_VALUE_CHANGED), nil)
  local heard = {}
  E.setListener(E.EVENT_VALUE_CHANGED, function(key, value) heard[#heard + 1] = { key, value } end)
  check(type(E:getListener(0)) == "function", "both call forms")
  E.setValue("answer", 5)
  E.setValue(7, "ignored")
  E.setListener(0, nil)
  check_eq(E.answer, 5)
  check_eq(#heard, 1, "a non-string key is ignored")
  check(heard[1][1] == "answer" and heard[1][2] == 5)
end)

test("GUIDs are version-4 and differ", function()
  local a, b = E.generateGUID(), E.generateGUID()
  check_eq(#a, 36)
  check(a ~= b, "two GUIDs differ")
  check(string.find(a, "^%x+%-%x+%-4%x+%-[89ab]%x+%-%x+$"), a)
end)
