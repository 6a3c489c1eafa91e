-- Checks the expanded data maps: their shape, every id they reference, the
-- id grammar the code parses, the result actions each receiver accepts, the
-- content contract and the rules the game's puzzles rely on. Each fault gives
-- one message: the map path, a colon, what is wrong. The checks live by map
-- area in validate/ (common, resources, interface, locations, pieces,
-- contract); this file runs them and loads the map modules.
local C = require("validate.common")
local resourcesArea = require("validate.resources")
local interface = require("validate.interface")
local locations = require("validate.locations")
local pieces = require("validate.pieces")
local contract = require("validate.contract")

local M = {}

M.LOCATIONS = C.LOCATIONS
M.RECEIVERS = pieces.RECEIVERS
M.PETRIFIED = locations.PETRIFIED
M.PIECE_COUNTS = locations.PIECE_COUNTS
M.TWO_HOG_SCENES = locations.TWO_HOG_SCENES
M.checkText = resourcesArea.checkText
M.actorKind = pieces.actorKind
M.parseField = pieces.parseField

-- The ids of the diary's cut-scenes, or nil when the interface map has none.
local function cutsceneIDs(zaz)
  local csc = type(zaz) == "table" and type(zaz.scenes) == "table"
    and type(zaz.scenes.DIA) == "table" and type(zaz.scenes.DIA.actors) == "table"
    and type(zaz.scenes.DIA.actors.CSC) == "table" and zaz.scenes.DIA.actors.CSC.cutscenes
  if type(csc) ~= "table" then return nil end
  local found = {}
  for _, c in ipairs(csc) do if type(c) == "table" and c.id then found[c.id] = true end end
  return found
end

-- What the location checks read of the other maps and the options.
local function locationContext(maps, res, opts)
  local ctx = { res = { images = res.images or {}, messages = res.messages or {} }, texts = (res.texts or {}).EN or {},
    petrified = {}, facts = opts.facts, cutscenes = cutsceneIDs(maps.KVFMap_ZAZ) }
  for _, s in ipairs(M.PETRIFIED) do ctx.petrified[s] = true end
  return ctx
end

-- maps: module name -> table. opts: partial (skip the piece counts and the
-- contract's ids of scenes without pieces), assets (folder to find files
-- in), contract (the contract table), messages (the registered types),
-- facts (the code facts: foreground items and particle scripts the code
-- names by itself).
function M.check(maps, opts)
  opts = opts or {}
  local r = C.newReport()
  local res = maps.KVFMap_Resources
  if type(res) ~= "table" then
    r:add("KVFMap_Resources", "is missing")
    return r.list
  end
  -- A record of an unexpected shape deep down must not stop the run: the
  -- section it is in reports it and the others still run.
  local function guarded(path, fn, ...)
    local ok, err = pcall(fn, ...)
    if not ok then r:add(path, "cannot be checked further: %s", tostring(err)) end
  end
  guarded("KVFMap_Resources", resourcesArea.checkResources, r, res, opts.messages)
  local ctx = locationContext(maps, res, opts)
  if type(maps.KVFMap_ZAZ) ~= "table" then r:add("KVFMap_ZAZ", "is missing")
  else guarded("KVFMap_ZAZ", interface.checkInterface, r, maps.KVFMap_ZAZ, res) end
  for _, loc in ipairs(M.LOCATIONS) do
    local map = maps["KVFMap_" .. loc]
    ctx.locationID = loc
    if type(map) ~= "table" then r:add("KVFMap_" .. loc, "is missing")
    else guarded("KVFMap_" .. loc, locations.checkLocation, r, map, ctx) end
  end
  guarded("references", resourcesArea.checkReferences, r, maps, res)
  if opts.assets then
    guarded("files", resourcesArea.checkFiles, r, res, opts.assets)
    guarded("animations", resourcesArea.checkAnimationKinds, r, maps, res, opts.assets)
  end
  if opts.contract then guarded("contract", contract.checkContract, r, maps, res, opts.contract, opts) end
  if not opts.partial then guarded("locations", locations.checkPieceCounts, r, maps) end
  return r.list
end

-- Loads one data module in an empty environment into maps; it must set its
-- one global, a table whose __index is itself, and nothing else.
local function loadModule(r, maps, dir, name)
  local chunk, err = loadfile(dir .. "/" .. name .. ".lua")
  if not chunk then r:add(name, "cannot be read: %s", tostring(err)); return end
  local env = {}
  setfenv(chunk, env)
  local ok, e = pcall(chunk)
  if not ok then r:add(name, "fails when run: %s", tostring(e)); return end
  for _, k in ipairs(C.sortedKeys(env)) do
    if k ~= name then r:add(name, "also sets the global %s", tostring(k)) end
  end
  local t = env[name]
  if type(t) ~= "table" then r:add(name, "does not set its global table"); return end
  if rawget(t, "__index") ~= t then r:add(C.key(name, "__index"), "must be the table itself") end
  maps[name] = t
end

-- Loads the data modules of a folder.
M.MODULES = { "KVFMap_Resources", "KVFMap_ZAZ", "KVFMap_L01", "KVFMap_L02", "KVFMap_L03", "KVFMap_L04",
  "KVFMap_L05", "KVFMap_L06", "KVFMap_L07" }
function M.loadModules(dir)
  local r = C.newReport()
  local maps = {}
  for _, name in ipairs(M.MODULES) do loadModule(r, maps, dir, name) end
  return maps, r.list
end

return M
