-- The collectors and catchers of the walkthrough, played by input only.
-- A collector step ("COLn", "done") picks up every part of board n lying in
-- the scene (each click opens the board and sends the part along its trail
-- into its slot), hands the board the inventory items its other slots want,
-- and waits for the completed board's result. A catcher step ("CATn",
-- "done") clicks the item and waits for what it hands on. The game's objects
-- are read only to find where to click and when a move is over.
local W = ...
local M = {}

local director = KVFDirector

-- The scene's own part of the screen: the panel lies below it.
local SCENE_TOP, SCENE_BOTTOM = 40, 560

local function layoutsOf() return director.scene.layouts end

local function describe(what)
  local step = W.step or {}
  return string.format("%s (%s): %s", W.where(), tostring(step.scene), what)
end

-- Nothing moving that would swallow a click.
local function idle()
  return not director.pointerLock and not Cursor.isBusy and not CPN.lInventory.isBusy
end

---------------------------------------------------------------------------
-- Where a click lands: the director's own walk, from the topmost drawn
-- layer down, to the first prop that takes the pointer there.

local function takes(prop, x, y)
  if not (prop.getMouseEnabled and prop:getMouseEnabled() and prop:getVisible()) then return false end
  if prop.isInside then return prop:isInside(x, y) end
  return prop.inside == nil or prop:inside(x, y)
end

-- The prop a click at (x, y) would reach first, or nil.
local function propAt(x, y)
  local list = director.renderTable
  for i = #list, 1, -1 do
    local layer = list[i]
    if layer.partition and layer.getMouseEnabled and layer:getMouseEnabled() and not layer.clickLock then
      for _, prop in ipairs({ layer.partition:propListForPoint(x, y, 0, KAMOLayer.SORT_PRIORITY_DESCENDING) }) do
        if takes(prop, x, y) then return prop end
      end
    end
  end
  return nil
end

-- Whether a click at (x, y) reaches `sprite`, with a margin: the pointer
-- lands on whole window pixels.
local function reaches(sprite, x, y)
  for _, d in ipairs({ { 0, 0 }, { -2, -2 }, { 2, -2 }, { -2, 2 }, { 2, 2 } }) do
    if propAt(x + d[1], y + d[2]) ~= sprite then return false end
  end
  return true
end

-- The middle of a sprite as drawn, on a whole pixel.
local function centreOf(sprite)
  local x0, y0, _, x1, y1 = sprite:getWorldBounds()
  return math.floor((x0 + x1) / 2), math.floor((y0 + y1) / 2)
end

-- A point where a click reaches `sprite`: its centre when it can, else the
-- first such point of a grid over its bounds; nil when something covers it
-- all (or it is not drawn).
local function pointOn(sprite)
  local x0, y0, _, x1, y1 = sprite:getWorldBounds()
  if not x0 then return nil end
  local cx, cy = centreOf(sprite)
  if reaches(sprite, cx, cy) then return cx, cy end
  local stepX, stepY = math.max(2, (x1 - x0) / 12), math.max(2, (y1 - y0) / 12)
  for y = y0 + stepY / 2, y1, stepY do
    for x = x0 + stepX / 2, x1, stepX do
      if reaches(sprite, math.floor(x), math.floor(y)) then return math.floor(x), math.floor(y) end
    end
  end
  return nil
end

-- A point of the scene that no prop takes: a click there reaches only the
-- layers' own listeners (the collectors' parts layer closes an open board).
local function emptyPoint()
  for y = SCENE_TOP + 20, SCENE_BOTTOM, 37 do
    for x = 40, 984, 37 do
      if not propAt(x, y) then return x, y end
    end
  end
  fail(describe("no free spot of the scene to click"))
end

local function clickSprite(sprite, what)
  local x, y = pointOn(sprite)
  check(x, describe("nothing of " .. what .. " can be clicked"))
  click(x, y)
end

-- After a result: its card closed, a cut-scene it starts skipped, and the
-- game settled again (wherever the result sent the player).
local function finishResult(mark)
  closeResult(mark)
  W.waitSettled(describe("the game after the result"))
end

---------------------------------------------------------------------------
-- Collectors.

