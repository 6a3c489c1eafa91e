-- Quitting at a bad moment: each case brings the game to a moment where an
-- outcome is still on its way (a result card open, a story cut-scene whose
-- route moves the story, the stone under way, an item on the cursor, the
-- travel map loading), then closes the window or sends SIGTERM. The next
-- run starts the game over the save that left and plays on: the outcome
-- came whole, or its piece is still there to play.
--
-- Run by restart.sh with KVF_TEST_CASE naming the case, in two processes
-- (three for a case with a middle moment).
local director = KVFDirector
local run = os.getenv("KVF_TEST_RUN")
local caseName = os.getenv("KVF_TEST_CASE")

local function layouts(sceneID) return director.scenes[sceneID].layouts end
local function idle() return not director.pointerLock end

local function gotoScene(targetID)
  KVFMessages:sendMessage("goto_scene", director, { targetID = targetID })
  waitUntil(settled(KVFAssets:getLocationID() .. "_" .. targetID), 5, targetID)
end

-- Clicks a hotspot field of the current scene, as a player leaves a scene.
local function leaveBy(fieldID, sceneID)
  waitUntil(function() return layouts(KVFAssets.sceneID).hotspots.activeFields[fieldID] and idle() end, 10,
    "the way out " .. fieldID)
  clickOn(fieldID)
  waitUntil(settled(sceneID), 5, sceneID)
end

local function inventory() return CPN.lInventory:getItemIDs() end
local function holds(id)
  for _, held in ipairs(inventory()) do
    if held == id then return true end
  end
  return false
end

-- The result card is up and waits for its click.
local function cardOpen()
  waitUntil(function() return PopUps.popUp.btn.isEnabled and idle() end, 20, "the result's card")
end

-- A second start over the save: Play, into the scene the save names.
local function playOn(sceneID)
  waitUntil(settled("MNU"), 60, "the menu")
  director:playGame()
  waitUntil(settled(sceneID), 90, sceneID .. " after the restart")
end

-- An inventory item handed to the panel, as a result's card hands it.
local function give(name)
  local id = "CPN_INV__" .. name
  local item = KVFSprite.new()
  item:init(id, KVFAssets:getImage(id), 512, 230)
  KVFMessages:sendMessage("CPN_put_item_in_INV", director, { item = item })
  waitUntil(function() return holds(id) and not CPN.lInventory.isBusy and idle() end, 5, name .. " in the inventory")
end

-- A piece finished by its own completion, once open and idle.
local function finishPiece(piece, open)
  open()
  waitUntil(function() return piece.isOpened and idle() end, 5, "the piece to open")
  piece:onGameCompleted()
end

-- The first scene after the bridge was mended: its close-up stays finished
-- and its way out leads on.
local function bridgeMendedPlaysOn()
  playOn("L01_S01")
  check(layouts("L01_S01").ZOM2 == nil, "the bridge close-up stays finished")
  leaveBy("goto_scene_U__S02", "L01_S02")
end

