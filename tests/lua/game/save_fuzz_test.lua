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
-- the game's maps, the island stone or not.
local function takePending(locationID, sceneKey, records, stone)
  local fixture = A.maps[locationID]
  A.maps[locationID] = gameMaps[locationID]
  A.assets.texts = A.maps.RES.texts.EN
  local profile = { pending = records, petrification = stone == true }
  A.players, A.playerID = { playerID = "P__#1", p = { ["P__#1"] = profile } }, "P__#1"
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
    -- The island as the location's pieces find it: the first island's
    -- cooking turns it to stone, every later location finds it so.
    local stone = locationID ~= "L01"
    for sceneKey, scene in pairs(gameMaps[locationID].scenes) do
      local records = {}
      for _, actor in pairs(scene.actors) do
        for _, record in ipairs(resultsOf(actor)) do records[#records + 1] = record end
      end
      local kept, log = takePending(locationID, sceneKey, tableDeepCopy(records), stone)
      check_eq(log, "", locationID .. "_" .. sceneKey)
      check_eq(#kept, #records, locationID .. "_" .. sceneKey)
      count = count + #records
    end
  end
  check(count > 150, "the maps' results were found: " .. count)
end)

-- The story's turns come where and when the story brings them: elsewhere
-- they would play over the player's progress (the last cut-scene starts a
-- new game), so they are left out with a note naming them.
local STONE, RESURRECT = { action = "petrificate" }, { action = "resurrect" }
local FINAL = { action = "show_CSC", id = "final" }
local turnCases = {
  { "the stone in Gaya's lodge, the island not yet stone", "L01_S02", false, STONE, true },
  { "the stone again, the island stone already", "L01_S02", true, STONE, false },
  { "the stone in the glade", "L01_S01", false, STONE, false },
  { "the stone on the ship", "L02_S02", true, STONE, false },
  { "the elixir's cut-scene turning the island to stone, in the lodge", "L01_S02", false,
    { action = "show_CSC", id = "elixir", route = { STONE } }, true },
  { "the elixir's cut-scene turning the island to stone, on the ship", "L02_S01", true,
    { action = "show_CSC", id = "elixir", route = { STONE } }, false },
  { "the resurrection at the last mirror, the island stone", "L07_S02", true, RESURRECT, true },
  { "the resurrection, the island alive already", "L07_S02", false, RESURRECT, false },
  { "the resurrection in the last location's glade", "L07_S01", true, RESURRECT, false },
  { "the resurrection on the ship", "L02_S02", true, RESURRECT, false },
  { "a card's route to the resurrection on the ship", "L02_S02", true,
    { action = "CPN_put_item_in_INV", id = "CPN_INV__matches", route = { RESURRECT } }, false },
  { "the last cut-scene after the resurrection", "L07_S02", false, FINAL, true },
  { "the last cut-scene before the resurrection", "L07_S02", true, FINAL, false },
  { "the last cut-scene on the ship", "L02_S02", true, FINAL, false },
  { "a card playing the last cut-scene on the ship", "L02_S02", true,
    { action = "CPN_put_item_in_INV", id = "CPN_INV__matches", cutscene = true, csID = "final" }, false },
}
test("the story's turns are kept only where and when the story brings them", function()
  for _, case in ipairs(turnCases) do
    local name, sceneID, stone, record, wanted = unpack(case)
    local locationID, sceneKey = string.match(sceneID, "^(.-)_(.*)$")
    local kept, log = takePending(locationID, sceneKey, { tableDeepCopy(record) }, stone)
    check_eq(#kept, wanted and 1 or 0, name)
    if not wanted then
      local named = log:find("pending outcome 1 of profile P__#1: " .. record.action, 1, true)
      check(named and log:find("; left out", 1, true), name .. ": a note naming it: " .. log)
    end
  end
end)

test("every result action has the kinds of its fields", function()
  for action in pairs(KVFMessages.resultActions) do
    check(A.pendingOutcomeFields[action] ~= nil, action)
  end
  check_eq(#pendingRecords.actions, #sortedKeys(KVFMessages.resultActions), "the fuzz makes every result action")
end)

-- Half the rounds are in the place and time of a turn of the story.
local function roundPlace()
  if math.random(2) == 1 then
    local story = pendingRecords.STORY[pick(sortedKeys(pendingRecords.STORY))]
    local locationID, sceneKey = string.match(story.sceneID, "^(.-)_(.*)$")
    return locationID, sceneKey, story.stone
  end
  local locationID = A.locationIDs[math.random(#A.locationIDs)]
  return locationID, pick(sortedKeys(gameMaps[locationID].scenes)), math.random(2) == 1
end

test("random pending records: the well-formed ones are kept, each damaged one is left out with a note", function()
  math.randomseed(20261214)
  local made, turns = {}, {}
  for round = 1, 300 do
    local locationID, sceneKey, stone = roundPlace()
    local maps = { RES = A.maps.RES, ZAZ = A.maps.ZAZ, [locationID] = gameMaps[locationID] }
    local batch = pendingRecords.batch(pendingRecords.context(maps, locationID, sceneKey, stone), math.random(6))
    local records, wanted, damaged = {}, {}, 0
    for n, entry in ipairs(batch) do
      records[n] = entry.record
      made[entry.record.action] = true
      if entry.kept then wanted[#wanted + 1] = entry.record else damaged = damaged + 1 end
      local turn = string.match(entry.what, "^the story's (%S+) out of its place$")
      if turn then turns[turn .. " left out"] = true end
      if entry.kept and pendingRecords.STORY[entry.record.action] then turns[entry.record.action .. " kept"] = true end
      if entry.kept and entry.record.id == "final" then turns["final kept"] = true end
    end
    local kept, log = takePending(locationID, sceneKey, records, stone)
    local what = string.format("round %d in %s_%s, the island %s:", round, locationID, sceneKey,
      stone and "stone" or "alive")
    for n, entry in ipairs(batch) do
      what = what .. string.format("\n  %d %s %s", n, entry.record.action, entry.what)
    end
    check_eq(#kept, #wanted, what .. "\n" .. log)
    for n = 1, #wanted do check(kept[n] == wanted[n], what) end
    local _, notes = string.gsub(log, "; left out", "")
    check_eq(notes, damaged, what .. "\n" .. log)
  end
  check_eq(#sortedKeys(made), #pendingRecords.actions, "every result action was made")
  check_eq(table.concat(sortedKeys(turns), ", "), "final kept, final left out, petrificate kept, "
    .. "petrificate left out, resurrect kept, resurrect left out", "each turn of the story both kept and left out")
end)

game.removeFolder(folder)
