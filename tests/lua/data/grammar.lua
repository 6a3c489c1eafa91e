-- Writes grammar table files (version 1 of the compiled format) from a plain
-- description, and describes one small grammar the parser tests use:
--   <List> ::= <Stmt> <List> | <Stmt>
--   <Stmt> ::= id <Op> <Opt> ';'
--   <Op>   ::= '=' | '=='
--   <Opt>  ::= id |            (empty)
-- with whitespace, block comments /* */, line comments // and a token "#"
-- of a kind no parser knows.
local grammar = {}

local function u16(n) return string.char(n % 256, math.floor(n / 256) % 256) end
local function utf16(text)
  local units = {}
  for i = 1, #text do units[#units + 1] = u16(text:byte(i)) end
  return table.concat(units) .. u16(0)
end

-- Entries: { "b", byte } { "B", bool } { "I", int } { "S", text } { "E" }.
local function entry(e)
  local kind = e[1]
  if kind == "b" then return "b" .. string.char(e[2]) end
  if kind == "B" then return "B" .. string.char(e[2] and 1 or 0) end
  if kind == "I" then return "I" .. u16(e[2]) end
  if kind == "S" then return "S" .. utf16(e[2]) end
  return "E"
end

-- A record: its id letter and its other entries; count overrides the entry
-- count written (to write records that lie about it).
function grammar.record(id, entries, count)
  local parts = { entry({ "b", id:byte() }) }
  for _, e in ipairs(entries) do parts[#parts + 1] = entry(e) end
  return "M" .. u16(count or #parts) .. table.concat(parts)
end

-- The file of a description: header, params, counts, initial states, then
-- symbols, sets, rules, DFA and LALR states. extra records follow, as given.
function grammar.build(g)
  local out = { utf16(g.header or "test grammar") }
  local function add(id, entries) out[#out + 1] = grammar.record(id, entries) end
  if not g.noParams then
    add("P", { { "S", "Test" }, { "S", "1" }, { "S", "tests" }, { "S", "" }, { "B", false }, { "I", g.start or 0 } })
  end
  if not g.noCounts then
    add("T", { { "I", #g.symbols }, { "I", #g.sets }, { "I", #g.rules }, { "I", #g.dfa }, { "I", #g.lalr } })
  end
  add("I", { { "I", g.initialDfa or 0 }, { "I", g.initialLalr or 0 } })
  for i, s in ipairs(g.symbols) do add("S", { { "I", i - 1 }, { "S", s[1] }, { "I", s[2] } }) end
  for i, set in ipairs(g.sets) do add("C", { { "I", i - 1 }, { "S", set } }) end
  for i, r in ipairs(g.rules) do
    local entries = { { "I", i - 1 }, { "I", r[1] }, { "E" } }
    for k = 2, #r do entries[#entries + 1] = { "I", r[k] } end
    add("R", entries)
  end
  for i, d in ipairs(g.dfa) do
    local entries = { { "I", i - 1 }, { "B", d.accept ~= nil }, { "I", d.accept or 0 }, { "E" } }
    for _, edge in ipairs(d) do
      entries[#entries + 1] = { "I", edge[1] }
      entries[#entries + 1] = { "I", edge[2] }
      entries[#entries + 1] = { "E" }
    end
    add("D", entries)
  end
  for i, l in ipairs(g.lalr) do
    local entries = { { "I", i - 1 }, { "E" } }
    for _, a in ipairs(l) do
      entries[#entries + 1] = { "I", a[1] }
      entries[#entries + 1] = { "I", a[2] }
      entries[#entries + 1] = { "I", a[3] }
      entries[#entries + 1] = { "E" }
    end
    add("L", entries)
  end
  for _, extra in ipairs(g.extra or {}) do out[#out + 1] = extra end
  return table.concat(out)
end

local SHIFT, REDUCE, GOTO, ACCEPT = 1, 2, 3, 4
grammar.ID, grammar.EQ, grammar.EQEQ, grammar.SEMI = 6, 7, 8, 9

-- The sample grammar; a fresh copy each call, for tests that break it.
function grammar.sample()
  return {
    start = 10,
    symbols = {
      { "EOF", 3 }, { "Error", 7 }, { "Whitespace", 2 }, { "Comment Start", 4 }, { "Comment End", 5 },
      { "Comment Line", 6 }, { "id", 1 }, { "=", 1 }, { "==", 1 }, { ";", 1 },
      { "List", 0 }, { "Stmt", 0 }, { "Opt", 0 }, { "Op", 0 }, { "#", 9 },
    },
    sets = { " \t\r\n", "abcdefghijklmnopqrstuvwxyz", "=", ";", "/", "*", "#" },
    -- head, then the right-hand side
    rules = { { 10, 11, 10 }, { 10, 11 }, { 11, 6, 13, 12, 9 }, { 13, 7 }, { 13, 8 }, { 12, 6 }, { 12 } },
    dfa = {
      { { 0, 1 }, { 1, 2 }, { 2, 3 }, { 3, 5 }, { 4, 6 }, { 5, 8 }, { 6, 10 } },
      { accept = 2, { 0, 1 } },
      { accept = 6, { 1, 2 } },
      { accept = 7, { 2, 4 } },
      { accept = 8 },
      { accept = 9 },
      { { 5, 7 }, { 4, 9 } },
      { accept = 3 },
      { { 4, 11 } },
      { accept = 5 },
      { accept = 14 },
      { accept = 4 },
    },
    -- symbol, action, target
    lalr = {
      { { 6, SHIFT, 3 }, { 10, GOTO, 1 }, { 11, GOTO, 2 } },
      { { 0, ACCEPT, 0 } },
      { { 6, SHIFT, 3 }, { 0, REDUCE, 1 }, { 10, GOTO, 4 }, { 11, GOTO, 2 } },
      { { 7, SHIFT, 5 }, { 8, SHIFT, 6 }, { 13, GOTO, 7 } },
      { { 0, REDUCE, 0 } },
      { { 6, REDUCE, 3 }, { 9, REDUCE, 3 } },
      { { 6, REDUCE, 4 }, { 9, REDUCE, 4 } },
      { { 6, SHIFT, 8 }, { 9, REDUCE, 6 }, { 12, GOTO, 9 } },
      { { 9, REDUCE, 5 } },
      { { 9, SHIFT, 10 } },
      { { 6, REDUCE, 2 }, { 0, REDUCE, 2 } },
    },
  }
end

return grammar
