-- The cooking board of the first location cooked by input with its rules:
-- selecting, the wrong tool, closing and reopening, the kettle phase and the
-- wrong kettle ingredient.
local dir = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local hog = assert(loadfile(dir .. "hog_games.lua"))(getfenv(1))
local cooking = assert(loadfile(dir .. "cooking_boards.lua"))(getfenv(1), hog)
local director = KVFDirector

local function armed(target) return target:getMouseEnabled() end

startNewGame()
local board = cooking.open("L01_S02")
screenshot("L01_S02_CKG")
local from = #messages()
local flower, grater = "shell flower", "grater"

-- An ingredient clicked twice is deselected; another tool replaces the tool.
cooking.pick(board, flower)
cooking.pick(board, flower)
check(board.selectedIngID == nil, "a second click deselects the ingredient")
cooking.use(board, "knife")
cooking.use(board, "spoon")
check(board.selectedToolID == "spoon", "another tool replaces the selected one")
cooking.use(board, "spoon")

-- The right tool of another ingredient is refused after 0.5 s.
cooking.pick(board, flower)
cooking.use(board, grater)
wait(0.4)
check(board.selectedIngID == flower and director.pointerLock, "the refusal waits 0.5 s")
waitUntil(function() return not director.pointerLock end, 1, "the refusal")
check(board.selectedIngID == nil and board.selectedToolID == nil, "the refusal clears the selection")
check(board.ingredients[flower] and board.ingLeft == 12, "the flower stays raw")

-- Two prepared, then the board is closed and opened again: it continues.
cooking.prepare(board, flower)
cooking.prepare(board, "ginseng")
check(board.ingredients.flower and board.ingredients["yellow shavings bowl"] and board.ingLeft == 10,
  "two ingredients are prepared")
click(board.interface.close:getLoc())
waitUntil(function() return not board.isOpened and not director.pointerLock end, 5, "the board to close")
check(not Cursor.sthIsOpened, "closed, the board lets the cursor go")
wait(0.5) -- the curtain fades away
board = cooking.open("L01_S02")
check(board.ingLeft == 10 and board.ingredients.flower ~= nil and not board.cookingPhase, "reopened where it was")

-- The last prepared ingredient starts the kettle phase: the kettle is the
-- only tool left.
cooking.prepareAll(board)
check(board.cookingPhase and board.ingLeft == 0, "all prepared: the kettle phase")
for tool, t in pairs(board.tools) do check(armed(t) == (tool == "kettle"), tool .. " in the kettle phase") end
screenshot("L01_S02_CKG_kettle")

-- A wrong ingredient bursts the kettle and the order stays where it was.
local queue = board.sceneCfg.kettleQueue
cooking.pick(board, queue[2])
cooking.use(board, "kettle")
waitUntil(function() return not director.pointerLock end, 3, "the burst")
check(board.cookingStep == 0 and board.ingredients[queue[2]] ~= nil and board.selectedIngID == nil,
  "the wrong ingredient stays out of the kettle")
cooking.fillKettle(board)
check(#board.ingsInKettle == 12, "all twelve are in the kettle")
cooking.finish(board, from)
