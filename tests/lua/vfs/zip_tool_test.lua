-- An archive made by the system's zip tool, as shipped assets are made:
-- scripts and data read through io.open, io.lines, dofile and require from
-- stored and deflated entries in nested, mixed-case folders.
local FS = KAMOFileSystem
local dir, leave = dofile("vfs/sandbox.lua")()

local function write(path, text)
  local f = assert(io.open(dir .. "/src/" .. path, "wb"))
  assert(f:write(text))
  assert(f:close())
end

local function repeated(format, count)
  local lines = {}
  for i = 1, count do lines[i] = string.format(format, i, i) end
  return table.concat(lines)
end

for _, folder in ipairs({ "src", "src/Scripts", "src/Scripts/Util", "src/Levels", "src/Levels/Forest", "src/Data" }) do
  assert(lfs.mkdir(dir .. "/" .. folder))
end
local items = repeated("M.item%03d = 'thing number %d'\n", 300)
local dialogLine = "%05d The keeper says: the lamp is lit (%04d).\n"
local dialog = repeated(dialogLine, 2000)  -- about 90 KB: read through the window
local lineLength = #dialogLine:format(1, 1)
write("Scripts/Main.lua",
  "local M = { name = ... }\n" .. items .. "M.strings = require('scripts.util.strings')\nreturn M\n")
write("Scripts/Util/Strings.LUA", "return { shout = string.upper, name = ... }\n")
local filler = repeated("-- %d filler comment line that compresses well %d\n", 50)
write("Levels/Forest/Setup.lua", "local n = ...\n" .. filler .. "return (n or 0) + 10, 'forest'\n")
write("Data/Dialog.TXT", dialog)
write("Data/tiny.txt", "tiny\n")

-- Everything deflated, then the small script and the tiny file stored again with -0.
local zip = "cd '" .. dir .. "/src' && zip -q -r ../game.zip . && zip -q -0 ../game.zip "
check_eq(os.execute(zip .. "Scripts/Util/Strings.LUA Data/tiny.txt"), 0)

-- The methods the tool chose, so the cases read both kinds; then the archive
-- is mounted for the cases after.
test("the tool stores some entries and deflates the others", function()
  local methods = {}
  local listing = assert(io.popen("unzip -Z '" .. dir .. "/game.zip'"))
  for line in listing:lines() do
    local method, name = line:match("^%S+%s+%S+%s+%S+%s+%d+%s+%S+%s+(%S+)%s+%S+%s+%S+%s+(.+)$")
    if name then methods[name] = method end
  end
  listing:close()
  check_eq(methods["Scripts/Main.lua"], "defN")
  check_eq(methods["Levels/Forest/Setup.lua"], "defN")
  check_eq(methods["Data/Dialog.TXT"], "defN")
  check_eq(methods["Scripts/Util/Strings.LUA"], "stor")
  check_eq(methods["Data/tiny.txt"], "stor")
  check_eq(methods["Levels/Forest/"], "stor", "folders have their own entries")
  check(FS.mountVirtualDirectory("assets", "game.zip"))
end)

test("io.open and io.lines read entries with any case in the path", function()
  local f = assert(io.open("Assets/DATA/dialog.txt", "rb"))
  check_eq(f:read("*a"), dialog)
  check_eq(f:seek("set", lineLength * 1000), lineLength * 1000)
  check_eq(f:read("*l"), "01001 The keeper says: the lamp is lit (1001).")
  check_eq(f:seek("cur", -lineLength * 2), lineLength * 999)
  check_eq(f:read(5), "01000")
  check_eq(f:seek("end", -lineLength), #dialog - lineLength)
  check_eq(f:read("*a"), "02000 The keeper says: the lamp is lit (2000).\n")
  f:close()
  local count = 0
  for line in io.lines(dir .. "/assets/data/DIALOG.txt") do
    count = count + 1
    local expected = dialogLine:format(count, count):sub(1, -2)
    if line ~= expected then check_eq(line, expected, "line " .. count) end
  end
  check_eq(count, 2000)
  check_eq(io.open("assets/data/TINY.TXT"):read("*a"), "tiny\n")
  check_eq(io.open("assets/Data/missing.txt"), nil)
  local ok, message = io.open("assets/Data/new.txt", "w")
  check_eq(message, "assets/Data/new.txt: Read-only file system")
end)

test("dofile and loadfile run a deflated chunk in a nested folder", function()
  local n, where = dofile("assets/levels/forest/SETUP.lua")
  check_eq(n, 10)
  check_eq(where, "forest")
  check_eq(assert(loadfile("ASSETS/Levels/Forest/Setup.lua"))(5), 15)
end)

test("require loads a deflated module that requires a stored one", function()
  package.path = "assets/?.lua;assets/?.LUA"
  local main = require("scripts.main")
  check_eq(main.name, "scripts.main")
  check_eq(main.item300, "thing number 300")
  check_eq(main.strings.shout("lit"), "LIT")
  check_eq(main.strings.name, "scripts.util.strings")
  check_eq(package.loaded["scripts.util.strings"], main.strings)
end)

test("unmounted, the entries are gone", function()
  check(FS.mountVirtualDirectory("assets"))
  check_eq(io.open("assets/data/tiny.txt"), nil)
end)

leave()
