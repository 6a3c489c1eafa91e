-- The close-ups of the walkthrough: one step of the order of play at a time
-- ("open": opened and closed for what its first opening switches on;
-- "step n": up to the n-th thing the close-up asks for, an inventory item
-- mostly; "done": to its end), played by input only. Each close-up is a
-- list of moves, one per step (savePhase) it stands at; a move does what
-- that step asks and waits until the close-up has taken it. The game's
-- objects are read only to find where to click and when a move is over.
local W = ...
local M = {}

local director = KVFDirector

local function idle() return not director.pointerLock and not Cursor.isBusy end

local function fieldOf(zoom) return "open_ZOM__" .. string.match(zoom.id, "ZOM(%d)$") end

local function describe(zoom, what) return zoom.gameID .. ": " .. what end

-- What a wait that times out names: the plan step, the close-up, the wait.
local function waiting(zoom, what) return W.where() .. ": " .. describe(zoom, what) end

local function fails(condition, zoom, what)
  if not condition then W.fail(describe(zoom, what)) end
  return condition
end

---------------------------------------------------------------------------
-- Where to click.

-- A point of the close-up's background that no armed item covers.
local function backgroundPoint(zoom)
  for y = 110, 530, 35 do
    for x = 222, 802, 35 do
      local covered = false
      for item in pairs(zoom.armed) do covered = covered or item:isInside(x, y) end
      if not covered then return x, y end
    end
  end
  W.fail(describe(zoom, "no free background to click"))
end
M.backgroundPoint = backgroundPoint

-- Where a click hits the item `name` of the close-up ("Background": the
-- background beside its items).
local function pointOf(zoom, name)
  if name == "Background" then return backgroundPoint(zoom) end
  local x, y = find(zoom.id .. "__" .. name)
  fails(x, zoom, 'no drawn item "' .. name .. '"')
  return x, y
end

local function clickItem(zoom, name) click(pointOf(zoom, name)) end

local drag = dragThrough
M.drag = drag

