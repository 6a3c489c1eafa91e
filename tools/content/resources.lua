-- Builds the data maps from the content sources and derives from their
-- records the resources map (every file by resource id) and the media
-- manifest. Used by the expander; kept apart so tests can call it.
local M = {}

-- Resource groups of an actor record and the map table each feeds.
local GROUPS = { images = "images", sounds = "sounds", music = "music", anims = "anims" }

local function deepCopy(v, strip)
  if type(v) ~= "table" then return v end
  local out = {}
  for k, x in pairs(v) do
    if not (strip and k == "media") then out[k] = deepCopy(x, strip) end
  end
  return out
end
M.deepCopy = deepCopy

-- Keys in a fixed order whatever their types: numbers, then strings, then
-- the rest by their printed form.
local RANK = { number = 1, string = 2 }
local function sortedKeys(t)
  local keys = {}
  for k in pairs(t) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b)
    local ra, rb = RANK[type(a)] or 3, RANK[type(b)] or 3
    if ra ~= rb then return ra < rb end
    if ra == 3 then return tostring(a) < tostring(b) end
    return a < b
  end)
  return keys
end
M.sortedKeys = sortedKeys

-- Folder below "assets/images" (or "assets/sounds") of a resource.
local INTERFACE_FOLDERS = { LDR = "LDR", CSR = "CSR", MNU = "MNU", TUT = "TUT", PFX = "PTX" }
local function folderOf(mapType, locationID, sceneID, actorID)
  if mapType == "LOC" then return locationID end
  if sceneID == "MNU" and actorID == "USR" then return "USR" end
  if sceneID == "GLB" or sceneID == "DIA" then return sceneID end
  return INTERFACE_FOLDERS[sceneID] or "ZAZ"
end

