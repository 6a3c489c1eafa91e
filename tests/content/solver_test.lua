-- The solver plays small locations: a winnable one passes with its plan, a
-- key behind its own lock and an unreachable end are refused, naming the
-- blocked piece.
--
--   luajit tests/content/solver_test.lua SOURCE_DIR
local root = arg[1] or "."
package.path = root .. "/tools/content/?.lua;" .. root .. "/content/?.lua;" .. package.path
local solver = require("solver")
local facts = dofile(root .. "/content/code_facts.lua")

local failures = 0
local function fail(fmt, ...)
  failures = failures + 1
  io.stderr:write(string.format(fmt, ...) .. "\n")
end

local function put(id) return { action = "CPN_put_item_in_INV", id = "CPN_INV__" .. id } end
local function on(id) return { action = "activate_HST", id = id } end

-- Two scenes of a ship: a letter lying on deck opens the hold close-up's
-- way; the hold's key lies in the cabin behind a collector that needs the
-- postcard the location starts with; the close-up ends the location.
local function ship()
  return { type = "LOC", locationID = "L02", name = "Ship", scenes = {
    S01 = { id = "S01", name = "Deck", actors = {
      HST = { activeFields = { goto_scene_D__S02 = true, open_ZOM__1 = false } },
      CAT1 = { id = "letter", active = true, visible = true, result = { messages = { on("open_ZOM__1") } } },
      ZOM1 = { id = "hold_opening", result = { messages = { { action = "show_map_LDR" } } } },
    } },
    S02 = { id = "S02", name = "Cabin", actors = {
      HST = { activeFields = { goto_scene_U__S01 = true, open_COL__1 = true } },
      COL1 = { id = "COL1", itemsVisible = true, invItems = { ["2"] = "CPN_INV__postcard" },
        result = { messages = { put("cargo key") } } },
    } },
  } }
end

-- Winnable: the plan names each piece once it can run, the key before the
-- close-up that uses it.
do
  local ok, plan, faults = solver.solve(ship(), facts, { "CPN_INV__postcard" })
  if not ok then fail("the winnable ship is refused:\n  %s", table.concat(faults, "\n  ")) end
  local order = {}
  for i, s in ipairs(plan.steps) do order[i] = s.scene .. " " .. s.piece .. " " .. s.does end
  local want = "L02_S01 CAT1 done|L02_S02 COL1 done|L02_S01 ZOM1 step 1|L02_S01 ZOM1 done"
  if table.concat(order, "|") ~= want then fail("plan:\n  %s\nexpected\n  %s", table.concat(order, "|"), want) end
  if not plan.ends then fail("the plan does not reach the end") end
end

-- The postcard is needed: without it the collector waits, and so does all
-- that follows it.
do
  local ok, _, faults = solver.solve(ship(), facts, {})
  if ok or faults[1] ~= "L02_S01 ZOM1 (hold_opening) is blocked: it needs CPN_INV__cargo key, which nothing reachable gives" then
    fail("missing start item: got\n  %s", table.concat(faults, "\n  "))
  end
end

