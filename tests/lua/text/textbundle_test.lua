-- Message catalogues made by msgfmt in both byte orders: lookups, plural
-- forms, the header entry, loads from files and data buffers, and
-- catalogues that are refused with the reason logged.
local support = dofile("data/support.lua")
local dir, cleanup = support.sandbox()

support.write(dir .. "pl.po", [[
msgid ""
msgstr "Content-Type: text/plain; charset=UTF-8\n"

msgid "Hello"
msgstr "Cześć"

msgid "Open the chest"
msgstr "Otwórz skrzynię"

msgid "apple"
msgid_plural "apples"
msgstr[0] "jabłko"
msgstr[1] "jabłka"
]])
support.shell(dir, "msgfmt --endianness=little -o little.mo pl.po && msgfmt --endianness=big -o big.mo pl.po")
local catalogues = { little = support.read(dir .. "little.mo"), big = support.read(dir .. "big.mo") }

local function bundleOf(bytes)
  local buffer = KAMODataBuffer.new()
  buffer:setString(bytes)
  local bundle = KAMOTextBundle.new()
  return bundle, bundle:load(buffer)
end

local function lookup(bundle, key) return { bundle:lookup(key) } end

test("lookups in both byte orders", function()
  for order, bytes in pairs(catalogues) do
    local bundle, loaded = bundleOf(bytes)
    check(loaded, order)
    local cases = {
      -- key, translation or the key, found
      { "Hello", "Cześć", true },
      { "Open the chest", "Otwórz skrzynię", true },
      { "apple", "jabłko", true },  -- the first form of a plural entry
      { "apples", "apples", false },
      { "Hel", "Hel", false },  -- a prefix of an id
      { "missing", "missing", false },
    }
    for _, case in ipairs(cases) do
      local result = lookup(bundle, case[1])
      check_eq(result[1], case[2], order .. " " .. case[1])
      check_eq(result[2], case[3], order .. " " .. case[1])
    end
    local header = lookup(bundle, "")
    check(header[2] and header[1]:find("charset=UTF-8", 1, true), order .. ": the header entry")
  end
end)

test("load sources", function()
  local bundle = KAMOTextBundle.new()
  check(bundle:load("big.mo"))
  check_eq(bundle:lookup("Hello"), "Cześć")
  check_eq(select("#", bundle:lookup(nil)), 1)
  check_eq(bundle:lookup(nil), nil)
  check_eq(bundle:load(42), false)
  check_eq(lookup(bundle, "Hello")[2], false, "a failed load empties the bundle")

  -- The bundle keeps its own copy of a buffer's bytes.
  local buffer = KAMODataBuffer.new()
  buffer:setString(catalogues.little)
  check(bundle:load(buffer))
  buffer:clear()
  buffer = nil
  collectgarbage()
  check_eq(bundle:lookup("apple"), "jabłko")

  local log, loaded = support.logged(function() return bundle:load("missing.mo") end)
  check_eq(loaded, false)
  check(log:find("TEXTBUNDLE: 'missing.mo' is not a usable message catalogue: it cannot be read", 1, true), log)
  check_eq(lookup(bundle, "apple")[2], false)
end)

-- The word at a byte offset, and the catalogue with one word replaced, in
-- the catalogue's own byte order.
local function word(bytes, offset, big)
  local b1, b2, b3, b4 = bytes:byte(offset + 1, offset + 4)
  if big then return ((b1 * 256 + b2) * 256 + b3) * 256 + b4 end
  return ((b4 * 256 + b3) * 256 + b2) * 256 + b1
end
local function withWord(bytes, offset, value, big)
  local b = {}
  for i = 0, 3 do b[i + 1] = math.floor(value / 256 ^ i) % 256 end
  local packed = big and string.char(b[4], b[3], b[2], b[1]) or string.char(b[1], b[2], b[3], b[4])
  return bytes:sub(1, offset) .. packed .. bytes:sub(offset + 5)
end

test("refused catalogues", function()
  for order, bytes in pairs(catalogues) do
    local big = order == "big"
    local hashSize, hashTable = word(bytes, 20, big), word(bytes, 24, big)
    local firstSlot
    for slot = 0, hashSize - 1 do
      if word(bytes, hashTable + slot * 4, big) ~= 0 then
        firstSlot = slot
        break
      end
    end
    local idTable = word(bytes, 12, big)
    local lastString = 0
    for i = 0, word(bytes, 8, big) - 1 do
      lastString = math.max(lastString, word(bytes, word(bytes, 16, big) + i * 8 + 4, big))
    end
    local cases = {
      -- bytes, the fault logged
      { "", "shorter than a catalogue's header" },
      { bytes:sub(1, 27), "shorter than a catalogue's header" },
      { "\0\0\0\0" .. bytes:sub(5), "not a catalogue's magic number" },
      { withWord(bytes, 20, 0, big), "its hash table has no slots" },
      { withWord(bytes, 20, 2, big), "a hash table of 2 slots cannot be searched" },
      { withWord(bytes, 24, #bytes - 4, big), "its hash table lies past its end" },
      { withWord(bytes, 20, 0x40000000, big), "its hash table lies past its end" },
      { withWord(bytes, hashTable + firstSlot * 4, 0x7FFFFFFF, big), "hash slot " .. firstSlot },
      { withWord(bytes, idTable + 4, #bytes, big), "names a message outside it" },
      { withWord(bytes, 12, 0xFFFFFFF0, big), "names a message outside it" },
      -- A string whose end lies past the catalogue's.
      { bytes:sub(1, lastString + 2), "names a message outside it" },
    }
    for i, case in ipairs(cases) do
      local log, bundle, loaded = support.logged(bundleOf, case[1])
      check_eq(loaded, false, order .. " case " .. i)
      check(log:find("TEXTBUNDLE: 'data buffer' is not a usable message catalogue: ", 1, true)
        and log:find(case[2], 1, true), order .. " case " .. i .. ": " .. log)
      check_eq(lookup(bundle, "Hello")[2], false)
    end
  end
end)

cleanup()
