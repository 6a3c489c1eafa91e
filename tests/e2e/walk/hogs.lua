-- The walkthrough's hidden-object games (HOS, HON, HOF, HOT) and cooking
-- boards (CKG), played by input only: the scene's hotspot opens the piece,
-- clicks find its objects or cook its recipe, the result is closed as a
-- player closes it. Game objects are read only to know where to click.
--
-- Loaded by the walkthrough with the common helpers, and by the older
-- drivers hog_games.lua and cooking_boards.lua (without them) for the
-- solving routines:
--   local hogs = setfenv(assert(loadfile(dir .. "walk/hogs.lua")), getfenv(1))(W)
local W = ...
local M = {}
local director = KVFDirector

-- Gaps between clicks longer than this keep the misclick rule from counting
-- them (a hidden-object game freezes the cursor after rapid clicking).
M.CLICK_GAP = 0.55

---------------------------------------------------------------------------
-- Where a click lands: the director hands a release to the drawn layers
-- from the top down, each to the props under the point by draw priority;
-- the first that is hit and consumes the event takes it.

local function hits(prop, x, y)
  if prop.isInside then return prop:isInside(x, y) end
  return prop:inside(x, y)
end

local function consumes(entry) return entry.events == nil or entry.events.consumesEvent end

-- reaches(target, x, y): whether a click at (x, y) gets to target.
function M.reaches(target, x, y)
  local list = director.renderTable
  for i = #list, 1, -1 do
    local layer = list[i]
    if layer.partition and layer.getMouseEnabled and layer:getMouseEnabled() then
      if layer.clickLock then return false end
      for _, prop in ipairs({ layer.partition:propListForPoint(x, y, 0, KAMOLayer.SORT_PRIORITY_DESCENDING) }) do
        if prop.getMouseEnabled and prop:getMouseEnabled() and prop:getVisible() and hits(prop, x, y) then
          if prop == target then return true end
          if consumes(prop) then return false end
        end
      end
      local size = layer.size
      if size and layer.events and layer.events.consumesEvent and x >= size.x and y >= size.y
        and x < size.x + size.w and y < size.y + size.h then
        return false
      end
    end
  end
  return false
end

-- spotOn(sprite) -> x, y: a point where a click reaches the sprite, the
-- centre of its drawn bounds when that will do, else the nearest point of a
-- grid over them; nil when none does (covered, transparent, mouse off).
function M.spotOn(sprite)
  local xMin, yMin, _, xMax, yMax = sprite:getWorldBounds()
  if not xMin then return nil end
  local cx, cy = (xMin + xMax) / 2, (yMin + yMax) / 2
  if M.reaches(sprite, cx, cy) then return cx, cy end
  local best, bestX, bestY
  local n = 16
  for i = 1, n - 1 do
    for j = 1, n - 1 do
      local x, y = xMin + (xMax - xMin) * i / n, yMin + (yMax - yMin) * j / n
      local d = (x - cx) ^ 2 + (y - cy) ^ 2
      if (not best or d < best) and M.reaches(sprite, x, y) then best, bestX, bestY = d, x, y end
    end
  end
  return bestX, bestY
end

-- clickSprite(sprite, what): clicks where the click reaches it.
function M.clickSprite(sprite, what)
  local x, y = M.spotOn(sprite)
  if not x then fail("no point of " .. (what or tostring(sprite.id)) .. " takes a click") end
  click(x, y)
  return x, y
end

---------------------------------------------------------------------------
-- Hidden-object games.

-- What the player can click now: a mask still there, else an object that
-- takes the pointer.
function M.clickable(game)
  for _, mask in pairs(game.mskItems) do
    if mask.active then return mask end
  end
  for _, id in ipairs(game.itemIDs) do
    local item = game.items[id]
    if item and item:getMouseEnabled() then return item end
  end
end

-- Objects not clicked yet.
function M.unclicked(game)
  local count = 0
  for _, item in pairs(game.items) do
    if item.active then count = count + 1 end
  end
  return count
end

-- Clicks masks and objects until only `keep` objects are left unclicked.
function M.find(game, keep)
  while M.unclicked(game) > (keep or 0) do
    local target = waitUntil(function() return not director.pointerLock and M.clickable(game) end, 10,
      game.id .. ": something to click")
    M.clickSprite(target, game.id .. ": " .. tostring(target.id))
    wait(M.CLICK_GAP)
  end
