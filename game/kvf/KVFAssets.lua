-- The game's catalogue of data maps and resources, and the keeper of the
-- player profiles and their save file. It loads the media of a group of
-- scenes one resource per simulation step, so the loading screens keep
-- moving, and hands out what it loaded by resource id.
--
-- The profiles live in one table, players = {playerID, p = {id -> profile}},
-- written by the engine's serializer as data to "save.lua" in the save
-- folder and read back only through the deserializer, which runs the file as
-- data and never as code. A save is written beside the old one and renamed
-- over it, the old one kept as "save.lua.bak"; an unreadable save is kept as
-- "save.lua.corrupt" and the backup read instead. Whatever a save holds is
-- checked against the data maps before use: unknown entries are skipped and
-- ids the maps lack are replaced by valid ones.
--
-- Sections: configuration lookups the profiles need; ids and the save
-- folder; settings shared by the profiles and the running game; working
-- maps; checking what a save holds; the save file; profiles; getters; media
-- (paths, loading one resource per step, lookups, the interface's pictures
-- kept); configuration getters.
KVFAssets = {
  id = "KVFAssets",
  language = "EN",
  locationIDs = { "L01", "L02", "L03", "L04", "L05", "L06", "L07" },
  maps = {
    RES = KVFMap_Resources,
    ZAZ = KVFMap_ZAZ,
    L01 = KVFMap_L01,
    L02 = KVFMap_L02,
    L03 = KVFMap_L03,
    L04 = KVFMap_L04,
    L05 = KVFMap_L05,
    L06 = KVFMap_L06,
    L07 = KVFMap_L07,
    SAV = nil,
  },
  assets = { images = {}, anims = {}, sounds = {}, music = {}, texts = {}, pScripts = {}, fonts = {} },
  resGroups = { "images", "anims", "sounds", "music" },
  debug = false,
  debugLoading = false,
  debugAudioLenght = false,
  audioLenghts = {},

  -- Loading.
  loadingList = nil,
  loadedRes = 0,
  resToLoad = 0,
  allLoaded = false,
  fontsLoaded = false,
  animsLoaded = false,
  pScriptsLoaded = false,
  workingDir = KAMOFileSystem.getWorkingDirectory(),
  assetsBaseDir = "",

  -- Profiles.
  defaultLocationID = "L01",
  defaultSceneID = "L01_S01",
  menuID = "MNU",
  defaultPlayerID = "Witch Apprentice__#1",
  playerID = "Witch Apprentice__#1",
  locationID = "L01",
  sceneID = "MNU",
  prevSceneID = nil,
  players = nil,
  playerMaps = {},
  saveFileName = "save.lua",
  maxPlayerNumber = 10000,
}
KVFAssets.__index = KVFAssets

local PLAYER_SUFFIX = "__#"

-- Pieces of a scene whose saves are merged into the fresh map, by kind.
local NUMBERED = { CAT = 5, COL = 5, ZOM = 3 }
local ALWAYS_FRESH = { BGD = true, CKG = true, HON = true, HOS = true, HOF = true, HOT = true, CSC = true }
-- Every other piece a scene's save can name.
local PIECES = { FGD = true, HST = true, PFX = true, MNG = true }
for actorID in pairs(ALWAYS_FRESH) do PIECES[actorID] = true end

-- Save problems go to standard output with the file they concern.
function KVFAssets:logSaveProblem(text)
  print("KVF SAVE: " .. text)
end

---------------------------------------------------------------------------
-- Configuration lookups the profiles need.

function KVFAssets:getAllowedMessageTypes()
  return tableDeepCopy(self.maps.RES.messages)
end

function KVFAssets:getText(id)
  return self.assets.texts[id]
end

function KVFAssets:getInfos()
  return tableDeepCopy(self.assets.texts)
end

function KVFAssets:getSceneConfig(sceneID)
  if sceneID == "CSR" or sceneID == "MNU" or sceneID == "CPN" or sceneID == "POP" then
    return tableDeepCopy(self.maps.ZAZ.scenes[sceneID])
  end
  local map = self.maps.SAV
  local scene = string.match(sceneID, "_([^_]+)$") or sceneID
  return map and tableDeepCopy(map.scenes[scene]) or nil
end

function KVFAssets:getSceneName(sceneID)
  local map = self.maps.SAV
  local scene = map and map.scenes[string.match(sceneID, "_([^_]+)$") or sceneID]
  return scene and scene.name or nil
end

function KVFAssets:destroy()
  -- A load under way ends with the catalogue it fills.
  if self.loadingCoroutine then
    self.loadingCoroutine:stop()
    self.loadingCoroutine = nil
  end
  for _, group in pairs(self.assets) do
    for id, resource in pairs(group) do
      if type(resource) == "userdata" and resource.release then resource:release() end
      group[id] = nil
    end
  end
end

---------------------------------------------------------------------------
-- Ids and the save folder.

local function isLocationID(self, id)
  for _, known in ipairs(self.locationIDs) do
    if known == id and self.maps[id] then return true end
  end
  return false
end

