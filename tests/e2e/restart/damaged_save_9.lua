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

local function edit(change)
  return function(profile) change(profile, profile.scenes) end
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
}
check(#cases == 8, "one run per case after the first")

local function savePath() return KVFAssets:getSavePath() end
local function goodPath() return savePath() .. ".good" end

local function writeFile(path, text)
  local file = assert(io.open(path, "wb"))
  file:write(text)
  file:close()
end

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
  local file = io.open(os.getenv("KVF_TEST_OUT") .. "/output.txt", "rb")
  local text = file and file:read("*a") or ""
  if file then file:close() end
  return text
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

local name, _, location, scene, inventory, note, leftOut = unpack(cases[run - 1])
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

clickOn("Play")
waitUntil(settled(scene), 60, name .. ": " .. scene .. " played")
wait(1)
screenshot(scene)
check(KVFAssets:getLocationID() == location, name .. ": playing " .. location)
if leftOut then check(output():find(leftOut, 1, true), name .. ": logged \"" .. leftOut .. "\"") end
leaveDamage(run)
