-- Plays every location of the expanded maps abstractly and writes the plan.
--
--   luajit tools/content/solve.lua [--partial] --content DIR MAPS_DIR [PLAN_FILE]
--
-- Prints one line per blocked piece or unreachable end and exits 1 when there
-- is any. With --partial, locations without pieces yet are skipped. The plan
-- (the order of play per location) is written to PLAN_FILE as a Lua table.
local toolDir = arg[0]:match("^(.*)/[^/]*$") or "."
package.path = toolDir .. "/?.lua;" .. package.path
local validator = require("validator")
local solver = require("solver")
local serialize = require("serialize")

local partial, contentDir, mapsDir, planFile = false, nil, nil, nil
local i = 1
while i <= #arg do
  local a = arg[i]
  if a == "--partial" then partial = true
  elseif a == "--content" then i = i + 1; contentDir = arg[i]
  elseif not mapsDir then mapsDir = a
  else planFile = a end
  i = i + 1
end
if not mapsDir or not contentDir then
  io.stderr:write("usage: solve.lua [--partial] --content DIR MAPS_DIR [PLAN_FILE]\n")
  os.exit(2)
end

local maps, faults = validator.loadModules(mapsDir)
local facts = dofile(contentDir .. "/code_facts.lua")
local onStart = maps.KVFMap_ZAZ and maps.KVFMap_ZAZ.scenes.CPN.actors.INV.onStart or {}
local plan = {}
for _, loc in ipairs(validator.LOCATIONS) do
  local map = maps["KVFMap_" .. loc]
  local filled = false
  for _, s in pairs(map and map.scenes or {}) do if next(s.actors or {}) then filled = true end end
  if map and (filled or not partial) then
    local start = {}
    for _, name in ipairs(onStart[loc] or {}) do start[#start + 1] = "CPN_INV__" .. name end
    local _, p, f = solver.solve(map, facts, start)
    plan[loc] = p
    for _, line in ipairs(f) do faults[#faults + 1] = line end
  end
end
if planFile then
  local out = assert(io.open(planFile, "wb"))
  out:write("-- The order of play the solver found, per location.\nreturn ", serialize.value(plan), "\n")
  out:close()
end
for _, f in ipairs(faults) do print(f) end
if #faults > 0 then os.exit(1) end
print("solve: every location can be played to its end" .. (partial and " (partial)" or ""))
