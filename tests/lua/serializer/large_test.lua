-- Graphs too large for one script function (more than 65,536 constants,
-- more values than one return list holds): the chunk comes in parts and
-- loads back whole. What no split can carry is refused when writing, and
-- nothing is written.
dofile("serializer/graph.lua")
local log = graph.openLog()

local function has(text, piece)
  return text:find(piece, 1, true) ~= nil
end

-- Serializes the serializer's values, loads them back; the texts and the values.
local function roundTrip(serializer)
  local text = serializer:exportToString()
  check(text, "no chunk written")
  return text, { KAMODeserializer.deserializeFromString(text) }
end

local function single(value)
  local serializer = KAMOSerializer.new()
  serializer:serialize(value)
  return serializer
end

test("200,000 string keys in one table span parts and load back", function()
  local keys = {}
  for i = 1, 200000 do keys["key" .. i] = i end
  local text, back = roundTrip(single(keys))
  check(has(text, "parts [ 3 ] = function ( objects )"), "the table's entries span parts")
  check(back[1], "the keys load back")
  local count = 0
  for key, value in pairs(back[1]) do
    count = count + 1
    if keys[key] ~= value then check_eq(value, keys[key], key) break end
  end
  check_eq(count, 200000)
  keys, back = nil, nil
end)

test("200,000 tables, one shared and one cycle through the list, load back", function()
  local tables = {}
  for i = 1, 200000 do tables[i] = {} end
  tables[1] = tables[200000]
  tables[2][1] = tables
  local text, back = roundTrip(single(tables))
  check(graph.same(tables, back[1]))
  check(back[1][1] == back[1][200000] and back[1][2][1] == back[1])
  tables, back = nil, nil
end)

-- Thousands of objects referring to each other, and more returned values
-- than one return list holds, in order, a singleton among them.
test("thousands of objects referring to each other, and more values than one return list holds", function()
  local objects = {}
  for i = 1, 5000 do
    objects[i] = KAMOTestObject.new()
    objects[i]:setValue(i)
    objects[i]:setLabel("object " .. i)
  end
  for i = 1, 5000 do objects[i]:setPartner(objects[i % 5000 + 1]) end
  local serializer = KAMOSerializer.new()
  for i = 1, 300 do serializer:serialize(objects[i]) end
  serializer:serialize(KAMOTestSingleton)
  serializer:serialize(objects)
  local text, back = roundTrip(serializer)
  check_eq(#back, 302)
  for i = 1, 300 do check(back[i] == back[302][i], "returned in order") end
  check(graph.same(objects, back[302]))
  check_eq(back[302][5000]:getPartner(), back[302][1])
  check_eq(back[302][4999]:getLabel(), "object 4999")
  -- Loaded partners retain each other natively: undo the cycles.
  for _, list in ipairs({ objects, back[302] }) do
    for _, object in ipairs(list) do object:setPartner(nil) end
  end
end)

-- State tables nest as deep as the script engine parses; deeper ones are
-- left out, logged, and the rest loads.
test("state tables nest as deep as the script engine parses; deeper ones are left out", function()
  local function nested(depth)
    local root = { level = 1 }
    local current = root
    for level = 2, depth do
      current[1.5] = { level = level }  -- a key that takes a slot of its own
      current = current[1.5]
    end
    return root
  end
  local deep = KAMOTestObject.new()
  log.take()
  deep:setExtra(nested(124))
  local back = KAMODeserializer.deserializeFromString(KAMOSerializer.serializeToString({ deep }))
  check(graph.same({ deep }, back))
  check_eq(log.take(), "")
  deep:setExtra(nested(1000))
  back = KAMODeserializer.deserializeFromString(KAMOSerializer.serializeToString({ deep }))
  check(has(log.take(), "a state table nested too deep"))
  check_eq(back[1]:getExtra()[1.5].level, 2)
end)

-- One object whose state alone is more than a function holds: nothing is
-- written, and a file written before stays as it was.
test("one object whose state is more than a function holds writes nothing", function()
  local huge = {}
  for i = 1, 60000 do huge["value" .. i] = i end
  local crowded = KAMOTestObject.new()
  crowded:setExtra(huge)
  log.take()
  check_eq(select("#", KAMOSerializer.serializeToString({ crowded })), 0)
  check(has(log.take(), "SERIALIZER: wrote nothing: the state of one object holds too many values"))
  local fileName = os.tmpname()
  KAMOSerializer.serializeToFile(fileName, { kept = true })
  KAMOSerializer.serializeToFile(fileName, { crowded })
  check(has(log.take(), "wrote nothing"))
  check_eq(KAMODeserializer.deserializeFromFile(fileName).kept, true)
  check(io.open(fileName .. ".tmp") == nil, "no temporary file left")
  os.remove(fileName)
end)

test("more values than the script stack returns are refused", function()
  local serializer = KAMOSerializer.new()
  for i = 1, 8001 do serializer:serialize({}) end
  check_eq(select("#", serializer:exportToString()), 0)
  check(has(log.take(), "wrote nothing: too many values were serialized"))
end)

log.close()
