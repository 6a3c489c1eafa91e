-- What every area of the validator shares: the fault report, map paths,
-- record schemas (field types, image and audio records) and the game's fixed
-- lists (locations, recipes, cooking tools).
local resources = require("resources")

local C = {}

C.sortedKeys = resources.sortedKeys
C.LOCATIONS = { "L01", "L02", "L03", "L04", "L05", "L06", "L07" }
C.RECIPES = { "NightBloom", "GayasRagout", "SleepingPotion", "EntranceGift" }

function C.set(words)
  local s = {}
  for w in words:gmatch("%S+") do s[w] = true end
  return s
end

C.TOOLS = C.set("mortar knife spoon water nutcracker grater kettle")

---------------------------------------------------------------- reporting
-- Each fault is one line: the map path, a colon, what is wrong.
local Report = {}
Report.__index = Report
function C.newReport() return setmetatable({ list = {} }, Report) end
function Report:add(path, fmt, ...)
  self.list[#self.list + 1] = path .. ": " .. string.format(fmt, ...)
end

function C.q(s) return '"' .. tostring(s) .. '"' end
local q = C.q

-- The path of a field or list entry below path.
function C.key(path, k)
  if type(k) == "number" then return path .. "[" .. k .. "]" end
  if tostring(k):match("^[%a_][%w_]*$") then return path .. "." .. k end
  return path .. "[" .. q(k) .. "]"
end
local key = C.key

function C.isArray(t)
  if type(t) ~= "table" then return false end
  local n = 0
  for _ in pairs(t) do n = n + 1 end
  for i = 1, n do if t[i] == nil then return false end end
  return true
end
local isArray = C.isArray

---------------------------------------------------------------- schemas
-- What a field wants is a type name, "array", "table", "color", "point", "any",
-- or a function(value) returning an error text or nil.
local function checkType(r, path, v, want)
  if want == "any" then return end
  if type(want) == "function" then
    local e = want(v)
    if e then r:add(path, "%s", e) end
    return
  end
  if want == "array" then
    if not isArray(v) then r:add(path, "must be a list") end
  elseif want == "color" then
    if not isArray(v) or #v ~= 4 then r:add(path, "must be a colour {r, g, b, a}"); return end
    for i = 1, 4 do
      if type(v[i]) ~= "number" or v[i] < 0 or v[i] > 1 then r:add(key(path, i), "must be a number from 0 to 1") end
    end
  elseif want == "point" then
    if type(v) ~= "table" or type(v.x) ~= "number" or type(v.y) ~= "number" then r:add(path, "must be {x, y}") end
  elseif type(v) ~= want then
    r:add(path, "must be a %s, not %s", want, type(v))
  end
end

-- Checks a record's fields against their wants and its required fields;
-- false when it is no table at all.
function C.checkFields(r, path, rec, fields, required)
  if type(rec) ~= "table" then r:add(path, "must be a table"); return false end
  for _, k in ipairs(C.sortedKeys(rec)) do
    if type(k) ~= "string" then r:add(path, "has a key that is not a name: %s", tostring(k))
    elseif not fields[k] then r:add(key(path, k), "is not a field of this record")
    else checkType(r, key(path, k), rec[k], fields[k]) end
  end
  for _, k in ipairs(required or {}) do
    if rec[k] == nil then r:add(key(path, k), "is missing") end
  end
  return true
end
local checkFields = C.checkFields

C.IMAGE = { id = "string", x = "number", y = "number", w = "number", h = "number" }
local function imageFields(extra)
  local f = {}
  for k, v in pairs(C.IMAGE) do f[k] = v end
  for k, v in pairs(extra or {}) do f[k] = v end
  return f
end
C.FGD_IMAGE = imageFields({ visible = "boolean", anim = "boolean", flipbook = "boolean", loop = "boolean",
  autostart = "boolean", autoremove = "boolean", rTime = "number", blend = "number",
  mask = function(v)
    if type(v) ~= "table" or type(v.x) ~= "number" or type(v.y) ~= "number" or type(v.w) ~= "number"
      or type(v.h) ~= "number" then return "must be {x, y, w, h}" end
  end })
C.ZOM_IMAGE = imageFields({ animation = "any", flipbook = "boolean" })
C.BUBBLE = imageFields({ ix = "number", iy = "number", iw = "number", ih = "number" })
C.CHOICE = imageFields({ tx = "number", ty = "number" })

function C.checkImages(r, path, list, fields)
  if not isArray(list) then r:add(path, "must be a list of image records"); return end
  for i, rec in ipairs(list) do checkFields(r, key(path, i), rec, fields or C.IMAGE, { "id", "x", "y", "w", "h" }) end
end

local AUDIO = { id = "string", volume = "number", seekVolume = "number", isLooped = "boolean" }
function C.checkAudio(r, path, list)
  if not isArray(list) then r:add(path, "must be a list"); return end
  for i, rec in ipairs(list) do checkFields(r, key(path, i), rec, AUDIO, { "id" }) end
end

function C.checkCount(r, path, list, n, what)
  if type(list) == "table" and #list ~= n then r:add(path, "holds %d %s, %d expected", #list, what, n) end
end

-- The set of ids of a list of records.
function C.ids(list)
  local s = {}
  for _, rec in ipairs(type(list) == "table" and list or {}) do
    if type(rec) == "table" and rec.id then s[rec.id] = true end
  end
  return s
end

function C.isKnownRecipe(id)
  for _, rid in ipairs(C.RECIPES) do if rid == id then return true end end
  return false
end

---------------------------------------------------------------- files
function C.fileExists(path)
  local f = io.open(path, "rb")
  if f then f:close() return true end
  return false
end

-- The folder below assets/ of each resource group.
C.ASSET_DIRS = { images = "images/", sounds = "sounds/", music = "music/", anims = "animations/",
  pScripts = "scripts/particles/", fonts = "fonts/" }

return C
