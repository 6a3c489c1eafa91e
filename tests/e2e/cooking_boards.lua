-- Cooks the boards of the real content by input, for the drivers
-- cooking_*_test.lua (loaded like hog_games.lua, which it uses): opens a
-- board through its hotspot, prepares every ingredient with its tool, then
-- fills the kettle in the recipe's order (the walkthrough's solver,
-- walk/hogs.lua).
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

-- Selecting, preparing and the kettle: the walkthrough's solver.
for _, name in ipairs({ "pick", "use", "raw", "prepare", "prepareAll", "fillKettle" }) do
  cooking[name] = hog.walk[name]
end

-- The end: the hotspot goes, the board closes and its result runs.
function cooking.finish(board, from)
  waitUntil(function() return board.isFinished and not board:hasUnrunResults() and idle() end, 15,
    board.id .. " to finish")
  check(#hog.sent("deactivate_HST", from) == 1, board.id .. ": its hotspot is switched off")
  local cooked = hog.sent("recipe_cooked", from)
  local recipeID = board.sceneCfg.recipeID
  check(cooked[1] and cooked[1].message.id == recipeID, board.id .. ": the recipe is cooked")
  check(Diary.recipes.recipes[recipeID].bgd.visible == "cooked", board.id .. ": the diary's recipe page shows it cooked")
  check(not board.isOpened and not Cursor.sthIsOpened, board.id .. ": the board is closed")
  closeResult(from)
  if #hog.sent("show_map_LDR", from) == 0 then hog.W.checkStaysShut("open_CKG", board) end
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
