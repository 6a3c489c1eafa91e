-- Random graphs through serialize and load, compared with the originals; and
-- every chunk, cut off or damaged, loaded without harm. The seed and the
-- counts are fixed, so every run checks the same graphs.
dofile("serializer/graph.lua")
local log = graph.openLog()

local GRAPHS = 2500
local MAX_TABLES = 6
local MAX_ENTRIES = 8
math.randomseed(20240611)
local random = math.random

local specialNumbers = {
  0, -0.0, 1, -1, 0.5, 0.1, 1 / 3, 1 / 0, -1 / 0, 2 ^ 53, 2 ^ 53 + 2, -2 ^ 63, 2 ^ 64, 1e308, -1e308,
  1.7976931348623157e308, 5e-324, 2.2250738585072014e-308, 1e21, 1e-7, 123456789012345678,
}
local specialStrings = {
  "", 'x"] = os.exit() --', "\0", "a\0b", "\n", "\r\n", "\\", '\\"', "]]", "[[", "--", "\226\130\172", "\255\254",
  "KAMODeserializer", "objects [ 0x00000001 ]", "--KAMO END",
}

local function randomNumber()
  local kind = random(4)
  if kind == 1 then return specialNumbers[random(#specialNumbers)] end
  if kind == 2 then return random(-1000, 1000) end
  if kind == 3 then return (random() - 0.5) * 10 ^ random(-30, 30) end
  return (random(2) == 1 and -1 or 1) * math.ldexp(random(), random(-1074, 1024))
end

local function randomString()
  if random(3) == 1 then return specialStrings[random(#specialStrings)] end
  local bytes = {}
  for i = 1, random(0, 12) do bytes[i] = string.char(random(0, 255)) end
  return table.concat(bytes)
end

local function randomScalar()
  local kind = random(4)
  if kind == 1 then return randomNumber() end
  if kind == 2 then return random(2) == 1 end
  if kind == 3 then return 0 / 0 end
  return randomString()
end

-- A graph of up to MAX_TABLES tables and a few objects. Every table and
-- object hangs as a value below the root, so tables used as keys are
-- reachable as values too (as the comparison needs).
local function randomGraph()
  local root = {}
  local refs = { root }
  local tableCount = 1

  local function newObject()
    local object = KAMOTestObject.new()
    object:setValue(randomNumber())
    object:setLabel(randomString())
    if random(3) == 1 then object:setExtra({ randomNumber(), randomString(), inner = { flag = random(2) == 1 } }) end
    object[randomString()] = randomScalar()
    return object
  end

  local function randomValue()
    local kind = random(10)
    if kind <= 5 then return randomScalar() end
    if kind <= 7 and tableCount < MAX_TABLES then
      tableCount = tableCount + 1
      local t = {}
      refs[#refs + 1] = t
      return t
    end
    if kind == 8 then
      local object = newObject()
      refs[#refs + 1] = object
      return object
    end
    return refs[random(#refs)]  -- shared, or a cycle
  end

  local function randomKey()
    local kind = random(6)
    if kind == 1 then return refs[random(#refs)] end
    if kind == 2 then return random(2) == 1 end
    if kind == 3 then
      local n = randomNumber()
      return n == 0 and 0 or n  -- no negative zero: keys do not keep its sign
    end
    if kind == 4 then return random(1, 5) end  -- array part
    return randomString()
  end

  local filled = 0
  while filled < #refs do
    filled = filled + 1
    local target = refs[filled]
    for _ = 1, random(0, MAX_ENTRIES) do
      -- Never overwrite, so every table or object stays reachable as a value.
      local key = randomKey()
      if target[key] == nil and (type(target) == "table" or type(key) == "string") then
        target[key] = randomValue()  -- for an object: its member table
      end
    end
  end
  return root
end

local totalTables = 0
for round = 1, GRAPHS do
  local root = randomGraph()
  local text = KAMOSerializer.serializeToString(root)
  local back = KAMODeserializer.deserializeFromString(text)
  local same, where = graph.same(root, back)
  check(same, "graph " .. round .. ": " .. tostring(where) .. "\n" .. text)
  local _, tables = text:gsub("%] = {},", "")
  totalTables = totalTables + tables

  -- The same chunk cut off, and with a damaged byte: refused or loaded,
  -- never a crash; a cut-off chunk never loads.
  local cut = random(0, #text - 12)
  check_eq(select("#", KAMODeserializer.deserializeFromString(text:sub(1, cut))), 0, "graph " .. round .. " cut")
  local at = random(1, #text)
  KAMODeserializer.deserializeFromString(text:sub(1, at - 1) .. string.char(random(0, 255)) .. text:sub(at + 1))
end
check(totalTables > 5000, "a few thousand tables went through: " .. totalTables)
check(not log.take():find("SERIALIZER: left out", 1, true), "no value was left out")
collectgarbage()
log.close()
