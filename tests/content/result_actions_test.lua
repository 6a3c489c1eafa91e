-- The content validator and the game carry out the same result actions: for
-- each kind of receiver the validator's table of actions equals the game's,
-- and the game has a rule for every action a receiver takes.
--
--   luajit tests/content/result_actions_test.lua SOURCE_DIR
local root = arg[1] or "."
package.path = root .. "/tools/content/?.lua;" .. root .. "/content/?.lua;" .. package.path
local validator = require("validate.pieces")
dofile(root .. "/game/kvf/KVFMessages.lua")
local game = KVFMessages

local failures = 0
local function fail(fmt, ...)
  failures = failures + 1
  io.stderr:write(string.format(fmt, ...) .. "\n")
end

local function sorted(set)
  local list = {}
  for name in pairs(set) do list[#list + 1] = name end
  table.sort(list)
  return list
end

-- Names in `a` that `b` lacks.
local function missing(a, b)
  local list = {}
  for _, name in ipairs(sorted(a)) do
    if not b[name] then list[#list + 1] = name end
  end
  return table.concat(list, " ")
end

for _, kind in ipairs(sorted(validator.RECEIVERS)) do
  local checked, carried = validator.RECEIVERS[kind], game.resultReceivers[kind]
  if not carried then
    fail("the game has no receiver %s", kind)
  else
    local onlyValidator, onlyGame = missing(checked, carried), missing(carried, checked)
    if onlyValidator ~= "" then fail("%s: the validator allows what the game refuses: %s", kind, onlyValidator) end
    if onlyGame ~= "" then fail("%s: the game carries out what the validator refuses: %s", kind, onlyGame) end
  end
end
for _, kind in ipairs(sorted(game.resultReceivers)) do
  if not validator.RECEIVERS[kind] then fail("the validator has no receiver %s", kind) end
  for _, action in ipairs(sorted(game.resultReceivers[kind])) do
    if not game.resultActions[action] then fail("%s: the game has no rule for %s", kind, action) end
  end
end

if failures > 0 then
  io.stderr:write(failures .. " faults\n")
  os.exit(1)
end
print("the validator's and the game's result actions agree")
