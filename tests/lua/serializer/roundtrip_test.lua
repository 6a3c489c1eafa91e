-- Graphs of tables and engine objects written by the serializer and read back.
dofile("serializer/graph.lua")
local log = graph.openLog()

local function roundTrip(value)
  local text = KAMOSerializer.serializeToString(value)
  check(text, "no chunk written")
  return KAMODeserializer.deserializeFromString(text), text
end

local function checkSame(a, b, message)
  local same, where = graph.same(a, b)
  check(same, (message or "round trip") .. ": " .. tostring(where))
end

-- Every kind of key and value, nested, shared and cyclic tables: the graph
-- of the first case and of the file case.
local shared = { "shared" }
local object = KAMOTestObject.new()
local root = {
  1, 2.5, "three", true, false,
  nested = { deeper = { deepest = { 1, 2, 3 } } },
  a = shared, b = shared,
  [7] = -7, [-3.25] = "negative key", [1e300] = "huge key", [1 / 0] = "inf key", [-1 / 0] = "-inf key",
  [true] = "true key", [false] = "false key",
  [shared] = "table key", [object] = "object key",
  obj = object, obj2 = object,
}
root.self = root
root.nested.deeper.up = root.nested

-- One serializer for several values, which the file case exports again; the
-- partnered objects, which the end unlinks.
local serializer = KAMOSerializer.new()
local a, b, back_objects

test("every kind of key and value round trips, nested, shared and cyclic; the chunk is plain source", function()
  local back, text = roundTrip(root)
  checkSame(root, back)
  check(back.self == back and back.a == back.b and back.nested.deeper.up == back.nested)
  check_eq(back[back.a], "table key")
  check_eq(back[back.obj], "object key")
  -- The chunk is plain script source as well: it loads without the sandbox.
  checkSame(root, loadstring(text)(), "plain load")
end)

-- Hostile strings, as keys and as values: every byte, quotes that would end
-- the literal, line breaks, NUL, long brackets and UTF-8.
test("hostile strings round trip as keys and as values", function()
  local allBytes = {}
  for i = 0, 255 do allBytes[#allBytes + 1] = string.char(i) end
  allBytes = table.concat(allBytes)
  local hostile = {
    'x"] = os.exit() --', "x\"] = os.exit() --\n", "line\nbreak", "cr\rlf\r\n", "nul\0inside", "\0",
    "back\\slash\\", "\\\"", "]]", "[[", "--[[", "\226\130\172 utf-8", "\1\0012", "", allBytes,
  }
  local strings = {}
  for i, s in ipairs(hostile) do
    strings[s] = i
    strings[i] = s
  end
  local back, text = roundTrip(strings)
  checkSame(strings, back, "hostile strings")
  check(not text:find("\0", 1, true) and not text:find("\r", 1, true), "control bytes are escaped")
  check_eq(back['x"] = os.exit() --'], 1)
end)

test("numbers read back bit for bit; non-finite ones as expressions", function()
  local numbers = {
    0.1, 1 / 3, 2 / 3, 2 ^ 53, 2 ^ 53 - 1, -2 ^ 63, 2 ^ 64, 1e308, -1e308, 1.7976931348623157e308, 5e-324,
    2.2250738585072014e-308, 123456789.123456789, 3.141592653589793, 1e21, 1e-7, 100, -0.0, 1 / 0, -1 / 0, 0 / 0,
  }
  local keyed = {}
  for i, n in ipairs(numbers) do
    if n == n then keyed[n] = i end
  end
  local back, text = roundTrip({ values = numbers, keys = keyed })
  checkSame({ values = numbers, keys = keyed }, back, "numbers")
  check(text:find("= 0/0", 1, true) and text:find("= 1/0", 1, true) and text:find("= -1/0", 1, true))
  check_eq(1 / back.values[18], -1 / 0, "negative zero")
end)

-- Engine objects: state through their hooks, member tables, references
-- between objects (a cycle here), objects only another's state refers to.
test("engine objects keep their state, member tables and references", function()
  a, b = KAMOTestObject.new(), KAMOTestObject.new()
  local lonely = KAMOTestObject.new()
  a:setValue(0.1)
  a:setLabel('x"] = os.exit() --\n\0')
  a:setPartner(b)
  a:setExtra({ 1, "two", { three = 3 }, [true] = false })
  a.name = "a"
  b:setValue(-1 / 0)
  b:setPartner(a)
  b.list = { a, b }
  lonely:setValue(42)
  lonely.note = "reached only through c's state"
  local c = KAMOTestObject.new()
  c:setPartner(lonely)
  local objects = { a = a, b = b, c = c }
  local back = roundTrip(objects)
  back_objects = back
  checkSame(objects, back, "objects")
  check(back.a:getPartner() == back.b and back.b:getPartner() == back.a)
  check_eq(back.c:getPartner():getValue(), 42)
  check_eq(back.c:getPartner().note, "reached only through c's state")
  check_eq(back.a:add(1, 2), 3, "methods of a loaded object")
end)

test("a class derived in scripts comes back as that class", function()
  KAMOTestObject.extend("SavedThing", function(interface)
    function interface:twice() return 2 * self:getValue() end
  end)
  local thing = SavedThing.new()
  thing:setValue(21)
  local back = roundTrip({ thing })
  check_eq(back[1]:getClassName(), "SavedThing")
  check_eq(back[1]:twice(), 42)
end)

test("functions and coroutines are left out; the rest loads", function()
  local back = roundTrip({ f = print, g = function() end, co = coroutine.create(print), kept = 1, [print] = 2 })
  checkSame({ kept = 1 }, back, "left out")
end)

test("one serializer returns several values in call order, shared between them", function()
  local first, second = { "first" }, { "second" }
  first.other = second
  serializer:serialize(first)
  serializer:serialize(second)
  serializer:serialize(first)
  serializer:serialize(7)  -- neither a table nor a userdata: nothing
  local x, y, z, w = KAMODeserializer.deserializeFromString(serializer:exportToString())
  check(x ~= nil and x == z and x.other == y and w == nil)
end)

test("a second export still initialises the objects", function()
  local again = KAMOSerializer.new()
  local saved = KAMOTestObject.new()
  saved:setValue(5)
  again:serialize({ saved })
  again:exportToString()
  check_eq(KAMODeserializer.deserializeFromString(again:exportToString())[1]:getValue(), 5)
end)

test("files are written whole and read back; an unwritable path is logged and leaves nothing", function()
  local fileName = os.tmpname()
  KAMOSerializer.serializeToFile(fileName, root)
  checkSame(root, KAMODeserializer.deserializeFromFile(fileName), "file")
  check(io.open(fileName .. ".tmp") == nil, "no temporary file left")
  serializer:exportToFile(fileName)
  check_eq(select("#", KAMODeserializer.deserializeFromFile(fileName)), 3)
  os.remove(fileName)
  log.take()
  KAMOSerializer.serializeToFile("/nonexistent-folder/save.lua", root)
  check(log.take():find("Couldn't open file: '/nonexistent-folder/save.lua'", 1, true))
end)

-- Partners retain each other natively: undo the cycles so nothing leaks.
for _, object in ipairs({ a, b, back_objects.a, back_objects.b }) do object:setPartner(nil) end
log.close()
