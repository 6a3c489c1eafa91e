-- The validator's resources area: the resources map itself (message types,
-- file names, texts), every resource id the other maps name, and with an
-- assets folder the files and the kinds of the animation configurations.
local resources = require("resources")
local C = require("validate.common")

local V = {}
local sortedKeys, key, q = C.sortedKeys, C.key, C.q

-- A text of the game: printable ASCII and newlines, "<b>" marks in pairs.
function V.checkText(r, path, text)
  if type(text) ~= "string" then r:add(path, "must be a text"); return end
  for i = 1, #text do
    local b = text:byte(i)
    if not (b == 10 or (b >= 32 and b <= 126)) then
      r:add(path, "holds a character outside printable ASCII (byte %d at %d)", b, i)
      return
    end
  end
  local n = 0
  for _ in text:gmatch("<b>") do n = n + 1 end
  if n % 2 == 1 then r:add(path, 'has an unpaired "<b>"') end
end

local EXT = { images = { ".png", ".jpg" }, sounds = { ".ogg" }, music = { ".ogg" }, anims = { ".lua" },
  pScripts = { ".lua" }, fonts = { ".ttf" } }
local function checkPath(r, path, group, file)
  if type(file) ~= "string" or file == "" then r:add(path, "must be a file name"); return end
  if file:find("\\", 1, true) then
    r:add(path, '%s uses "\\" as a folder separator; only "/" is found on every system', q(file))
    return
  end
  if file:sub(1, 1) == "/" or ("/" .. file .. "/"):find("/%.%./") or file:find("//", 1, true) then
    r:add(path, "%s must be a plain path inside its folder", q(file))
    return
  end
  local okExt = false
  for _, e in ipairs(EXT[group]) do if file:sub(-#e) == e then okExt = true end end
  if not okExt then r:add(path, "%s must end in %s", q(file), table.concat(EXT[group], " or ")) end
end

function V.checkResources(r, res, messageList)
  local P = "KVFMap_Resources"
  if not C.checkFields(r, P, res, { messages = "table", images = "table", anims = "table", sounds = "table",
    music = "table", texts = "table", pScripts = "table", fonts = "table", __index = "table" },
    { "messages", "images", "anims", "sounds", "music", "texts", "pScripts", "fonts" }) then return end
  for _, name in ipairs(sortedKeys(res.messages or {})) do
    if res.messages[name] ~= true then r:add(key(key(P, "messages"), name), "must be true") end
  end
  for _, name in ipairs(messageList or {}) do
    if not (res.messages or {})[name] then r:add(key(P, "messages"), "lacks the message type %s", q(name)) end
  end
  for _, group in ipairs({ "images", "anims", "sounds", "music", "pScripts", "fonts" }) do
    for _, id in ipairs(sortedKeys(res[group] or {})) do
      checkPath(r, key(key(P, group), id), group, res[group][id])
    end
  end
  local texts = res.texts or {}
  for _, lang in ipairs({ "EN", "PL", "RU" }) do
    if type(texts[lang]) ~= "table" then r:add(key(key(P, "texts"), lang), "must be a table of texts") end
  end
  for _, id in ipairs(sortedKeys(texts.EN or {})) do
    V.checkText(r, key(key(key(P, "texts"), "EN"), id), texts.EN[id])
  end
end

---------------------------------------------------------------- references
local WHAT = { images = "image", sounds = "sound", music = "music", anims = "animation",
  pScripts = "particle configuration" }

-- Every resource a scene's pieces name is in the resources map; the fault
-- names the actor, rebuilt from the resource id.
local function checkSceneReferences(r, name, map, sid, scene, res)
  local one = { type = map.type, locationID = map.locationID, scenes = { [sid] = scene } }
  resources.walk(one, function(group, resID)
    if not (res[group] or {})[resID] then
      local actor = resID:match("_([%u%d]+)__") or "?"
      r:add(key(key(key(key(name, "scenes"), sid), "actors"), actor), "%s %s is not in the resources map",
        WHAT[group], q(resID))
    end
  end)
end

function V.checkReferences(r, maps, res)
  for _, name in ipairs(sortedKeys(maps)) do
    local map = maps[name]
    if name ~= "KVFMap_Resources" and type(map) == "table" and type(map.scenes) == "table" then
      for _, sid in ipairs(sortedKeys(map.scenes)) do
        local scene = map.scenes[sid]
        if type(scene) == "table" and type(scene.actors) == "table" then
          checkSceneReferences(r, name, map, sid, scene, res)
        end
      end
    end
  end
end

---------------------------------------------------------------- files
function V.checkFiles(r, res, assets)
  for _, group in ipairs({ "images", "sounds", "music", "anims", "pScripts", "fonts" }) do
    for _, id in ipairs(sortedKeys(res[group] or {})) do
      local file = res[group][id]
      local rel = type(file) == "string" and C.ASSET_DIRS[group] .. file
      if rel and not C.fileExists(assets .. "/" .. rel) then
        r:add(key(key("KVFMap_Resources", group), id), "file %s does not exist", q("assets/" .. rel))
      end
    end
  end
end

-- An animation record and its configuration must agree on the kind: a
-- flipbook has a sprite deck, a tween a brush deck. Configurations are read
-- as data.
local function animationKind(path)
  local chunk = loadfile(path, "t", {})
  local ok, cfg = false, nil
  if chunk then ok, cfg = pcall(chunk) end
  if not ok or type(cfg) ~= "table" then return nil end
  if type(cfg.spriteDeck) == "table" then return "flipbook" end
  if type(cfg.brushDeck) == "table" then return "tween" end
  return nil
end

function V.checkAnimationKinds(r, maps, res, assets)
  for _, name in ipairs(sortedKeys(maps)) do
    local map = maps[name]
    if name ~= "KVFMap_Resources" and type(map) == "table" and type(map.scenes) == "table" then
      resources.walk(map, function(group, resID, rec)
        local file = group == "anims" and (res.anims or {})[resID]
        if type(file) ~= "string" or not C.fileExists(assets .. "/" .. C.ASSET_DIRS.anims .. file) then return end
        local wanted = resources.isFlipbook(rec) and "flipbook" or "tween"
        local found = animationKind(assets .. "/" .. C.ASSET_DIRS.anims .. file)
        if found ~= wanted then
          r:add(key(key(name, "animations"), resID), "the record is a %s but its configuration %s is %s", wanted,
            q("assets/" .. C.ASSET_DIRS.anims .. file), found and ("a " .. found) or "neither kind")
        end
      end)
    end
  end
end

return V
