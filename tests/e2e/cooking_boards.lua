-- Cooks the boards of the real content by input, for the drivers
-- cooking_*_test.lua (loaded like hog_games.lua, which it uses): opens a
-- board through its hotspot, prepares every ingredient with its tool, then
-- fills the kettle in the recipe's order. The board leaves the misclick rule
-- off, so clicks follow each other as fast as the board takes them.
local env, hog = ...
setfenv(1, setmetatable({}, { __index = function(_, name) return env[name] end }))

local director = KVFDirector
local cooking = {}

local function idle() return not director.pointerLock end

function cooking.open(sceneID)
  hog.gotoScene(sceneID)
  local board = director.scene.layouts.cooking
  if not director.scene.layouts.hotspots.activeFields.open_CKG then
    KVFMessages:sendMessage("activate_HST", director, "open_CKG", true)
  end
  clickOn("open_CKG")
  waitUntil(function() return board.isOpened and idle() end, 5, board.id .. " to open")
  return board
end

function cooking.pick(board, name)
  click(board.ingredients[name]:getLoc())
end

function cooking.use(board, tool)
  click(board.tools[tool]:getLoc())
end

-- The ingredients still raw, in slot order.
function cooking.raw(board)
  local names = {}
  for n = 1, 12 do
    for name, slot in pairs(board.mapIngToSlot) do
      if slot == n and board.mapIngToTool[name] and board.ingredients[name] then names[#names + 1] = name end
    end
  end
  return names
end

function cooking.prepare(board, name)
  cooking.pick(board, name)
  cooking.use(board, board.mapIngToTool[name])
  waitUntil(function() return idle() and board.ingredients[board.mapIngToResult[name]] ~= nil end, 15,
    board.id .. ": " .. name .. " prepared")
end

-- Prepares up to `count` raw ingredients (all by default).
function cooking.prepareAll(board, count)
  for n, name in ipairs(cooking.raw(board)) do
    if count and n > count then return end
    cooking.prepare(board, name)
  end
end

-- Fills the kettle in the recipe's order, `count` ingredients at most.
function cooking.fillKettle(board, count)
  local queue = board.sceneCfg.kettleQueue
  local last = count and math.min(#queue, board.cookingStep + count) or #queue
  for step = board.cookingStep + 1, last do
    cooking.pick(board, queue[step])
    cooking.use(board, "kettle")
    waitUntil(function() return board.cookingStep == step and (idle() or board.isCompleting) end, 10,
      board.id .. ": " .. queue[step] .. " into the kettle")
  end
end

-- The end: the hotspot goes, the board closes and its result runs.
function cooking.finish(board, from)
  waitUntil(function() return board.isFinished and idle() end, 15, board.id .. " to finish")
  check(#hog.sent("deactivate_HST", from) == 1, board.id .. ": its hotspot is switched off")
  local cooked = hog.sent("recipe_cooked", from)
  local recipeID = board.sceneCfg.recipeID
  check(cooked[1] and cooked[1].message.id == recipeID, board.id .. ": the recipe is cooked")
  check(Diary.recipes.recipes[recipeID].bgd.visible == "cooked", board.id .. ": the diary's recipe page shows it cooked")
  check(not board.isOpened and not Cursor.sthIsOpened, board.id .. ": the board is closed")
  closeResult(from)
end

function cooking.cook(sceneID)
  local board = cooking.open(sceneID)
  screenshot(sceneID .. "_CKG")
  local from = #messages()
  cooking.prepareAll(board)
  cooking.fillKettle(board)
  cooking.finish(board, from)
  return board
end

return cooking
