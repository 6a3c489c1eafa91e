-- Checks the expanded data maps; prints one line per fault and exits 1 when
-- there is any.
--
--   luajit tools/content/validate.lua [--partial] [--assets DIR] [--content DIR] MAPS_DIR
--
-- MAPS_DIR holds KVFMap_*.lua. --content names the content sources, whose
-- contract and message list are checked too; --assets checks that every
-- file exists below DIR (the "assets" folder); --partial skips the piece
-- counts of a complete game and the contract's ids of scenes not yet filled.
local toolDir = arg[0]:match("^(.*)/[^/]*$") or "."
package.path = toolDir .. "/?.lua;" .. package.path
local validator = require("validator")

local opts, mapsDir, contentDir = {}, nil, nil
local i = 1
while i <= #arg do
  local a = arg[i]
  if a == "--partial" then opts.partial = true
  elseif a == "--assets" then i = i + 1; opts.assets = arg[i]
  elseif a == "--content" then i = i + 1; contentDir = arg[i]
  elseif a:sub(1, 2) == "--" then io.stderr:write("validate: unknown option " .. a .. "\n"); os.exit(2)
  else mapsDir = a end
  i = i + 1
end
if not mapsDir then
  io.stderr:write("usage: validate.lua [--partial] [--assets DIR] [--content DIR] MAPS_DIR\n")
  os.exit(2)
end

local maps, faults = validator.loadModules(mapsDir)
if contentDir then
  opts.contract = dofile(contentDir .. "/contract.lua")
  opts.facts = dofile(contentDir .. "/code_facts.lua")
  opts.messages = dofile(contentDir .. "/messages.lua")
end
for _, f in ipairs(validator.check(maps, opts)) do faults[#faults + 1] = f end
for _, f in ipairs(faults) do print(f) end
if #faults > 0 then
  io.stderr:write(("validate: %d fault%s\n"):format(#faults, #faults == 1 and "" or "s"))
  os.exit(1)
end
print("validate: the maps are sound" .. (opts.partial and " (partial)" or ""))
