-- A save that cannot be used as it stands: each case is logged, nothing
-- crashes, and no profile is lost. Unreadable files are kept aside and the
-- previous good save is read; readable ones are used with what the maps
-- lack skipped or replaced. A save that cannot be written leaves the one
-- before untouched.
local game = dofile("support/game.lua")
local A = KVFAssets
game.useFixtureMaps()
local log = game.captureSaveLog()
local folder, savePath = game.useSaveFolder()
local ids = game.savedIDs

-- The engine's refusals of a damaged file go to the log (taken here); what
-- the game makes of them goes to its save log.
local function load()
  game.forgetProfiles()
  logged(function() A:loadSavedGame(false) end)
end

-- The good save the cases below damage; the cases run in order and each
-- leaves a good save behind.
local good

test("a second save keeps the first as the backup and leaves no temporary file", function()
  A:updateUsers({ "Ada__#1", "Bo__#2" }, 2)
  check(A:saveGame())
  A.players.p["Bo__#2"].firstRun = false
  check(A:saveGame())
  check(game.exists(savePath .. ".bak"), "the replaced save is kept")
  check(not game.exists(savePath .. ".tmp"), "no temporary file left")
  good = game.readFile(savePath)
  check_eq(good:sub(1, 7), "--KAMO\n", "the save is the serializer's text")
  check_eq(log.take(), "")
end)

-- A save root written as the game would, with one profile changed.
local function edited(change)
  local root = KAMODeserializer.deserializeFromString(good)
  change(root.p["Bo__#2"], root)
  return KAMOSerializer.serializeToString(root)
end

