-- Random damage to a save, in its bytes and in its values: loading never
-- raises, always ends with usable profiles or a first start, and what it
-- builds has the shape the game reads. Its pending outcomes: those the game
-- can carry out are kept, damaged ones left out with a note.
local game = dofile("support/game.lua")
local pendingRecords = dofile("support/pending_records.lua")
local A = KVFAssets
local gameMaps = {}
for _, locationID in ipairs(A.locationIDs) do gameMaps[locationID] = A.maps[locationID] end
game.useFixtureMaps()
local saveLog = game.captureSaveLog()
local folder, savePath = game.useSaveFolder()
math.randomseed(20261212)

local good
test("the good save the rounds damage is written", function()
  A:updateUsers({ "Ada__#1", "Bo__#2" }, 1)
  KVFDirector.isPlaying = false
  check(A:saveGame())
  good = game.readFile(savePath)
end)

local function clearFolder()
  for _, suffix in ipairs({ "", ".bak", ".corrupt", ".tmp" }) do os.remove(savePath .. suffix) end
end

-- After a load: no profiles at all, or a selected one with a working map.
local function checkLoaded(what)
  if A.players == nil then return end
  local profile = A.players.p[A.playerID]
  check(profile ~= nil, what .. ": the selected profile exists")
  check(A.maps[profile.locationID] ~= nil, what .. ": a known location")
  check(type(A.maps.SAV) == "table" and type(A.maps.SAV.scenes) == "table", what .. ": a working map")
  check_eq(type(profile.firstRun), "boolean", what)
  check_eq(type(profile.cpn.invItems), "table", what)
  -- Repaired once, nothing is left to repair: every piece fits the maps.
  local notes = {}
  A:checkProfile(tableDeepCopy(profile), function(text) notes[#notes + 1] = text end)
  check_eq(table.concat(notes, "; "), "", what .. ": the repaired profile fits the maps")
  -- What it had still to carry out is taken without raising.
  A.sceneID = profile.sceneID
  local ok, err = pcall(A.takePendingOutcomes, A)
  check(ok, what .. ": the pending outcomes are taken: " .. tostring(err))
end

-- A damaged save is refused in the log (taken here), not raised.
local function load()
  game.forgetProfiles()
  logged(function() A:loadSavedGame(false) end)
end

test("random flips, cuts and insertions in the bytes: loading never raises and leaves usable profiles", function()
  for round = 1, 150 do
    local bytes = { good:byte(1, -1) }
    for _ = 1, math.random(1, 6) do
      local at = math.random(1, #bytes)
      local kind = math.random(3)
      if kind == 1 then
        bytes[at] = math.random(0, 255)
      elseif kind == 2 then
        for i = #bytes, at, -1 do bytes[i] = nil end
      else
        table.insert(bytes, at, math.random(32, 126))
      end
      if #bytes == 0 then break end
    end
    local text = {}
    for i, b in ipairs(bytes) do text[i] = string.char(b) end
    clearFolder()
    game.writeFile(savePath, table.concat(text))
    load()
    checkLoaded("byte round " .. round)
  end
end)

-- Values: any field of a profile, its scenes or the root gets a random value.
local values = { true, false, 0, -1, 1e300, "L05", "L99", "L01_S02", "S01", "", {}, { 1, 2 }, { actors = {} },
  { actors = { COL1 = 5, MNG = { steps = "x" }, ZOM1 = { firstRun = 3 } } }, { invItems = { 1, "CPN_INV__x", {} } },
  { actors = { PFX = { scripts = { { id = "smoke" } } }, HST = { open_ZOM__9 = true }, FGD = { items = { x = 1 } } } },
  { scripts = { { id = "smoke" } } }, { savePhase = "two", open_COL__1 = 1, items = { ghost = true } },
  { { action = "show_CSC", id = "L01_S02_CKG__popup", route = { 3 } }, { action = "activate_HST" }, "show_map_LDR" } }
local fields = { "locationID", "sceneID", "firstRun", "musicVolume", "effectsVolume", "fullscreen", "aspectRatio",
  "petrification", "cpn", "dia", "tut", "scenes", "pending" }
local function pick(list) return list[math.random(#list)] end
test("random values in a profile, its scenes or the root: loading never raises and leaves usable profiles", function()
  for round = 1, 150 do
    local root = KAMODeserializer.deserializeFromString(good)
    for _ = 1, math.random(1, 4) do
      local profile = type(root.p) == "table" and root.p[pick({ "Ada__#1", "Bo__#2" })]
      local where = math.random(4)
      if type(profile) ~= "table" or type(profile.scenes) ~= "table" then
        where = 4
      end
      if where == 1 then
        profile[pick(fields)] = tableDeepCopy(pick(values))
      elseif where == 2 then
        profile.scenes[pick({ "S01", "S02", "S03" })] = tableDeepCopy(pick(values))
      elseif where == 3 and type(profile.scenes.S01) == "table" and type(profile.scenes.S01.actors) == "table" then
        profile.scenes.S01.actors[pick({ "COL1", "CAT1", "ZOM1", "MNG", "HST", "FGD", "PFX", "BGD" })] =
          tableDeepCopy(pick(values))
      else
        root[pick({ "playerID", "p" })] = pick({ "Bo__#2", "Zed__#9", 7, root.p })
      end
    end
    clearFolder()
    game.writeFile(savePath, KAMOSerializer.serializeToString(root))
    load()
    checkLoaded("value round " .. round)
  end
end)

-- Pending outcomes are taken in the scene they are carried out in, with
-- the game's maps.
local function takePending(locationID, sceneKey, records)
  local fixture = A.maps[locationID]
  A.maps[locationID] = gameMaps[locationID]
  A.assets.texts = A.maps.RES.texts.EN
  A.players, A.playerID = { playerID = "P__#1", p = { ["P__#1"] = { pending = records } } }, "P__#1"
  A.locationID, A.sceneID = locationID, locationID .. "_" .. sceneKey
  saveLog.take()
  local kept = A:takePendingOutcomes()
  A.maps[locationID] = fixture
  return kept, saveLog.take()
end

-- The result actions a piece of the maps hands on, and the outcomes the
-- game keeps besides: a card's cut-scene with its route, the stone, the end.
local function resultsOf(actor)
  local lists = { actor.resultMsg or {}, type(actor.result) == "table" and actor.result.messages or {} }
  for _, g in ipairs(actor.games or {}) do lists[#lists + 1] = g.result and g.result.messages or {} end
  local records = {}
  for _, list in ipairs(lists) do
    for _, record in ipairs(list) do
      records[#records + 1] = record
      if record.cutscene then
        records[#records + 1] = { action = "show_CSC", id = record.csID, route = record.cscRoute }
      end
    end
  end
  return records
end

test("every result action of the maps, pending in its piece's scene, is kept", function()
  local count = 0
  for _, locationID in ipairs(A.locationIDs) do
    for sceneKey, scene in pairs(gameMaps[locationID].scenes) do
      local records = { { action = "petrificate" }, { action = "show_CSC", id = "final" }, { action = "resurrect" } }
      for _, actor in pairs(scene.actors) do
        for _, record in ipairs(resultsOf(actor)) do records[#records + 1] = record end
      end
      local kept, log = takePending(locationID, sceneKey, tableDeepCopy(records))
      check_eq(log, "", locationID .. "_" .. sceneKey)
      check_eq(#kept, #records, locationID .. "_" .. sceneKey)
      count = count + #records
    end
  end
  check(count > 150, "the maps' results were found: " .. count)
end)

test("every result action has the kinds of its fields", function()
  for action in pairs(KVFMessages.resultActions) do
    check(A.pendingOutcomeFields[action] ~= nil, action)
  end
  check_eq(#pendingRecords.actions, #sortedKeys(KVFMessages.resultActions), "the fuzz makes every result action")
end)

test("random pending records: the well-formed ones are kept, each damaged one is left out with a note", function()
  math.randomseed(20261214)
  local made = {}
  for round = 1, 300 do
    local locationID = A.locationIDs[math.random(#A.locationIDs)]
    local sceneKeys = sortedKeys(gameMaps[locationID].scenes)
    local sceneKey = sceneKeys[math.random(#sceneKeys)]
    local maps = { RES = A.maps.RES, ZAZ = A.maps.ZAZ, [locationID] = gameMaps[locationID] }
    local batch = pendingRecords.batch(pendingRecords.context(maps, locationID, sceneKey), math.random(6))
    local records, wanted, damaged = {}, {}, 0
    for n, entry in ipairs(batch) do
      records[n] = entry.record
      made[entry.record.action] = true
      if entry.kept then wanted[#wanted + 1] = entry.record else damaged = damaged + 1 end
    end
    local kept, log = takePending(locationID, sceneKey, records)
    local what = string.format("round %d in %s_%s:", round, locationID, sceneKey)
    for n, entry in ipairs(batch) do
      what = what .. string.format("\n  %d %s %s", n, entry.record.action, entry.what)
    end
    check_eq(#kept, #wanted, what .. "\n" .. log)
    for n = 1, #wanted do check(kept[n] == wanted[n], what) end
    local _, notes = string.gsub(log, "; left out", "")
    check_eq(notes, damaged, what .. "\n" .. log)
  end
  check_eq(#sortedKeys(made), #pendingRecords.actions, "every result action was made")
end)

game.removeFolder(folder)
