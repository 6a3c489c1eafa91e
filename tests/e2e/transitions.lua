-- The transitions table: pieces and screens opened, closed and won by the
-- player's input, every frame of each watched as the player sees it (what
-- each layer of the piece and each sprite in them lets through): no thing
-- may change in one frame by more than the step of the fade it is in.
--
-- KVF_TEST_CASE names the group; its rows are in transitions/<group>.lua, a
-- chunk run in this driver's environment (which holds `watch`, the watcher
-- of transitions/watch.lua, `here`, the folder of this file, and `reach`,
-- the way to a scene), given
-- that environment as its argument, returning a function that, given it
-- again, returns the rows, played in order in this one process:
--   { name = "...",
--     setup = function() ... end,   -- brings the game to the moment before the input
--     things = function() return { {name = "...", thing = layer or sprite}, ... } end,
--     act = function() ... end,     -- the player's one input
--     frames = N,                   -- frames watched after it
--     rule = { step = watch.step(seconds, ease), exempt = ..., ends = ... },  -- see watch.check
--     finish = function() ... end } -- optional: waits for the piece to settle after the frames
-- A failing row is reported and the next one plays from its setup; the
-- driver fails at the end if any row did.
local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local group = os.getenv("KVF_TEST_CASE")
check(group ~= nil and group ~= "", "KVF_TEST_CASE names no group of transitions")

local env = getfenv(1)
env.watch = setfenv(assert(loadfile(here .. "transitions/watch.lua")), env)()
env.here = here

local director = KVFDirector
local function free() return not director.pointerLock end
local function sceneID() return director.scene and director.scene.id end

-- reach(targetID), for the rows' setups: a new game first; from the
-- location the game stands in, through the travel map, to the scene of a
-- later location (the map leaves for the location after the one it is told
-- of), then to the scene.
local started = false
function env.reach(targetID)
  if not started then
    startNewGame()
    started = true
  end
  local location = string.sub(targetID, 1, 3)
  waitUntil(function() return director.scene ~= nil and free() end, 60, "the way to " .. targetID)
  if string.sub(sceneID(), 1, 3) ~= location then
    KVFAssets.locationID = string.format("L%02d", tonumber(string.sub(location, 2)) - 1)
    KVFMessages:sendMessage("show_map_LDR", director, {})
    waitUntil(function() return sceneID() ~= nil and string.sub(sceneID(), 1, 3) == location and free() end, 90,
      location)
  end
  if sceneID() ~= targetID then
    KVFMessages:sendMessage("goto_scene", director, { targetID = string.sub(targetID, 5) })
    waitUntil(settled(targetID), 10, targetID)
  end
  -- What the arrival starts (a bubble, the music) settles.
  wait(0.5)
  waitUntil(free, 10, "the pointer in " .. targetID)
end
local rowsOf = setfenv(assert(loadfile(here .. "transitions/" .. group .. ".lua")), env)(env)
local rows = rowsOf(env)

-- Plays the row; the check's failure is given back after the row's finish,
-- so the next row starts from a settled game (with the finish's own, when
-- that fails too).
local function playRow(row)
  row.setup()
  local samples = watch.start(row.things())
  row.act()
  watch.markInput()
  for _ = 1, row.frames do nextFrame() end
  samples = watch.stop()
  if os.getenv("KVF_TRANSITIONS_DUMP") then print(row.name .. ":\n" .. watch.dump(samples)) end
  row.rule.name = row.rule.name or row.name
  local ok, err = pcall(watch.check, samples, row.rule)
  if row.finish then
    local finished, finishErr = pcall(row.finish)
    if not finished then error(ok and finishErr or (err .. "\n" .. tostring(finishErr)), 0) end
  end
  if not ok then error(err, 0) end
end

local failed = {}
local started = KAMOTestHost.getWallTime()
for _, row in ipairs(rows) do
  local rowStart = KAMOTestHost.getWallTime()
  local ok, err = xpcall(function() playRow(row) end, function(message)
    return tostring(message) .. "\n" .. debug.traceback("", 2)
  end)
  watch.stop()
  if ok then
    print(string.format("transitions: %s passed (%.1f s)", row.name, KAMOTestHost.getWallTime() - rowStart))
  else
    print("transitions: " .. row.name .. " FAILED: " .. err)
    failed[#failed + 1] = row.name .. ": " .. (string.match(err, "^[^\n]*") or err)
  end
end
print(string.format("transitions: group %s, %d rows in %.1f s of wall time", group, #rows,
  KAMOTestHost.getWallTime() - started))
check(#failed == 0, string.format("%d of %d rows failed:\n%s", #failed, #rows, table.concat(failed, "\n")))
quit(0)
