-- Damaged saves are repaired at start and then played. Run 1 plays a new
-- game into L01_S01 (the scene change saves every scene of the first
-- island), keeps that save as the good one and damages a copy in the first
-- way of the table; each later run starts the game on the damaged save the
-- run before left, checks what the repair logged and kept, presses Play,
-- waits for the location's scene to settle (an error on the way fails the
-- run), then leaves the next damage behind. A profile whose progress does
-- not fit the maps starts its location afresh with its name and settings.
local director = KVFDirector
local run = tonumber(os.getenv("KVF_TEST_RUN") or "1")
local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local pendingRecords = dofile(here .. "../../lua/support/pending_records.lua")

local function savePath() return KVFAssets:getSavePath() end
local function goodPath() return savePath() .. ".good" end

local function writeFile(path, text)
  local file = assert(io.open(path, "wb"))
  file:write(text)
  file:close()
end

-- The file's text, or nil when there is none.
local function readFile(path)
  local file = io.open(path, "rb")
  local text = file and file:read("*a")
  if file then file:close() end
  return text
end

local function edit(change)
  return function(profile) change(profile, profile.scenes) end
end

-- A save on the pirate ship (the island long stone) with progress: the
-- harlequin's close-up in L02_S02 done and its matches in the inventory;
-- it holds a turn of the story that belongs to another place.
local function onTheShip(pending)
  return edit(function(p)
    p.locationID, p.sceneID, p.petrification = "L02", "L02_S02", true
    p.scenes = KVFAssets:freshSceneSaves("L02")
    local cabin = p.scenes.S02.actors
    cabin.ZOM1 = nil
    cabin.HST = tableDeepCopy(KVFAssets.maps.L02.scenes.S02.actors.HST.activeFields)
    cabin.HST.open_ZOM__1 = false
    p.cpn = { invItems = { "CPN_INV__postcard", "CPN_INV__matches" } }
    p.pending = pending
  end)
end

-- The ship plays on with its progress: no story effect, no book, the
-- pointer free; leaving the cabin saves the progress as it was.
local function shipPlaysOn(name)
  wait(3)
  check(not director.pointerLock and not Diary.isOpened and not KVFResurrection.isRunning,
    name .. ": L02_S02 plays, no story effect or book under way")
  check(KVFPetrification.isPetrificated, name .. ": the island stays stone")
  local zoom = director.scenes.L02_S02.layouts.ZOM1
  check(zoom == nil or zoom.isFinished, name .. ": the harlequin's close-up stays done")
  KVFMessages:sendMessage("goto_scene", director, { targetID = "S01" })
  waitUntil(settled("L02_S01"), 10, name .. ": on to L02_S01")
  local saved = readSave()
  local profile = saved.p[saved.playerID]
  check(profile.locationID == "L02" and profile.sceneID == "L02_S01", name .. ": the save is on the ship")
  check(profile.scenes.S02.actors.ZOM1 == nil and profile.scenes.S02.actors.HST.open_ZOM__1 == false,
    name .. ": the save keeps the close-up done")
  check(table.concat(profile.cpn.invItems, ",") == "CPN_INV__postcard,CPN_INV__matches",
    name .. ": the save keeps the inventory, not " .. table.concat(profile.cpn.invItems, ","))
  check(profile.pending == nil, name .. ": nothing is left to come")
end

-- The case of the random records of a seed (a draw that must keep so many,
-- when given), with the seed and the count of kept records left beside the
-- save for the run that checks them.
local RANDOM_COUNT = 6
local function randomRecords(seed, mustKeep)
  local what = mustKeep and "the fixed draw of random pending outcomes" or "random pending outcomes"
  return { what, edit(function(p)
    print("e2e: pending outcomes of seed " .. seed)
    math.randomseed(seed)
    local batch = pendingRecords.batch(pendingRecords.context(KVFAssets.maps, "L01", "S01"), RANDOM_COUNT,
      { show_map_LDR = true, petrificate = true })
    local kept = 0
    p.pending = {}
    for n, entry in ipairs(batch) do
      p.pending[n] = entry.record
      print(string.format("e2e: pending outcome %d: %s, %s", n, entry.record.action, entry.what))
      if entry.kept then kept = kept + 1 end
    end
    check(mustKeep == nil or kept == mustKeep, string.format("seed %d draws %d kept records, not the %d it "
      .. "stands for (the maps changed?): give the table a seed that does", seed, kept, mustKeep or 0))
    writeFile(savePath() .. ".kept", kept .. " " .. seed)
  end), "L01", "L01_S01", {}, nil, nil, true }
