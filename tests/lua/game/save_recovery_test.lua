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
    check_eq(p.scenes.S01, nil, "no scene of the first location is kept")
    check(p.scenes.S06.actors.COL1 and p.scenes.S05.actors.COL1, "every piece of L07 is there")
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

-- Readable saves whose progress does not fit the location's map: the
-- location starts afresh (start scene, every piece, start inventory), the
-- profile keeps its name and settings, and the cause is logged.
local misfits = {
  { "a location past the last with the first one's scenes", function(p)
    p.locationID = "L99"
    p.scenes.S01.actors.FGD = { items = {} }
  end, "L07", "its progress belongs to another location; L07 starts afresh in L07_S06" },
  { "an effect the scene lacks", function(p)
    p.scenes.S01.actors.PFX = { scripts = { { id = "smoke", autostart = true } } }
  end, "L01", "actor PFX of scene S01: unknown effect smoke; L01 starts afresh in L01_S01" },
  { "a foreground item the scene lacks", function(p)
    p.scenes.S02.actors.FGD = { items = { ghost = true }, anims = {} }
  end, "L01", "actor FGD of scene S02: unknown item ghost" },
  { "a hotspot the scene lacks", function(p)
    p.scenes.S01.actors.HST = { open_COL__1 = true, open_ZOM__9 = true }
  end, "L01", "actor HST of scene S01: unknown hotspot open_ZOM__9" },
  { "a hotspot state that is no boolean", function(p)
    p.scenes.S01.actors.HST = { open_COL__1 = "on" }
  end, "L01", "actor HST of scene S01: a hotspot state that is no boolean" },
  { "a mini-game the scene lacks", function(p)
    p.scenes.S01.actors.MNG = { chess = {} }
  end, "L01", "actor MNG of scene S01: unknown mini-game chess" },
  { "a close-up step that is no number", function(p)
    p.scenes.S01.actors.ZOM1 = { savePhase = "two" }
  end, "L01", "actor ZOM1 of scene S01: step two" },
  { "a piece the scene lacks", function(p)
    p.scenes.S02.actors.ZOM1 = {}
  end, "L01", "scene S02 has no ZOM1; L01 starts afresh in L01_S01" },
  { "a collector that is no table", function(p)
    p.scenes.S01.actors.COL2 = 5
  end, "L01", "actor COL2 of scene S01: it is not a table" },
}
for _, case in ipairs(misfits) do
  local name, change, location, message = case[1], case[2], case[3], case[4]
  test("a readable save with " .. name .. " starts that location afresh, keeping name and settings", function()
    game.writeFile(savePath, edited(function(p)
      p.musicVolume, p.firstRun = 0.25, false
      p.cpn.invItems = { "CPN_INV__postcard" }
      p.scenes.S02.actors.COL1 = nil -- finished
      change(p)
    end))
    load()
    check_eq(ids(), "Ada__#1,Bo__#2", name .. ": no profile lost")
    local p = A.players.p["Bo__#2"]
    check_eq(p.locationID, location, name)
    check_eq(p.sceneID, A:getStartSceneID(location), name)
    check_eq(p.musicVolume, 0.25, name .. ": the settings stay")
    check_eq(p.firstRun, false, name)
    check_eq(#p.cpn.invItems, 0, name .. ": the location's start inventory (none)")
    local fresh = A:freshSceneSaves(location)
    for sceneKey, scene in pairs(fresh) do
      for actorID in pairs(scene.actors) do
        check(type(p.scenes[sceneKey].actors[actorID]) == "table", name .. ": " .. sceneKey .. " " .. actorID .. " is back")
      end
      for actorID in pairs(p.scenes[sceneKey].actors) do
        check(scene.actors[actorID] ~= nil, name .. ": " .. sceneKey .. " " .. actorID .. " is not a new profile's")
      end
    end
    local logged = log.take()
    check(logged:find("profile Bo__#2: ", 1, true) and logged:find(message, 1, true), name .. ": logged " .. logged)
    game.writeFile(savePath, original)
  end)
end

test("the game's own saves fit: a profile saved as played loads without a note", function()
  game.writeFile(savePath, edited(function(p)
    local actors = p.scenes.S01.actors
    actors.FGD = { items = {}, anims = {} }
    actors.HST = { goto_scene_R__S02 = false, open_COL__1 = true }
    actors.PFX = { scripts = {} }
    actors.ZOM1 = { savePhase = 2, firstRun = false }
    actors.COL1 = { itemsVisible = true, foundIDs = { ["2"] = true } }
    actors.CAT1 = { active = true, visible = false }
    actors.MNG = { steps = { isLocked = false, firstRun = false } }
  end))
  load()
  check_eq(log.take(), "")
  check_eq(A.players.p["Bo__#2"].scenes.S01.actors.ZOM1.savePhase, 2)
  game.writeFile(savePath, original)
end)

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

test("a file a killed run left at the temporary name is replaced whole by the next save", function()
  game.writeFile(savePath .. ".tmp", "half a sa")
  check(A:saveGame(), "saved past a stale file")
  check(not game.exists(savePath .. ".tmp"), "nothing left at the temporary name")
  check(game.readFile(savePath):sub(1, 7) == "--KAMO\n", "the save is whole")
  check_eq(log.take(), "")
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