-- Turns an item by dragging round its centre, delta degrees in steps of 15.
local function turn(item, delta, radius)
  local cx, cy = item:getLoc()
  local points, count = {}, math.max(1, math.ceil(math.abs(delta) / 15))
  for i = 0, count do
    local a = math.rad(delta * i / count)
    points[#points + 1] = { cx + radius * math.cos(a), cy + radius * math.sin(a) }
  end
  drag(points)
end
M.turn = turn

---------------------------------------------------------------------------
-- Waiting.

local function reach(zoom, phase, timeout)
  waitUntil(function() return zoom.savePhase == phase and idle() end, timeout or 15,
    waiting(zoom, "step " .. phase))
end

-- The item of the plan step onto a target of the close-up, as the player
-- hands it from the inventory; fails when the close-up does not take it.
local function use(zoom, target)
  local itemID = W.step.uses
  fails(itemID, zoom, "the plan names no item to use")
  local x, y = pointOf(zoom, target)
  fails(W.useItem(itemID, x, y), zoom, itemID .. " was not taken on " .. target)
end

-- An item the close-up keeps on the cursor (a tool for several cuts) or
-- sends back to the inventory, handed over as any item: the close-up's
-- answer is the cursor's check.
local function handOver(zoom, target)
  local itemID = W.step.uses
  waitUntil(function() return idle() and not Cursor.item and not CPN.lInventory.isBusy end, 5,
    waiting(zoom, "free hands to take " .. itemID))
  local item = W.inventoryItem(itemID)
  fails(item, zoom, itemID .. " is not in the inventory")
  W.clickSprite(item)
  waitUntil(function() return Cursor.item == item and idle() end, 3, waiting(zoom, "the cursor to take " .. itemID))
  local mark = W.mark()
  click(pointOf(zoom, target))
  local answer = waitUntil(function() return W.sentSince(mark, "csr_item_checked", "id", itemID) end, 5,
    waiting(zoom, "the check of " .. itemID))
  fails(answer.message.result == "correct", zoom, itemID .. " was not taken on " .. target)
  waitUntil(function() return not Cursor.isBusy and not CPN.lInventory.isBusy end, 5,
    waiting(zoom, "the cursor after " .. itemID))
end

-- Clicks `name` until `done()` holds, waiting for each click's answer.
local function clickUntil(zoom, name, done, most, what)
  for _ = 1, most do
    if done() then return end
    clickItem(zoom, name)
    waitUntil(function() return idle() or done() end, 5, waiting(zoom, what))
  end
  fails(done(), zoom, what .. " after " .. most .. " clicks")
end

-- Cuts with an item that stays on the cursor until the last cut: the first
-- from the inventory, the others with the item still held (taken again
-- should it have gone back).
local function cut(stage)
  return function(zoom)
    local phase = zoom.savePhase
    local held = W.step.uses
    if Cursor.item and Cursor.item.id == held then
      clickItem(zoom, stage(phase))
    else
      handOver(zoom, stage(phase))
    end
    W.decisive()
    waitUntil(function() return zoom.savePhase ~= phase and idle() or zoom.isFinished end, 5,
      waiting(zoom, "the cut of stage " .. phase))
  end
end

---------------------------------------------------------------------------
-- The close-ups: moves[savePhase] = { play = function(zoom), step = the plan
-- step it ends ("step n"), last = true when the close-up completes after
-- it, timeout = seconds it may take to complete }. Each move marks its
-- decisive input (W.decisive) as soon as it is out: what the move sends
-- after it (a puzzle closed again) is not the step's; the step's last
-- move's mark is the step's.

local function useOn(target, phase, timeout, handing)
  return function(zoom)
    (handing or use)(zoom, target)
    W.decisive()
    if phase then reach(zoom, phase, timeout) end
  end
end

local function clickTo(name, phase)
  return function(zoom)
    clickItem(zoom, name)
    W.decisive()
    if phase then reach(zoom, phase) end
  end
end

local CLOSEUPS = {}

CLOSEUPS.ladder_dragon = {
  [0] = { play = useOn("dragon", 1), step = "step 1" },
  [1] = { play = clickTo("ladder"), last = true },
}
CLOSEUPS.ladder_bridge = { [0] = { play = useOn("spot"), step = "step 1", last = true } }
CLOSEUPS.tap = {
  [0] = { play = clickTo("hst_lid", 1) },
  [1] = { play = function(zoom)
    for _ = 1, 3 do
      clickItem(zoom, "turncock1")
      waitUntil(function() return idle() or zoom.savePhase == 2 end, 5, waiting(zoom, "the turncock"))
    end
    W.decisive()
    reach(zoom, 2, 20)
  end },
  [2] = { play = clickTo("hst_bucket"), last = true },
}
CLOSEUPS.boiling_water = {
  [0] = { play = useOn("Background", 1, 20), step = "step 1" },
  [1] = { play = useOn("Background"), step = "step 2", last = true, timeout = 20 },
}
CLOSEUPS.mirror_letter = { [0] = { play = useOn("Background"), step = "step 1", last = true, timeout = 15 } }
CLOSEUPS.herbarium = {
  [0] = { play = useOn("Background", 1, 20), step = "step 1" },
  [1] = { play = clickTo("phaseB"), last = true },
}
CLOSEUPS.cut_ivy = {}
for phase = 0, 7 do
  CLOSEUPS.cut_ivy[phase] = { play = cut(tostring), step = phase == 7 and "step 1" or nil, last = phase == 7 }
end
CLOSEUPS.casket = {
  [0] = { play = clickTo("hitArea", 1) },
  [1] = { play = clickTo("hitArea", 2) },
  [2] = { play = clickTo("hitArea", 3) },
  [3] = { play = clickTo("boxHST"), last = true },
}

CLOSEUPS.hold_opening = {
  [0] = { play = useOn("Background", 1), step = "step 1" },
  [1] = { play = clickTo("key", 2) },
  [2] = { play = clickTo("key", 3) },
  [3] = { play = clickTo("key"), last = true },
}
CLOSEUPS.harlequin = {
  [0] = { play = clickTo("cover", 1) },
  [1] = { play = function(zoom)
    clickUntil(zoom, "body", function() return zoom.savePhase == 2 end, 60, "the harlequin's arms")
    W.decisive()
    reach(zoom, 2)
  end },
  [2] = { play = clickTo("matches"), last = true },
}
CLOSEUPS.tweezers = { [0] = { play = clickTo("tweezers"), last = true } }
CLOSEUPS.dark_place = { [0] = { play = useOn("shadow"), step = "step 1", last = true } }
CLOSEUPS.shaman_release = {}
for phase = 1, 8 do
  CLOSEUPS.shaman_release[phase] = { play = cut(function(n) return "phase_" .. n end),
    step = phase == 8 and "step 1" or nil, last = phase == 8 }
end
CLOSEUPS.lay_the_table = {
  [0] = { play = useOn("Background", 1, 20), step = "step 1" },
  [1] = { play = useOn("Background"), step = "step 2", last = true, timeout = 30 },
}

CLOSEUPS.fishing_letter = {
  [0] = { play = function(zoom)
    clickUntil(zoom, "rod", function() return zoom.savePhase == 1 end, 12, "the letter to come up")
    W.decisive()
    reach(zoom, 1)
  end },
  [1] = { play = clickTo("letter"), last = true },
}
CLOSEUPS.guard_tower = { [0] = { play = useOn("box"), step = "step 1", last = true, timeout = 20 } }
CLOSEUPS.unblocker = {
  [0] = { play = useOn("Background", 1), step = "step 1" },
  [1] = { play = clickTo("hoseA", 2), step = "step 2" },
  [2] = { play = useOn("Background", 3), step = "step 3" },
  [3] = { play = clickTo("faucet", 4) },
  [4] = { play = clickTo("can"), last = true },
}
-- The three matches whose ids are marked "_x" make the symbols.
CLOSEUPS.matches = { [0] = { play = function(zoom)
  local names = {}
  for name in pairs(zoom.items) do
    if string.find(name, "match", 1, true) and string.find(name, "_x", 1, true) then names[#names + 1] = name end
  end
  table.sort(names)
  fails(#names == 3, zoom, "three marked matches, not " .. #names)
  for _, name in ipairs(names) do clickItem(zoom, name) end
  W.decisive()
end, last = true, timeout = 20 } }
CLOSEUPS.smelting_key = {
  [0] = { play = useOn("candle", 1, 25, handOver), step = "step 1" },
  [1] = { play = useOn("key"), step = "step 2", last = true },
}
CLOSEUPS.chimney_smoke = {
  [0] = { play = useOn("lock", 1), step = "step 1" },
  [1] = { play = function(zoom)
    clickUntil(zoom, "keyHST", function() return zoom.savePhase == 2 end, 3, "the key's turns")
    W.decisive()
    reach(zoom, 2)
  end },
  -- The lever turns with the pointer between 320 and 360 degrees; let go at
  -- 325 or less it opens the flue.
  [2] = { play = function(zoom)
    local x0, y0 = zoom.items.lever:getLoc()
    drag({ { x0, y0 + 60 }, { x0 - 100, y0 - 100 }, { x0 - 200, y0 - 50 } })
    W.decisive()
    reach(zoom, 3)
  end },
  [3] = { play = function(zoom)
    local x, y = zoom.items.handle:getLoc()
    drag({ { x, y }, { x, y + 40 }, { x, y + 90 } })
    W.decisive()
  end, last = true, timeout = 20 },
}
CLOSEUPS.chimney_water = { [0] = { play = useOn("Background"), step = "step 1", last = true, timeout = 20 } }

-- The winch takes eleven turns from the close-up's opening.
CLOSEUPS.bandera = {
  [0] = { play = useOn("Background", 1), step = "step 1" },
  [1] = { play = function(zoom)
    for _ = 1, 11 do
      if zoom.isFinished then break end
      clickItem(zoom, "knob")
      waitUntil(function() return idle() or zoom.isFinished end, 5, waiting(zoom, "the winch"))
    end
    W.decisive()
  end, last = true },
}
-- Placed, the compass closes its close-up and opens the concentric puzzle,
-- which the player leaves for now: the plan plays it in its own turn. The
-- compass placed is the step's; the puzzle's close is not.
CLOSEUPS.compass = {
  [0] = { play = function(zoom)
    use(zoom, "Background")
    W.decisive()
    waitUntil(function() return not zoom.isOpened and zoom.savePhase == 1 end, 10,
      waiting(zoom, "the compass to close itself"))
    local puzzle = director.scene.layouts.games_concentric
    waitUntil(function() return puzzle.isOpened and idle() end, 8, waiting(zoom, "the concentric puzzle to open"))
    click(puzzle.closeBtn:getLoc())
    waitUntil(function() return not puzzle.isOpened and idle() end, 5, waiting(zoom, "the puzzle to close"))
  end, step = "step 1" },
  [1] = { play = useOn("Background"), step = "step 2", last = true, timeout = 45 },
}
-- Each medallion dragged onto its place in the carving.
CLOSEUPS.dragon_release = {
  [0] = { play = useOn("Background", 1), step = "step 1" },
  [1] = { play = function(zoom)
    for _, name in ipairs({ "medallionA", "medallionB" }) do
      local x, y = zoom.items[name]:getLoc()
      local target = zoom:getElementConfig(name)
      drag({ { x, y }, { (x + target.x) / 2, (y + target.y) / 2 }, { target.x, target.y } })
      waitUntil(idle, 3, waiting(zoom, name .. " to settle"))
      wait(0.4)
    end
    W.decisive()
  end, last = true, timeout = 30 },
}

-- The eyes fit when turned to within 15 degrees of upright.
CLOSEUPS.totem = {
  [0] = { play = useOn("sockets", 1), step = "step 1" },
  [1] = { play = function(zoom)
    for _, name in ipairs({ "eyeL", "eyeR" }) do turn(zoom.items[name], -165 - zoom.eyeAngles[name], 20) end
    W.decisive()
    reach(zoom, 2)
  end },
  [2] = { play = clickTo("crock", 3) },
  [3] = { play = clickTo("token"), last = true },
}
CLOSEUPS.exotic_fruit = {
  [0] = { play = clickTo("ok_HST", 1) },
  [1] = { play = clickTo("target"), last = true },
}
CLOSEUPS["blue stone"] = CLOSEUPS.exotic_fruit
CLOSEUPS.entrance = {
  [0] = { play = useOn("Background", 1, 45), step = "step 1" },
  [1] = { play = function(zoom)
    local circle = zoom.items.circle
    turn(circle, -circle:getRot(), 100)
    W.decisive()
  end, last = true },
}
-- Each pull sinks the hook by 40; seven take it from its rest to the depth.
CLOSEUPS.fishing = {
  [0] = { play = useOn("rodHST", 1), step = "step 1" },
  [1] = { play = useOn("twineHST", 2), step = "step 2" },
  [2] = { play = function(zoom)
    local function sunk() return zoom.items.hook:getY() > 580 end
    clickUntil(zoom, "rodHST", sunk, 8, "the hook to sink")
    W.decisive()
  end, last = true },
}

CLOSEUPS.music_box = {
  [0] = { play = useOn("aquaHST", 1), step = "step 1" },
  [1] = { play = useOn("coinHST", 2, 25), step = "step 2" },
  [2] = { play = clickTo("letterHST"), last = true },
}

CLOSEUPS.fighting_ivy = { [0] = { play = useOn("ivy"), step = "step 1", last = true, timeout = 25 } }
CLOSEUPS.walnut_peeling = {
  [0] = { play = clickTo("0", 1) },
  [1] = { play = clickTo("1", 2) },
  [2] = { play = clickTo("2", 3) },
  [3] = { play = clickTo("3", 4) },
  [4] = { play = useOn("spot"), step = "step 1", last = true, timeout = 20 },
}
-- Its result starts the island's resurrection, which the walkthrough
-- follows on its own.
CLOSEUPS.elixir = { [0] = { play = useOn("spot"), step = "step 1", last = true, leaves = true } }

---------------------------------------------------------------------------
-- Opening, closing, completing.

local function open(zoom)
  W.clickHotspot(fieldOf(zoom))
  waitUntil(function() return zoom.isOpened and idle() end, 5, waiting(zoom, "the close-up to open"))
end

local function close(zoom)
  if not zoom.isOpened then return end
  clickOn(zoom.id .. "__close")
  waitUntil(function() return not zoom.isOpened and idle() end, 5, waiting(zoom, "the close-up to close"))
end

-- The close-up completes: its hotspot is gone, it saves nothing, its result
-- runs (its card clicked away, a cut-scene it starts skipped). A result
-- that sends the player on is followed until the game settles.
local function complete(zoom, move, mark)
  waitUntil(function() return zoom.isFinished and not zoom:hasUnrunResults() end, move.timeout or 15,
    waiting(zoom, "the close-up to complete"))
  fails(zoom:save() == nil, zoom, "a finished close-up saves nothing")
  fails(director.scenes[zoom.sceneID].layouts.hotspots.activeFields[fieldOf(zoom)] == false, zoom,
    "its hotspot went")
  if move.leaves then return end
  closeResult(mark)
  W.waitSettled(zoom.gameID .. "'s result")
end

-- The moves from the close-up's step on, up to the one that ends `does`.
local function movesFor(moves, zoom, does)
  local list, phase = {}, zoom.savePhase
  while moves[phase] do
    local move = moves[phase]
    list[#list + 1] = move
    if move.last or move.step == does then return list, move end
    phase = phase + 1
  end
  return list, nil
end

-- Whether the close-up has already come past the step (a game started
-- again over a save made in the middle of it).
function M.done(step)
  local scene = director.scenes[step.scene]
  local zoom = scene and scene.layouts[step.piece]
  if not zoom or zoom.isFinished then return true end
  if step.does == "open" then return not zoom.firstRun end
  for phase, move in pairs(CLOSEUPS[step.id] or {}) do
    if move.step == step.does and phase < zoom.savePhase then return true end
  end
  return false
end

function M.play(step)
  local zoom = director.scene.layouts[step.piece]
  if not (zoom and zoom.gameID == step.id) then
    W.fail(string.format("no close-up %s for %s in %s", step.piece, step.id, tostring(W.sceneID())))
  end
  local moves = CLOSEUPS[step.id]
  if not moves then W.fail("no moves known for the close-up " .. step.id) end
  if zoom.isFinished then
    fails(step.does == "done", zoom, "finished before this step")
    -- Done by the input that finished the close-up in an earlier step.
    W.decisive(W.lastDecisive)
    return
  end
  -- Opened once for what its first opening switches on, and closed again.
  if step.does == "open" then
    open(zoom)
    W.decisive()
    close(zoom)
    return W.waitSettled(zoom.gameID .. " closed")
  end
  local list, ending = movesFor(moves, zoom, step.does)
  fails(ending and (ending.step == step.does or step.does == "done"), zoom,
    "no move ends this step from step " .. tostring(zoom.savePhase))
  local mark = W.mark()
  open(zoom)
  -- The strip shows each close-up as opened for the step that completes it.
  if ending.last then W.shot(zoom.sceneID .. "_" .. zoom.gameID .. "_opened") end
  for _, move in ipairs(list) do
    fails(moves[zoom.savePhase] == move, zoom, "out of step at " .. tostring(zoom.savePhase))
    local began = steps()
    move.play(zoom)
    fails(W.decisiveFrame and W.decisiveFrame >= began, zoom, "the move at step " .. tostring(zoom.savePhase)
      .. " marked no decisive input")
  end
  if ending.last then return complete(zoom, ending, mark) end
  close(zoom)
  W.waitSettled(zoom.gameID .. " closed")
end

return M