local function fileIn(folder, resID, ext)
  local name = resID
  if resID:sub(1, #folder + 1) == folder .. "_" then name = resID:sub(#folder + 2) end
  return folder .. "/" .. name .. ext
end

-- The resource id prefix of an actor: "CPN_BTN__" or "L01_S02_COL1__".
function M.prefix(mapType, locationID, sceneID, actorID)
  if mapType == "LOC" then return locationID .. "_" .. sceneID .. "_" .. actorID .. "__" end
  return sceneID .. "_" .. actorID .. "__"
end

-- Loads the content sources: the interface, the locations with whatever
-- pieces their sources hold, texts, messages and shared resources.
function M.load(contentDir)
  package.path = contentDir .. "/?.lua;" .. package.path
  local interface = dofile(contentDir .. "/interface.lua")
  local locations = dofile(contentDir .. "/locations.lua")
  local content = {
    interface = interface,
    locations = {},
    messages = dofile(contentDir .. "/messages.lua"),
    shared = dofile(contentDir .. "/shared.lua"),
    texts = {},
  }
  for id, text in pairs(interface.texts) do content.texts[id] = text end
  for _, loc in ipairs(locations) do
    local pieces = {}
    local f = io.open(contentDir .. "/locations/" .. loc.id .. ".lua", "rb")
    if f then
      f:close()
      pieces = dofile(contentDir .. "/locations/" .. loc.id .. ".lua")
    end
    local map = { type = "LOC", locationID = loc.id, name = loc.name, scenes = {} }
    -- A location's texts join the interface's (English only).
    for id, text in pairs(pieces.texts or {}) do
      assert(content.texts[id] == nil, "text set twice: " .. id)
      content.texts[id] = text
    end
    for _, s in ipairs(loc.scenes) do
      local src = pieces[s[1]] or {}
      map.scenes[s[1]] = { id = s[1], name = s[2], actors = src.actors or {} }
      for k, v in pairs(src) do
        if k ~= "actors" then map.scenes[s[1]][k] = v end
      end
    end
    content.locations[#content.locations + 1] = map
  end
  return content
end

-- Walks every resource named by a map: fn(group, resID, record, folder)
-- with group one of images, sounds, music, anims, pScripts.
function M.walk(map, fn)
  for _, sceneID in ipairs(sortedKeys(map.scenes or {})) do
    local scene = map.scenes[sceneID]
    local actors = type(scene) == "table" and type(scene.actors) == "table" and scene.actors or {}
    for _, actorID in ipairs(sortedKeys(actors)) do
      local actor = type(actors[actorID]) == "table" and actors[actorID] or {}
      local prefix = M.prefix(map.type, map.locationID, sceneID, actorID)
      local folder = folderOf(map.type, map.locationID, sceneID, actorID)
      for _, group in ipairs({ "images", "sounds", "music", "anims" }) do
        for _, rec in ipairs(type(actor[group]) == "table" and actor[group] or {}) do
          if type(rec) == "table" and type(rec.id) == "string" then
            fn(group, prefix .. rec.id, rec, folder)
            -- A foreground animation (`anim`) or a close-up's animation
            -- (`animation`) is an image record that also names the
            -- animation configuration of the same id.
            if group == "images" and (rec.anim or rec.animation) then fn("anims", prefix .. rec.id, rec, folder) end
          end
        end
      end
      for _, id in ipairs(type(actor.pScripts) == "table" and actor.pScripts or {}) do
        fn("pScripts", prefix .. id, nil, folder)
      end
      for _, rec in ipairs(type(actor.scripts) == "table" and actor.scripts or {}) do
        if type(rec) == "table" and type(rec.id) == "string" then fn("pScripts", prefix .. rec.id, rec, folder) end
      end
    end
  end
end

-- An animation record plays as a flipbook when the map says so (`flipbook`
-- on foreground records, `animation = "flipbook"` on close-up images);
-- otherwise as a tween.
function M.isFlipbook(rec)
  return type(rec) == "table" and (rec.flipbook == true or rec.animation == "flipbook")
end

local function audioRole(id)
  if id:find("ambient", 1, true) then return "ambient" end
  if id:find("_voc_", 1, true) then return "voice" end
  return "track"
end

local function clean(label)
  return (tostring(label):gsub("[%c]", " "))
end

-- Builds the modules and the manifest text from a content directory, or
-- from content already loaded (tests change it first).
function M.build(contentDir)
  local content = type(contentDir) == "table" and contentDir or M.load(contentDir)
  local interface = content.interface
  local zaz = { type = interface.type, locationID = interface.locationID, name = interface.name,
    scenes = deepCopy(interface.scenes) }
  local maps = { zaz }
  for _, loc in ipairs(content.locations) do maps[#maps + 1] = loc end

  local res = { images = {}, sounds = {}, music = {}, anims = {}, pScripts = {} }
  local entries = {} -- path -> manifest line fields
  local function add(group, resID, path, w, h, role, label)
    local known = res[group][resID]
    if known and known ~= path then
      error(("resource %s names two files: %s and %s"):format(resID, known, path))
    end
    res[group][resID] = path
    local kind = ({ images = "image", sounds = "sound", music = "music", anims = "anim", pScripts = "pscript" })[group]
    local below = ({ images = "images/", sounds = "sounds/", music = "music/", anims = "animations/",
      pScripts = "scripts/particles/" })[group] .. path
    if not entries[below] then
      entries[below] = { kind, resID, below, w or 0, h or 0, role, clean(label) }
    end
  end

  for _, map in ipairs(maps) do
    M.walk(map, function(group, resID, rec, folder)
      local media = rec and rec.media or {}
      local name = resID:match("__(.*)$") or resID
      if group == "images" then
        local ext = media.jpg and ".jpg" or ".png"
        add("images", resID, fileIn(folder, resID, ext), rec.w, rec.h,
          media.role or ((rec.anim or rec.animation) and "anim") or "picture",
          media.label or name)
      elseif group == "sounds" then
        local top = resID:match("^([^_]+)_")
        add("sounds", resID, fileIn(top, resID, ".ogg"), 0, 0, "effect", name)
      elseif group == "music" then
        add("music", resID, resID .. ".ogg", 0, 0, audioRole(resID), name)
      elseif group == "anims" then
        add("anims", resID, resID .. ".lua", 0, 0, M.isFlipbook(rec) and "flipbook" or "tween", name)
      else
        add("pScripts", resID, resID .. ".lua", 0, 0, "particle", name)
      end
    end)
  end
  for _, id in ipairs(content.shared.pScripts) do add("pScripts", id, id .. ".lua", 0, 0, "particle", id) end

  local messages = {}
  for _, m in ipairs(content.messages) do messages[m] = true end
  local fonts = deepCopy(content.shared.fonts)
  local resourcesMap = {
    messages = messages,
    images = res.images, anims = res.anims, sounds = res.sounds, music = res.music,
    pScripts = res.pScripts, fonts = fonts,
    texts = { EN = deepCopy(content.texts or interface.texts), PL = {}, RU = {} },
  }

  for _, id in ipairs(sortedKeys(fonts)) do
    local below = "fonts/" .. fonts[id]
    entries[below] = entries[below] or { "font", id, below, 0, 0, "font", id }
  end
  for _, e in ipairs(interface.extraMedia or {}) do
    entries[e[3]] = entries[e[3]] or { e[1], e[2], e[3], e[4], e[5], e[6], clean(e[7]) }
  end
  local lines = {}
  for _, path in ipairs(sortedKeys(entries)) do
    local e = entries[path]
    lines[#lines + 1] = table.concat({ e[1], e[2], e[3], tostring(e[4]), tostring(e[5]), e[6], e[7] }, "\t")
  end

  -- The maps carry no media hints.
  local modules = { { name = "KVFMap_Resources", value = resourcesMap } }
  for _, map in ipairs(maps) do
    local name = map.type == "ZAZ" and "KVFMap_ZAZ" or ("KVFMap_" .. map.locationID)
    modules[#modules + 1] = { name = name, value = deepCopy(map, true) }
  end
  return { modules = modules, manifest = table.concat(lines, "\n") .. "\n", content = content }
end

M.GROUPS = GROUPS
return M
