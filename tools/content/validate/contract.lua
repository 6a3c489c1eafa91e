-- The validator's contract area: every id the content contract lists (per
-- code module: texts, files, resources) is in the maps or, with an assets
-- folder, on disk.
local C = require("validate.common")

local V = {}
local sortedKeys, q = C.sortedKeys, C.q

-- Location scenes that hold pieces yet; in partial mode the contract's ids
-- of empty scenes wait for their content.
local function sceneHasPieces(maps, resID)
  local loc, s = resID:match("^(L0%d)_(S%d%d)_")
  if not loc then return true end
  local map = maps["KVFMap_" .. loc]
  local scene = map and map.scenes and map.scenes[s]
  return scene ~= nil and type(scene.actors) == "table" and next(scene.actors) ~= nil
end

local CONTRACT_TABLE = { images = "images", sounds = "sounds", music = "music", anims = "anims",
  pScripts = "pScripts", fonts = "fonts" }

local function checkEntry(r, path, kind, id, res, opts)
  if kind == "texts" then
    if not ((res.texts or {}).EN or {})[id] then r:add(path, "text %s is missing", q(id)) end
  elseif kind == "files" then
    if opts.assets and not C.fileExists(opts.assets .. "/" .. id) then
      r:add(path, "file %s does not exist", q("assets/" .. id))
    end
  elseif CONTRACT_TABLE[kind] then
    if not (res[CONTRACT_TABLE[kind]] or {})[id] then
      r:add(path, "%s is not in the resources map (%s)", q(id), kind)
    end
  else
    r:add(path, "is not a kind of resource")
  end
end

function V.checkContract(r, maps, res, contract, opts)
  for _, module in ipairs(sortedKeys(contract)) do
    for _, kind in ipairs(sortedKeys(contract[module])) do
      for _, id in ipairs(contract[module][kind]) do
        if not (opts.partial and not sceneHasPieces(maps, id)) then
          checkEntry(r, "contract." .. module .. "." .. kind, kind, id, res, opts)
        end
      end
    end
  end
end

return V
