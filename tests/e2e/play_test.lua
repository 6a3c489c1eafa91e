-- Play through the director: from the menu into the player's first scene
-- behind the curtain, scene changes that save, the panel's menu button and
-- back, and the menu's Exit, which saves and ends the process with status 0.
local director = KVFDirector

local function savedScene()
  local root = readSave()
  return root and root.p[root.playerID].sceneID
end

waitUntil(settled("MNU"), 60, "the menu")
check(readSave() == nil, "a first start has no save")
waitUntil(function() return KVFDirector.sceneMenu.layouts.userManager.board.input:getVisible() end, 2, "the name entry")
wait(0.3)
clickOn("Skip") -- no name given: the default profile
waitUntil(function() return readSave() ~= nil or KVFAssets.players ~= nil end, 2, "the default profile")

-- Play: the user loader, then L01_S01 behind the curtain. No scene is
-- current after loading, so the curtain closes over 0.2 s; the first entry
-- into L01_S01 stays black 0.75 s, then the curtain opens over 0.7 s.
director:playGame()
check(director.isPlaying, "play has started")
waitUntil(function() return director.scene == nil end, 5, "the menu to be left")
waitUntil(function() return KVFAssets.sceneID == "L01_S01" end, 60, "the user loader")
local closing = gameTime()
waitUntil(function() return director.scene ~= nil end, 5, "the curtain to close")
local black = gameTime()
check(math.abs(black - closing - 0.2) < 0.05, string.format("the curtain closed in %.2f s", black - closing))
waitUntil(settled("L01_S01"), 5, "L01_S01")
local open = gameTime() - black
check(math.abs(open - 1.45) < 0.05, string.format("black then opening took %.2f s, not 0.75 + 0.7", open))
check(savedScene() == "L01_S01", "the change saved the scene")
skipCutscene()
check(not director:isFirstRun(), "the opening cut-scene ends the first run")
check(director.renderTable[#director.renderTable] == Cursor:getLayer(), "the cursor's layer is drawn last")
-- A first run's intro ends with the tutorial's question: no tutorial.
waitUntil(function() return Tutorial.popup and Tutorial.popup.btnNo.isEnabled and not director.pointerLock end, 5,
  "the tutorial's question")
clickOn("btnNo")
waitUntil(function() return Tutorial.isDestroyed and not director.pointerLock end, 3, "the question to close")
screenshot("L01_S01")

-- A way out switched on by a result: hovered, it gives its cursor and
-- names the scene in the information bar; clicked, it changes scene in the
-- next step.
KVFMessages:sendMessage("activate_HST", director, { id = "goto_scene_U__S02" }, true)
move(300, 600)
wait(0.1)
move(512, 130)
wait(0.2)
local bar = CPN.lInfoBar
check(bar.isShown and bar.tb.markedText == 'Go to "The Lodge in the Heart of the Forest"',
  "hovering names the scene: " .. tostring(bar.tb.markedText))
check(Cursor.currStateID == "goto_U", "the cursor points up, not " .. tostring(Cursor.currStateID))
move(300, 600)
check(Cursor.currStateID == "default", "leaving the field gives the default cursor back")
wait(0.2)
check(not bar.isShown, "leaving the field hides the information bar")
move(512, 130)
click(512, 130)
wait(1 / 30)
local goto = lastMessage("goto_scene")
check(goto.message.targetID == "S02" and not goto.now, "the click queues goto_scene for S02")
waitUntil(settled("L01_S02"), 5, "L01_S02")
check(savedScene() == "L01_S02", "the change to L01_S02 saved it")

-- The cursor carries an item scaled to fit 60 by 60 by its longer side;
-- a catch while carrying returns the first item; messages during the
-- 0.12 s animations are ignored.
local wide, tall = plainSprite("wide", 120, 80), plainSprite("tall", 40, 90)
KVFMessages:sendMessage("csr_catch_item", director, { item = wide }, true)
KVFMessages:sendMessage("csr_change_state", director, "zoom", true)
check(Cursor.currStateID == "withItem", "a state change while catching is ignored")
wait(0.2)
check(Cursor.item == wide and math.abs(wide:getScl() - 0.5) < 1e-3, "120 by 80 is carried at 0.5")
KVFMessages:sendMessage("csr_change_state", director, "zoom", true)
check(Cursor.currStateID == "withItem", "the carrying cursor keeps its state")
KVFMessages:sendMessage("csr_catch_item", director, { item = tall }, true)
wait(0.2)
local returned = lastMessage("csr_item_returned")
check(returned.message.item == wide, "the first item went back to its owner")
wait(0.2)
check(Cursor.item == tall and math.abs(tall:getScl() - 0.667) < 1e-3, "40 by 90 is carried at 0.667")
KVFMessages:sendMessage("csr_return_item", director, nil, true)
wait(0.2)
check(Cursor.item == nil and Cursor.currStateID == "default", "the returned item leaves a default cursor")
check(CPN.lockersNo == 0 and CPN.lButtons.buttons.Menu.isEnabled, "after a swap the panel's lock count is balanced")

-- Misclick: four releases 0.1 s apart freeze the cursor.
director:enableCheckClick()
for _ = 1, 4 do
  click(700, 650)
  wait(0.1 - 1 / 60)
end
check(Cursor.isFrozen, "four quick clicks froze the cursor")
director:disableCheckClick()
waitUntil(function() return not Cursor.isFrozen end, 3, "the cursor to come back")
clickOn("Menu")
waitUntil(settled("MNU"), 5, "the menu again")
check(savedScene() == "L01_S02", "in the menu the save keeps the scene left")
local menu = director.sceneMenu
check(menu.layouts.buttons.buttons.Return:getVisible() and not menu.layouts.buttons.buttons.Play:getVisible(),
  "Play has become Return")
check(not menu.layouts.userManager.board.signboard.button:getVisible(), "the change-player button is gone")
director:returnToGame()
waitUntil(settled("L01_S02"), 5, "the return to L01_S02")

-- Exit: the save is written and the process ends once this step is over.
clickOn("Menu")
waitUntil(settled("MNU"), 5, "the menu before exit")
KVFAssets.players.p[KVFAssets.playerID].sceneID = "stale"
print("e2e: driver finished with status 0")
io.stdout:flush()
director:exitGame()
check(savedScene() == "L01_S02", "Exit wrote the save")
wait(5)
error("the process outlived the exit")
