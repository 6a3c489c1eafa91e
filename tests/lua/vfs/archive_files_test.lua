-- Lua's file access over a mounted zip archive: read like plain files, with
-- names matched case-insensitively; everything below the mount is read-only.
local Files = KAMOTestFiles
local FS = KAMOFileSystem
local dir, leave = dofile("vfs/sandbox.lua")()

local lines = {}
for i = 1, 2000 do lines[i] = string.format("%04d-line\n", i) end
local big = table.concat(lines)  -- 20000 bytes: read through the inflater's window
check(Files.writeZip("game.zip", {
  { name = "Scripts/" },
  { name = "Scripts/Util.lua", data = "return { answer = 42, name = ... }\n" },
  { name = "scripts/Data/Level1.TXT", data = "alpha\nbeta\0gamma\n12.5 7\n", deflate = true },
  { name = "Pkg/Init.lua", data = "return { sub = require('pkg.helper') }\n" },
  { name = "pkg/Helper.lua", data = "return 'helper'\n", deflate = true },
  { name = "big.txt", data = big, deflate = true },
  { name = "Broken.lua", data = "return +\n" },
  { name = "run.lua", data = "local n = ...\nreturn (n or 0) + 1, 'from archive'\n" },
  { name = "ten.txt", data = "0123456789" },
  { name = "long.txt", data = string.rep("7", 300) .. " " .. "0x" .. string.rep("f", 250) .. " 1", deflate = true },
}))
check(FS.mountVirtualDirectory("assets", "game.zip"))

test("entries read stored and deflated, with any case in the path", function()
  local f = assert(io.open("ASSETS/scripts/util.LUA"))
  check_eq(f:read("*a"), "return { answer = 42, name = ... }\n")
  check_eq(f:write("x"), nil, "an entry takes no writes")
  f:close()

  f = assert(io.open(dir .. "/assets/SCRIPTS/data/level1.txt", "rb"))
  check_eq(f:read("*l"), "alpha")
  check_eq(f:read("*l"), "beta\0gamma")
  check_eq(f:read("*n"), 12.5)
  check_eq(f:read("*n"), 7)
  check_eq(f:read("*l"), "")
  check_eq(f:read("*l"), nil)
  check_eq(f:seek("set", 6), 6)
  check_eq(f:read(4), "beta")
  f:close()

  local count = 0
  for line in io.lines("assets/big.txt") do
    count = count + 1
    if line ~= lines[count]:sub(1, -2) then check_eq(line, lines[count]:sub(1, -2), "line " .. count) end
  end
  check_eq(count, 2000)
end)

test("a large deflated entry seeks backwards too, and not past its end", function()
  local f = assert(io.open("assets/big.txt"))
  check_eq(f:seek("end"), 20000)
  check_eq(f:seek("set", 15000), 15000)
  check_eq(f:read(9), "1501-line")
  check_eq(f:seek("cur", -10009), 5000)
  check_eq(f:read("*l"), "0501-line")
  check_eq(f:seek("end", -10), 19990)
  check_eq(f:read("*a"), "2000-line\n")
  local ok, message = f:seek("set", 20001)
  check_eq(ok, nil)
  check_eq(message, "Invalid argument")
  check_eq(f:read(0), nil, "still at the end")
  f:close()
end)

-- Offsets are taken whole, never modulo 2^32: a target outside the entry
-- fails, and NaN, huge and negative offsets fail as on a plain file.
test("offsets are taken whole: outside the entry, NaN, huge and negative ones fail as on a plain file", function()
  local plain = assert(io.open("ten.txt", "w+"))
  plain:write("0123456789")
  local entry = assert(io.open("assets/ten.txt"))
  local seeks = {
    { "set", 2 ^ 32 + 5, 4294967301 }, { "cur", 2 ^ 32 + 5, 4294967301 }, { "end", 2 ^ 32 - 5, 4294967301 },
    { "set", -1 }, { "cur", -(2 ^ 32) }, { "end", -11 }, { "set", 0 / 0 }, { "set", 2 ^ 63 }, { "cur", 1e300 },
    { "set", -(2 ^ 63) - 4096 }, { "cur", -math.huge },
  }
  for _, case in ipairs(seeks) do
    local whence, offset, plainAnswer = case[1], case[2], case[3]
    local name = whence .. " " .. tostring(offset)
    plain:seek("set", 0)
    entry:seek("set", 0)
    local position, text, code = plain:seek(whence, offset)
    check_eq(position, plainAnswer, "plain " .. name)
    if not plainAnswer then check_eq(text .. " " .. code, "Invalid argument 22", "plain " .. name) end
    position, text, code = entry:seek(whence, offset)
    check_eq(position, nil, "entry " .. name)
    check_eq(text .. " " .. code, "Invalid argument 22", "entry " .. name)
    check_eq(entry:seek(), 0, "entry cursor stays, " .. name)
  end
  check_eq(entry:seek("set", 10), 10)
  check_eq(entry:seek("cur", -3), 7)
  check_eq(entry:read("*a"), "789")
  plain:close()
  entry:close()
end)

test("a numeral longer than any buffer is read as one number", function()
  local f = assert(io.open("assets/long.txt"))
  check_eq(f:read("*n"), tonumber(string.rep("7", 300)))
  check_eq(f:read("*n"), tonumber("0x" .. string.rep("f", 250)))
  check_eq(f:read("*n"), 1)
  f:close()
end)