end

-- damage(profile, scenes); then the location, scene, start inventory and
-- log line the repaired profile must come with (afresh: the repair's note).
local cases = {
  { "a location the maps lack, with the first island's scenes", edit(function(p) p.locationID = "L99" end),
    "L07", "L07_S06", {}, "its progress belongs to another location; L07 starts afresh in L07_S06" },
  { "a known location with another location's scenes", edit(function(p)
    p.locationID, p.sceneID = "L02", "L02_S01"
  end), "L02", "L02_S01", { "CPN_INV__postcard" }, "; L02 starts afresh in L02_S01" },
  { "an effect the scene lacks", edit(function(_, s) s.S01.actors.PFX.scripts[1].id = "nowhere" end),
    "L01", "L01_S01", {}, "actor PFX of scene S01: unknown effect nowhere; L01 starts afresh in L01_S01" },
  { "a foreground item the scene lacks", edit(function(_, s) s.S02.actors.FGD.items.ghost = true end),
    "L01", "L01_S01", {}, "actor FGD of scene S02: unknown item ghost; L01 starts afresh" },
  { "a hotspot the scene lacks", edit(function(_, s) s.S01.actors.HST.open_ZOM__9 = true end),
    "L01", "L01_S01", {}, "actor HST of scene S01: unknown hotspot open_ZOM__9; L01 starts afresh" },
  { "a close-up step that is no number", edit(function(_, s) s.S01.actors.ZOM1.savePhase = "two" end),
    "L01", "L01_S01", {}, "actor ZOM1 of scene S01: step two; L01 starts afresh" },
  -- Left out when the panel is built; the location's progress stays.
  { "an inventory item the maps lack", edit(function(p) p.cpn.invItems = { "CPN_INV__ghost" } end),
    "L01", "L01_S01", {}, nil, "the inventory item 'CPN_INV__ghost' is unknown; left out" },
  -- Left out when the save is read; the location's progress stays.
  { "pending outcomes naming what the maps lack", edit(function(p)
    p.pending = { { action = "show_CSC", id = "nowhere", route = { { action = "show_map_LDR" } } },
      { action = "CPN_put_item_in_INV", id = "CPN_INV__ghost" }, { action = "update_DIA", id = "ghost" },
      { action = "FGD_show_item", id = "ghost" }, { action = "activate_scene_HST", sceneID = "L09_S01", id = "x" } }
  end), "L01", "L01_S01", {}, nil, "pending outcome 1 of profile" },
  { "pending outcomes naming known ids of another kind", edit(function(p)
    p.pending = { { action = "show_CSC", id = "L01_S02_CKG__popup" },
      { action = "CPN_put_item_in_INV", id = "L01_S02" }, { action = "activate_HST", id = "intro" } }
  end), "L01", "L01_S01", {}, nil, { "show_CSC names L01_S02_CKG__popup as its id, which is no cut-scene",
    "CPN_put_item_in_INV names L01_S02 as its id, which is no inventory item",
    "activate_HST names intro as its id, which is no hotspot field" } },
  -- Random records of the first scene, a seed per run; the kept ones are
  -- carried out at Play and the outcomes they start run on. Leaving the
  -- location and turning the island to stone never come together: the
  -- stone's effect plays on in the scene the journey takes down.
  randomRecords(tonumber(os.getenv("KVF_TEST_SEED") or "") or os.time()),
  -- The story's turns come only where and when the story holds them: out of
  -- place, each is left out with a note and the ship's progress stays.
  { "the resurrection in an L02 save", onTheShip({ { action = "resurrect" } }), "L02", "L02_S02", nil, nil,
    "pending outcome 1 of profile Witch Apprentice__#1: resurrect comes only in", false, shipPlaysOn },
  { "the final cut-scene in an L02 save", onTheShip({ { action = "show_CSC", id = "final" } }), "L02", "L02_S02",
    nil, nil, "pending outcome 1 of profile Witch Apprentice__#1: show_CSC final comes only in", false, shipPlaysOn },
  { "the stone in an L02 save", onTheShip({ { action = "petrificate" } }), "L02", "L02_S02", nil, nil,
    "pending outcome 1 of profile Witch Apprentice__#1: petrificate comes only in", false, shipPlaysOn },
}
-- Seeds whose draws once failed, each replayed in a run of its own every
-- time (one run more each: the file's name counts them), with the number of
-- records the draw keeps, the shape it stands for.
local FIXED_SEEDS = {
  { 1797251426, kept = 0 }, -- none kept: nothing carried out, six notes
}
for _, fixed in ipairs(FIXED_SEEDS) do
  cases[#cases + 1] = randomRecords(fixed[1], fixed.kept)
end
-- One run per case after the first.
needsRuns(#cases + 1)

-- The good save with case n's damage, where the next start reads it.
local function leaveDamage(n)
  local case = cases[n]
  if not case then return end
  local root = KAMODeserializer.deserializeFromFile(goodPath())
  case[2](root.p[root.playerID])
  writeFile(savePath(), KAMOSerializer.serializeToString(root))
  os.remove(savePath() .. ".bak")
end

-- What this process printed so far.
local function output()
  io.stdout:flush()
  return readFile(os.getenv("KVF_TEST_OUT") .. "/output.txt") or ""
end

if run == 1 then
  startNewGame()
  check(KVFAssets:saveGame(), "saved after the opening")
  local root = readSave()
  check(root and root.p[root.playerID].scenes.S01.actors.PFX, "the scene change saved the island's scenes")
  writeFile(goodPath(), KAMOSerializer.serializeToString(root))
  leaveDamage(1)
  quit()
end

local name, _, location, scene, inventory, note, leftOut, random, playsOn = unpack(cases[run - 1], 1, 9)
waitUntil(settled("MNU"), 60, "the menu")
local logged = output()
if note then
  check(logged:find("KVF SAVE: " .. savePath(), 1, true) and logged:find(note, 1, true),
    name .. ": the repair is logged with \"" .. note .. "\"")
else
  check(not logged:find("starts afresh", 1, true), name .. ": the location's progress stays")
end
local profile = KVFAssets.players.p[KVFAssets:getPlayerID()]
check(KVFAssets:getPlayerID() == "Witch Apprentice__#1", name .. ": the profile keeps its name")
check(profile.locationID == location and profile.sceneID == scene,
  string.format("%s: %s %s, not %s %s", name, location, scene, profile.locationID, profile.sceneID))
if note then
  check(table.concat(profile.cpn.invItems, ",") == table.concat(inventory, ","),
    name .. ": the start inventory, not " .. table.concat(profile.cpn.invItems, ","))
  check(profile.firstRun == false, name .. ": the opening is not played again")
end

if random then
  -- Carried out as the scene's curtain opens; what they start (a card, the
  -- book, the travel map) then runs its course.
  local kept, seed = string.match(readFile(savePath() .. ".kept") or "", "^(%d+) (%S+)$")
  check(kept ~= nil, name .. ": the run before said how many it kept")
  kept, name = tonumber(kept), name .. " of seed " .. seed
  print("e2e: " .. name)
  clickOn("Play")
  local function count(pattern) return select(2, string.gsub(output(), pattern, "")) end
  local function carriedOut() return count("KVF SAVE: carrying out the pending outcome") end
  local function notes() return count("KVF SAVE: pending outcome %d+ of profile [^\n]*; left out") end
  -- The records are read once the scene's curtain has opened: each is then
  -- carried out or left out with a note, however many the draw kept.
  waitUntil(function() return carriedOut() + notes() >= RANDOM_COUNT end, 60,
    name .. ": each record carried out or left out, in L01_S01")
  check(director.scene == director.scenes.L01_S01, name .. ": the records are read in L01_S01")
  -- What the kept ones started (a card, the book, the travel map) runs on;
  -- an error on the way fails the run.
  wait(8)
  screenshot("outcomes")
  check(carriedOut() == kept, name .. ": only the " .. kept .. " kept ones carried out, not " .. carriedOut())
  check(notes() == RANDOM_COUNT - kept, name .. ": each damaged one left out with a note")
  leaveDamage(run)
  return
end
clickOn("Play")
waitUntil(settled(scene), 60, name .. ": " .. scene .. " played")
wait(1)
screenshot(scene)
if playsOn then playsOn(name) end
for _, line in ipairs(type(leftOut) == "table" and leftOut or { leftOut }) do
  check(output():find(line, 1, true), name .. ": logged \"" .. line .. "\"")
end
check(KVFAssets:getLocationID() == location, name .. ": playing " .. location)
leaveDamage(run)