-- The parts of collector n lying in the scene, in their numbers' order.
function M.partsOf(collectors, n)
  local parts = {}
  for _, part in pairs(collectors.items.parts) do
    if part.collector == n then parts[#parts + 1] = part end
  end
  table.sort(parts, function(a, b) return tostring(a.partNumber) < tostring(b.partNumber) end)
  return parts
end

local function ready(collectors)
  return function()
    return idle() and collectors.items:getMouseEnabled() and not collectors:isBusy() and not Cursor:hasItem()
  end
end

local function closeBoard(collectors)
  click(emptyPoint())
  waitUntil(function() return not collectors:openedCollector() end, 3, describe("the board to close"))
  waitUntil(ready(collectors), 5, describe("the parts to take clicks again"))
end

-- Opens board n through its hotspot (the way to a board whose parts are
-- all picked up, or not yet clickable).
local function openBoard(collectors, board)
  if board.isOpened then return end
  local other = collectors:openedCollector()
  if other then closeBoard(collectors) end
  local fieldID = "open_COL__" .. board.number
  local field = W.hotspot(fieldID)
  check(field, describe("the board is closed and its hotspot " .. fieldID .. " is off"))
  clickSprite(field, "the hotspot " .. fieldID)
  waitUntil(function() return board.isOpened and idle() end, 5, describe("the board to open"))
end

-- Picks one part up where it lies and waits until its slot has it.
local function pickPart(collectors, board, part)
  local id = part.id
  waitUntil(ready(collectors), 5, describe("the parts to take clicks"))
  if not part:getMouseEnabled() then openBoard(collectors, board) end
  local x, y = pointOn(part)
  local cx, cy = centreOf(part)
  if (x ~= cx or y ~= cy) and collectors:openedCollector() then
    -- An open board lies over it, or over its middle.
    closeBoard(collectors)
    x, y = pointOn(part)
  end
  check(x, describe("part " .. id .. " is covered"))
  local mark, sent = W.mark(), W.inputsSent
  click(x, y)
  W.takes(sent)
  waitUntil(function()
    local checked = W.sentSince(mark, "csr_item_checked", "id", id)
    return checked and checked.message.result == "correct" and (board:isComplete() or ready(collectors)())
  end, 5, describe("part " .. id .. " to reach its slot"))
end

function M.playCollector(step)
  local n = tonumber(string.match(step.piece, "^COL(%d)$"))
  local collectors = layoutsOf().collectors
  local board = collectors and collectors.collectors[n]
  check(board and not board.isFinished, describe("no such board in the scene"))
  local mark = W.mark()
  for _, part in ipairs(M.partsOf(collectors, n)) do pickPart(collectors, board, part) end
  local slots = {}
  for slot in pairs(board.cfg.invItems or {}) do slots[#slots + 1] = tonumber(slot) end
  table.sort(slots)
  for _, slot in ipairs(slots) do
    if not board.foundIDs[tostring(slot)] then
      local itemID = board.cfg.invItems[slot] or board.cfg.invItems[tostring(slot)]
      openBoard(collectors, board)
      local loc = board.slotLocs[slot]
      check(W.useItem(itemID, loc.x, loc.y), describe(itemID .. " was not taken in slot " .. slot))
    end
  end
  W.decisive()
  waitUntil(function() return board.isFinished and not board:hasUnrunResults() end, 10,
    describe("the board to complete"))
  W.finished()
  finishResult(mark)
end

---------------------------------------------------------------------------
-- Catchers.

function M.playCatcher(step)
  local catchers = layoutsOf().catchers
  local key = step.piece
  local entry = catchers and catchers.items[key]
  check(entry and entry.item, describe("no such catcher in the scene"))
  check(entry.active and entry.visible, describe("the catcher cannot be taken yet"))
  waitUntil(idle, 5, describe("the pointer"))
  local mark, sent = W.mark(), W.inputsSent
  clickSprite(entry.item, "the catcher")
  W.takes(sent)
  W.decisive()
  waitUntil(function() return catchers.items[key] == nil end, 5, describe("the catcher to be taken"))
  W.finished()
  finishResult(mark)
end

-- Whether the board has completed or the catcher has been taken.
function M.done(step)
  local scene = director.scenes[step.scene]
  local layouts = scene and scene.layouts or {}
  local n = tonumber(string.match(step.piece, "^COL(%d)$"))
  if n then
    local board = layouts.collectors and layouts.collectors.collectors[n]
    return not board or board.isFinished
  end
  return not (layouts.catchers and layouts.catchers.items[step.piece])
end

function M.play(step)
  if string.match(step.piece, "^COL%d$") then return M.playCollector(step) end
  if string.match(step.piece, "^CAT%d$") then return M.playCatcher(step) end
  W.fail("not a collector or catcher step")
end

return M
