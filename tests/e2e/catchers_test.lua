-- The catchers of the first location taken by input: the bounce and the
-- result handed on, the hotspots' and a hidden-object game's locks, an
-- inactive catcher waiting for "activate_CAT", a cut-scene result that takes
-- the item at once, and a taken catcher gone from the save.
local dir = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local hog = assert(loadfile(dir .. "hog_games.lua"))(getfenv(1))
local director = KVFDirector

local function catchers() return director.scene.layouts.catchers end

-- Clicks a catcher's item; waits long enough for the misclick rule.
local function clickCatcher(key)
  local item = catchers().items[key].item
  click(item:getLoc())
  return item
end

startNewGame()
hog.gotoScene("L01_S02")
local letter = catchers().items.CAT1
local x, y = letter.item:getLoc()
move(x, y)
check(Cursor.currStateID == "grab", "a catcher shows the grabbing hand")
screenshot("L01_S02_catcher")

for _, lock in ipairs({ { "HST_lock_click", "HST_unlock_click" }, { "HST_full_lock", "HST_full_unlock" },
  { "HST_lock_click_for_HOG", "HST_unlock_click_for_HOG" } }) do
  KVFMessages:sendMessage(lock[1], director, { type = "HOG" }, true)
  clickCatcher("CAT1")
  wait(0.6)
  check(catchers().items.CAT1 == letter and letter.item:getVisible(), lock[1] .. " keeps the catcher")
  KVFMessages:sendMessage(lock[2], director, { type = "HOG" }, true)
end

-- The bounce (0.8 s) and the fade (0.5 s), then the result goes on.
local from = #messages()
local clicked = gameTime()
clickCatcher("CAT1")
wait(0.5)
check(letter.item:getVisible() and catchers().items.CAT1 ~= nil, "the letter bounces first")
local result = waitMessage("POP_show_RES", 3)
local took = gameTime() - clicked
check(took > 1.3 and took < 1.5, string.format("the letter went after %.2f s", took))
check(result.message.message.action == "CPN_put_item_in_INV" and result.message.item == letter.result,
  "the letter's result goes to the inventory through the pop-up")
check(catchers().items.CAT1 == nil and catchers():getHintLoc()[1] == nil, "the letter is gone")
-- The curtain is the pop-up's alone.
local function curtainMoves(messageType)
  local count = 0
  for _, record in ipairs(hog.sent(messageType, from)) do
    if record.sender ~= PopUps.popUp then count = count + 1 end
  end
  return count
end
check(curtainMoves("hide_curtain") == 0 and curtainMoves("show_curtain") == 0, "the curtain is left alone")
closeResult(from)

-- An inactive catcher waits for its activation.
hog.gotoScene("L01_S04")
local hammer = catchers().items.CAT2
wait(0.6)
clickCatcher("CAT2")
wait(2)
check(catchers().items.CAT2 == hammer, "the inactive hammer stays")
KVFMessages:sendMessage("activate_CAT", director, { id = "CAT2" }, true)
from = #messages()
clickCatcher("CAT2")
waitUntil(function() return catchers().items.CAT2 == nil end, 3, "the hammer to be taken")
closeResult(from)
wait(0.6)
from = #messages()
clickCatcher("CAT1")
waitUntil(function() return catchers().items.CAT1 == nil end, 3, "the moon stone to be taken")
closeResult(from)

-- A result that plays a cut-scene takes the item at once, without a bounce.
hog.gotoScene("L01_S03")
local ginseng = catchers().items.CAT1
ginseng.resultMsg = { { action = "show_CSC", id = "preparation" } }
from = #messages()
clickCatcher("CAT1")
local csc = hog.sent("show_CSC", from)[1]
check(csc and csc.message.id == "preparation", "the cut-scene starts with the click")
check(catchers().items.CAT1 == nil, "the ginseng went without its bounce")
skipCutscene()

-- Taken catchers are absent from the save and stay gone when it is read
-- again; the others keep their state.
hog.gotoScene("L01_S05")
local profile = readSave().p[KVFAssets:getPlayerID()]
check(profile.scenes.S02.actors.CAT1 == nil and profile.scenes.S04.actors.CAT2 == nil, "the taken are not saved")
check(profile.scenes.S05.actors.CAT1.active == true, "a catcher still there is saved")
KVFAssets:loadSavedGame(false)
for _, sceneID in ipairs({ "L01_S02", "L01_S03", "L01_S04" }) do
  check(next(KVFAssets:getSceneConfig(sceneID).actors.CAT1 or {}) == nil, sceneID .. " has no catcher left")
end
check(KVFAssets:getSceneConfig("L01_S05").actors.CAT1 ~= nil, "L01_S05 keeps its wasp comb")
