-- Loading runs a chunk as data: crafted, cut-off and corrupt chunks are
-- refused with a logged reason, and never reach the script's powers.
dofile("serializer/graph.lua")
local log = graph.openLog()

local function has(text, piece)
  return text:find(piece, 1, true) ~= nil
end

local function crafted(body)
  return "--KAMO\n" .. body .. "\n--KAMO END\n"
end

-- Loads the chunk, which must fail with the reason in the log.
local function refused(chunk, reason, name)
  log.take()
  local results = { KAMODeserializer.deserializeFromString(chunk) }
  check_eq(#results, 0, (name or reason) .. ": nothing loaded")
  local logged = log.take()
  check(has(logged, "DESERIALIZER: could not load 'string': "), "no load failure logged for " .. (name or reason))
  check(has(logged, reason), (name or reason) .. ": logged " .. logged)
end

-- A real chunk, for the cut, line-end and file cases.
local a = KAMOTestObject.new()
a:setValue(3)
a:setLabel("a")
local value = { 1, "two", nested = { a }, [a] = true }
local chunk = KAMOSerializer.serializeToString(value)

test("no global of the script state is reachable", function()
  local escapes = {
    "os.exit(3)", "io.open('/tmp/x', 'w')", "require('os')", "print('x')", "loadstring('return 1')",
    "dofile('x')", "getfenv(0)", "setfenv(1, {})", "debug.getinfo(1)", "_G.os.exit(3)", "rawget({}, 1)",
    "collectgarbage()", "string.rep('x', 3)", "KAMOSerializer.serializeToFile('/tmp/x', {})",
    "KAMODeserializer.deserializeFromFile('/tmp/x')", "KAMOLogMgr.openFile('/tmp/x')",
  }
  for _, code in ipairs(escapes) do refused(crafted(code), "attempt to", code) end
end)

-- Objects made by the chunk show no methods while it runs, so their classes
-- and interfaces are out of reach; the reader shows only its two methods.
test("objects made by the chunk show no methods while it runs; no script table is reachable", function()
  refused(crafted("local o = KAMOTestObject.new() o:getClass().extend('Pwned')"), "(a nil value)")
  check_eq(rawget(_G, "Pwned"), nil)
  refused(crafted("serializer = ... serializer:getClass()"), "(a nil value)")
  refused(crafted("local o = KAMOTestObject.new() o:setFinalizer(function() end)"), "(a nil value)")
  refused(crafted("KAMOTestSingleton.extend('Pwned')"), "attempt to index global 'KAMOTestSingleton'")
  -- Only engine classes: a script table that looks like one is not reachable.
  Impostor = { new = function() os.exit(9) end, getInterfaceTable = function() end }
  refused(crafted("return Impostor.new ()"), "attempt to index global 'Impostor' (a nil value)")
  Impostor = nil
  -- After a good load the same objects have their methods.
  local o = KAMODeserializer.deserializeFromString(crafted("return KAMOTestObject.new ()"))
  check_eq(o:add(2, 3), 5)
end)

test("the values must be data: no functions anywhere in them", function()
  refused(crafted("return function() end"), "the data holds a function")
  refused(crafted("return { 1, { f = function() end } }"), "the data holds a function")
  refused(crafted("return { [function() end] = 1 }"), "the data holds a function")
  refused(crafted("local o = KAMOTestObject.new () o.onClick = function() end return { o }"),
    "the data holds a function")
  refused(crafted("local o = KAMOTestObject.new () o.later = function() end"), "the data holds a function",
    "a function hidden in an object's members")
end)

-- A chunk that runs on and on is stopped.
test("a chunk that runs on and on is stopped; the script's hook is back afterwards", function()
  refused(crafted("while true do end"), "runs too long")
  refused(crafted("local t = {} for i = 1, 1e9 do t[i] = i end"), "runs too long")
  refused(crafted("local function f() return f() end f()"), "runs too long")
  -- A hook set by the script is back afterwards.
  local function hook() end
  debug.sethook(hook, "", 1000000)
  refused(crafted("while true do end"), "runs too long")
  local current, mask, count = debug.gethook()
  check(current == hook and count == 1000000, "the script's hook is restored")
  debug.sethook()
end)

-- Strings have no methods while a chunk runs, so no string function can run
-- long or take much memory; the format needs none. Nor do values of any other
-- type a script gave a metatable. All of them are back afterwards, after a
-- refused chunk as well.
test("strings and other values have no methods while a chunk runs; all are back afterwards", function()
  local stringMetatable = getmetatable("")
  refused(crafted("return (('a'):rep(3000)):find(('a-'):rep(4)..'b')"), "attempt to index a string value")
  refused(crafted("return ('x'):rep(2^30)"), "attempt to index a string value")
  refused(crafted("return #('x'):rep(10)"), "attempt to index a string value")
  local escape = { __index = function() os.exit(9) end, __call = function() os.exit(9) end }
  debug.setmetatable(0, escape)
  debug.setmetatable(nil, escape)
  debug.setmetatable(print, escape)
  refused(crafted("return (1).x"), "attempt to index a number value")
  refused(crafted("local x return x.y"), "attempt to index local 'x' (a nil value)")
  refused(crafted("local f = function () end f.x ()"), "attempt to index local 'f'")
  check(getmetatable(0) == escape and getmetatable(print) == escape, "metatables are back")
  debug.setmetatable(0, nil)
  debug.setmetatable(nil, nil)
  debug.setmetatable(print, nil)
  check(graph.same({ "text" }, KAMODeserializer.deserializeFromString(KAMOSerializer.serializeToString({ "text" }))))
  check(getmetatable("") == stringMetatable and ("ab"):rep(2) == "abab", "string methods are back")
  check(collectgarbage("isrunning"), "the collector runs again")
end)

-- A load's memory is bounded: past the bound, a logged refusal.
test("a load's memory and time are bounded", function()
  local concat16 = ("s .. "):rep(15) .. "s"
  refused(crafted("local s = 'x' for i = 1, 8 do s = " .. concat16 .. " end"),
    "the data needs more memory than a load may take (256 MiB)")
  -- A step that takes long (comparing two long strings) is stopped by time.
  refused(crafted("local s = 'x' for i = 1, 24 do s = s .. s end local a, b = s .. 'a', s .. 'b' while a < b do end"),
    "runs too long")
end)

-- A state handed to initObject is checked like the results, whether a chunk
-- or a script hands it over; so are the members given to a singleton.
test("a state handed to initObject is checked like the results", function()
  local function initObject(body)
    return crafted("serializer = ... local o = KAMOTestObject.new () " .. body)
  end
  refused(initObject("serializer:initObject ( o, nil, { extra = { f = function () end } } )"),
    "the data holds a function", "a function in a state")
  refused(initObject("serializer:initObject ( o, nil, { extra = { serializer } } )"), "the data holds a function",
    "the reader in a state")
  refused(initObject("serializer:initObject ( KAMOTestSingleton, { f = function () end }, {} )"),
    "the data holds a function", "a function in a singleton's members")
  local target = KAMOTestObject.new()
  local reader = KAMODeserializer.new()
  check_error(function() reader:initObject(target, nil, { extra = { io.stdout } }) end,
    "the data holds a userdata that is no engine object")
  check_error(function() reader:initObject(target, nil, { extra = { [print] = 1 } }) end, "the data holds a function")
  check_eq(target:getExtra(), nil, "a refused state changes nothing")
  reader:initObject(target, nil, { extra = { 1, { KAMOTestObject.new() } } })
  check_eq(target:getExtra()[1], 1)
  -- Walking states counts against the step bound: a chunk that hands one
  -- large table over and over is stopped.
  refused(initObject("local big = {} for i = 1, 2e5 do big[i] = i end " ..
    "for i = 1, 1e4 do serializer:initObject ( o, nil, { extra = big } ) end"), "runs too long", "states walked again")
end)

test("only source text with the first and last lines loads", function()
  refused(string.dump(function() return {} end), 'the first line is not "--KAMO"', "bytecode")
  refused("return {}", 'the first line is not "--KAMO"')
  refused("", 'the first line is not "--KAMO"')
  refused("--KAMOX\nreturn {}\n--KAMO END\n", 'the first line is not "--KAMO"')
  refused(crafted("return {") , "expected", "a syntax error")
  refused(crafted("\0\1\2\255garbage"), "unexpected symbol", "garbage")
  refused(crafted("local x = {} + 1"), "attempt to perform arithmetic")
end)

-- Every cut of a real chunk is refused; the whole chunk loads.
test("every cut of a real chunk is refused; the whole chunk loads, with any line ends or reader name", function()
  for length = 0, #chunk - 1 do
    if chunk:sub(length + 1):find("[^\r\n]") then
      refused(chunk:sub(1, length), length < 6 and "first line" or "cut off", "cut at " .. length)
    end
  end
  check(graph.same(value, KAMODeserializer.deserializeFromString(chunk)))
  -- Line ends changed on the way still load.
  check(graph.same(value, KAMODeserializer.deserializeFromString((chunk:gsub("\n", "\r\n")))))

  -- The text the game stores, with the serializer class on the reader line, loads too.
  check(graph.same(value, KAMODeserializer.deserializeFromString((chunk:gsub("KAMODeserializer", "KAMOSerializer")))))
end)

test("files that are missing, or cut off, load nothing and are logged", function()
  log.take()
  check_eq(select("#", KAMODeserializer.deserializeFromFile("/nonexistent/save.lua")), 0)
  check(has(log.take(), "could not load '/nonexistent/save.lua': the file cannot be opened"))
  local fileName = os.tmpname()
  local f = assert(io.open(fileName, "wb"))
  f:write(chunk:sub(1, math.floor(#chunk / 2)))
  f:close()
  check_eq(select("#", KAMODeserializer.deserializeFromFile(fileName)), 0)
  check(has(log.take(), "the data is cut off"))
  os.remove(fileName)
end)

log.close()
