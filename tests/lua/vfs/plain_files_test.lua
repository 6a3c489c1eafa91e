-- Lua's file access over the file layer, on plain files: paths are relative to
-- the layer's working directory, and io keeps the VM's 5.1 behaviour.
local dir, leave = dofile("vfs/sandbox.lua")()
check_eq(KAMOFileSystem.getWorkingDirectory(), dir .. "/")

local function slurp(path)
  local f = assert(io.open(path, "rb"))
  local text = f:read("*a")
  f:close()
  return text
end

local function write(path, text)
  local out = assert(io.open(path, "wb"))
  out:write(text)
  out:close()
end

test("files are written and read back, relative and absolute, with zero bytes kept", function()
  local f = assert(io.open("a.txt", "w"))
  check_eq(io.type(f), "file")
  check_eq(f:write("first line\n", 42, " ", 1.5, "\n", "zero\0byte\n", "-7.25e1 0x1F nope"), true)
  check_eq(f:read("*l"), nil, "reading a file opened for writing fails")
  check(f:close())
  check_eq(io.type(f), "closed file")
  check_eq(tostring(f), "file (closed)")
  check_error(function() f:read() end, "attempt to use a closed file")
  check_eq(slurp(dir .. "/a.txt"), "first line\n42 1.5\nzero\0byte\n-7.25e1 0x1F nope")

  f = assert(io.open("a.txt"))
  check(tostring(f):find("^file %(0x"), tostring(f))
  check_eq(f:read(), "first line")
  check_eq(f:read("*n"), 42)
  check_eq(f:read("n"), 1.5, "the star is optional")
  check_eq(f:read("*l"), "", "the rest of the number's line")
  check_eq(f:read("*l"), "zero\0byte")
  local a, b, c = f:read("*n", "*n", "*n")
  check_eq(a, -72.5)
  check_eq(b, 31)
  check_eq(c, nil, "a word is no number")
  check_eq(select("#", f:read("*n", "*l")), 1, "no format is read after a failed one")
  check_eq(f:read(0), "", "zero bytes: an empty string before the end")
  check_eq(f:read("*a"), "nope", "a failed number consumes no word")
  check_eq(f:read(0), nil, "and nil at the end")
  check_eq(f:read("*l"), nil)
  check_eq(f:read(3), nil)
  check_eq(f:read("*a"), "", "*a gives an empty string at the end")
end)

-- Numerals of any length are one number, as fscanf's %lf reads them; a long
-- digit string that is no number is no number at all.
test("numerals of any length are one number; a long digit string that is no number is none", function()
  local numerals = {
    { string.rep("1", 201), tonumber(string.rep("1", 201)) },
    { "0." .. string.rep("0", 400) .. "5e400", 5e-1 },
    { "-" .. string.rep("9", 250) .. "e-240", -tonumber(string.rep("9", 250) .. "e-240") },
    { "0x" .. string.rep("A", 300), tonumber("0x" .. string.rep("A", 300)) },
    { string.rep("5", 1000) .. "e", nil },
  }
  for _, case in ipairs(numerals) do
    local out = assert(io.open("n.txt", "w"))
    out:write(case[1], " 2")
    out:close()
    local input = assert(io.open("n.txt"))
    local first, second = input:read("*n", "*n")
    check_eq(first, case[2], case[1]:sub(1, 12) .. "...")
    if case[2] then check_eq(second, 2, "then the next number, after " .. case[1]:sub(1, 12)) end
    input:close()
  end
end)

