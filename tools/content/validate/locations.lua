-- The validator's locations area: a location map's shape, its scenes and
-- their pieces (checked by the pieces area), the music each background
-- plays, and the pieces a complete game spreads over its 30 scenes.
local C = require("validate.common")
local pieces = require("validate.pieces")

local V = {}
local sortedKeys, key, q = C.sortedKeys, C.key, C.q

-- Scenes whose background plays its second track and ambient while the
-- island is stone.
V.PETRIFIED = { "L01_S01", "L01_S02", "L01_S03", "L01_S04", "L07_S01", "L07_S02" }

-- How often each actor occurs over the 30 scenes of a complete game.
V.PIECE_COUNTS = { BGD = 30, HST = 30, PFX = 30, FGD = 29, MNG = 22, COL1 = 14, COL2 = 7, COL3 = 3, COL4 = 1,
  CAT1 = 14, CAT2 = 4, CAT3 = 1, ZOM1 = 20, ZOM2 = 10, ZOM3 = 3, HOS = 6, HON = 4, HOF = 3, HOT = 2, CKG = 5 }
V.TWO_HOG_SCENES = { L01_S06 = { "HOF", "HON" }, L02_S04 = { "HOS", "HOT" }, L03_S02 = { "HON", "HOT" },
  L05_S02 = { "HOF", "HON" } }

-- Every background plays its first track and ambient, a petrified one its
-- second: a missing one is indexed as nil.
local function checkBackgroundMusic(r, AP, scene, full, ctx)
  local bgd = scene.actors and scene.actors.BGD
  local tracks, ambients = 0, 0
  for _, m in ipairs(type(bgd) == "table" and type(bgd.music) == "table" and bgd.music or {}) do
    local mid = type(m) == "table" and tostring(m.id) or ""
    if mid:find("track", 1, true) then tracks = tracks + 1 end
    if mid:find("ambient", 1, true) then ambients = ambients + 1 end
  end
  if type(bgd) == "table" and (tracks < 1 or ambients < 1) then
    r:add(key(key(AP, "BGD"), "music"), "a background needs a track and an ambient, it has %d and %d",
      tracks, ambients)
  elseif ctx.petrified[full] and type(bgd) == "table" then
    if tracks < 2 or ambients < 2 then
      r:add(key(key(AP, "BGD"), "music"), "a scene that turns to stone needs 2 tracks and 2 ambients, it has %d and %d",
        tracks, ambients)
    end
  end
end

local function checkScene(r, map, sid, sp, ctx)
  local scene = map.scenes[sid]
  if not C.checkFields(r, sp, scene, { id = "string", name = "string", actors = "table", msgTypes = "array" },
    { "id", "name", "actors" }) then return end
  if scene.id ~= sid then r:add(key(sp, "id"), "must be %s", q(sid)) end
  local full = ctx.locationID .. "_" .. sid
  local AP = key(sp, "actors")
  for _, a in ipairs(sortedKeys(scene.actors or {})) do
    pieces.checkPiece(r, key(AP, a), a, scene, map, full, ctx)
  end
  if ctx.facts then pieces.checkSceneEffects(r, sp, scene, full, ctx.facts, map) end
  checkBackgroundMusic(r, AP, scene, full, ctx)
end

function V.checkLocation(r, map, ctx)
  local P = "KVFMap_" .. tostring(ctx.locationID)
  if not C.checkFields(r, P, map, { type = "string", locationID = "string", name = "string", scenes = "table",
    __index = "table" }, { "type", "locationID", "name", "scenes" }) then return end
  if map.type ~= "LOC" then r:add(key(P, "type"), 'must be "LOC"') end
  if map.locationID ~= ctx.locationID then r:add(key(P, "locationID"), "must be %s", q(ctx.locationID)) end
  local SP = key(P, "scenes")
  for _, sid in ipairs(sortedKeys(map.scenes or {})) do checkScene(r, map, sid, key(SP, sid), ctx) end
end

---------------------------------------------------------------- a complete game
-- The hidden-object kinds of a scene match the game's plan: two in the
-- scenes that have two, else at most one.
local function checkHOGPlan(r, loc, sid, actors)
  local two = V.TWO_HOG_SCENES[loc .. "_" .. sid]
  local hogs = {}
  for _, k in ipairs({ "HON", "HOS", "HOF", "HOT" }) do if actors[k] then hogs[#hogs + 1] = k end end
  if (two and table.concat(hogs, " ") ~= table.concat(two, " ") and not (two[1] == hogs[2] and two[2] == hogs[1]))
    or (not two and #hogs > 1) then
    r:add("KVFMap_" .. loc .. ".scenes." .. sid .. ".actors", "hidden-object kinds %s do not match the game's plan",
      #hogs > 0 and table.concat(hogs, ", ") or "none")
  end
end

function V.checkPieceCounts(r, maps)
  local seen, scenes = {}, 0
  for _, loc in ipairs(C.LOCATIONS) do
    local map = maps["KVFMap_" .. loc]
    for _, sid in ipairs(sortedKeys(map and map.scenes or {})) do
      scenes = scenes + 1
      local actors = map.scenes[sid].actors or {}
      for a in pairs(actors) do seen[a] = (seen[a] or 0) + 1 end
      checkHOGPlan(r, loc, sid, actors)
    end
  end
  if scenes ~= 30 then r:add("locations", "hold %d scenes, 30 expected", scenes) end
  for _, a in ipairs(sortedKeys(V.PIECE_COUNTS)) do
    if (seen[a] or 0) ~= V.PIECE_COUNTS[a] then
      r:add("locations", "%d scenes have the actor %s, %d expected", seen[a] or 0, a, V.PIECE_COUNTS[a])
    end
  end
end

return V
