-- The table-driven parser over a small grammar written at test time: the
-- tree as traverse reports it, the lexer's rules, comments, and grammar
-- tables or inputs that are refused with the reason logged.
local support = dofile("data/support.lua")
local grammar = dofile("data/grammar.lua")
local dir, cleanup = support.sandbox()

local function writeGrammar(name, g)
  support.write(dir .. name, type(g) == "string" and g or grammar.build(g))
  return name
end
writeGrammar("sample.cgt", grammar.sample())

-- A parser with the sample grammar whose walk is written to a list.
local function parserWithLog()
  local p = KAMOParser.new()
  p:loadRules("sample.cgt")
  local log = {}
  p:setCallbacks(function(id, line, name) log[#log + 1] = string.format("(%s%d@%d", name, id, line) end,
    function(id) log[#log + 1] = ")" .. id end,
    function(id, line, text) log[#log + 1] = string.format("%s:%d@%d", text, id, line) end)
  return p, log
end

local function walk(text)
  local p, log = parserWithLog()
  p:loadString(text)
  p:traverse()
  return table.concat(log, " ")
end

test("trees", function()
  local cases = {
    -- input, the walk
    { "a = b;", "(List1@1 (Stmt2@1 a:6@1 (Op3@1 =:7@1 )3 (Opt5@1 b:6@1 )5 ;:9@1 )2 )1" },
    -- An empty rule: a placeholder child with the lookahead's text.
    { "a = ;", "(List1@1 (Stmt2@1 a:6@1 (Op3@1 =:7@1 )3 (Opt6@1 ;:0@1 )6 ;:9@1 )2 )1" },
    -- Longest match, and lines counted from 1.
    { "\n\nx == y;", "(List1@3 (Stmt2@3 x:6@3 (Op4@3 ==:8@3 )4 (Opt5@3 y:6@3 )5 ;:9@3 )2 )1" },
    { "a=;\nb=;", "(List0@1 (Stmt2@1 a:6@1 (Op3@1 =:7@1 )3 (Opt6@1 ;:0@1 )6 ;:9@1 )2 " ..
      "(List1@2 (Stmt2@2 b:6@2 (Op3@2 =:7@2 )3 (Opt6@2 ;:0@2 )6 ;:9@2 )2 )1 )0" },
    -- Comments: block comments do not nest; line comments end at a newline.
    { "/* x /* y */ a=b; // c = d;\n", "(List1@1 (Stmt2@1 a:6@1 (Op3@1 =:7@1 )3 (Opt5@1 b:6@1 )5 ;:9@1 )2 )1" },
    -- No tree: a syntax error, a byte that starts no token, empty input, a
    -- zero byte (every byte of the string is parsed).
    { "a = = b;", "" }, { "a ? b;", "" }, { "", "" }, { "  \n ", "" }, { "a=b;\0c=d;", "" }, { "a=b", "" },
  }
  for _, case in ipairs(cases) do check_eq(walk(case[1]), case[2], string.format("%q", case[1])) end
end)

test("parse faults are logged", function()
  local cases = {
    { "*/ a=b;", "a block-comment end outside a comment at line 1" },
    { "/* /* */ */ a=b;", "a block-comment end outside a comment at line 1" },
    { "a=b;\n# c=d;", "a token of unknown kind 9 at line 2" },
    { "a=b; /* open", "the input ends inside a block comment" },
  }
  for _, case in ipairs(cases) do
    local log, tree = support.logged(walk, case[1])
    check_eq(tree, "", case[1])
    check(log:find("PARSER: parse of a string stopped: " .. case[2], 1, true), log)
  end
end)

test("files and callbacks", function()
  support.write(dir .. "input.txt", "a = b;\n")
  local p, log = parserWithLog()
  p:loadFile("input.txt")
  p:traverse()
  check_eq(#log, 12)
  local text = support.logged(function() p:loadFile("missing.txt") end)
  check(text:find("File not found: " .. dir .. "missing.txt", 1, true), text)
  -- A missing file changes nothing.
  for k in pairs(log) do log[k] = nil end
  p:traverse()
  check_eq(#log, 12)

  -- No callbacks: nothing is called; without a tree, neither.
  p:setCallbacks()
  p:traverse()
  local q = KAMOParser.new()
  q:loadString("a=b;")  -- no rules yet: no tree
  local called = false
  q:setCallbacks(function() called = true end, nil, function() called = true end)
  q:traverse()
  check_eq(called, false)

  -- A callback that parses anew keeps the walk on the tree it started.
  local r, rlog = parserWithLog()
  r:loadString("a=b;")
  local terminals = 0
  r:setCallbacks(nil, nil, function()
    terminals = terminals + 1
    r:loadString("x=y;z=;")
  end)
  r:traverse()
  check_eq(terminals, 4)
  check_eq(#rlog, 0)
end)

test("deep trees are walked and freed without recursion", function()
  local p = KAMOParser.new()
  p:loadRules("sample.cgt")
  local depth, deepest, terminals = 0, 0, 0
  p:setCallbacks(function()
    depth = depth + 1
    deepest = math.max(deepest, depth)
  end, function() depth = depth - 1 end, function() terminals = terminals + 1 end)
  p:loadString(string.rep("a=b;", 50000))
  p:traverse()
  check_eq(terminals, 200000)
  check_eq(deepest, 50002)  -- 50000 lists, a statement, its operator
  p:loadString("a=b;")  -- the deep tree is freed here
  p = nil
  collectgarbage()
end)

test("grammar tables that do not fit are refused", function()
  local SHIFT, REDUCE = 1, 2
  local function variant(change)
    local g = grammar.sample()
    change(g)
    return g
  end
  local cases = {
    -- table file, fault
    { variant(function(g) g.noCounts = true end), "a symbol record comes before the table counts" },
    { variant(function(g) g.extra = { grammar.record("S", { { "I", 40 }, { "S", "x" }, { "I", 1 } }) } end),
      "symbol 40 is past the 15 of its table" },
    { variant(function(g) g.extra = { grammar.record("L", { { "I", 11 }, { "E" } }) } end),
      "LALR state 11 is past the 11 of its table" },
    { variant(function(g) g.extra = { grammar.record("R", { { "I", 0 }, { "I", 10 } }) } end),
      "rule 0 has too few entries" },
    { variant(function(g) g.dfa[3][1][2] = 50 end), "DFA target 50 is past the 12 of its table" },
    { variant(function(g) g.dfa[1][1][1] = 9 end), "character set 9 is past the 7 of its table" },
    { variant(function(g) g.dfa[2].accept = 20 end), "accepted symbol 20 is past the 15 of its table" },
    { variant(function(g) g.lalr[1][1] = { 6, SHIFT, 30 } end), "LALR target 30 is past the 11 of its table" },
    { variant(function(g) g.lalr[1][1] = { 6, REDUCE, 7 } end), "reduced rule 7 is past the 7 of its table" },
    { variant(function(g) g.lalr[1][1] = { 60, SHIFT, 3 } end), "action symbol 60 is past the 15 of its table" },
    { variant(function(g) g.rules[1][3] = 99 end), "rule symbol 99 is past the 15 of its table" },
    { variant(function(g) g.start = 15 end), "start symbol 15 is past the 15 of its table" },
    { variant(function(g) g.initialDfa = 12 end), "initial DFA state 12 is past the 12 of its table" },
    { variant(function(g) g.extra = { grammar.record("T", { { "I", 1 }, { "I", 1 }, { "I", 1 }, { "I", 1 }, { "I", 1 } }) } end),
      "the table counts come twice" },
    { "h\0\0\0" .. grammar.record("T", { { "I", 60000 }, { "I", 1 }, { "I", 1 }, { "I", 1 }, { "I", 1 } }),
      "the table counts are larger than the file" },
  }
  for i, case in ipairs(cases) do
    local p = KAMOParser.new()
    p:loadRules("sample.cgt")
    local name = writeGrammar("bad" .. i .. ".cgt", case[1])
    local log = support.logged(function() p:loadRules(name) end)
    check(log:find("PARSER: grammar tables '" .. name .. "' refused: " .. case[2], 1, true), log)
    -- The tables loaded before still parse.
    p:loadString("a=b;")
    local terminals = 0
    p:setCallbacks(nil, nil, function() terminals = terminals + 1 end)
    p:traverse()
    check_eq(terminals, 4, name)
  end
  -- A file of the header alone keeps the tables.
  local p = parserWithLog()
  p:loadRules(writeGrammar("header.cgt", "h\0i\0\0\0"))
  p:loadString("a=b;")
  local terminals = 0
  p:setCallbacks(nil, nil, function() terminals = terminals + 1 end)
  p:traverse()
  check_eq(terminals, 4)
end)

test("tables that would loop or overrun the stack stop the parse", function()
  local SHIFT, REDUCE = 1, 2
  local cases = {
    -- A rule of five symbols reduced with one token on the stack.
    { function(g)
      g.rules[8] = { 11, 6, 6, 6, 6, 6 }
      table.insert(g.lalr[1], 1, { 6, REDUCE, 7 })
    end, "rule 7 is longer than the parse stack" },
    -- Opt ::= Opt, reduced again and again.
    { function(g)
      g.rules[8] = { 12, 12 }
      table.insert(g.lalr[10], 1, { 9, REDUCE, 7 })
    end, "the table's reductions do not end" },
    -- The reduced head has no go-to action.
    { function(g) g.lalr[4][3] = { 13, SHIFT, 7 } end, "no go-to action after a reduction by rule 3" },
  }
  for i, case in ipairs(cases) do
    local g = grammar.sample()
    case[1](g)
    local p = KAMOParser.new()
    p:loadRules(writeGrammar("loop" .. i .. ".cgt", g))
    local log = support.logged(function() p:loadString("a = b;") end)
    check(log:find("PARSER: parse of a string stopped: " .. case[2], 1, true), i .. ": " .. log)
  end
end)

cleanup()
