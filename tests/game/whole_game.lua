-- The game is whole: its module list holds the 128 real modules and no
-- stand-in (the audio-length map's fallback aside), the validator passes in
-- full mode, and every id of the content contract is named by the code of
-- the module the contract lists it under.
--
--   luajit whole_game.lua <source folder> <content build folder> <assets folder>
local source, built, assets = arg[1], arg[2], arg[3]
local faults = {}
local function fault(format, ...) faults[#faults + 1] = string.format(format, ...) end

local cache = {}
local function read(path)
  if cache[path] then return cache[path] end
  local file = io.open(path)
  if not file then return nil end
  local text = file:read("*a")
  file:close()
  cache[path] = text
  return text
end

local function exists(path) return read(path) ~= nil end

local function lines(command)
  local out = {}
  for line in io.popen(command):lines() do out[#out + 1] = line end
  return out
end

---------------------------------------------------------------------------
-- The module list.

local AUDIO_LENGTHS = "kvf/Maps/KVFMap_AudioLenghts.lua"
local list = read(source .. "/game/Modules.cmake")
local modules, seen = {}, {}
for chunk in string.gmatch(string.match(list, "set%(KAMO_GAME_MODULES(.-)%)"), "%S+") do
  if seen[chunk] then fault("the module list names %s twice", chunk) end
  seen[chunk] = true
  modules[#modules + 1] = chunk
end
if #modules ~= 128 then fault("the module list holds %d modules, not 128", #modules) end
if modules[#modules] ~= "KVFMain.lua" then fault("the last module is %s, not KVFMain.lua", tostring(modules[#modules])) end
for _, chunk in ipairs(modules) do
  if string.find(chunk, "^kvf/Maps/") then
    if chunk ~= AUDIO_LENGTHS and not exists(built .. "/" .. chunk) then
      fault("the data map %s was not expanded", chunk)
    end
  elseif not exists(source .. "/game/" .. chunk) then
    fault("%s is not written", chunk)
  end
end
for _, path in ipairs(lines("cd '" .. source .. "/game/placeholders' && find . -type f | sort")) do
  local chunk = string.sub(path, 3)
  if chunk ~= AUDIO_LENGTHS then fault("a stand-in is left: game/placeholders/%s", chunk) end
end

---------------------------------------------------------------------------
-- The validator, in full mode, with the media.

local validate = string.format("luajit '%s/tools/content/validate.lua' --assets '%s' --content '%s/content' '%s/kvf/Maps'",
  source, assets, source, built)
local report = lines(validate .. " 2>&1")
if report[#report] ~= "validate: the maps are sound" then
  fault("the validator finds faults in full mode:\n  %s", table.concat(report, "\n  "))
end

---------------------------------------------------------------------------
-- The contract: each id is named by the code of its module.
--
-- A module's code is its file and, for the main class of a folder (the
-- control panel, the collectors ...), the files of that folder; a key that
-- is no file names a folder ("KVFMiniGames": Scene/MiniGames) and a module
-- that calls another's functions borrows that one's code. An id is named when
-- that code holds it whole, or holds its last part (after "__", a state
-- suffix taken off) as a word of its own, with the data maps filling in the
-- rest where the code holds the id's first part.

local files = lines("cd '" .. source .. "/game' && find kvf -name '*.lua' | sort")
local maps = {}
for _, path in ipairs(lines("find '" .. built .. "/kvf/Maps' -name 'KVFMap_*.lua' | sort")) do maps[#maps + 1] = read(path) end
maps = table.concat(maps, "\n")

local function folderOf(path) return string.match(path, "^(.*)/[^/]+$") end
local function nameOf(path) return string.match(path, "([^/]+)%.lua$") end

local function codeOf(module, borrowing)
  local texts = {}
  for _, path in ipairs(files) do
    local folder = folderOf(path)
    local main = "KVF" .. string.match(folder, "([^/]+)$") == module
    if nameOf(path) == module then
      for _, other in ipairs(files) do
        if other == path or (main and string.sub(other, 1, #folder + 1) == folder .. "/") then
          texts[#texts + 1] = read(source .. "/game/" .. other)
        end
      end
    end
  end
  if #texts == 0 then
    local folder = "/" .. string.gsub(module, "^KVF", "") .. "/"
    for _, path in ipairs(files) do
      if string.find("/" .. path, folder, 1, true) then texts[#texts + 1] = read(source .. "/game/" .. path) end
    end
  end
  local code = table.concat(texts, "\n")
  if borrowing then
    local borrowed = { [module] = true }
    for callee in string.gmatch(code, "(KVF%w+)%.%l%w*%(") do
      if not borrowed[callee] then
        borrowed[callee] = true
        code = code .. "\n" .. codeOf(callee, false)
      end
    end
  end
  return code, #texts
end

local function asWord(text, word)
  for _, pattern in ipairs({ '"%s"', '"__%s"', '"_%s"', '"%s_', "[{,%%s]%s = " }) do
    if string.find(text, string.format(pattern, word), 1, pattern:sub(1, 1) ~= "[") then return true end
  end
  return false
end

local function named(id, code)
  if string.find(code, id, 1, true) then return true end
  -- A scene's own id put in front by the code: "L01_S01" .. "_BGD__Background_s2".
  if string.find(code, '"' .. string.gsub(id, "^L%d%d_S%d%d", ""), 1, true) then return true end
  local first, last = string.match(id, "^(.-__)(.+)$")
  if not first then first, last = string.match(id, "^(.*/)(.+)$") end
  if not first then return false end
  local stem = string.gsub(string.gsub(string.gsub(last, "_m[OC]%a+$", ""), "_hl$", ""), "%.%a+$", "")
  for _, word in ipairs({ last, stem }) do
    if asWord(code, word) then return true end
    if string.find(code, '"' .. first, 1, true) and asWord(maps, word) then return true end
  end
  return false
end

local contract = dofile(source .. "/content/contract.lua")
local count = 0
for module, kinds in pairs(contract) do
  local code, sources = codeOf(module, true)
  if sources == 0 then fault("the contract lists %s, which is no module of the game", module) end
  for kind, ids in pairs(kinds) do
    for _, id in ipairs(ids) do
      count = count + 1
      if sources > 0 and not named(id, code) then fault("the contract's %s.%s %s is not named by its code", module, kind, id) end
    end
  end
end

for _, line in ipairs(faults) do print(line) end
if #faults > 0 then
  print(string.format("whole game: %d faults", #faults))
  os.exit(1)
end
print(string.format("whole game: %d modules, the maps sound in full mode, %d contract ids named by their code", #modules,
  count))
