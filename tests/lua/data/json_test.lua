-- JSON text to tables and back: the shapes of decoded values, which values
-- encode and how, flags, and text or tables that are refused with a logged
-- reason instead of exhausting the stack.
local support = dofile("data/support.lua")
local J = KAMOJsonParser
local NULL = J.JSON_NULL

check_eq(type(NULL), "userdata")
check_eq(J.JSON_INDENT, 4)
check_eq(J.JSON_COMPACT + J.JSON_ENSURE_ASCII + J.JSON_SORT_KEYS + J.JSON_PRESERVE_ORDER + J.JSON_ENCODE_ANY,
  32 + 64 + 128 + 256 + 512)

-- Compares plain values and nested tables.
local function same(a, b)
  if type(a) ~= "table" or type(b) ~= "table" then return a == b end
  for k, v in pairs(a) do if not same(v, b[k]) then return false end end
  for k in pairs(b) do if a[k] == nil then return false end end
  return true
end

test("decode", function()
  local cases = {
    -- text, expected table
    { "[1, 2, 3] and more", { 1, 2, 3 } },
    { "[1.0, 2]", { 1, 2 } },
    { "[1, null, 3]", { 1, NULL, 3 } },
    { '{"a": null, "b": [true, false], "c": "x\\u00e9"}', { a = NULL, b = { true, false }, c = "x\195\169" } },
    { '  {"k": 1, "k": 2}', { k = 2 } },
    { "[9007199254740993]", { 9007199254740992 } },
    { "[]", {} },
  }
  for _, case in ipairs(cases) do
    local decoded = J.decode(case[1])
    check(same(decoded, case[2]), "decode " .. case[1])
  end
  check_eq(select("#", J.decode(42)), 0, "a number is not text")
end)

test("decode refusals name the place and the fault", function()
  local cases = {
    -- text, line, column, what the library says
    { "42", 1, 2, "'[' or '{' expected" },
    { '"text"', 1, 6, "'[' or '{' expected" },
    { "[1,\n 2,,]", 2, 4, "unexpected token" },
    { "", 1, 0, "'[' or '{' expected" },
    -- Nesting deeper than the library reads is refused, not followed.
    { string.rep("[", 100000), 1, 2049, "maximum parsing depth" },
  }
  for _, case in ipairs(cases) do
    local log, results = support.logged(function() return select("#", J.decode(case[1])) end)
    check_eq(results, 0, case[1]:sub(1, 20))
    local expected = string.format("JSON: text of %d bytes rejected at line %d, column %d: %s", #case[1], case[2],
      case[3], case[4])
    check(log:find(expected, 1, true), "message for " .. case[1]:sub(1, 20) .. ": " .. log)
  end
end)

test("encode", function()
  local mt = setmetatable({}, { __index = function(_, k) if k <= 3 then return k * 10 end end })
  rawset(mt, 1, 10)
  local cases = {
    -- table, flags, expected text
    { {}, nil, "{}" },
    { { 1, 2 }, nil, "[1, 2]" },
    { { 1, 2 }, J.JSON_COMPACT, "[1,2]" },
    { { 1.5, 2 }, nil, "[1.5, 2]" },
    { { 1, 2, nil, 4 }, nil, "[1, 2]" },
    { { 1, NULL, 3 }, nil, "[1]" },
    { { 1, print, 3 }, nil, "[1]" },
    { { 1, a = 2 }, nil, "[1]" },
    { { a = 1, [5] = 2 }, nil, '{"a": 1}' },
    { { x = NULL }, nil, '{"x": null}' },
    { { f = print }, nil, "{}" },
    { { s = "\255" }, nil, "{}" },  -- not UTF-8
    { { ["\255"] = 1 }, nil, "{}" },
    { { 1, "\255", 3 }, nil, "[1]" },
    { { n = 1 / 0, m = 0 / 0, i = 2 ^ 70 }, nil, '{"i": 1.1805916207174113e21}' },
    { { nested = { { a = true } } }, J.JSON_COMPACT, '{"nested":[{"a":true}]}' },
    { mt, nil, "[10]" },  -- read raw: no metamethod runs while a table is written
    { { b = 1, a = 2 }, 4 + 128, '{\n    "a": 2,\n    "b": 1\n}' },
    { { "\195\169" }, J.JSON_ENSURE_ASCII, '["\\u00E9"]' },
  }
  for i, case in ipairs(cases) do check_eq(J.encode(case[1], case[2]), case[3], "case " .. i) end
  -- An __index that grows the table being written is never called.
  local calls = 0
  local grower = setmetatable({ 1, x = 1 }, { __index = function(t, k)
    calls = calls + 1
    if calls < 100000 then
      rawset(t, "k" .. calls, calls)
      return calls
    end
  end })
  check_eq(J.encode(grower, J.JSON_COMPACT), "[1]")
  check_eq(calls, 0)
  grower[1] = nil
  check_eq(J.encode(grower, J.JSON_COMPACT), '{"x":1}')
  check_eq(calls, 0)
  check_eq(select("#", J.encode("text")), 0)
  check_eq(select("#", J.encode()), 0)
end)

test("round trip", function()
  local value = { list = { 1, 2.25, "three", { deep = { true } } }, name = "x", flag = false, none = NULL }
  check(same(J.decode(J.encode(value)), value))
end)

test("tables that cannot be written whole are refused", function()
  local loop = { a = 1 }
  loop.self = loop
  local inner = { 1 }
  local outer = { inner }
  inner[2] = outer
  local deep = {}
  local t = deep
  for _ = 1, 5000 do
    t[1] = {}
    t = t[1]
  end
  -- Shared but not circular: written twice.
  local shared = { 1 }
  check_eq(J.encode({ shared, shared }, J.JSON_COMPACT), "[[1],[1]]")
  local cases = {
    { loop, "a table contains itself" },
    { outer, "a table contains itself" },
    { deep, "tables nested deeper than 2048 levels" },
  }
  for _, case in ipairs(cases) do
    local log, results = support.logged(function() return select("#", J.encode(case[1])) end)
    check_eq(results, 0, case[2])
    check(log:find("JSON: table not written: " .. case[2], 1, true), log)
  end
end)