test("everything below the mount is read-only, and missing entries are missing", function()
  local ok, message
  for _, mode in ipairs({ "w", "a", "r+", "wb", "a+b" }) do
    local result, text, code = io.open("assets/new.txt", mode)
    check_eq(result, nil, mode)
    check_eq(text, "assets/new.txt: Read-only file system", mode)
    check_eq(code, 30, mode)
  end
  check_eq(io.open("assets/Scripts/Util.lua", "r+"), nil, "an existing entry neither")
  check_error(function() io.output("assets/out.txt") end, "assets/out.txt: Read-only file system")
  ok, message = os.remove("assets/run.lua")
  check_eq(message, "assets/run.lua: Read-only file system")
  ok, message = os.rename("assets/run.lua", "run.lua")
  check_eq(message, "assets/run.lua: Read-only file system")
  ok, message = io.open("assets/missing.txt")
  check_eq(message, "assets/missing.txt: No such file or directory")
  ok, message = io.open("assets/nodir/x.txt")
  check_eq(message, "assets/nodir/x.txt: No such file or directory")
end)

test("chunks load from the archive: loadfile, dofile and require", function()
  local chunk = assert(loadfile("Assets/RUN.lua"))
  check_eq(chunk(4), 5)
  local n, where = dofile("assets/run.lua")
  check_eq(n, 1)
  check_eq(where, "from archive")
  local ok, message = loadfile("assets/broken.lua")
  check_eq(ok, nil)
  check(message:find("^assets/broken%.lua:%d+:"), message)
  package.path = "assets/?.lua;assets/?/init.lua"
  local util = require("scripts.util")
  check_eq(util.answer, 42)
  check_eq(util.name, "scripts.util")
  check_eq(require("PKG").sub, "helper")
  check_eq(package.searchpath("SCRIPTS.UTIL", package.path), "assets/SCRIPTS/UTIL.lua")
  check_error(function() require("broken") end, "error loading module 'broken' from file 'assets/broken.lua'")
end)

test("a working directory inside the mount resolves relative paths in the archive", function()
  check(FS.setWorkingDirectory("assets/scripts"))
  check_eq(FS.getWorkingDirectory(), dir .. "/assets/scripts/")
  check_eq(io.open("util.lua"):read("*l"), "return { answer = 42, name = ... }")
  check_eq(dofile("../run.lua"), 1)
  package.path = "./?.lua"
  check_eq(require("util").name, "util")
  check(FS.setWorkingDirectory(dir))
end)

test("an entry open at unmount keeps reading; new opens fail", function()
  local f = assert(io.open("assets/big.txt"))
  check_eq(f:read(9), "0001-line")
  check(FS.mountVirtualDirectory("assets"))
  check_eq(io.open("assets/big.txt"), nil)
  check_eq(f:seek("set", 19990), 19990)
  check_eq(f:read("*l"), "2000-line")
  f:close()
end)

-- Damaged archives fail to mount, or fail their reads, without a crash.
test("damaged archives fail to mount, or fail their reads, without a crash", function()
  local f = assert(io.open("game.zip", "rb"))
  local whole = f:read("*a")
  f:close()
  local function mountBytes(bytes)
    local out = assert(io.open("bad.zip", "wb"))
    out:write(bytes)
    out:close()
    return FS.mountVirtualDirectory("bad", "bad.zip")
  end
  local function u32(v)
    return string.char(v % 256, math.floor(v / 256) % 256, math.floor(v / 65536) % 256, math.floor(v / 16777216) % 256)
  end
  local function patched(at, bytes) return whole:sub(1, at - 1) .. bytes .. whole:sub(at + #bytes) end
  local endRecord = #whole - 21
  check_eq(whole:sub(endRecord, endRecord + 3), "PK\5\6")
  check(not mountBytes(""), "empty")
  check(not mountBytes(whole:sub(1, math.floor(#whole / 2))), "truncated")
  check(not mountBytes(string.rep("garbage!", 100)), "garbage")
  check(not mountBytes(patched(endRecord + 16, u32(0x7FFFFFF0))), "directory offset past the end")
  check(not mountBytes(patched(endRecord + 16, u32(3))), "directory offset inside the data")
  check_eq(io.open("bad/run.lua"), nil)

  -- Lying central headers: sizes far too large, a local header offset past the end.
  local utilName = "Scripts/Util.lua"
  local central = whole:find(utilName, whole:find(utilName, 1, true) + 1, true) - 46
  check(mountBytes(patched(central + 20, u32(0xFFFFFF) .. u32(0xFFFFFF))))
  f = assert(io.open("bad/scripts/util.lua"))
  local text = f:read("*a")
  check(#text < #whole, "reads stop at the archive's end")
  f:close()
  check(mountBytes(patched(central + 42, u32(0x7FFFFFF0))))
  check_eq(io.open("bad/scripts/util.lua"), nil)
  -- Deflated data broken in the middle: a short or garbled read, nothing worse.
  local bigData = whole:find("big.txt", 1, true) + #"big.txt" + 4
  check(mountBytes(patched(bigData + 1000, string.rep("\255", 64))))
  f = assert(io.open("bad/big.txt"))
  check(#f:read("*a") <= 20000)
  f:close()
  check(FS.mountVirtualDirectory("bad"))
end)

leave()