-- The scene a location starts in: "L07_S06" for the last one, else "_S01";
-- a map without that scene starts in its first scene by id.
function KVFAssets:getStartSceneID(locationID)
  local wanted = locationID == "L07" and "S06" or "S01"
  local map = self.maps[locationID]
  if map and map.scenes and not map.scenes[wanted] then
    local ids = {}
    for id in pairs(map.scenes) do ids[#ids + 1] = id end
    table.sort(ids)
    wanted = ids[1] or wanted
  end
  return locationID .. "_" .. wanted
end

-- A location id the maps know: an out-of-range number is clamped to the
-- first or last location, anything else becomes the default one.
function KVFAssets:validLocationID(id)
  if isLocationID(self, id) then return id end
  local number = type(id) == "string" and tonumber(string.match(id, "^L(%d+)$"))
  if number then
    local clamped = self.locationIDs[math.max(1, math.min(#self.locationIDs, number))]
    if isLocationID(self, clamped) then return clamped end
  end
  return self.defaultLocationID
end

-- A scene id of the location ("L03_S02"), else the location's start scene.
function KVFAssets:validSceneID(locationID, sceneID)
  local map = self.maps[locationID]
  if type(sceneID) == "string" then
    local location, scene = string.match(sceneID, "^([^_]+)_(.+)$")
    if location == locationID and map.scenes[scene] then return sceneID end
  end
  return self:getStartSceneID(locationID)
end

function KVFAssets:getPlayerName(playerID)
  local at = string.find(playerID, PLAYER_SUFFIX, 1, true)
  return at and string.sub(playerID, 1, at - 1) or playerID
end

-- A new profile id: the name, "__#" and a number from 1 to 10000 that no
-- profile in taken (id -> true) nor in memory has; the default id when no
-- name is given; nil when every number is taken.
function KVFAssets:makePlayerID(name, taken)
  if name == nil or name == "" then return self.defaultPlayerID end
  taken = taken or {}
  local profiles = self.players and self.players.p or {}
  local function free(id) return not taken[id] and profiles[id] == nil end
  for _ = 1, 100 do
    local id = name .. PLAYER_SUFFIX .. math.random(1, self.maxPlayerNumber)
    if free(id) then return id end
  end
  for number = 1, self.maxPlayerNumber do
    local id = name .. PLAYER_SUFFIX .. number
    if free(id) then return id end
  end
  return nil
end

function KVFAssets:getSavePath()
  local folder = KVFEnvironment.savePath
  if type(folder) ~= "string" or folder == "" then return nil end
  return folder .. "/" .. self.saveFileName
end

---------------------------------------------------------------------------
-- Settings shared by the profiles and the running game.

local function musicVolume() return KVFAudio:getMusicVolume() end
local function effectsVolume() return KVFAudio:getEffectsVolume() end
local function isFullscreen() return KVFEnvironment:getFullscreen() == true end
local function aspectRatio() return KVFEnvironment:getAspectRatio() ~= false end

local function goFullscreen(wanted)
  if isFullscreen() ~= wanted then KVFEnvironment:toggleFullscreen() end
end

-- The profile's settings reach the director, the audio, the story state and
-- the window.
function KVFAssets:applyProfileSettings(profile)
  KVFDirector:setFirstRun(profile.firstRun)
  KVFAudio:setMusicVolume(profile.musicVolume)
  KVFAudio:setEffectsVolume(profile.effectsVolume)
  KVFPetrification.isPetrificated = profile.petrification
  KVFEnvironment:setAspectRatio(profile.aspectRatio)
  goFullscreen(profile.fullscreen)
end

---------------------------------------------------------------------------
-- Working maps.

-- A copy of the location's map with the player's fields at their start.
function KVFAssets:getFreshMap(locationID, sceneID)
  local map = tableDeepCopy(self.maps[locationID])
  map.locationID = locationID
  map.sceneID = sceneID
  map.cpn = { invItems = {} }
  map.dia = {}
  map.tut = {}
  map.musicVolume = musicVolume()
  map.effectsVolume = effectsVolume()
  map.fullscreen = isFullscreen()
  map.aspectRatio = aspectRatio()
  map.petrification = locationID ~= "L01"
  return map
end

-- The fresh record with the saved fields laid over it, each only when the
-- saved value has the fresh one's type (or the field is new and plain data).
local function overlay(fresh, saved, fields)
  local record = fresh
  if type(saved) ~= "table" then return record end
  for _, field in ipairs(fields) do
    local value = saved[field]
    if value ~= nil and (record[field] == nil or type(record[field]) == type(value)) then record[field] = value end
  end
  return record
end

local function numberedKind(actorID)
  local kind, number = string.match(actorID, "^(%u%u%u)(%d)$")
  if kind and NUMBERED[kind] and tonumber(number) >= 1 and tonumber(number) <= NUMBERED[kind] then return kind end
end

-- The mini-games a scene still has, with their saved state.
local function mergeMiniGames(fresh, saved)
  local games = {}
  for _, game in ipairs(fresh.games or {}) do
    local save = saved[game.id]
    if type(save) == "table" then
      if save.firstRun ~= nil then
        game.firstRun = save.firstRun == true
      elseif game.firstRun == nil then
        game.firstRun = true
      end
      if save.isLocked == false then game.lock = nil end
      games[#games + 1] = game
    end
  end
  return { images = fresh.images, sounds = fresh.sounds, games = games }
end

local HIDDEN_OBJECT_GAMES = { HON = true, HOS = true, HOF = true, HOT = true }

-- A saved scene's actors over the fresh scene: finished pieces stay absent.
-- A hidden-object game keeps nothing but its presence: one that a scene's
-- own save (it always holds the hotspots) leaves out has finished; a new
-- profile's scenes name none of them.
local function mergeScene(freshScene, savedActors)
  local actors = {}
  local fresh = freshScene.actors or {}
  for actorID, record in pairs(fresh) do
    local saved = savedActors[actorID]
    local kind = numberedKind(actorID)
    if HIDDEN_OBJECT_GAMES[actorID] then
      if saved ~= nil or savedActors.HST == nil then actors[actorID] = record end
    elseif ALWAYS_FRESH[actorID] then
      actors[actorID] = record
    elseif actorID == "FGD" then
      if type(saved) == "table" then record.save = saved end
      actors[actorID] = record
    elseif actorID == "HST" then
      if type(saved) == "table" then record.activeFields = saved end
      actors[actorID] = record
    elseif actorID == "PFX" then
      actors[actorID] = type(saved) == "table" and saved or record
    elseif kind == "CAT" and saved ~= nil then
      actors[actorID] = overlay(record, saved, { "active", "visible" })
    elseif kind == "COL" and saved ~= nil then
      actors[actorID] = overlay(record, saved, { "itemsVisible", "foundIDs" })
    elseif kind == "ZOM" and saved ~= nil then
      record = overlay(record, saved, { "savePhase" })
      record.firstRun = type(saved) ~= "table" or saved.firstRun ~= false
      actors[actorID] = record
    elseif actorID == "MNG" and type(saved) == "table" then
      actors[actorID] = mergeMiniGames(record, saved)
    elseif not kind and actorID ~= "MNG" then
      actors[actorID] = record
    end
  end
  return { id = freshScene.id, name = freshScene.name, msgTypes = freshScene.msgTypes, actors = actors }
end

-- The working map of a profile: fresh, with the profile's fields and saved
-- scenes merged in.
function KVFAssets:buildPlayerMap(profile)
  local map = self:getFreshMap(profile.locationID, profile.sceneID)
  for _, field in ipairs({ "cpn", "dia", "tut", "musicVolume", "effectsVolume", "petrification", "aspectRatio",
    "fullscreen" }) do
    map[field] = tableDeepCopy(profile[field])
  end
  for sceneID, saved in pairs(profile.scenes) do
    map.scenes[sceneID] = mergeScene(map.scenes[sceneID], saved.actors)
  end
  return map
end

---------------------------------------------------------------------------
-- Checking what a save holds.

-- A key of t that known lacks, or nil.
local function unknownKey(t, known)
  for key in pairs(t) do
    if known[key] == nil then return key end
  end
end

local function allOfType(t, wanted)
  for _, value in pairs(t) do
    if type(value) ~= wanted then return false end
  end
  return true
end

-- The ids of the records (those keep accepts) as a set.
local function idSet(records, keep)
  local ids = {}
  for _, record in ipairs(records or {}) do
    if keep == nil or keep(record) then ids[record.id] = true end
  end
  return ids
end

local function optional(value, wanted) return value == nil or type(value) == wanted end

-- Why a saved piece does not fit the map's record of it (the ids it names
-- are not the map's, or a field has a type the game cannot read), or nil.
local function misfit(actorID, fresh, saved)
  local kind = numberedKind(actorID)
  if ALWAYS_FRESH[actorID] then return nil end
  if type(saved) ~= "table" then return "it is not a table" end
  if actorID == "FGD" then
    local items = idSet(fresh.images, function(record) return not record.anim end)
    local anims = idSet(fresh.images, function(record) return record.anim end)
    if not optional(saved.items, "table") or not optional(saved.anims, "table") then return "no items or animations" end
    local unknown = unknownKey(saved.items or {}, items) or unknownKey(saved.anims or {}, anims)
    if unknown ~= nil then return "unknown item " .. tostring(unknown) end
    if not allOfType(saved.items or {}, "boolean") or not allOfType(saved.anims or {}, "table") then
      return "an item or animation of the wrong type"
    end
  elseif actorID == "HST" then
    local unknown = unknownKey(saved, fresh.activeFields or {})
    if unknown ~= nil then return "unknown hotspot " .. tostring(unknown) end
    if not allOfType(saved, "boolean") then return "a hotspot state that is no boolean" end
  elseif actorID == "PFX" then
    if type(saved.scripts) ~= "table" then return "no effects list" end
    local known = idSet(fresh.scripts)
    for _, record in pairs(saved.scripts) do
      if type(record) ~= "table" or not known[record.id] then
        return "unknown effect " .. tostring(type(record) == "table" and record.id or record)
      end
    end
  elseif kind == "CAT" then
    if not optional(saved.active, "boolean") or not optional(saved.visible, "boolean") then return "a wrong state" end
  elseif kind == "COL" then
    if not optional(saved.itemsVisible, "boolean") or not optional(saved.foundIDs, "table") then return "a wrong state" end
  elseif kind == "ZOM" then
    local phase = saved.savePhase
    if phase ~= nil and not (type(phase) == "number" and phase >= 0 and phase == math.floor(phase)) then
      return "step " .. tostring(phase)
    end
    if not optional(saved.firstRun, "boolean") then return "a wrong state" end
  elseif actorID == "MNG" then
    local unknown = unknownKey(saved, idSet(fresh.games))
    if unknown ~= nil then return "unknown mini-game " .. tostring(unknown) end
    if not allOfType(saved, "table") then return "a mini-game state that is no table" end
  end
  return nil
end

-- The pieces a location's scenes start with, as a new profile saves them:
-- an empty record for each collector, catcher, close-up and mini-game.
function KVFAssets:freshSceneSaves(locationID)
  local scenes = {}
  for sceneKey, scene in pairs(self.maps[locationID].scenes) do
    local actors = {}
    for actorID, record in pairs(scene.actors or {}) do
      if numberedKind(actorID) then
        actors[actorID] = {}
      elseif actorID == "MNG" then
        local games = {}
        for _, game in ipairs(record.games or {}) do games[game.id] = {} end
        actors.MNG = games
      end
    end
    scenes[sceneKey] = { id = scene.id, name = scene.name, actors = actors }
  end
  return scenes
end

-- The location's progress as on arrival: its start scene, every piece
-- present, its start inventory. Name, settings, diary and tutorial stay.
function KVFAssets:startLocationAfresh(profile)
  local locationID = profile.locationID
  profile.sceneID = self:getStartSceneID(locationID)
  profile.scenes = self:freshSceneSaves(locationID)
  local cpn = self.maps.ZAZ.scenes.CPN
  local onStart = cpn and cpn.actors.INV and cpn.actors.INV.onStart or {}
  local items = {}
  for _, name in ipairs(onStart[locationID] or {}) do items[#items + 1] = "CPN_INV__" .. name end
  profile.cpn = { invItems = items }
  profile.petrification = locationID ~= self.defaultLocationID
  -- Outcomes still on their way belonged to the progress dropped here.
  profile.pending = nil
end

local PROFILE_FIELDS = {
  firstRun = "boolean",
  fullscreen = "boolean",
  aspectRatio = "boolean",
  petrification = "boolean",
  musicVolume = "number",
  effectsVolume = "number",
  cpn = "table",
  dia = "table",
  tut = "table",
  scenes = "table",
}

local function stringsOnly(list)
  local kept = {}
  if type(list) == "table" then
    for _, v in ipairs(list) do
      if type(v) == "string" then kept[#kept + 1] = v end
    end
  end
  return kept
end

-- Returns a profile the game can use, or nil and why; fixes what it can and
-- reports each fix through note(text).
function KVFAssets:checkProfile(profile, note)
  if type(profile) ~= "table" then return nil, "not a table" end
  local defaults = {
    firstRun = true,
    fullscreen = isFullscreen(),
    aspectRatio = aspectRatio(),
    petrification = false,
    musicVolume = musicVolume(),
    effectsVolume = effectsVolume(),
    cpn = { invItems = {} },
    dia = {},
    tut = {},
    scenes = {},
  }
  for field, expected in pairs(PROFILE_FIELDS) do
    if type(profile[field]) ~= expected then
      if profile[field] ~= nil then note(string.format("field %s is a %s, not a %s", field, type(profile[field]), expected)) end
      profile[field] = defaults[field]
    end
  end
  profile.musicVolume = math.clamp(0, isNumber(profile.musicVolume) and profile.musicVolume or 0.5, 1)
  profile.effectsVolume = math.clamp(0, isNumber(profile.effectsVolume) and profile.effectsVolume or 0.5, 1)
  profile.cpn.invItems = stringsOnly(profile.cpn.invItems)

  -- Progress that cannot be matched with the location's map is dropped
  -- whole: pieces of another location would be built from ids it lacks.
  -- The smaller fixes are told only when the progress is kept.
  local mismatch
  local fixes = {}
  local function fix(text) fixes[#fixes + 1] = text end
  local locationID = self:validLocationID(profile.locationID)
  if locationID ~= profile.locationID then
    note(string.format("location %s is unknown, %s taken", tostring(profile.locationID), locationID))
    profile.locationID = locationID
    mismatch = "its progress belongs to another location"
  end
  local sceneID = self:validSceneID(locationID, profile.sceneID)
  if sceneID ~= profile.sceneID then
    fix(string.format("scene %s is not in %s, %s taken", tostring(profile.sceneID), locationID, sceneID))
    profile.sceneID = sceneID
  end

  local scenes = self.maps[locationID].scenes
  for sceneKey, saved in pairs(mismatch and {} or profile.scenes) do
    if not scenes[sceneKey] then
      fix(string.format("scene %s is not in %s, skipped", tostring(sceneKey), locationID))
      profile.scenes[sceneKey] = nil
    elseif type(saved) ~= "table" or type(saved.actors) ~= "table" then
      fix(string.format("scene %s holds no actors, skipped", tostring(sceneKey)))
      profile.scenes[sceneKey] = nil
    else
      local known = scenes[sceneKey].actors or {}
      for actorID, record in pairs(saved.actors) do
        if known[actorID] == nil and (PIECES[actorID] or numberedKind(tostring(actorID))) then
          mismatch = mismatch or string.format("scene %s has no %s", sceneKey, actorID)
        elseif known[actorID] == nil then
          fix(string.format("actor %s is not in scene %s, skipped", tostring(actorID), sceneKey))
          saved.actors[actorID] = nil
        else
          local why = misfit(actorID, known[actorID], record)
          if why then mismatch = mismatch or string.format("actor %s of scene %s: %s", actorID, sceneKey, why) end
        end
      end
    end
  end
  if mismatch then
    self:startLocationAfresh(profile)
    note(string.format("%s; %s starts afresh in %s", mismatch, locationID, profile.sceneID))
  else
    for _, text in ipairs(fixes) do note(text) end
  end
  return profile
end

-- Returns the save root the game can use, or nil and why.
function KVFAssets:checkSaveRoot(root, source)
  if type(root) ~= "table" then return nil, "it holds no table" end
  if type(root.p) ~= "table" then return nil, "it holds no profiles" end
  local profiles = {}
  local ids = {}
  for id, profile in pairs(root.p) do
    local function note(text) self:logSaveProblem(string.format("%s, profile %s: %s", source, tostring(id), text)) end
    if type(id) ~= "string" then
      note("the id is not a text, skipped")
    else
      local checked, why = self:checkProfile(profile, note)
      if checked then
        profiles[id] = checked
        ids[#ids + 1] = id
      else
        note(why .. ", skipped")
      end
    end
  end
  if #ids == 0 then return nil, "it holds no usable profile" end
  table.sort(ids)
  local playerID = root.playerID
  if type(playerID) ~= "string" or not profiles[playerID] then
    self:logSaveProblem(string.format("%s: the selected profile %s is missing, %s taken", source, tostring(playerID), ids[1]))
    playerID = ids[1]
  end
  return { playerID = playerID, p = profiles }
end

---------------------------------------------------------------------------
-- The save file.

local function fileExists(path)
  local file = io.open(path, "rb")
  if file then file:close() end
  return file ~= nil
end

-- Reads one save file as data; returns the checked root, or nil and why.
function KVFAssets:readSaveFile(path)
  local root = KAMODeserializer.deserializeFromFile(path)
  if root == nil then return nil, "it could not be read as saved data" end
  return self:checkSaveRoot(root, path)
end

-- The saved root, or nil on a first start. An unreadable save is kept aside
-- as ".corrupt" and the previous good save, ".bak", read instead.
function KVFAssets:readSavedPlayers()
  local path = self:getSavePath()
  if not path then return nil end
  if fileExists(path) then
    local root, why = self:readSaveFile(path)
    if root then return root end
    local corrupt = path .. ".corrupt"
    self:logSaveProblem(string.format("%s is unreadable (%s); kept as %s", path, why, corrupt))
    os.remove(corrupt)
    local moved, err = os.rename(path, corrupt)
    if not moved then self:logSaveProblem(string.format("could not keep %s as %s: %s", path, corrupt, tostring(err))) end
  end
  local backup = path .. ".bak"
  if fileExists(backup) then
    local root, why = self:readSaveFile(backup)
    if root then
      self:logSaveProblem(string.format("the previous save %s was loaded", backup))
      return root
    end
    self:logSaveProblem(string.format("%s is unreadable too (%s)", backup, why))
  end
  return nil
end

-- Writes the root beside the save, checks every step and that it reads back,
-- then renames it over the save; the save it replaces stays as ".bak".
-- Returns true when the new save is in place.
function KVFAssets:writeSavedPlayers(root)
  local path = self:getSavePath()
  if not path then
    self:logSaveProblem("no save folder is set; nothing saved")
    return false
  end
  local text = KAMOSerializer.serializeToString(root)
  if type(text) ~= "string" then
    self:logSaveProblem("the profiles could not be serialized; nothing saved")
    return false
  end
  local temporary, backup = path .. ".tmp", path .. ".bak"
  local made = false
  local function failed(what, err)
    self:logSaveProblem(string.format("%s %s: %s; the previous save is kept", what, temporary, tostring(err)))
    if made then os.remove(temporary) end
    return false
  end
  -- Written whole or not at all, never through a link; and only a regular
  -- file is replaced, at each of the three names. A file an earlier run left
  -- at the temporary name is replaced whole like the save; a link left there
  -- goes first (the link itself), as nothing is written through one. The
  -- temporary name is this process's alone: a second copy of the game on
  -- the save folder is refused at its start (the folder's lock).
  if lfs.symlinkattributes(temporary, "mode") == "link" then os.remove(temporary) end
  local buffer = KAMODataBuffer.new()
  buffer:setString(text)
  if not buffer:save(temporary) then return failed("could not open", "the file cannot be written (see the log)") end
  made = true
  if not self:readSaveFile(temporary) then return failed("could not read back", "the data differs") end
  if fileExists(path) and not KAMOFileSystem.rename(path, backup) then
    self:logSaveProblem(string.format("could not keep %s as %s", path, backup))
  end
  if not KAMOFileSystem.rename(temporary, path) then
    return failed("could not rename to " .. path .. " the file", "see the log")
  end
  return true
end

---------------------------------------------------------------------------
-- Profiles.

function KVFAssets:createProfile(pID)
  if not self.players then self.players = { playerID = pID, p = {} } end
  local map = self:getFreshMap(self.defaultLocationID, self.defaultSceneID)
  local profile = {
    locationID = self.defaultLocationID,
    sceneID = self.defaultSceneID,
    firstRun = true,
    cpn = { invItems = {} },
    dia = {},
    tut = {},
    musicVolume = musicVolume(),
    effectsVolume = effectsVolume(),
    petrification = false,
    aspectRatio = aspectRatio(),
    fullscreen = isFullscreen(),
    scenes = {},
  }
  -- Every piece is present in a new profile; finished ones leave the save.
  profile.scenes = self:freshSceneSaves(self.defaultLocationID)
  self.players.p[pID] = profile
  self.playerMaps[pID] = map
  return profile
end

function KVFAssets:selectProfile(pID)
  local profile = self.players.p[pID]
  self.playerID = pID
  self.locationID = profile.locationID
  self.players.playerID = pID
  self:loadSavedGame(true)
  self.maps.SAV = self.playerMaps[pID]
  self:applyProfileSettings(profile)
end

-- The profile ids, sorted, and the index of the current one.
function KVFAssets:getSavedUsers()
  local ids, current = {}, nil
  for id in pairs(self.players and self.players.p or {}) do ids[#ids + 1] = id end
  table.sort(ids)
  for i, id in ipairs(ids) do
    if id == self.playerID then current = i end
  end
  return ids, current
end

-- Makes the profiles match the list and selects userList[selected]; an empty
-- list means the default profile alone.
function KVFAssets:updateUsers(userList, selected)
  if not userList or #userList == 0 then
    userList, selected = { self.defaultPlayerID }, 1
  end
  local chosen = userList[selected] or userList[1]
  if not self.players then self.players = { playerID = chosen, p = {} } end
  local wanted = {}
  for _, id in ipairs(userList) do
    wanted[id] = true
    if not self.players.p[id] then self:createProfile(id) end
  end
  for id in pairs(self.players.p) do
    if not wanted[id] then
      self.players.p[id] = nil
      self.playerMaps[id] = nil
    end
  end
  self:selectProfile(chosen)
  collectgarbage("collect")
end

function KVFAssets:restartGame()
  local pID = self.playerID
  self.players.p[pID] = nil
  self:createProfile(pID)
  self:selectProfile(pID)
  -- Diary and panel exist once a scene of this run was built, the tutorial
  -- only on the first island: a restart from the menu may come before.
  if Diary then Diary:resetAll() end
  if Tutorial then
    Tutorial:destroy()
    Tutorial = nil
  end
  self:checkLoadedInventory(true)
  if CPN then CPN:updateInventory() end
  KVFPetrification.isPetrificated = false
  KVFPetrification.isPending = false
  KVFResurrection:reset()
end

function KVFAssets:prepareNewLocation()
  local map = self:getFreshMap(self.locationID, self.sceneID)
  self.maps.SAV = map
  self.playerMaps[self.playerID] = map
end

function KVFAssets:updatePlayerMenuOptions()
  local profile = self.players and self.players.p[self.playerID]
  if not profile then return end
  profile.musicVolume = musicVolume()
  profile.effectsVolume = effectsVolume()
  profile.fullscreen = isFullscreen()
  profile.aspectRatio = aspectRatio()
end

-- The location's start inventory, added to the map's inventory unless held;
-- reset empties the inventory first.
function KVFAssets:checkLoadedInventory(reset)
  local map = self.maps.SAV
  if not map then return end
  map.cpn = type(map.cpn) == "table" and map.cpn or {}
  map.cpn.invItems = type(map.cpn.invItems) == "table" and map.cpn.invItems or {}
  local inventory = map.cpn.invItems
  if reset then cleanTable(inventory) end
  local cpn = self.maps.ZAZ.scenes.CPN
  local onStart = cpn and cpn.actors.INV and cpn.actors.INV.onStart or {}
  for _, name in ipairs(onStart[self:getLocationID()] or {}) do
    local id = "CPN_INV__" .. name
    local held = false
    for _, item in ipairs(inventory) do held = held or item == id end
    if not held then inventory[#inventory + 1] = id end
  end
end

-- Reads the save (or, with reload, rebuilds from the profiles in memory) and
-- selects its profile. Without a save this is a first start: the window goes
-- full screen and no profile exists until the player names one.
function KVFAssets:loadSavedGame(reload)
  local root
  if not reload then
    self.assets.texts = tableDeepCopy(self.maps.RES.texts and self.maps.RES.texts[self.language] or {})
    root = self:readSavedPlayers()
    if not root then
      self.players = nil
      goFullscreen(true)
      return true
    end
  else
    root = self.players
    if not root then return true end
  end
  self.players = root
  self.playerID = root.playerID
  for pID, profile in pairs(root.p) do
    self.playerMaps[pID] = self:buildPlayerMap(profile)
  end
  local current = root.p[self.playerID]
  if not reload then self:applyProfileSettings(current) end
  self.locationID = current.locationID
  self.maps.SAV = self.playerMaps[self.playerID]
  return true
end

---------------------------------------------------------------------------
-- Outcomes still to come when the game saves: a result card not yet closed,
-- a story cut-scene whose route has not run or, without a route, whose page
-- the book has not yet unlocked, the stone or the resurrection under way,
-- the results of a piece finished while its closing animation runs. The save
-- keeps them with the finished pieces they belong to, and the first scene
-- played after loading carries them out, so neither comes without the other.

local function pendingOutcomes(profile)
  local list = {}
  for _, record in ipairs(type(profile.pending) == "table" and profile.pending or {}) do list[#list + 1] = record end
  local function live(record)
    if record then list[#list + 1] = record end
  end
  live(PopUps and PopUps:pendingOutcome())
  live(Diary and Diary:pendingOutcome())
  for _, record in ipairs(KVFLayout.pendingResults()) do live(record) end
  live(KVFPetrification:pendingOutcome())
  -- The island's resurrection, from the elixir poured until the final
  -- cut-scene begins; the book keeps that one until the new game begins.
  live(KVFResurrection:pendingOutcome())
  return #list > 0 and list or nil
end

-- What a pending outcome may name, by the kind of id each field of its
-- action takes. A kind is a test of the field's value, given what the
-- record is checked against: the location's map, the scene the record is
-- carried out in, and the record itself.
local function idsOf(list)
  local set = {}
  for _, record in ipairs(type(list) == "table" and list or {}) do
    if type(record) == "table" and record.id ~= nil then set[record.id] = true end
  end
  return set
end

local function actorOf(scene, actorID)
  local actors = type(scene) == "table" and scene.actors
  return type(actors) == "table" and actors[actorID] or nil
end

-- The scene "L01_S02" of the location's map, or nil.
local function namedScene(where, sceneID)
  local location, key = string.match(type(sceneID) == "string" and sceneID or "", "^([^_]+)_([^_]+)$")
  return location == where.locationID and where.map and where.map.scenes[key] or nil
end

local function fieldOf(scene, id) return idsOf((actorOf(scene, "HST") or {}).images)[id] == true end
local function catcherOf(scene, id)
  return type(id) == "string" and string.match(id, "^CAT%d$") ~= nil and actorOf(scene, id) ~= nil
end
local function effectOf(scene, id) return idsOf((actorOf(scene, "PFX") or {}).scripts)[id] == true end

local checkRoute

local PENDING_KINDS = {
  ["inventory item"] = function(where, id)
    return type(id) == "string" and string.find(id, "CPN_INV__", 1, true) == 1 and where.res.images[id] ~= nil
  end,
  text = function(where, id) return type(id) == "string" and where.texts[id] ~= nil end,
  ["cut-scene"] = function(where, id) return where.cutscenes[id] == true end,
  recipe = function(where, id) return where.recipes[id] ~= nil end,
  -- Ingredients of the record's recipe.
  ["list of its recipe's ingredients"] = function(where, items, record)
    local ingredients = where.recipes[record.id]
    if type(items) ~= "table" or not ingredients then return false end
    for _, item in pairs(items) do
      if not ingredients[item] then return false end
    end
    return true
  end,
  ["scene of the location"] = function(where, id) return namedScene(where, id) ~= nil end,
  ["hotspot field"] = function(where, id) return fieldOf(where.scene, id) end,
  ["hotspot field of its scene"] = function(where, id, record)
    return fieldOf(namedScene(where, record.sceneID), id)
  end,
  catcher = function(where, id) return catcherOf(where.scene, id) end,
  ["catcher of its scene"] = function(where, id, record) return catcherOf(namedScene(where, record.sceneID), id) end,
  effect = function(where, id) return effectOf(where.scene, id) end,
  ["effect of its scene"] = function(where, id, record) return effectOf(namedScene(where, record.sceneID), id) end,
  ["foreground item"] = function(where, id) return idsOf((actorOf(where.scene, "FGD") or {}).images)[id] == true end,
  collector = function(where, id)
    local n = type(id) == "string" and string.match(id, "^COL__(%d)$")
    return n ~= nil and actorOf(where.scene, "COL" .. n) ~= nil
  end,
  number = function(_, value) return type(value) == "number" end,
  flag = function(_, value) return type(value) == "boolean" end,
  -- A card or recipe that plays a cut-scene names it.
  ["flag with its cut-scene"] = function(where, value, record)
    return type(value) == "boolean" and (not value or where.cutscenes[record.csID] == true)
  end,
  -- A card that updates a recipe names it.
  ["flag with its recipe"] = function(where, value, record)
    return type(value) == "boolean" and (not value or where.recipes[record.id] ~= nil)
  end,
  -- Result actions carried out after this one; a cut-scene's run when the
  -- book closes, and only those a cut-scene's route takes. These give the
  -- reason too.
  route = function(where, steps) return checkRoute(where, steps) end,
  ["cut-scene's route"] = function(where, steps) return checkRoute(where, steps, KVFMessages.resultReceivers.CSC) end,
}

-- Each result action: the kind of each field it takes, and the fields it
-- cannot go without.
local CARD = { info = "text", cutscene = "flag with its cut-scene", csID = "cut-scene", route = "route" }
local function fields(kinds, base)
  local all = tableDeepCopy(base or {})
  for name, kind in pairs(kinds) do all[name] = kind end
  return all
end
local RECIPE_CARD = fields({ id = "recipe", items = "list of its recipe's ingredients" }, CARD)
local FOREGROUND = { id = "foreground item", time = "number", remove = "flag", autostart = "flag" }
local PENDING_FIELDS = {
  CPN_put_item_in_INV = { kinds = fields({ id = "inventory item" }, CARD), needs = { "id" } },
  show_PopUp_with_result = { kinds = fields({ cscRoute = "cut-scene's route", foundREC = "flag with its recipe",
    updateREC = "flag with its recipe", id = "recipe", items = "list of its recipe's ingredients" }, CARD),
    needs = {} },
  update_REC = { kinds = RECIPE_CARD, needs = { "id" } },
  found_REC = { kinds = RECIPE_CARD, needs = { "id" } },
  show_CSC = { kinds = { id = "cut-scene", route = "cut-scene's route" }, needs = { "id" } },
  show_map_LDR = { kinds = {}, needs = {} },
  activate_HST = { kinds = { id = "hotspot field" }, needs = { "id" } },
  deactivate_HST = { kinds = { id = "hotspot field" }, needs = { "id" } },
  activate_scene_HST = { kinds = { sceneID = "scene of the location", id = "hotspot field of its scene" },
    needs = { "sceneID", "id" } },
  activate_scene_CAT = { kinds = { sceneID = "scene of the location", id = "catcher of its scene" },
    needs = { "sceneID", "id" } },
  scene_PFX_show = { kinds = { sceneID = "scene of the location", id = "effect of its scene" },
    needs = { "sceneID", "id" } },
  FGD_show_item = { kinds = FOREGROUND, needs = { "id" } },
  FGD_hide_item = { kinds = FOREGROUND, needs = { "id" } },
  FGD_show_anim = { kinds = FOREGROUND, needs = { "id" } },
  FGD_hide_anim = { kinds = FOREGROUND, needs = { "id" } },
  PFX_show = { kinds = { id = "effect" }, needs = { "id" } },
  update_DIA = { kinds = { id = "cut-scene" }, needs = { "id" } },
  recipe_renew = { kinds = { id = "recipe" }, needs = { "id" } },
  recipe_cooked = { kinds = { id = "recipe" }, needs = { "id" } },
  show_items = { kinds = { id = "collector" }, needs = { "id" } },
  show_CAT = { kinds = { id = "catcher" }, needs = { "id" } },
  activate_CAT = { kinds = { id = "catcher" }, needs = { "id" } },
  deactivate_CAT = { kinds = { id = "catcher" }, needs = { "id" } },
  resurrect = { kinds = {}, needs = {} },
  petrificate = { kinds = {}, needs = {} },
}
KVFAssets.pendingOutcomeFields = PENDING_FIELDS

-- The story's turns: the island turned to stone, brought back to life, and
-- the game's last cut-scene, which ends the game (closing it starts a new
-- one). Each comes in the scenes whose pieces raise it in their results
-- (the last cut-scene where the resurrection is raised: it ends the
-- resurrection) and with the island as it then is: the stone before the
-- island is stone, the resurrection while it is, the last cut-scene once the
-- resurrection has brought it back. Anywhere else a saved turn is damage
-- that would play over the player's progress.
local STORY_TURNS = {
  petrificate = { raisedAs = "petrificate", stone = false, when = "before the island is stone", now = "it is" },
  resurrect = { raisedAs = "resurrect", stone = true, when = "while the island is stone", now = "it is not" },
  ending = { raisedAs = "resurrect", stone = false, when = "once the island lives again", now = "it is stone" },
}

-- Why the turn named `name` cannot come here, or nil.
local function misplacedTurn(where, name, turn)
  local rule = STORY_TURNS[turn]
  if not where.raised[rule.raisedAs] then
    return string.format("%s comes only in a scene whose pieces raise %s, and no piece of %s does", name,
      rule.raisedAs, tostring(where.sceneID))
  end
  if where.stone ~= rule.stone then
    return string.format("%s comes in %s only %s, and %s", name, tostring(where.sceneID), rule.when, rule.now)
  end
  return nil
end

-- Why the record, a turn of the story or a record playing the game's last
-- cut-scene, cannot come here, or nil.
local function storyMisfit(where, record)
  local action = record.action
  if STORY_TURNS[action] then return misplacedTurn(where, action, action) end
  local played = action == "show_CSC" and record.id or record.cutscene == true and record.csID or nil
  if where.endings[played] then return misplacedTurn(where, action .. " " .. tostring(played), "ending") end
  return nil
end

-- The result actions the pieces of a scene raise, routes included.
local function raisedIn(scene)
  local raised = {}
  local function walk(records)
    for _, record in ipairs(type(records) == "table" and records or {}) do
      if type(record) == "table" and record.action ~= nil then
        raised[record.action] = true
        walk(record.route)
        walk(record.cscRoute)
      end
    end
  end
  local function resultOf(piece) return type(piece.result) == "table" and piece.result.messages or nil end
  for _, actor in pairs(type(scene) == "table" and scene.actors or {}) do
    if type(actor) == "table" then
      walk(actor.resultMsg)
      walk(resultOf(actor))
      for _, game in ipairs(type(actor.games) == "table" and actor.games or {}) do walk(resultOf(game)) end
    end
  end
  return raised
end

-- Why the record is no outcome the game can carry out here (of the actions
-- given, every result action when nil), or nil. Fields its action does not
-- take are not carried out and so not checked.
local function checkRecord(where, record, actions)
  local action = type(record) == "table" and record.action or nil
  local rule = PENDING_FIELDS[action]
  if not rule or not KVFMessages.resultActions[action] or (actions and not actions[action]) then
    return tostring(action) .. " is not a result action here"
  end
  for _, name in ipairs(rule.needs) do
    if record[name] == nil then return action .. " lacks its " .. name end
  end
  for name, kind in pairs(rule.kinds) do
    local value = record[name]
    local ok, why = true, nil
    if value ~= nil then ok, why = PENDING_KINDS[kind](where, value, record) end
    if not ok and why then return string.format("%s, its %s: %s", action, name, why) end
    if not ok then
      local named = type(value) == "table" and "a table" or tostring(value)
      return string.format("%s names %s as its %s, which is no %s here", action, named, name, kind)
    end
  end
  return storyMisfit(where, record)
end

-- True when every step is a record the game carries out, else false and
-- why. A damaged save may nest routes without end: deep ones are refused.
local MAX_ROUTE_DEPTH = 8
function checkRoute(where, steps, actions)
  if type(steps) ~= "table" then return false, "no list of result actions" end
  if (where.depth or 0) >= MAX_ROUTE_DEPTH then return false, "routes nested too deep" end
  where.depth = (where.depth or 0) + 1
  local why
  for n, step in ipairs(steps) do
    why = checkRecord(where, step, actions)
    if why then
      why = string.format("step %d: %s", n, why)
      break
    end
  end
  where.depth = where.depth - 1
  return why == nil, why
end

-- What pending outcomes are checked against, for a profile in the location
-- and scene given, stone or not: the location's map and the scene they are
-- carried out in with what its pieces raise, the cut-scenes and those that
-- end the game, recipes with their ingredients, the resources and texts.
function KVFAssets:pendingOutcomeContext(locationID, sceneID, stone)
  local map = self.maps[locationID]
  local diary = self.maps.ZAZ.scenes.DIA.actors
  local recipes = {}
  for _, id in ipairs(diary.REC.recipes) do
    local ingredients = {}
    for image in pairs(idsOf(diary.REC.images)) do
      local ingredient = string.sub(image, #id + 2)
      if string.sub(image, 1, #id + 1) == id .. "_" and string.sub(ingredient, 1, 3) ~= "Bg_" then
        ingredients[ingredient] = true
      end
    end
    recipes[id] = ingredients
  end
  local endings = {}
  for _, page in ipairs(diary.CSC.cutscenes) do
    if page.type == "final" then endings[page.id] = true end
  end
  local where = { locationID = locationID, map = map, res = self.maps.RES, texts = self.assets.texts,
    cutscenes = idsOf(diary.CSC.cutscenes), recipes = recipes, endings = endings, sceneID = sceneID,
    stone = stone == true }
  where.scene = namedScene(where, sceneID)
  where.raised = raisedIn(where.scene)
  return where
end

-- The pending outcomes saved, as a restart in that location and scene
-- (stone or not) carries them out: the records it keeps, and why each one
-- it leaves out cannot come there ({index, why}). It changes nothing: the
-- loader and the checks of a save share it. The game saves only records it
-- can carry out, so one naming an id of another kind than its action takes,
-- or one the maps lack, is damaged, like one that is no result action.
function KVFAssets:checkPendingOutcomes(saved, locationID, sceneID, stone)
  local kept, left = {}, {}
  if saved == nil then return kept, left end
  local where = self:pendingOutcomeContext(locationID, sceneID, stone)
  for n, record in ipairs(type(saved) == "table" and saved or {}) do
    local why = checkRecord(where, record)
    if why then
      left[#left + 1] = { index = n, why = why }
    else
      kept[#kept + 1] = record
    end
  end
  return kept, left
end

-- The current profile's pending outcomes, taken out of it: the records a
-- result card, a cut-scene's route or the replay can carry out in the
-- current scene; the damaged ones are logged and left out.
function KVFAssets:takePendingOutcomes()
  local profile = self.players and self.players.p[self.playerID]
  if not profile or profile.pending == nil then return {} end
  local saved = profile.pending
  profile.pending = nil
  local kept, left = self:checkPendingOutcomes(saved, self.locationID, self.sceneID, profile.petrification == true)
  for _, each in ipairs(left) do
    self:logSaveProblem(string.format("pending outcome %d of profile %s: %s; left out", each.index,
      tostring(self.playerID), each.why))
  end
  return kept
end

-- The inventory as the save keeps it: the player's items on the cursor go
-- back first, as the menu's Exit returns them; one a piece has taken is the
-- piece's.
local function savedInventory()
  local cpn = CPN:save() or {}
  cpn.invItems = cpn.invItems or {}
  for _, carried in ipairs(Cursor and Cursor:heldItems() or {}) do
    local id = carried.id
    if type(id) == "string" and string.find(id, "CPN_INV__", 1, true) == 1 then
      local held = false
      for _, item in ipairs(cpn.invItems) do held = held or item == id end
      if not held then table.insert(cpn.invItems, 1, id) end
    end
  end
  return cpn
end

-- Stores the current profile and writes the save. While playing, the scene
-- left (not the menu) and every scene's pieces are stored too; during a
-- change of location the new location is stored whole, fresh with its start
-- items. Returns true when the save was written.
function KVFAssets:saveGame()
  if not self.players or not self.players.p[self.playerID] then return false end
  local profile = self.players.p[self.playerID]
  local playing = KVFDirector.isPlaying
  local newLocation = playing and KVFDirector:isChangingLocation()
  if newLocation then KVFDirector:enterNextLocation() end
  if playing then
    local sceneID = self.sceneID
    if sceneID == self.menuID then sceneID = self.prevSceneID end
    if type(sceneID) == "string" and sceneID ~= self.menuID then profile.sceneID = sceneID end
  end
  self.players.playerID = self.playerID
  profile.locationID = self.locationID
  profile.firstRun = KVFDirector:isFirstRun()
  profile.musicVolume = musicVolume()
  profile.effectsVolume = effectsVolume()
  profile.fullscreen = isFullscreen()
  profile.aspectRatio = aspectRatio()
  -- The island stays stone in the save until its resurrection has played:
  -- the resurrection still to come plays again from the start.
  profile.petrification = KVFPetrification.isPetrificated == true or KVFResurrection.isPending
  if newLocation then
    self:checkLoadedInventory(true)
    profile.cpn = tableDeepCopy(self.maps.SAV.cpn)
    if Diary then profile.dia = Diary:save() end
    profile.petrification = self.locationID ~= self.defaultLocationID
    profile.scenes = {}
    profile.pending = nil
  elseif playing then
    -- Play starts before its scenes are built (a window closed while the
    -- location loads saves with no panel or diary yet), and only the first
    -- island has a tutorial.
    if CPN then profile.cpn = savedInventory() end
    if Diary then profile.dia = Diary:save() end
    if Tutorial then profile.tut = Tutorial:save() end
    -- While the player's location still loads its scenes do not exist yet:
    -- the saved ones stay.
    local scenes, built = {}, false
    for sceneID, scene in pairs(KVFDirector.scenes or {}) do
      if sceneID ~= self.menuID then
        local key = string.match(sceneID, "^[^_]*_(.*)$") or sceneID
        scenes[key] = { actors = scene:save() }
        built = true
      end
    end
    if built then profile.scenes = scenes end
    -- Those under way now go into the file only: in memory the profile
    -- keeps the loaded ones until they are carried out.
    local loaded = profile.pending
    profile.pending = pendingOutcomes(profile)
    local written = self:writeSavedPlayers(self.players)
    profile.pending = loaded
    return written
  end
  return self:writeSavedPlayers(self.players)
end

---------------------------------------------------------------------------
-- Getters.

function KVFAssets:getPlayerID() return self.playerID end

function KVFAssets:getLocationID()
  return self.maps.SAV and self.maps.SAV.locationID or "L01"
end

function KVFAssets:getSavedLocationIDs()
  return tableDeepCopy(self.locationIDs)
end

function KVFAssets:getSavedLocationID()
  return self.maps.SAV and self.maps.SAV.locationID
end

function KVFAssets:getSceneIDs()
  local ids = {}
  local map = self.maps.SAV
  if not map then return ids end
  for sceneKey in pairs(map.scenes) do ids[#ids + 1] = map.locationID .. "_" .. sceneKey end
  table.sort(ids)
  return ids
end

function KVFAssets:getSceneID() return self.sceneID end

function KVFAssets:getSavedSceneID()
  return self.maps.SAV and self.maps.SAV.sceneID
end

function KVFAssets:getSavedCPN()
  return self.maps.SAV and tableDeepCopy(self.maps.SAV.cpn)
end

function KVFAssets:getCutscenesSave()
  local dia = self.maps.SAV and self.maps.SAV.dia
  return dia and tableDeepCopy(dia.cutscenes)
end

function KVFAssets:getRecipesSave()
  local dia = self.maps.SAV and self.maps.SAV.dia
  return dia and tableDeepCopy(dia.recipes)
end

function KVFAssets:getTutorialSave()
  return self.maps.SAV and self.maps.SAV.tut
end

---------------------------------------------------------------------------
-- Media: paths, loading one resource per step, lookups.

-- The folder below "assets/" of each group.
local GROUP_FOLDERS = { images = "images", sounds = "sounds", music = "music", anims = "animations",
  pScripts = "scripts/particles", fonts = "fonts" }

-- The full path of a file below "assets/<folder>/"; backslashes of the
-- maps become slashes.
function KVFAssets:getAssetPath(folder, file)
  local base = string.gsub(self.workingDir, "/$", "")
  return (string.gsub(base .. self.assetsBaseDir .. "/assets/" .. folder .. "/" .. file, "\\", "/"))
end

function KVFAssets:getResourcePath(group, resID)
  local file = self.maps.RES[group][resID]
  return file and self:getAssetPath(GROUP_FOLDERS[group], file)
end

-- A loading-screen picture, opened straight from its folder.
function KVFAssets:getLoaderPicturePath(file)
  return self:getAssetPath("images/LDR", file)
end

function KVFAssets:addNewGroupToLoad(mapCode)
  self.loadingList = self.loadingList or {}
  for _, code in ipairs(self.loadingList) do
    if code == mapCode then return end
  end
  self.loadingList[#self.loadingList + 1] = mapCode
end

-- The resource id of an entry: "L01_S02_COL1__popup" in a location,
-- "TUT_POP__ChoiceBgd" in the interface.
function KVFAssets:getResourceID(mapType, locationID, sceneID, actorID, entryID)
  if mapType == "LOC" then return locationID .. "_" .. sceneID .. "_" .. actorID .. "__" .. entryID end
  return sceneID .. "_" .. actorID .. "__" .. entryID
end

local function sortedKeys(t)
  local keys = {}
  for k in pairs(t or {}) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
  return keys
end

function KVFAssets:countAssetsToLoad(sceneMap)
  for _, actor in pairs(sceneMap.actors or {}) do
    for _, group in ipairs(self.resGroups) do
      if type(actor[group]) == "table" then self.resToLoad = self.resToLoad + #actor[group] end
    end
  end
end

-- Loads one entry unless the catalogue holds its id already. Sounds and
-- music need the audio output; animations are loaded with the one-time
-- loads and only counted here.
function KVFAssets:loadResource(group, resID, particleTexture)
  if self.assets[group][resID] ~= nil or group == "anims" then return end
  if group == "images" then
    local path = self:getResourcePath(group, resID)
    if particleTexture then
      self.assets.images[resID] = KVFFactory:createImage(path, false, true)
    else
      self.assets.images[resID] = KVFFactory:createImage(path, true, false)
    end
  elseif KVFAudio.isInitialised then
    local sound = KAMOThrumSound.new()
    sound:load(self:getResourcePath(group, resID), group == "sounds")
    self.assets[group][resID] = sound
  end
end

-- The media of one scene map, one resource per step.
function KVFAssets:loadAssetGroup(mapType, locationID, sceneMap)
  local actors = sceneMap.actors or {}
  for _, actorID in ipairs(sortedKeys(actors)) do
    local actor = actors[actorID]
    local particleTextures = mapType == "ZAZ" and sceneMap.id == "PFX" and actorID == "PTX"
    for _, group in ipairs(self.resGroups) do
      for _, entry in ipairs(type(actor[group]) == "table" and actor[group] or {}) do
        self:loadResource(group, self:getResourceID(mapType, locationID, sceneMap.id, actorID, entry.id),
          particleTextures)
        self.loadedRes = self.loadedRes + 1
        coroutine.yield()
      end
    end
  end
end

-- Counts, then loads every queued group in a coroutine; allLoaded turns
-- true at the end.
function KVFAssets:loadAssets()
  self.allLoaded = false
  local list = self.loadingList or {}
  for _, code in ipairs(list) do
    for _, scene in pairs(self.maps[code].scenes) do self:countAssetsToLoad(scene) end
  end
  local co = KAMOCoroutine.new()
  self.loadingCoroutine = co
  co:run(function()
    for _, code in ipairs(list) do
      local map = self.maps[code]
      for _, sceneID in ipairs(sortedKeys(map.scenes)) do
        self:loadAssetGroup(map.type, map.locationID, map.scenes[sceneID])
      end
    end
    self.loadingCoroutine = nil
    self.loadedRes, self.resToLoad = 0, 0
    self.loadingList = nil
    self.allLoaded = true
  end)
end

-- The progress of the load under way, 0 to 1 in hundredths; nil before
-- anything is counted.
function KVFAssets:getProgress()
  if self.resToLoad <= 0 then return nil end
  return roundNP(self.loadedRes / self.resToLoad, 2)
end

function KVFAssets:loadFonts()
  for _, id in ipairs(sortedKeys(self.maps.RES.fonts)) do
    local font = KAMOFont.new()
    font:load(self:getAssetPath(GROUP_FOLDERS.fonts, self.maps.RES.fonts[id]))
    self.assets.fonts[id] = font
  end
  self.fontsLoaded = true
end

-- A configuration file is data: it runs with no globals and must return a
-- table; one that fails is reported and skipped.
function KVFAssets:loadConfigurationFile(path)
  local chunk, err = loadfile(path, "t", {})
  local ok, cfg = false, err
  if chunk then ok, cfg = pcall(chunk) end
  if ok and type(cfg) == "table" then return cfg end
  print("KVF ERROR: Configuration not loaded! - " .. path .. ": " .. tostring(ok and "it returns no table" or cfg))
  return nil
end

local function loadConfigurations(self, group)
  for _, id in ipairs(sortedKeys(self.maps.RES[group])) do
    self.assets[group][id] = self:loadConfigurationFile(self:getResourcePath(group, id))
  end
end

function KVFAssets:loadParticleScripts()
  loadConfigurations(self, "pScripts")
  self.pScriptsLoaded = true
end

function KVFAssets:loadAnimations()
  loadConfigurations(self, "anims")
  self.animsLoaded = true
end

-- Debug only: appends the measured audio lengths to the length map's file.
function KVFAssets:recordAudioLenghts()
  local path = self.workingDir .. "KVFMap_AudioLenghts.lua"
  local exists = io.open(path, "rb")
  if exists then exists:close() end
  local file = io.open(path, "ab")
  if not file then return end
  if not exists then file:write("KVFMap_AudioLenghts = {} \n", "KVFMap_AudioLenghts.__index \t= KVFMap_AudioLenghts \n") end
  for _, id in ipairs(sortedKeys(self.audioLenghts)) do
    file:write("KVFMap_AudioLenghts['" .. id .. "'] = " .. tostring(self.audioLenghts[id]) .. "\n")
  end
  file:close()
end

function KVFAssets:getImage(id) return self.assets.images[id] end
function KVFAssets:getSound(id) return self.assets.sounds[id] end
function KVFAssets:getMusicTrack(id) return self.assets.music[id] end

function KVFAssets:getFont(id)
  assert(self.assets.fonts[id], "KVF ERROR: Font not found!")
  return self.assets.fonts[id]
end

function KVFAssets:getAudioLenght(id) return KVFMap_AudioLenghts[id] end

function KVFAssets:getParticleSystemCfg(id)
  assert(self.assets.pScripts[id], "KVF ERROR: KVFAssets:getParticleSystemCfg - Table not found! - id: " .. tostring(id))
  return tableDeepCopy(self.assets.pScripts[id])
end

function KVFAssets:getAnimationCfg(id)
  assert(self.assets.anims[id], "KVF ERROR: Table not found! - id: " .. tostring(id))
  return tableDeepCopy(self.assets.anims[id])
end

-- The interface group's pictures load once, behind the splash screen, and
-- serve every scene of the run (the curtain, the panel, the pop-ups): true
-- for the resource id of one of them.
function KVFAssets:isInterfaceImage(id)
  if not self.interfaceImages then
    local ids = {}
    for sceneID, scene in pairs(self.maps.ZAZ.scenes) do
      for actorID, actor in pairs(scene.actors or {}) do
        for _, entry in ipairs(type(actor.images) == "table" and actor.images or {}) do
          ids[self:getResourceID("ZAZ", nil, sceneID, actorID, entry.id)] = true
        end
      end
    end
    self.interfaceImages = ids
  end
  return self.interfaceImages[id] == true
end

-- A scene releasing its pictures: the catalogue forgets them, all but the
-- interface's, which a scene only borrows.
function KVFAssets:releaseImageTexture(texture)
  for id, held in pairs(self.assets.images) do
    if held == texture and not self:isInterfaceImage(id) then self.assets.images[id] = nil end
  end
end

function KVFAssets:releaseMusicTrack(id) self.assets.music[id] = nil end
function KVFAssets:releaseSound(id) self.assets.sounds[id] = nil end

---------------------------------------------------------------------------
-- Configuration getters: copies of parts of the maps.

local function zazActor(self, sceneID, actorID)
  local scene = self.maps.ZAZ.scenes[sceneID]
  return tableDeepCopy(actorID and scene.actors[actorID] or scene)
end

function KVFAssets:getPfxConfig(id)
  if id == "MNU_PFX" then return zazActor(self, "MNU", "PFX") end
  local sceneID = string.match(id, "^[^_]+_([^_]+)_PFX$")
  local scene = self.maps.SAV and sceneID and self.maps.SAV.scenes[sceneID]
  return scene and tableDeepCopy(scene.actors.PFX)
end

function KVFAssets:getLocationLdrCfg() return zazActor(self, "LDR", "LOC") end
function KVFAssets:getCursorConfig() return zazActor(self, "CSR") end
function KVFAssets:getCPNConfig() return zazActor(self, "CPN") end
function KVFAssets:getCPN_BGD_config() return zazActor(self, "CPN", "BGD") end
function KVFAssets:getPopUpsConfig() return zazActor(self, "POP") end
function KVFAssets:getMinigamesZAZConfig() return zazActor(self, "MNG") end
function KVFAssets:getCookingZAZConfig() return zazActor(self, "CKG") end
function KVFAssets:getDiaryConfig() return zazActor(self, "DIA", "CSC") end
function KVFAssets:getRecipesConfig() return zazActor(self, "DIA", "REC") end
function KVFAssets:getTutTutConfig() return zazActor(self, "TUT", "TUT") end
function KVFAssets:getTutPopConfig() return zazActor(self, "TUT", "POP") end
function KVFAssets:getTutCsrConfig() return zazActor(self, "TUT", "CSR") end

-- The image record id + "_hint" of the cooking board, searched from the end.
function KVFAssets:getCookingRecipeHintCfg(id)
  local images = self.maps.ZAZ.scenes.CKG.actors.ZAZ.images
  for i = #images, 1, -1 do
    if images[i].id == id .. "_hint" then return tableDeepCopy(images[i]) end
  end
  return nil
end
