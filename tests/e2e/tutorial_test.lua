-- The first run with the tutorial: the intro ends with the question, "Yes"
-- explains the cursor shapes, then the panel's bubbles follow in order and
-- the last stays until the hint is used. A bubble shown once never comes
-- back; one asked for while another shows replaces it; the mini-game
-- sequence in the glue puzzle; the cooking sequence at the board's first
-- opening, and a second opening that leaves the board to the player; the
-- save keeps the tutorial's progress.
local dir = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local hog = assert(loadfile(dir .. "hog_games.lua"))(getfenv(1))
local director = KVFDirector

local function send(messageType, payload) KVFMessages:sendMessage(messageType, director, payload, true) end

-- The bubbles shown from now on, in order.
local function bubblesShown(count, timeout, what)
  local seen, last = {}, Tutorial.currentID
  waitUntil(function()
    local id = Tutorial.currentID
    if id and id ~= last then seen[#seen + 1] = id end
    last = id
    return #seen >= count
  end, timeout, what)
  return seen
end

-- How bright the panel's background is in a screenshot: the mean over a
-- stretch of it between the hint button and the inventory.
local function panelBrightness(path)
  local image = KAMOImage.new()
  check(image:load(path), "could not read " .. path)
  local sum, count = 0, 0
  for x = 240, 284, 4 do
    local r, g, b = image:getRGBA(x, 700)
    sum, count = sum + (r + g + b) / 3, count + 1
  end
  return sum / count
end

waitUntil(settled("MNU"), 60, "the menu")
KVFAssets:updateUsers({}, 1)
director:playGame()
waitUntil(function() return director.scene ~= nil and director.scene == director.scenes.L01_S01 end, 60, "L01_S01")
skipCutscene()
waitUntil(function() return Tutorial.popup and Tutorial.popup.btnYes.isEnabled and not director.pointerLock end, 5,
  "the tutorial's question")
-- The panel is locked under the question, and dimmed with the scene.
check(panelBrightness(screenshot("tutorial_question")) < 0.1, "the panel is dimmed under the question")
clickOn("btnYes")
check(Tutorial.isTutorial, "Yes starts the tutorial")

-- The cursor explanation, closed by its button; then the panel's bubbles.
waitUntil(function() return Tutorial.cursors and Tutorial.cursors.btnClose.isEnabled end, 3, "the cursor explanation")
check(Tutorial.popup == nil, "the question is gone")
screenshot("tutorial_cursors")
clickOn("btnClose")
local shown = bubblesShown(1, 3, "the first bubble")
check(shown[1] == "Menu", "the panel sequence begins with Menu, not " .. tostring(shown[1]))
wait(1)
check(panelBrightness(screenshot("tutorial_bubble")) > 0.3, "the panel is bright again once the cards are gone")
shown = bubblesShown(3, 30, "the panel sequence")
check(shown[1] == "Inventory" and shown[2] == "Diary" and shown[3] == "Hint", "then Inventory, Diary and Hint")
waitUntil(function() return not director.pointerLock end, 2, "the pointer after the last bubble")
wait(10)
check(Tutorial.currentID == "Hint", "the Hint bubble stays until the hint is used")
waitUntil(function() return CPN.lButtons.hint.isEnabled end, 10, "the hint")
clickOn("Hint")
waitUntil(function() return Tutorial.currentID == nil end, 1, "the Hint bubble to go")
check(Tutorial.phases.panel and not Tutorial.isPanelSequence, "the panel phase is done")

-- Shown once, never again; a second bubble replaces the first after its fade.
send("show_TUT_bubble", { id = "Menu", autohide = true })
check(Tutorial.currentID == nil, "the Menu bubble does not come back")
send("show_TUT_bubble", { id = "Info" })
wait(0.5)
send("show_TUT_bubble", { id = "Close" })
check(Tutorial.currentID == nil, "the Info bubble fades out first")
wait(0.36)
check(Tutorial.currentID == "Close" and Tutorial.bubbles.Info == nil, "then Close replaces it")
send("hide_TUT_bubble")
wait(0.4)
check(Tutorial.currentID == nil and Tutorial.bubbles.Close == nil, "a hidden bubble is gone for good")

-- Bubbles asked for while a swap fades the last one out wait for it; the
-- newest of them still unseen follows (the fading one never comes back).
send("show_TUT_bubble", { id = "Mirror_A" })
wait(0.5)
send("show_TUT_bubble", { id = "Mirror_B" })
wait(0.8)
check(Tutorial.currentID == "Mirror_B", "Mirror_B replaced Mirror_A")
send("show_TUT_bubble", { id = "Mirror_C" })
send("show_TUT_bubble", { id = "Mirror_B" })
send("show_TUT_bubble", { id = "Mirror_D" })
send("show_TUT_bubble", { id = "Mirror_B" })
wait(0.4)
check(Tutorial.currentID == "Mirror_D" and Tutorial.bubbles.Mirror_B == nil and Tutorial.bubbles.Mirror_C ~= nil,
  "after the swap the newest unseen bubble shows: " .. tostring(Tutorial.currentID))
send("hide_TUT_bubble")
wait(0.4)

-- The dragon charmer taken into the inventory during the tutorial.
local charmer = KVFSprite.new()
charmer:init("CPN_INV__dragon charmer", KVFAssets:getImage("CPN_INV__dragon charmer"), 512, 230)
send("CPN_put_item_in_INV", { item = charmer })
waitUntil(function() return Tutorial.currentID == "Dragon_A" end, 3, "the Dragon_A bubble")
check(Tutorial.phases.collector, "the charmer sets the collector phase")
send("hide_TUT_bubble")
wait(0.4)

-- The first mini-game, the glue puzzle in L01_S02: Reset, Skip, then
-- Locked, with the pointer held past the opening until the sequence ends.
KVFMessages:sendMessage("goto_scene", director, { targetID = "S02" })
waitUntil(settled("L01_S02"), 10, "L01_S02")
local glue = director.scenes.L01_S02.layouts.games_puzzleGlue
send("open_MNG", { targetID = "puzzleGlue" })
waitUntil(function() return glue.isOpened end, 2, "the glue puzzle")
check(Tutorial.currentID == "Reset" or Tutorial.isMngSequence, "the mini-game sequence begins")
wait(0.7)
check(director.pointerLock, "the pointer stays locked after the opening while the sequence runs")
shown = bubblesShown(2, 30, "the mini-game sequence")
check(shown[1] == "Skip" and shown[2] == "Locked", "then Skip and Locked")
check(Tutorial.phases.mng and not Tutorial.isMngSequence, "the mini-game phase is done")
waitUntil(function() return Tutorial.currentID == nil and not director.pointerLock end, 15, "the sequence's end")
send("show_TUT_MNG")
check(Tutorial.currentID == nil and not director.pointerLock, "only once")
clickOn("close")
waitUntil(function() return not glue.isOpened and not director.pointerLock end, 3, "the glue puzzle to close")

-- The lodge's cooking board: its first opening shows Ckg_C, Ckg_D and Ckg_E
-- with the pointer held, then sets the cooking phase.
local board = director.scene.layouts.cooking
local function openBoard()
  if not director.scene.layouts.hotspots.activeFields.open_CKG then send("activate_HST", "open_CKG") end
  clickOn("open_CKG")
  waitUntil(function() return board.isOpened end, 2, "the cooking board")
end
local function closeBoard()
  click(board.interface.close:getLoc())
  waitUntil(function() return not board.isOpened and not director.pointerLock end, 5, "the board to close")
  wait(0.5) -- the curtain fades away
end
openBoard()
shown = bubblesShown(3, 30, "the cooking sequence")
check(shown[1] == "Ckg_C" and shown[2] == "Ckg_D" and shown[3] == "Ckg_E", "the cooking sequence: Ckg_C, Ckg_D, Ckg_E")
check(Tutorial.phases.cooking and not Tutorial.isCkgSequence, "the cooking phase is done")
waitUntil(function() return not director.pointerLock end, 3, "the pointer after the cooking sequence")
closeBoard()

-- Opened again, the board is the player's as without the tutorial: the
-- pointer comes free, an ingredient can be taken, the close button closes.
openBoard()
waitUntil(function() return not director.pointerLock end, 3, "the pointer on the second opening")
check(not Tutorial.isCkgSequence, "no cooking sequence the second time")
hog.walk.pick(board, "shell flower")
check(board.selectedIngID == "shell flower", "an ingredient is taken on the second opening")
screenshot("tutorial_cooking_again")
hog.walk.pick(board, "shell flower")
closeBoard()

-- The save keeps the tutorial's decision and phases.
KVFMessages:sendMessage("goto_scene", director, { targetID = "S01" })
waitUntil(settled("L01_S01"), 10, "L01_S01")
local root = readSave()
local tut = root.p[root.playerID].tut
check(tut.save == true and tut.phases.panel and tut.phases.mng and tut.phases.collector and tut.phases.cooking,
  "the save keeps the tutorial")
quit(0)
