-- XML documents as element tables: their shape, what is left out, files
-- (also inside a mounted zip archive, with any line ends), and documents
-- that are refused or only partly read, with the reason logged.
local support = dofile("data/support.lua")
local X = KAMOXmlParser

local function names(list)
  local out = {}
  for i, e in ipairs(list or {}) do out[i] = e.type .. "=" .. tostring(e.value) end
  return table.concat(out, ",")
end

test("element tables", function()
  local root = X.parseString([==[<?xml version="1.0"?>
<!-- before the root -->
<scene name="hall" lit="yes">
  <item id="1">key</item>
  <lamp/>
  <item id="2"><![CDATA[a <b> c]]></item>
  <mixed><lamp/>text after a child</mixed>
  <commented><!-- c -->text after a comment</commented>
</scene>
<second/>]==])
  check_eq(root.type, "scene")
  check_eq(root.attributes.name, "hall")
  check_eq(root.attributes.lit, "yes")
  check_eq(root.value, nil, "the first child is white space, then an element")
  local children = root.children
  check_eq(names(children.item), "item=key,item=a <b> c", "same-named children in document order")
  check_eq(children.item[2].attributes.id, "2")
  check_eq(children.lamp[1].attributes, nil, "no attributes, no table")
  check_eq(children.lamp[1].children, nil, "no children, no table")
  check_eq(children.item[1].children, nil, "text only")
  check_eq(children.mixed[1].value, nil, "text after a child element")
  check_eq(children.commented[1].value, nil, "a comment first")
  check_eq(children.second, nil)
  -- A comment's end is looked for after its opening.
  check_eq(X.parseString("<r><!---></r>--><n/></r>").children.n[1].type, "n")
end)

test("documents without a root, and wrong arguments", function()
  local cases = {
    -- text, what the log must say (nil: nothing)
    { "", "Error document empty" },
    { "not xml", "Error" },
    { "<!-- only a comment -->", nil },
  }
  for _, case in ipairs(cases) do
    local log, n = support.logged(function() return select("#", X.parseString(case[1])) end)
    check_eq(n, 0, case[1])
    if case[2] then check(log:find(case[2], 1, true), log) end
  end
  local log, n = support.logged(function() return select("#", X.parseFile(42)) end)
  check_eq(n, 0)
  check(log:find("Param type mismatch at position 1: expected a 'string' but got a 'number'", 1, true), log)
  log, n = support.logged(function() return select("#", X.parseString()) end)
  check_eq(n, 0)
  check(log:find("Param type mismatch at position 1", 1, true), log)
end)

test("parse errors are logged; what was read before is kept", function()
  local log, root = support.logged(function() return X.parseString("<a><b>one</b>\n<c x=1 y='2></a>") end)
  check_eq(root.type, "a")
  check_eq(names(root.children.b), "b=one")
  check(log:find('XML: string "<a><b>one</b>', 1, true), log)
  check(log:find("parse error at row 2, column", 1, true), log)
end)

test("nesting", function()
  local function nested(depth) return string.rep("<n>", depth) .. "x" .. string.rep("</n>", depth) end
  local root = X.parseString(nested(500))
  local depth = 1
  while root.children do
    root = root.children.n[1]
    depth = depth + 1
  end
  check_eq(depth, 500)
  check_eq(root.value, "x")
  -- Markup inside attribute values and comments, and UTF-8 lead bytes that
  -- carry the library over an end tag, hide no level from the check.
  local utf8 = '<?xml version="1.0" encoding="UTF-8"?>'
  local deep = {
    nested(513), string.rep("<a>", 200000), string.rep("<a x='1'>", 50000),
    string.rep([[<n a="/>" b='</n>'>]], 600), string.rep("<n><!-- </n> --><![CDATA[</n>]]>", 600),
    utf8 .. string.rep("<n>x\240</n>", 600), "\239\187\191" .. string.rep("<n>x\240</n>", 600),
    -- byte-order marks the library skips between '<' and a name
    "\239\187\191" .. string.rep("<\239\187\191 n>", 600),
  }
  local legacy = X.parseString('<?xml version="1.0" encoding="ISO-8859-1"?><r>' .. string.rep("<n>x\240</n>", 600) .. "</r>")
  check_eq(#legacy.children.n, 600, "single-byte text: the end tags are seen")
  for _, text in ipairs(deep) do
    local log, n = support.logged(function() return select("#", X.parseString(text)) end)
    check_eq(n, 0)
    check(log:find("refused: elements nested deeper than 512 levels", 1, true), log)
  end
  -- Many elements side by side are no problem.
  local wide = X.parseString("<r>" .. string.rep("<i/>", 20000) .. "</r>")
  check_eq(#wide.children.i, 20000)
end)

-- The library compares each attribute with all the earlier ones of its
-- element: an element beyond the bound is refused before it is parsed (two
-- hundred thousand would take minutes), whichever element holds it.
test("attributes", function()
  -- Built in one buffer: LuaJIT hashes long strings by a few of their bytes,
  -- so interning two hundred thousand names like these takes half a minute.
  local function attributes(count)
    local out = {}
    for i = 1, count do
      local n = #out
      out[n + 1], out[n + 2], out[n + 3], out[n + 4] = " a", i, "='", i
      out[n + 5] = "'"
    end
    return table.concat(out):sub(2)
  end
  local full = X.parseString("<r " .. attributes(1024) .. "/>")
  check_eq(full.attributes.a1024, "1024", "1024 attributes are read")
  for _, text in ipairs({
    "<r " .. attributes(1025) .. "/>",
    "<r><n/><n " .. attributes(1025) .. ">x</n></r>",
    "<r " .. attributes(200000) .. ">",
  }) do
    local log, n = support.logged(function() return select("#", X.parseString(text)) end)
    check_eq(n, 0)
    check(log:find("refused: an element with more than 1024 attributes", 1, true), log)
  end
end)

test("files, also in a mounted archive", function()
  local dir, cleanup = support.sandbox()
  support.write(dir .. "crlf.xml", '<a>\r\n<b v="1"><![CDATA[line one\r\nline two\rthree]]></b></a>')
  local root = X.parseFile("crlf.xml")
  check_eq(root.children.b[1].value, "line one\nline two\nthree")
  support.shell(dir, "mkdir pack && cp crlf.xml pack/inner.xml && zip -q -r data.zip pack && rm -r pack")
  check(KAMOFileSystem.mountVirtualDirectory("mounted", "data.zip"))
  root = X.parseFile("mounted/pack/inner.xml")
  check_eq(root and root.children.b[1].attributes.v, "1")
  KAMOFileSystem.mountVirtualDirectory("mounted")
  local log, n = support.logged(function() return select("#", X.parseFile("missing.xml")) end)
  check_eq(n, 0)
  check(log:find("File not found: " .. dir .. "missing.xml", 1, true), log)
  support.write(dir .. "bad.xml", "<a><b></a>")
  log = support.logged(function() X.parseFile("bad.xml") end)
  check(log:find("XML: bad.xml: parse error at row 1", 1, true), log)
  cleanup()
end)
