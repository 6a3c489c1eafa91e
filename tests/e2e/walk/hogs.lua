-- The walkthrough's hidden-object games (HOS, HON, HOF, HOT) and cooking
-- boards (CKG), played by input only: the scene's hotspot opens the piece,
-- clicks find its objects or cook its recipe, the result is closed as a
-- player closes it. Game objects are read only to know where to click.
--
-- Loaded by the walkthrough, and by the older drivers hog_games.lua and
-- cooking_boards.lua for the solving routines, with the common helpers:
--   local hogs = setfenv(assert(loadfile(dir .. "walk/hogs.lua")), getfenv(1))(W)
local W = ...
local M = {}
local director = KVFDirector

-- Gaps between clicks longer than this keep the misclick rule from counting
-- them (a hidden-object game freezes the cursor after rapid clicking).
M.CLICK_GAP = 0.55

---------------------------------------------------------------------------
-- Hidden-object games.

-- What the player can click now: a mask still there, else an object that
-- takes the pointer.
function M.clickable(game)
  local masks = {}
  for id, mask in pairs(game.mskItems) do
    if mask.active then masks[#masks + 1] = id end
  end
  table.sort(masks)
  if masks[1] then return game.mskItems[masks[1]] end
  for _, id in ipairs(game.itemIDs) do
    local item = game.items[id]
    if item and item:getMouseEnabled() then return item end
  end
end

-- Objects not clicked yet.
function M.unclicked(game) return game:unclickedObjects() end

-- Clicks masks and objects until only `keep` objects are left unclicked.
function M.find(game, keep)
  while M.unclicked(game) > (keep or 0) do
    local target = waitUntil(function() return not director.pointerLock and M.clickable(game) end, 10,
      game.id .. ": something to click")
    W.clickSprite(target)
    wait(M.CLICK_GAP)
  end
end

---------------------------------------------------------------------------
-- Cooking boards (the board leaves the misclick rule off: clicks follow
-- each other as fast as it takes them).

local function idle() return not director.pointerLock end

function M.pick(board, name) W.clickSprite(board.ingredients[name]) end

function M.use(board, tool) W.clickSprite(board.tools[tool]) end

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
    waitUntil(function() return #board.ingsInKettle == step and (idle() or board.isFinished) end, 10,
      board.id .. ": " .. queue[step] .. " into the kettle")
  end
end

---------------------------------------------------------------------------
-- The walkthrough's steps.

-- Clicks the scene's hotspot that opens the piece; waits until it is open
-- and takes clicks (the first location's tutorial holds the pointer a while
-- with its bubbles over the cooking board).
local function open(step, piece)
  W.clickHotspot("open_" .. step.piece)
  waitUntil(function() return piece.isOpened and idle() and not (piece.layerCPN and piece.layerCPN.isBusy) end, 30,
    W.where() .. ": the piece to open")
  W.shot(step.scene .. "_" .. step.piece)
end

-- What the result started is closed; a result that opened the travel map
-- or left the scene leaves the game where it went.
local function settle(step, mark)
  closeResult(mark)
  if W.sentSince(mark, "show_map_LDR") or director.scene ~= director.scenes[step.scene] then return end
  W.waitSettled(step.scene .. " after " .. step.piece)
end

local function playGame(step, game)
  open(step, game)
  local mark = W.mark()
  M.find(game)
  W.decisive()
  waitUntil(function() return game.isFinished and not game:hasUnrunResults() end, 20, W.where() .. ": the game to end")
  settle(step, mark)
end

local function cook(step, board)
  open(step, board)
  local mark = W.mark()
  M.prepareAll(board)
  M.fillKettle(board)
  W.decisive()
  waitUntil(function() return board.isFinished and not board:hasUnrunResults() and idle() end, 20,
    W.where() .. ": the board to finish")
  settle(step, mark)
end

-- The scene's layout of each kind, and how it is played.
local kinds = { HOS = playGame, HON = playGame, HOF = playGame, HOT = playGame, CKG = cook }
local layoutOf = { CKG = "cooking" }

-- Whether the piece is over: it is built fresh from the maps, so its
-- hotspot gone off is all that tells; asked only of a piece whose hotspot
-- was on when its step began.
function M.done(step)
  local scene = director.scenes[step.scene]
  return not (scene and scene.layouts.hotspots.activeFields["open_" .. step.piece])
end

function M.play(step)
  local play = kinds[step.piece]
  if not play or step.does ~= "done" then W.fail("not a step of hidden-object games or cooking boards") end
  if W.currentScene() ~= step.scene then W.fail("played in " .. tostring(W.currentScene())) end
  local piece = director.scene.layouts[layoutOf[step.piece] or step.piece]
  if not piece then W.fail(step.scene .. " has no " .. step.piece) end
  play(step, piece)
end

return M