local cases = {
  { "key behind its own lock",
    function(m)
      -- The cargo key comes only out of the hold it opens.
      m.scenes.S02.actors.COL1.result.messages = { on("goto_scene_U__S01") }
      table.insert(m.scenes.S01.actors.ZOM1.result.messages, put("cargo key"))
    end,
    "L02_S01 ZOM1 (hold_opening) is blocked: it needs CPN_INV__cargo key, which lies behind its own lock" },
  { "unreachable end",
    function(m)
      -- Nobody switches the close-up's hotspot on any more.
      m.scenes.S01.actors.CAT1.result.messages = {}
    end,
    "L02_S01 ZOM1 (hold_opening) is blocked: its hotspot open_ZOM__1 is never switched on" },
  { "close-up without result actions",
    function(m) m.scenes.S01.actors.ZOM1.result.messages = {} end,
    "L02_S01 ZOM1 (hold_opening) never completes: its result has no actions" },
  { "unreachable scene",
    function(m) m.scenes.S01.actors.HST.activeFields.goto_scene_D__S02 = nil end,
    "L02_S02 COL1 (COL1) is blocked: its scene S02 cannot be reached" },
}
for _, c in ipairs(cases) do
  local m = ship()
  c[2](m)
  local ok, plan, faults = solver.solve(m, facts, { "CPN_INV__postcard" })
  local named = false
  for _, f in ipairs(faults) do if f == c[3] then named = true end end
  if ok or not named then fail("%s: expected\n  %s\ngot\n  %s", c[1], c[3], table.concat(faults, "\n  ")) end
  if plan.ends then fail("%s: the end counts as reached", c[1]) end
  if faults[#faults] ~= "L02: the end of the location (show_map_LDR or resurrect) is never reached" then
    fail("%s: the unreachable end is not reported", c[1])
  end
end

-- The piece that ends the location comes last: a catcher that could be
-- taken first waits until nothing else is left; a piece that only the end
-- itself switches on can never be played.
do
  local m = ship()
  m.scenes.S01.actors.HST.activeFields.open_ZOM__1 = true
  m.scenes.S01.actors.CAT1.result.messages = {}
  m.scenes.S01.actors.ZOM1.id = "tap"
  local ok, plan, faults = solver.solve(m, facts, { "CPN_INV__postcard" })
  local last = plan.steps[#plan.steps]
  if not ok or last.piece ~= "ZOM1" or last.does ~= "done" then
    fail("the end is not played last: %s %s\n  %s", tostring(last and last.piece), tostring(last and last.does),
      table.concat(faults, "\n  "))
  end
  m.scenes.S01.actors.CAT1.active = false
  table.insert(m.scenes.S01.actors.ZOM1.result.messages, { action = "activate_CAT", id = "CAT1" })
  ok, _, faults = solver.solve(m, facts, { "CPN_INV__postcard" })
  if ok or faults[1] ~= "L02_S01 CAT1 (letter) can only be played after the location has ended" then
    fail("a piece after the end: got\n  %s", table.concat(faults, "\n  "))
  end
end

-- A locked game whose first opening shows the collector that yields its
-- key is winnable; the last close-up of the game ends with "resurrect".
do
  local m = { type = "LOC", locationID = "L07", name = "Home", scenes = {
    S06 = { id = "S06", name = "Wastes", actors = {
      HST = { activeFields = { open_MNG__puzzleGlue = true, open_COL__1 = false, open_ZOM__3 = false } },
      MNG = { games = { { id = "puzzleGlue", lock = { key = "CPN_INV__mirror shard" },
        result = { messages = { on("open_ZOM__3") } } } } },
      COL1 = { id = "COL1", itemsVisible = true, result = { messages = { put("mirror shard") } } },
      ZOM3 = { id = "elixir", result = { messages = { { action = "resurrect" } } } },
    } } } }
  local start = { "CPN_INV__resurrection elixir" }
  local rules = { zooms = facts.zooms, games = { ["L07_S06:puzzleGlue"] = { onOpen = { "open_COL__1" } } } }
  local ok, plan, faults = solver.solve(m, rules, start)
  if not ok or not plan.ends then fail("locked game and resurrection refused:\n  %s", table.concat(faults, "\n  ")) end
  -- The game's opening is a step of its own, before the collector it shows.
  local order = {}
  for i, s in ipairs(plan.steps) do order[i] = s.piece .. " " .. s.does end
  local want = "MNG:puzzleGlue open|COL1 done|MNG:puzzleGlue done|ZOM3 step 1|ZOM3 done"
  if table.concat(order, "|") ~= want then fail("plan:\n  %s\nexpected\n  %s", table.concat(order, "|"), want) end
  -- Eight items in hand at once cannot all be reached in the strip.
  for i = 1, 7 do start[#start + 1] = "CPN_INV__spare " .. i end
  ok, _, faults = solver.solve(m, rules, start)
  if ok or not tostring(faults[1]):find("the inventory holds 9 items", 1, true) then
    fail("a full inventory is not refused:\n  %s", table.concat(faults, "\n  "))
  end
end

-- Hotspots that are on together must not cover each other's centre.
do
  local m = ship()
  m.scenes.S02.actors.HST.images = { { id = "goto_scene_U__S01", x = 512, y = 130, w = 200, h = 110 },
    { id = "open_COL__1", x = 530, y = 150, w = 140, h = 140 } }
  local ok, _, faults = solver.solve(m, facts, { "CPN_INV__postcard" })
  if ok or faults[1] ~= "L02_S02: hotspot open_COL__1 covers goto_scene_U__S01 while both are on" then
    fail("covered hotspot: got\n  %s", table.concat(faults, "\n  "))
  end
  m.scenes.S02.actors.HST.images[2].x = 300
  ok, _, faults = solver.solve(m, facts, { "CPN_INV__postcard" })
  if not ok then fail("hotspots side by side refused:\n  %s", table.concat(faults, "\n  ")) end
end

-- The compass close-up switches its own hotspot off after its first step;
-- the needle step waits until a result switches it on again.
do
  local function cabin(reopen)
    return { type = "LOC", locationID = "L04", name = "Ship", scenes = {
      S01 = { id = "S01", name = "Cabin", actors = {
        HST = { activeFields = { open_ZOM__2 = true, open_MNG__concentric = false, open_MNG__pairs = false } },
        ZOM2 = { id = "compass", result = { messages = { { action = "show_map_LDR" } } } },
        MNG = { games = { { id = "concentric", result = { messages = reopen and { on("open_ZOM__2") } or {} } },
          { id = "pairs", result = { messages = {} } } } },
      } } } }
  end
  local start = { "CPN_INV__compass", "CPN_INV__needle" }
  local ok, plan, faults = solver.solve(cabin(true), facts, start)
  if not ok then fail("compass reopened by concentric refused:\n  %s", table.concat(faults, "\n  ")) end
  -- Its opening (which switches the pairs game on) is taken by its first
  -- step at once: no step of its own.
  local order = {}
  for i, s in ipairs(plan.steps) do order[i] = s.piece .. " " .. s.does end
  local want = "ZOM2 step 1|MNG:concentric done|MNG:pairs done|ZOM2 step 2|ZOM2 done"
  if table.concat(order, "|") ~= want then fail("plan:\n  %s\nexpected\n  %s", table.concat(order, "|"), want) end
  ok, _, faults = solver.solve(cabin(false), facts, start)
  if ok or faults[1] ~= "L04_S01 ZOM2 (compass) is blocked: its hotspot open_ZOM__2 is never switched on" then
    fail("compass never reopened: got\n  %s", table.concat(faults, "\n  "))
  end
end

-- The glade: the charmer's parts lie in the scene and are picked up first,
-- its hotspot off; the dragon's close-up, switched on by the bridge's first
-- opening, switches that hotspot on when it first opens, after the
-- collector has completed. The activation is harmless (the field stays
-- off) and the plan names it at the step that makes it. A collector with a
-- slot for an inventory item needs its hotspot: there the opening comes
-- first.
do
  local function glade(invSlot)
    local col = { id = "COL1", itemsVisible = true, active = true, result = { messages = { put("dragon charmer") } },
      images = { { id = "1" }, { id = "2" }, { id = "AP" }, { id = "result" } } }
    if invSlot then col.invItems = { [3] = "CPN_INV__postcard" } end
    return { type = "LOC", locationID = "L01", name = "Island", scenes = {
      S01 = { id = "S01", name = "Glade", actors = {
        HST = { activeFields = { open_COL__1 = false, open_ZOM__1 = false, open_ZOM__2 = true } },
        COL1 = col,
        ZOM1 = { id = "ladder_dragon", result = { messages = { put("ladder") } } },
        ZOM2 = { id = "ladder_bridge", result = { messages = { { action = "show_map_LDR" } } } },
      } } } }
  end
  local function order(plan)
    local list = {}
    for i, s in ipairs(plan.steps) do
      local late = {}
      for j, l in ipairs(s.late or {}) do late[j] = l.scene .. ":" .. l.field end
      list[i] = s.piece .. " " .. s.does .. (#late > 0 and (" late " .. table.concat(late, " ")) or "")
    end
    return table.concat(list, "|")
  end
  for _, c in ipairs({
    { false, "COL1 done|ZOM2 open|ZOM1 step 1 late L01_S01:open_COL__1|ZOM1 done|ZOM2 step 1|ZOM2 done" },
    { true, "ZOM2 open|ZOM1 open|COL1 done|ZOM1 step 1|ZOM1 done|ZOM2 step 1|ZOM2 done" },
  }) do
    local ok, plan, faults = solver.solve(glade(c[1]), facts, { "CPN_INV__postcard" })
    if not ok then fail("the glade refused:\n  %s", table.concat(faults, "\n  ")) end
    if order(plan) ~= c[2] then fail("glade plan:\n  %s\nexpected\n  %s", order(plan), c[2]) end
  end
end

if failures > 0 then
  io.stderr:write(failures .. " solver check(s) failed\n")
  os.exit(1)
end
print("solver: winnable fixture passed, " .. #cases .. " blocked fixtures refused")
