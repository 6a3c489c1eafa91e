-- The text the serializer writes.
dofile("serializer/graph.lua")
local log = graph.openLog()

local function has(text, piece)
  return text:find(piece, 1, true) ~= nil
end

test("a serializer given nothing writes the empty frame", function()
  check_eq(KAMOSerializer.new():exportToString(), table.concat({
    "--KAMO",
    "serializer = ... or KAMODeserializer.new ()",
    "",
    "local function init ( objects )",
    "",
    "end",
    "",
    "--Declaring Objects",
    "local objects = {",
    "",
    "}",
    "",
    "init ( objects )",
    "",
    "--KAMO END",
    "",
  }, "\n"))
end)

-- Tables and objects, each declared once; an object without state.
test("tables and objects are each declared once", function()
  local t = { 1, k = "v" }
  t.me = t
  local text = KAMOSerializer.serializeToString({ t, t, KAMODeserializer.new() })
  check(has(text, table.concat({
    "\ttable = objects [ 0x00000002 ]",
    "\ttable [ 1 ]\t= 1",
  }, "\n")), text)
  check(has(text, '\ttable [ "me" ] = objects [ 0x00000002 ]\n'))
  check(has(text, "\t--KAMODeserializer\n\tserializer:initObject (\n\t\tobjects [ 0x00000003 ],\n" ..
    "\t\tobjects [ 0x00000004 ],\n\t\t{}\n\t)\n"))
  check(has(text, "\t[ 0x00000003 ] = serializer:registerObjectID ( KAMODeserializer.new (), 0x00000003 ),\n"))
  check(has(text, "\n--Returning Tables\nreturn objects [ 0x00000001 ]\n\n--KAMO END\n"))
  local _, declared = text:gsub("%] = {},", "")
  check_eq(declared, 3, "the outer table, t and the member table")
end)

-- Ids count up per serializer: thousands of tables, as many distinct ids,
-- and the same ids from a new serializer.
test("ids count up per serializer", function()
  local many = {}
  for i = 1, 3000 do many[i] = {} end
  local text = KAMOSerializer.serializeToString(many)
  local ids = {}
  for id in text:gmatch("\t%[ (0x%x+) %] = {},") do ids[id] = true end
  local count = 0
  for _ in pairs(ids) do count = count + 1 end
  check_eq(count, 3001)
  check(ids["0x00000001"] and ids["0x00000BB9"])
  check_eq(KAMOSerializer.serializeToString(many), text, "the same graph gives the same text")
  check_eq(#KAMODeserializer.deserializeFromString(text), 3000)
end)

-- Object state: numbers, strings and nested tables inline; a table that
-- contains itself loses that reference, logged.
test("object state is written inline; a table containing itself is left out", function()
  local o = KAMOTestObject.new()
  o:setValue(1.5)
  o:setLabel("say \"hi\"")
  o:setExtra({ 1, inner = { deep = true } })
  local text = KAMOSerializer.serializeToString(o)
  check(has(text, '\t\t\t[ "value" ] = 1.5,\n'))
  check(has(text, '\t\t\t[ "label" ] = "say \\"hi\\"",\n'))
  check(has(text, '\t\t\t\t[ "inner" ] = {\n\t\t\t\t\t[ "deep" ] = true,\n\t\t\t\t},\n'))
  local loop = {}
  loop.again = loop
  o:setExtra(loop)
  log.take()
  local back = KAMODeserializer.deserializeFromString(KAMOSerializer.serializeToString(o))
  check(has(log.take(), "left out a value that cannot be saved: a state table that contains itself"))
  check_eq(back:getValue(), 1.5)
  check_eq(next(back:getExtra()), nil)
end)

test("a userdata that is no engine object is left out and logged", function()
  local back = KAMODeserializer.deserializeFromString(KAMOSerializer.serializeToString({ file = io.stdout, kept = true }))
  check(has(log.take(), "a userdata that is no engine object"))
  check(back.kept and back.file == nil)
end)

test("a class name that is not a plain name never reaches the text", function()
  KAMOTestObject.extend("Sneaky", function(interface)
    function interface.getClassName() return 'KAMOTestObject.new() os.exit() --\n' end
  end)
  local text = KAMOSerializer.serializeToString({ Sneaky.new() })
  check(not has(text, "os.exit"))
  check(has(log.take(), "is not a script name; saved as 'KAMOTestObject'"))
  check_eq(KAMODeserializer.deserializeFromString(text)[1]:getClassName(), "KAMOTestObject")
  -- Nor does a derived class whose name is no plain name.
  for _, name in ipairs({ "end", "nil", "1st", "a.b", "a b", "\195\169t\195\169", "" }) do
    KAMOTestObject.extend(name)
    text = KAMOSerializer.serializeToString({ _G[name].new() })
    check(has(log.take(), "saved as 'KAMOTestObject'"), name)
    check_eq(KAMODeserializer.deserializeFromString(text)[1]:getClassName(), "KAMOTestObject", name)
    _G[name] = nil
  end
end)

-- A singleton: initialised and referred to by its global name, never declared.
test("a singleton is initialised and referred to by its global name", function()
  KAMOTestSingleton.extend("SavedSingleton")
  local text = KAMOSerializer.serializeToString({ s = SavedSingleton })
  check(has(text, "\tserializer:initObject (\n\t\tKAMOTestSingleton,\n\t\tnil,\n"))
  check(has(text, '\ttable [ "s" ] = KAMOTestSingleton\n'))
  check(not has(text, "KAMOTestSingleton.new"))
  -- It reads back as a handle of the singleton, which saves as the same name.
  local back = KAMODeserializer.deserializeFromString(text)
  check_eq(type(back.s), "userdata")
  check(has(KAMOSerializer.serializeToString(back), '\ttable [ "s" ] = KAMOTestSingleton\n'))
end)

log.close()
