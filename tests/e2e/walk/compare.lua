-- What a location left after a quit and a restart, against the same
-- location played from the same start without a quit (tests/e2e/walk_quit.sh):
--   luajit compare.lua <quit end-state.lua> <reference end-state.lua>
--                      <quit last-save.lua> <reference last-save.lua>
--                      [<quit location-scenes.lua> <reference location-scenes.lua>]
-- The end state is the profile as the game saves it when the location ends
-- (the strip, each scene's pieces, hotspots, foreground and effects, the
-- diary's pages and recipes, the tutorial, the stone, the player's volumes,
-- the outcomes pending); the last save is the whole file the game wrote
-- last, at the exit after the next location's start. Both are written by
-- the walkthrough (tests/e2e/walk/walkthrough.lua). The location's scenes
-- are what the player finds in the location's own scenes as the game leaves
-- it, before the travel map (tests/e2e/walk/scenes.lua): the end state,
-- taken in the next location, holds none of them. Each field that differs
-- is printed as "<path> = <after the quit> vs <without a quit>"; the exit
-- status is 1 when any does.
-- Run without its four files it prints its usage and ends with status 2.
-- Loaded as a module (loadfile, as tests/e2e/walk/saves.lua does) it
-- returns the comparison for other checks: differences(label, a, b,
-- leftOut) lists "<label>: <path> = a vs b" (the path alone without a
-- label), same(a, b) compares whole values, LEFT_OUT is what a save
-- comparison leaves out.
local quitEnd, referenceEnd, quitSave, referenceSave, quitScenes, referenceScenes = ...
-- The interpreter names the script it runs in arg[0]; a chunk another one
-- loads is not that script.
local asCommand = type(arg) == "table" and debug.getinfo(1, "S").source == "@" .. tostring(arg[0])

-- Fields a quit may change without the player losing or gaining anything,
-- as path patterns. Two runs without a quit leave every field the same (the
-- game's time is its frames, its random numbers seeded from them), and the
-- save holds no clock: nothing is left out for time.
local LEFT_OUT = {
  -- A foreground animation's handle in the animation manager, numbered in
  -- the order the process makes animations: a restarted game makes them in
  -- another order, and every load makes a new handle over the saved one.
  "%.FGD%.anims%.[^.]+%.id$",
}

-- The table a file returns; anything else (a file holding nil) is an error.
local function load(path)
  local chunk, err = loadfile(path)
  local ok, value = false, nil
  if chunk then ok, value = pcall(chunk) end
  if not ok or type(value) ~= "table" then
    io.stderr:write("compare: " .. path .. " holds no table: " .. tostring(err or value) .. "\n")
    os.exit(2)
  end
  return value
end

local function isLeftOut(path, leftOut)
  for _, pattern in ipairs(leftOut) do
    if string.match(path, pattern) then return true end
  end
  return false
end

local function sortedKeys(...)
  local seen, keys = {}, {}
  for _, tableValue in ipairs({ ... }) do
    for key in pairs(tableValue) do
      if not seen[key] then
        seen[key] = true
        keys[#keys + 1] = key
      end
    end
  end
  table.sort(keys, function(a, b)
    if type(a) ~= type(b) then return type(a) < type(b) end
    return a < b
  end)
  return keys
end

-- A value on one line, for printing only: tables of tables cut when long,
-- a list of plain values (the strip) whole.
local function show(value, whole)
  if type(value) == "string" then return string.format("%q", value) end
  if type(value) ~= "table" then return tostring(value) end
  local parts = {}
  for _, key in ipairs(sortedKeys(value)) do
    local item = show(value[key])
    parts[#parts + 1] = (type(key) == "number" and key == #parts + 1) and item or (tostring(key) .. "=" .. item)
  end
  local text = "{" .. table.concat(parts, ", ") .. "}"
  if not whole and #text > 200 then text = string.sub(text, 1, 197) .. "...}" end
  return text
end

-- Whole values equal: tables key by key, the rest by value.
local function same(a, b)
  if type(a) ~= "table" or type(b) ~= "table" then return a == b end
  for key, value in pairs(a) do
    if not same(value, b[key]) then return false end
  end
  for key in pairs(b) do
    if a[key] == nil then return false end
  end
  return true
end

-- A list of plain values (the strip's items): compared and shown whole.
local function isList(value)
  if type(value) ~= "table" then return false end
  local count = 0
  for key, item in pairs(value) do
    if type(key) ~= "number" or type(item) == "table" then return false end
    count = count + 1
  end
  return count == #value
end

local function pathOf(path, key)
  if type(key) == "string" and string.match(key, "^[%a_][%w_]*$") then
    return path == "" and key or (path .. "." .. key)
  end
  return path .. "[" .. show(key) .. "]"
end

local function compare(differences, label, path, after, before, leftOut)
  if isLeftOut(path, leftOut) then return end
  if type(after) == "table" and type(before) == "table" and not (isList(after) and isList(before)) then
    for _, key in ipairs(sortedKeys(after, before)) do
      compare(differences, label, pathOf(path, key), after[key], before[key], leftOut)
    end
    return
  end
  if not same(after, before) then
    local whole = isList(after) and isList(before)
    differences[#differences + 1] = string.format("%s%s = %s vs %s", label and (label .. ": ") or "", path,
      show(after, whole), show(before, whole))
  end
end

-- Each field of two whole values that differs, but for the paths matching
-- a pattern of leftOut.
local function differences(label, after, before, leftOut)
  local found = {}
  compare(found, label, "", after, before, leftOut or {})
  return found
end

if not asCommand then return { differences = differences, same = same, LEFT_OUT = LEFT_OUT } end
if not referenceSave or (quitScenes and not referenceScenes) then
  io.stderr:write("usage: luajit compare.lua <quit end-state.lua> <reference end-state.lua> <quit last-save.lua>"
    .. " <reference last-save.lua> [<quit location-scenes.lua> <reference location-scenes.lua>]\n")
  os.exit(2)
end

local found = differences("end state", load(quitEnd), load(referenceEnd), LEFT_OUT)
local function add(lines)
  for _, line in ipairs(lines) do found[#found + 1] = line end
end
add(differences("last save", load(quitSave), load(referenceSave), LEFT_OUT))
if quitScenes then add(differences("the location's scenes", load(quitScenes), load(referenceScenes))) end
for _, line in ipairs(found) do print("  " .. line) end
os.exit(#found == 0 and 0 or 1)