test("seeking by whence and offset returns the position", function()
  local f = assert(io.open("a.txt"))
  check_eq(f:seek("set", 6), 6)
  check_eq(f:read(4), "line")
  check_eq(f:seek(), 10)
  check_eq(f:seek("cur", -4), 6)
  check_eq(f:seek("end", -4), #slurp("a.txt") - 4)
  check_eq(f:read("*a"), "nope")
  check_error(function() f:seek("middle") end, "invalid option")
  check_error(function() f:read("*x") end, "invalid format")
  check_error(function() f:read(-1) end, "invalid format")
  check_eq(f:setvbuf("full", 1024), true)
  check_eq(f:flush(), true)
  f:close()
end)

test("io.lines closes its file at the end, file:lines does not", function()
  local lines = {}
  for line in io.lines("a.txt") do lines[#lines + 1] = line end
  check_eq(#lines, 4)
  check_eq(lines[3], "zero\0byte")
  local iterate = io.lines("a.txt")
  for _ = 1, 4 do check(iterate()) end
  check_eq(iterate(), nil)
  check_error(iterate, "file is already closed")
  local f = assert(io.open("a.txt"))
  local count = 0
  for _ in f:lines() do count = count + 1 end
  check_eq(count, 4)
  check_eq(io.type(f), "file")
  f:close()
end)

test("default input and output", function()
  check_eq(io.output(), io.stdout)
  check_eq(io.input(), io.stdin)
  io.output("b.txt")
  check(io.output() ~= io.stdout)
  check_eq(io.write("via ", "default", "\n"), true)
  check_eq(io.close(), true)
  check_error(function() io.write("x") end, "standard output file is closed")
  io.output(io.stdout)
  io.input("b.txt")
  check_eq(io.read(), "via default")
  check_eq(io.read(), nil)
  io.close(io.input())
  for line in io.lines("b.txt") do check_eq(line, "via default") end
  io.input(io.stdin)
  check_error(function() io.input("missing.txt") end, "missing.txt: No such file or directory")
  check_error(function() io.output({}) end, "file expected")
end)

test("failures give nil, a message and the error number; the standard files stay open", function()
  local ok, message, code = io.open("missing.txt")
  check_eq(ok, nil)
  check_eq(message, "missing.txt: No such file or directory")
  check_eq(code, 2)
  check_error(function() io.lines("missing.txt") end, "missing.txt: No such file or directory")
  ok, message = io.stdout:close()
  check_eq(ok, nil)
  check_eq(message, "cannot close standard file")
  check_eq(io.type(io.stderr), "file")
  check_eq(io.type(42), nil)
  check(io.stdout:write(""))
end)

test("temporary files and pipes", function()
  local t = assert(io.tmpfile())
  t:write("tmp\n")
  t:seek("set")
  check_eq(t:read("*a"), "tmp\n")
  t:close()
  local p = assert(io.popen("echo piped"))
  check_eq(p:read("*l"), "piped")
  check_eq(p:close(), true)
end)

test("os.remove and os.rename", function()
  local ok, message
  write("b.txt", "via default\n")
  check(os.rename("b.txt", "c.txt"))
  check_eq(io.open("b.txt"), nil)
  check(os.remove("c.txt"))
  ok, message = os.remove("c.txt")
  check_eq(ok, nil)
  check_eq(message, "c.txt: No such file or directory")
end)

test("chunks load from disk relative to the working directory: loadfile, dofile and require", function()
  local ok, message
  assert(lfs.mkdir(dir .. "/pkg"))
  write("chunk.lua", "#!/usr/bin/env luajit\nlocal a, b = ...\nreturn (a or 1) + (b or 2), x\n")
  write("broken.lua", "return +\n")
  write("raises.lua", "\nerror('raised here')\n")
  write("dumped.luac", string.dump(function() return "compiled" end))
  write("pkg/init.lua", "return { name = 'pkg', sub = require('pkg.sub') }\n")
  write("pkg/sub.lua", "return { name = ..., loaded = (loaded or 0) + 1 }\n")

  local chunk = assert(loadfile("chunk.lua"))
  check_eq(chunk(10, 20), 30)
  check_eq(dofile("chunk.lua"), 3)
  chunk = assert(loadfile("chunk.lua", "t", { x = "env" }))
  check_eq(select(2, chunk()), "env", "loadfile's environment")
  ok, message = loadfile("chunk.lua", "b")
  check_eq(ok, nil)
  check(message:find("wrong mode", 1, true), message)
  check_eq(dofile("dumped.luac"), "compiled", "compiled chunks load too")
  check_eq(loadfile("dumped.luac", "t"), nil)
  ok, message = loadfile("broken.lua")
  check_eq(ok, nil)
  check(message:find("^broken%.lua:%d+:"), message)
  ok, message = loadfile("nothing.lua")
  check_eq(message, "cannot open nothing.lua: No such file or directory")
  check_error(function() dofile("nothing.lua") end, "cannot open nothing.lua")
  check_error(function() dofile("raises.lua") end, "raises.lua:2: raised here")
  ok, message = loadfile(".")
  check_eq(ok, nil)
  check(message:find("^cannot read %.:"), message)

  package.path = "./?.lua;./?/init.lua"
  local pkg = require("pkg")
  check_eq(pkg.name, "pkg")
  check_eq(pkg.sub.name, "pkg.sub")
  check_eq(require("pkg.sub"), pkg.sub, "loaded once")
  check_eq(package.searchpath("pkg.sub", package.path), "./pkg/sub.lua")
  local missing, tried = package.searchpath("nope", "./?.lua;;x/?.lua")
  check_eq(missing, nil)
  check_eq(tried, "\n\tno file './nope.lua'\n\tno file 'x/nope.lua'")
  check_error(function() require("nope") end, "no file './nope/init.lua'")
  check_error(function() require("broken") end, "error loading module 'broken' from file './broken.lua':")
  package.path = {}
  check_error(function() require("nope2") end, "'package.path' must be a string")
end)

leave()
