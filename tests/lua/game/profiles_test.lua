-- Player profiles: ids, saving and loading progress, restarting, a new
-- location's inventory, and names that look like code. The cases run in
-- order, each on the profiles the one before left.
local game = dofile("support/game.lua")
local A = KVFAssets
game.useFixtureMaps()
local log = game.captureSaveLog()
local folder, savePath = game.useSaveFolder()
local ids = game.savedIDs

-- Forgets everything in memory and loads the save as a start does.
local function restart()
  game.forgetProfiles()
  KVFDirector.isPlaying = false
  KVFDirector.scenes = {}
  A.sceneID = "MNU"
  A.prevSceneID = nil
  A:loadSavedGame(false)
end

test("a first start has no profile and goes full screen", function()
  KVFEnvironment.isFullscreen = false
  restart()
  local fullscreen = KVFEnvironment.isFullscreen
  KVFEnvironment.isFullscreen = false
  check_eq(A.players, nil)
  check_eq(fullscreen, true)
  check_eq(log.take(), "", "a first start is no problem")
end)

test("no name given: the default profile", function()
  check_eq(A:makePlayerID(nil), "Witch Apprentice__#1")
  check_eq(A:makePlayerID(""), "Witch Apprentice__#1")
  A:updateUsers({}, 1)
  check_eq(ids(), "Witch Apprentice__#1")
  check_eq(A:getPlayerID(), "Witch Apprentice__#1")
  check_eq(A.maps.SAV.sceneID, "L01_S01")
end)

test("ids: name, __# and a number from 1 to 10000, never one in use", function()
  local seen = {}
  for _ = 1, 50 do
    local id = A:makePlayerID("Player")
    local number = tonumber(id:match("^Player__#(%d+)$"))
    check(number and number >= 1 and number <= 10000, id)
    seen[id] = true
  end
  check_eq(A:getPlayerName("Player__#4821"), "Player")
  local taken = {}
  for n = 1, 10000 do taken["Mia__#" .. n] = true end
  taken["Mia__#777"] = nil
  check_eq(A:makePlayerID("Mia", taken), "Mia__#777", "the one free number")
  taken["Mia__#777"] = true
  check_eq(A:makePlayerID("Mia", taken), nil, "no free number")
end)

test("a new profile holds every piece of its scenes", function()
  local profile = A.players.p["Witch Apprentice__#1"]
  check_eq(profile.firstRun, true)
  local s01 = profile.scenes.S01.actors
  check(s01.COL1 and s01.COL2 and s01.CAT1 and s01.ZOM1, "collectors, catcher and close-up present")
  check(s01.MNG.steps and s01.MNG.pairs, "mini-games present")
  A:loadSavedGame(true)
  check(A.maps.SAV.scenes.S02.actors.HOS, "the hidden-object game present: the new scenes name none")
end)

-- Play: two scenes, the collector COL1 of S01 finished (its save gone), then
-- the menu; saving there stores the scene left, L01_S02.
local function scene(actors)
  return { save = function() return tableDeepCopy(actors) end }
end

test("saved from the menu after play: the scene left, not the menu, and the inventory", function()
  KVFDirector.isPlaying = true
  KVFDirector.firstRun = false
  KVFDirector.scenes = {
    MNU = { save = function() error("the menu is never saved") end },
    L01_S01 = scene({ COL2 = { foundIDs = { "feather" } }, CAT1 = { active = true }, ZOM1 = { savePhase = 2 },
      MNG = { steps = { isLocked = false } }, HST = { open_COL__1 = false }, FGD = { shown = { "mirror" } } }),
    L01_S02 = scene({ COL1 = {}, HST = { goto_scene_R__S01 = true } }),
  }
  CPN = {
    save = function() return { invItems = tableDeepCopy(A.maps.SAV.cpn.invItems) } end,
    updateInventory = function() end,
  }
  A.maps.SAV.cpn.invItems = { "CPN_INV__key" }
  A.prevSceneID = "L01_S02"
  A.sceneID = "MNU"
  check(A:saveGame(), "saved")
  check_eq(log.take(), "")

  restart()
  local profile = A.players.p["Witch Apprentice__#1"]
  check_eq(profile.sceneID, "L01_S02", "the scene left, not the menu")
  check_eq(profile.firstRun, false)
  check_eq(A:getSavedCPN().invItems[1], "CPN_INV__key")
end)