local unreadable = {
  { "truncated file", good:sub(1, math.floor(#good / 2)) },
  { "LuaJIT bytecode", string.dump(loadstring("return { playerID = 'X', p = {} }")) },
  { "a chunk calling os.exit", "--KAMO\nos.exit(7)\n--KAMO END\n" },
  { "a chunk returning a function", "--KAMO\nreturn function() end\n--KAMO END\n" },
  { "no profiles", "--KAMO\nreturn { playerID = 'Bo__#2', p = 5 }\n--KAMO END\n" },
  { "an empty file", "" },
}
for _, case in ipairs(unreadable) do
  local name, text = case[1], case[2]
  test("an unreadable save (" .. name .. ") is kept aside, the backup loaded and the next save good", function()
    game.writeFile(savePath, text)
    os.remove(savePath .. ".corrupt")
    load()
    check_eq(ids(), "Ada__#1,Bo__#2", name .. ": the profiles come from the backup")
    check_eq(A:getPlayerID(), "Bo__#2", name)
    check_eq(game.readFile(savePath .. ".corrupt"), text, name .. ": the file is kept aside")
    check(not game.exists(savePath), name .. ": moved, not left in place")
    local logged = log.take()
    check(logged:find("is unreadable", 1, true) and logged:find(".bak was loaded", 1, true),
      name .. ": logged " .. logged)
    -- The next save puts a good file back.
    check(A:saveGame(), name .. ": saved again")
    check_eq(log.take(), "")
    load()
    check_eq(ids(), "Ada__#1,Bo__#2", name .. ": loads from the new save")
    good = game.readFile(savePath)
  end)
end

-- Readable saves with what the maps lack: used, fixed, each fix logged.
local readable = {
  { "wrong field types", function(p)
    p.firstRun, p.musicVolume, p.cpn, p.scenes, p.sceneID, p.fullscreen = "yes", "loud", 7, "x", {}, 1
  end, function(p)
    check_eq(p.firstRun, true)
    check_eq(type(p.musicVolume), "number")
    check_eq(type(p.cpn.invItems), "table")
    check_eq(p.sceneID, "L01_S01")
    check_eq(type(p.fullscreen), "boolean")
  end, "field firstRun is a string" },
  { "an unknown scene", function(p)
    p.scenes.S09 = { actors = {} }
    p.scenes.S01.actors.XYZ1 = {}
  end, function(p)
    check_eq(p.scenes.S09, nil)
    check(A.playerMaps["Bo__#2"].scenes.S01 ~= nil, "the known scene stays")
    check_eq(A.playerMaps["Bo__#2"].scenes.S01.actors.XYZ1, nil)
  end, "scene S09 is not in L01, skipped" },
  { "location L09", function(p)
    p.locationID, p.sceneID = "L09", "L09_S01"
  end, function(p)
    check_eq(p.locationID, "L07")
    check_eq(p.sceneID, "L07_S06", "the location's start scene")
    check_eq(A.playerMaps["Bo__#2"].locationID, "L07")
  end, "location L09 is unknown, L07 taken" },
  { "an unknown location name", function(p)
    p.locationID = "Atlantis"
  end, function(p) check_eq(p.locationID, "L01") end, "location Atlantis is unknown, L01 taken" },
  { "a scene of another location", function(p)
    p.sceneID = "L02_S01"
  end, function(p) check_eq(p.sceneID, "L01_S01") end, "scene L02_S01 is not in L01" },
  { "a selected profile that is gone", function(_, root)
    root.playerID = "Nobody__#3"
  end, function() check_eq(A:getPlayerID(), "Ada__#1") end, "the selected profile Nobody__#3 is missing" },
  { "a profile that is no table", function(_, root)
    root.p["Cy__#4"] = "broken"
  end, function() check_eq(A.players.p["Cy__#4"], nil) end, "profile Cy__#4: not a table, skipped" },
}
local original = good
for _, case in ipairs(readable) do
  local name, change, verify, message = case[1], case[2], case[3], case[4]
  test("a readable save with " .. name .. " is used, fixed and the fix logged", function()
    os.remove(savePath .. ".corrupt")
    game.writeFile(savePath, edited(change))
    load()
    check_eq(ids(), "Ada__#1,Bo__#2", name .. ": no profile lost")
    verify(A.players.p["Bo__#2"], A.players)
    local logged = log.take()
    check(logged:find(message, 1, true), name .. ": logged " .. logged)
    check(not game.exists(savePath .. ".corrupt"), name .. ": a readable save is not set aside")
    game.writeFile(savePath, original)
  end)
end

-- The folders are put back before the checks, so a failure here spoils no
-- later case.
test("a folder that takes no files: nothing is written and the failure logged", function()
  load()
  A.players.p["Bo__#2"].firstRun = true
  KVFEnvironment.savePath = "/proc/self"
  local saved = A:saveGame()
  local logged = log.take()
  KVFEnvironment.savePath = folder
  check_eq(saved, false)
  check(logged:find("could not open /proc/self/save.lua.tmp", 1, true), "logged")
  check_eq(game.readFile(savePath), original, "the save before is untouched")
end)

test("a folder in the way of the temporary file: nothing is written and the failure logged", function()
  lfs.mkdir(savePath .. ".tmp")
  local saved = A:saveGame()
  local logged = log.take()
  lfs.rmdir(savePath .. ".tmp")
  check_eq(saved, false)
  check(logged:find("could not open", 1, true), "logged")
  check_eq(game.readFile(savePath), original)
end)

-- Links: never written through, their targets untouched.
test("a link left at the temporary name is removed and the save goes on", function()
  game.writeFile(folder .. "/victim.txt", "victim")
  assert(lfs.link(folder .. "/victim.txt", savePath .. ".tmp", true))
  check(A:saveGame(), "saved past a stale link")
  check_eq(game.readFile(folder .. "/victim.txt"), "victim", "the link's target is untouched")
  check_eq(lfs.symlinkattributes(savePath .. ".tmp", "mode"), nil, "the link is gone")
end)

test("a link at the save's own name is kept aside as the backup", function()
  os.rename(savePath, folder .. "/victim.txt")
  assert(lfs.link(folder .. "/victim.txt", savePath, true))
  local victim = game.readFile(folder .. "/victim.txt")
  check(A:saveGame(), "saved in place of a link")
  check_eq(game.readFile(folder .. "/victim.txt"), victim, "the link's target is untouched")
  check_eq(lfs.symlinkattributes(savePath, "mode"), "file", "the save is a file of its own")
  check_eq(log.take(), "")
end)

test("neither the save nor the backup reads: a first start, both kept aside", function()
  game.writeFile(savePath, "garbage")
  game.writeFile(savePath .. ".bak", "garbage too")
  load()
  check_eq(A.players, nil)
  check(log.take():find(".bak is unreadable too", 1, true))
  check_eq(game.readFile(savePath .. ".corrupt"), "garbage")
end)

game.removeFolder(folder)