local cases = {
  -- The bridge mended in the first scene, its card open: the way to the
  -- lodge must be open after the restart.
  bridge_card = {
    quit = "window",
    before = function()
      startNewGame()
      local zoom = layouts("L01_S01").ZOM2
      finishPiece(zoom, function() KVFMessages:sendMessage("open_ZOM", director, { targetID = "2" }) end)
      cardOpen()
    end,
    after = bridgeMendedPlaysOn,
  },
  -- The charmer's collector done, its card open.
  charmer_card = {
    quit = "sigterm",
    before = function()
      startNewGame()
      layouts("L01_S01").collectors.collectors[1]:showResult()
      cardOpen()
    end,
    after = function()
      playOn("L01_S01")
      check(layouts("L01_S01").collectors == nil, "the collector stays finished")
      waitUntil(function() return holds("CPN_INV__dragon charmer") and idle() end, 5, "the charmer in the inventory")
    end,
  },
  -- The ginseng taken in Gaya's chamber, the recipe's card open.
  recipe_card = {
    quit = "window",
    before = function()
      startNewGame()
      gotoScene("S03")
      local catchers = layouts("L01_S03").catchers
      click(catchers.items.CAT1.item:getLoc())
      cardOpen()
      check(lastMessage("POP_show_RES").message.message.action == "update_REC", "the card updates a recipe")
    end,
    after = function()
      playOn("L01_S03")
      local catchers = layouts("L01_S03").catchers
      check(catchers == nil or catchers.items.CAT1 == nil, "the ginseng stays taken")
      local recipe = waitUntil(function()
        local saved = Diary:save().recipes.NightBloom
        return saved and saved.items and saved.items.ginseng and saved
      end, 5, "the ginseng in the recipe")
      check(recipe.visibleBgd ~= false, "the recipe's page is open")
      gotoScene("S02")
    end,
  },
  -- An inventory item carried on the cursor goes back into the inventory.
  cursor_item = {
    quit = "sigterm",
    before = function()
      startNewGame()
      give("ladder")
      clickOn("CPN_INV__ladder")
      waitUntil(function() return Cursor.item and Cursor.item.id == "CPN_INV__ladder" and not Cursor.isBusy end, 3,
        "the ladder on the cursor")
      check(not holds("CPN_INV__ladder"), "the strip gave the ladder away")
    end,
    after = function()
      playOn("L01_S01")
      waitUntil(function() return holds("CPN_INV__ladder") and idle() end, 5, "the ladder back in the inventory")
      clickOn("CPN_INV__ladder")
      waitUntil(function() return Cursor.item and Cursor.item.id == "CPN_INV__ladder" end, 3, "the ladder carried again")
    end,
  },
  -- The cooking's cut-scene plays; its route turns the island to stone.
  petrify_route = {
    quit = "window",
    before = function()
      startNewGame()
      gotoScene("S02")
      KVFMessages:sendMessage("show_CSC", director, { id = "elixir", route = { { action = "petrificate" } } })
      waitUntil(function() return Diary.isOpened and Diary.cutscenes.isPlaying end, 10, "the cut-scene to play")
    end,
    after = function()
      playOn("L01_S02")
      skipCutscene()
      waitUntil(function() return KVFPetrification.isPetrificated and idle() end, 30, "the stone")
      gotoScene("S01")
    end,
  },
  -- The stone under way.
  petrify_effect = {
    quit = "sigterm",
    before = function()
      startNewGame()
      KVFMessages:sendMessage("petrificate", director, {})
      wait(4)
      check(not KVFPetrification.isPetrificated and director.pointerLock, "the stone is under way")
    end,
    after = function()
      playOn("L01_S01")
      waitUntil(function() return KVFPetrification.isPetrificated and idle() end, 30, "the stone")
    end,
  },
  -- The travel map loads the next island: it comes whole, with its start
  -- item and without the first island's.
  map_loading = {
    quit = "window",
    before = function()
      startNewGame()
      give("dragon charmer")
      KVFMessages:sendMessage("show_map_LDR", director, {})
      waitUntil(function()
        local p = KVFAssets:getProgress()
        return p and p > 0.1 and KVFLocationLoader.progressCoroutine ~= nil
      end, 30, "the travel map loading")
      screenshot("travel_map")
    end,
    after = function()
      playOn("L02_S01")
      check(KVFAssets:getLocationID() == "L02", "the game goes on in L02")
      waitUntil(function() return not CPN.lInventory.isBusy and idle() end, 5, "the inventory")
      local items = table.concat(inventory(), " ")
      check(items == "CPN_INV__postcard", "L02 starts with its postcard alone, not " .. items)
    end,
  },
  -- Quit while Play loads the player's location: the pieces finished before
-- stay finished (three runs).
  user_loading = {
    quit = "window",
    before = function()
      startNewGame()
      local zoom = layouts("L01_S01").ZOM2
      local mark = #messages()
      finishPiece(zoom, function() KVFMessages:sendMessage("open_ZOM", director, { targetID = "2" }) end)
      cardOpen()
      closeResult(mark)
      waitUntil(function() return layouts("L01_S01").hotspots.activeFields.goto_scene_U__S02 end, 5, "the way out")
    end,
    middle = function()
      waitUntil(settled("MNU"), 60, "the menu")
      director:playGame()
      waitUntil(function()
        local p = KVFAssets:getProgress()
        return p and p > 0.1 and KVFUserLoader.progressCoroutine ~= nil
      end, 30, "the location loading")
    end,
    after = bridgeMendedPlaysOn,
  },
  -- L06's last puzzle done, its cut-scene playing: its route brings the
  -- travel map to L07.
  story_map = {
    quit = "sigterm",
    before = function()
      waitUntil(settled("MNU"), 60, "the menu")
      KVFAssets:updateUsers({}, 1)
      KVFAssets.locationID, KVFAssets.sceneID = "L06", "L06_S02"
      KVFAssets:prepareNewLocation()
      director:setFirstRun(false)
      KVFPetrification.isPetrificated = true
      director:playGame()
      waitUntil(settled("L06_S02"), 90, "L06_S02")
      local game = layouts("L06_S02").games_mensa
      finishPiece(game, function() KVFMessages:sendMessage("open_MNG", director, { targetID = "mensa" }) end)
      cardOpen()
      clickOn("POPBtn")
      waitUntil(function() return Diary.isOpened and Diary.cutscenes.isPlaying end, 10, "the cut-scene to play")
      wait(1)
    end,
    after = function()
      playOn("L06_S02")
      local game = layouts("L06_S02").games_mensa
      check(game == nil or game.isFinished, "the puzzle stays finished")
      skipCutscene()
      waitUntil(settled("L07_S06"), 120, "L07 after the travel map")
    end,
  },
}

local case = cases[caseName]
check(case, "no quit case " .. tostring(caseName))
-- The first run sets the moment up, a middle one (when the case has one)
-- quits at a second moment, the last plays on.
local runs = case.middle and 3 or 2
if run == "1" then
  case.before()
  leaveGame(case.quit)
elseif tonumber(run) < runs then
  case.middle()
  leaveGame(case.quit)
end
case.after()
quit(0)