end

---------------------------------------------------------------------------
-- Cooking boards (the board leaves the misclick rule off: clicks follow
-- each other as fast as it takes them).

local function idle() return not director.pointerLock end

function M.pick(board, name) M.clickSprite(board.ingredients[name], board.id .. ": " .. name) end

function M.use(board, tool) M.clickSprite(board.tools[tool], board.id .. ": the " .. tool) end

-- The ingredients still raw, in slot order.
function M.raw(board)
  local names = {}
  for n = 1, 12 do
    for name, slot in pairs(board.mapIngToSlot) do
      if slot == n and board.mapIngToTool[name] and board.ingredients[name] then names[#names + 1] = name end
    end
  end
  return names
end

function M.prepare(board, name)
  M.pick(board, name)
  M.use(board, board.mapIngToTool[name])
  waitUntil(function() return idle() and board.ingredients[board.mapIngToResult[name]] ~= nil end, 15,
    board.id .. ": " .. name .. " prepared")
end

-- Prepares up to `count` raw ingredients (all by default).
function M.prepareAll(board, count)
  for n, name in ipairs(M.raw(board)) do
    if count and n > count then return end
    M.prepare(board, name)
  end
end

-- Fills the kettle in the recipe's order, `count` ingredients at most.
function M.fillKettle(board, count)
  local queue = board.sceneCfg.kettleQueue
  local last = count and math.min(#queue, board.cookingStep + count) or #queue
  for step = board.cookingStep + 1, last do
    M.pick(board, queue[step])
    M.use(board, "kettle")
    waitUntil(function() return board.cookingStep == step and (idle() or board.isCompleting) end, 10,
      board.id .. ": " .. queue[step] .. " into the kettle")
  end
end

---------------------------------------------------------------------------
-- The walkthrough's steps.

local function stepName(step) return step.scene .. " " .. step.piece end

-- Clicks the scene's hotspot that opens the piece; waits until it is open
-- and takes clicks (the first location's tutorial may hold the pointer a
-- while with its bubbles).
local function open(step, field, piece)
  local hotspots = director.scene.layouts.hotspots
  check(hotspots.activeFields[field], stepName(step) .. ": the hotspot " .. field .. " is not switched on")
  M.clickSprite(hotspots.hotspots[field], stepName(step) .. ": the hotspot " .. field)
  waitUntil(function() return piece.isOpened and idle() and not (piece.layerCPN and piece.layerCPN.isBusy) end, 30,
    stepName(step) .. " to open")
  W.shot(step.scene .. "_" .. step.piece)
end

-- What the result started is closed; a result that opened the travel map
-- or left the scene leaves the game where it went.
local function settle(step, mark)
  closeResult(mark)
  if W.sentSince(mark, "show_map_LDR") or director.scene ~= director.scenes[step.scene] then return end
  W.waitSettled(stepName(step) .. " closed")
end

local function playGame(step)
  local game = director.scene.layouts[step.piece]
  check(game, stepName(step) .. ": the scene has no such game")
  open(step, "open_" .. step.piece, game)
  local mark = W.mark()
  M.find(game)
  waitUntil(function() return game.isFinished end, 20, stepName(step) .. " to finish")
  W.shot(step.scene .. "_" .. step.piece .. "_found")
  settle(step, mark)
end

local function cook(step)
  local board = director.scene.layouts.cooking
  check(board, stepName(step) .. ": the scene has no cooking board")
  open(step, "open_CKG", board)
  local mark = W.mark()
  M.prepareAll(board)
  M.fillKettle(board)
  waitUntil(function() return board.isFinished and idle() end, 20, stepName(step) .. " to finish")
  W.shot(step.scene .. "_CKG_cooked")
  settle(step, mark)
end

local plays = { HOS = playGame, HON = playGame, HOF = playGame, HOT = playGame, CKG = cook }

function M.play(step)
  local play = plays[step.piece]
  check(play and step.does == "done", "hogs: a step not of this module: " .. stepName(step) .. " " .. tostring(step.does))
  check(director.scene == director.scenes[step.scene], stepName(step) .. ": played outside its scene")
  play(step)
end

return M