test("loaded after play: each piece has what it saved, a finished collector is absent", function()
  local actors = A.maps.SAV.scenes.S01.actors
  check_eq(actors.COL1, nil, "a finished collector is absent")
  check_eq(A.maps.SAV.scenes.S02.actors.HOS, nil, "a finished hidden-object game, left out of its scene's save, is absent")
  check_eq(actors.COL2.foundIDs[1], "feather")
  check_eq(actors.CAT1.active, true)
  check_eq(actors.ZOM1.savePhase, 2)
  check_eq(actors.ZOM1.firstRun, true)
  check_eq(#actors.MNG.games, 1, "only the unfinished mini-game")
  check_eq(actors.MNG.games[1].id, "steps")
  check_eq(actors.MNG.games[1].lock, nil, "unlocked in the save")
  check_eq(actors.HST.activeFields.open_COL__1, false)
  check_eq(actors.FGD.save.shown[1], "mirror")
  check_eq(actors.BGD.images[1].id, "bg")
end)

test("saved again when not playing: the collector stays absent and the stored scene stays", function()
  KVFDirector.isPlaying = false
  A.sceneID = "MNU"
  check(A:saveGame())
  restart()
  check_eq(A.maps.SAV.scenes.S01.actors.COL1, nil, "stays absent")
  check_eq(A.players.p["Witch Apprentice__#1"].sceneID, "L01_S02")
end)

test("restart keeps the id and goes back to L01_S01 with firstRun and every piece", function()
  KVFDirector.firstRun = false
  A:restartGame()
  check_eq(A:getPlayerID(), "Witch Apprentice__#1")
  local profile = A.players.p["Witch Apprentice__#1"]
  check_eq(profile.sceneID, "L01_S01")
  check_eq(profile.firstRun, true)
  check_eq(KVFDirector.firstRun, true)
  check(A.maps.SAV.scenes.S01.actors.COL1 ~= nil, "every piece back")
end)

test("a new location's inventory is its start list, whatever was carried", function()
  A.maps.SAV.cpn.invItems = { "CPN_INV__old" }
  A.locationID, A.sceneID = "L03", "L03_S01"
  A:prepareNewLocation()
  A.maps.SAV.cpn.invItems = { "CPN_INV__old", "CPN_INV__postcard" }
  A:checkLoadedInventory(true)
  check_eq(table.concat(A.maps.SAV.cpn.invItems, ","), "CPN_INV__postcard,CPN_INV__tweezers")
  A:checkLoadedInventory(false)
  check_eq(#A.maps.SAV.cpn.invItems, 2, "no item twice")
  check_eq(A:getLocationID(), "L03")
  check_eq(A.maps.SAV.petrification, true)
  check_eq(table.concat(A:getSceneIDs(), ","), "L03_S01,L03_S02")
end)

test("names with quotes, brackets, line ends or the reader's class name round-trip unchanged", function()
  local names = { 'Anna "Q"__#5', "O'Brien ]]--__#6", "KAMODeserializer__#7", "two\nlines__#8", "back\\slash__#9" }
  A:updateUsers(names, 3)
  check_eq(A:getPlayerID(), "KAMODeserializer__#7")
  check(A:saveGame())
  check_eq(log.take(), "")
  restart()
  table.sort(names)
  check_eq(ids(), table.concat(names, ","))
  check_eq(A:getPlayerID(), "KAMODeserializer__#7")
end)

test("profiles not in the list are removed", function()
  A:updateUsers({ "KAMODeserializer__#7" }, 1)
  check_eq(ids(), "KAMODeserializer__#7")
end)

game.removeFolder(folder)
