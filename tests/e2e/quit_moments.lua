-- Quitting at a bad moment: each case brings the game to a moment where an
-- outcome is still on its way (a result card open, a story cut-scene whose
-- route moves the story, the stone under way, an item on the cursor, the
-- travel map loading), then closes the window or sends SIGTERM. The next
-- run starts the game over the save that left and plays on: the outcome
-- came whole, or its piece is still there to play.
--
-- Run by restart.sh with KVF_TEST_CASE naming the case, in two processes
-- (three for a case with a middle moment, one per entry of a case's runs);
-- each run first checks that restart.sh was given that count.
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
local function countOf(id)
  local count = 0
  for _, held in ipairs(inventory()) do
    if held == id then count = count + 1 end
  end
  return count
end
local function holds(id) return countOf(id) > 0 end

-- The result card is up and waits for its click.
local function cardOpen()
  waitUntil(function() return PopUps.popUp.btn.isEnabled and idle() end, 20, "the result's card")
end

-- A first start in another location's scene, as the travel map leaves it.
local function startAt(sceneID)
  waitUntil(settled("MNU"), 60, "the menu")
  KVFAssets:updateUsers({}, 1)
  KVFAssets.locationID, KVFAssets.sceneID = string.sub(sceneID, 1, 3), sceneID
  KVFAssets:prepareNewLocation()
  director:setFirstRun(false)
  KVFPetrification.isPetrificated = true
  director:playGame()
  waitUntil(settled(sceneID), 90, sceneID)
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
      wait(1)
      check(countOf("CPN_INV__dragon charmer") == 1, "the charmer comes once")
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
  -- The stone under way, in the lodge where the story brings it.
  petrify_effect = {
    quit = "sigterm",
    before = function()
      startNewGame()
      gotoScene("S02")
      KVFMessages:sendMessage("petrificate", director, {})
      wait(4)
      check(not KVFPetrification.isPetrificated and director.pointerLock, "the stone is under way")
    end,
    after = function()
      playOn("L01_S02")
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
      startAt("L06_S02")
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

-- A piece that has taken the player's item or part, left in the animation
-- before its outcome: the save has the step moved on, or the piece finished
-- with its results still to come, which the next run carries out.

-- Close-up n of the scene opened through its field (switched on first
-- where the story would have done it before).
local function openZoom(sceneID, n, switchOn)
  local field = "open_ZOM__" .. n
  if switchOn then KVFMessages:sendMessage("activate_HST", director, { id = field }, true) end
  check(layouts(sceneID).hotspots.activeFields[field], field .. " is on")
  local zoom = layouts(sceneID)["ZOM" .. n]
  KVFMessages:sendMessage("open_ZOM", director, { targetID = tostring(n) })
  waitUntil(function() return zoom.isOpened and idle() end, 5, "close-up " .. n .. " to open")
  return zoom
end

-- An item from the inventory (handed to it first when not there) onto a
-- close-up's target, clicked by its id or at a point; returns once the
-- close-up has taken it.
local function useOn(name, target, x, y)
  local id = "CPN_INV__" .. name
  if not holds(id) then give(name) end
  clickOn(id)
  waitUntil(function() return Cursor.item and Cursor.item.id == id and not Cursor.isBusy end, 3, name .. " on the cursor")
  if target then x, y = find(target) end
  click(x, y)
  waitUntil(function() return Cursor.item == nil and not holds(id) end, 3, "the close-up to take the " .. name)
end

-- The outcome is still on its way when the game is left.
local function outcomeUnderWay(what) check(director.pointerLock, what .. " still plays") end

-- The dragon gone from its close-up: the ladder is taken.
local function ladderTaken()
  local zoom = openZoom("L01_S01", 1)
  local mark = #messages()
  clickOn(zoom.id .. "__ladder")
  waitUntil(function() return zoom.isFinished and idle() end, 10, "the ladder close-up to finish")
  closeResult(mark)
  waitUntil(function() return holds("CPN_INV__ladder") and idle() end, 5, "the ladder in the inventory")
end

-- The cell lock finished: the chains' collector comes next.
-- The cell lock in L03_S06 open, its three parts placed: the cage key's
-- slot is left.
local function openCellLock()
  startAt("L03_S06")
  local layout = layouts("L03_S06").collectors
  local board
  for part = 1, 3 do board = collectPart(layout, 1, part) end
  waitUntil(function() return board.isOpened and idle() end, 3, "the board")
  return board
end

local function cellLockDone()
  local layout = layouts("L03_S06").collectors
  check(layout.collectors[1] == nil, "the cell lock stays finished")
  waitUntil(function() return layout.collectors[2] and layouts("L03_S06").hotspots.activeFields["open_COL__2"] end,
    5, "the chains' collector to be on")
  KVFMessages:sendMessage("open_COL", director, { targetID = "2" })
  waitUntil(function() return layout.collectors[2].isOpened and idle() end, 5, "the chains' board to open")
end

local takenCases = {
  -- The charmer on the little dragon: it vanishes in the smoke for 4 s
  -- before the ladder can be taken.
  charmer_used = {
    quit = "window",
    before = function()
      startNewGame()
      local zoom = openZoom("L01_S01", 1, true)
      useOn("dragon charmer", zoom.id .. "__dragon")
      wait(2)
      outcomeUnderWay("the dragon's magic")
    end,
    after = function()
      playOn("L01_S01")
      ladderTaken()
    end,
  },
  -- The pouch paid to the guard: the coins fall for 7.5 s before the chain
  -- goes and the port opens.
  pouch_paid = {
    quit = "sigterm",
    before = function()
      startAt("L03_S01")
      local zoom = openZoom("L03_S01", 2)
      useOn("pouch", zoom.id .. "__box")
      wait(2)
      outcomeUnderWay("the coins")
    end,
    after = function()
      playOn("L03_S01")
      check(layouts("L03_S01").ZOM2 == nil, "the guard's close-up stays finished")
      leaveBy("goto_scene_U__S02", "L03_S02")
    end,
  },
  -- The compass set in its case: 1 s later the close-up gives way to the
  -- rings puzzle, which opens 3.5 s after that.
  compass_placed = {
    quit = "window",
    before = function()
      startAt("L04_S03")
      openZoom("L04_S03", 2)
      useOn("compass", nil, 512, 320)
      wait(2)
      outcomeUnderWay("the compass")
    end,
    after = function()
      playOn("L04_S03")
      local hotspots = layouts("L04_S03").hotspots
      check(hotspots.activeFields["open_MNG__concentric"], "the rings puzzle is on")
      check(not hotspots.activeFields["open_ZOM__2"], "the compass waits for the rings puzzle")
      local game = layouts("L04_S03").games_concentric
      local mark = #messages()
      finishPiece(game, function() KVFMessages:sendMessage("open_MNG", director, { targetID = "concentric" }) end)
      cardOpen()
      closeResult(mark)
      local zoom = openZoom("L04_S03", 2)
      check(zoom.savePhase == 1, "the compass waits for its needle")
    end,
  },
  -- The cage key fills the cell lock's last slot: the board shines and
  -- closes for 1.5 s before the door gives way.
  cage_key_slot = {
    quit = "sigterm",
    before = function()
      local board = openCellLock()
      give("cage key")
      clickOn("CPN_INV__cage key")
      waitUntil(function() return Cursor.item and not Cursor.isBusy end, 3, "the cage key on the cursor")
      click(board.slotLocs[4].x, board.slotLocs[4].y)
      waitUntil(function() return board.foundIDs["4"] end, 3, "the cage key in its slot")
      wait(0.5)
      outcomeUnderWay("the board")
    end,
    after = function()
      playOn("L03_S06")
      cellLockDone()
    end,
  },
  -- The glade's fourth part flies into the charmer's board, found in the
  -- scene: the charmer comes 1.5 s later.
  charmer_parts = {
    quit = "sigterm",
    before = function()
      startNewGame()
      local layout = layouts("L01_S01").collectors
      for part = 1, 4 do collectPart(layout, 1, part) end
      wait(0.3)
      outcomeUnderWay("the board")
    end,
    after = function()
      playOn("L01_S01")
      check(layouts("L01_S01").collectors == nil, "the collector stays finished")
      waitUntil(function() return holds("CPN_INV__dragon charmer") and idle() end, 5, "the charmer in the inventory")
      wait(1)
      check(countOf("CPN_INV__dragon charmer") == 1, "the charmer comes once")
      local zoom = openZoom("L01_S01", 1, true)
      useOn("dragon charmer", zoom.id .. "__dragon")
      waitUntil(function() return zoom.savePhase == 1 and idle() end, 10, "the dragon to give way")
    end,
  },
}
for name, case in pairs(takenCases) do cases[name] = case end

-- The player's music setting across quits while a piece has the music
-- lowered (a close-up, then a mini-game): each start has the setting the
-- player chose, and the scene's music plays at it. The music must be real:
-- the game plays into the null sink PULSE_SERVER names.
do
  local SETTING, CLOSE_UP, MINI_GAME = 0.8, 0.7, 0.7

  local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
  local musicAt = setfenv(assert(loadfile(here .. "music.lua")), getfenv(1))().musicAt

  -- The setting in the running game, its profile and the save on disk.
  local function settingKept(what)
    local saved = readSave().p[KVFAssets.playerID]
    for where, volume in pairs({ game = KVFAudio:getMusicVolume(), profile = KVFAssets.players.p[KVFAssets.playerID]
      .musicVolume, save = saved.musicVolume }) do
      check(math.abs(volume - SETTING) < 1e-9, string.format("%s: the %s's music volume is %g, not the player's %g",
        what, where, volume, SETTING))
    end
  end

  cases.music_lowered = {
    quit = "window",
    before = function()
      startNewGame()
      -- What the options page's music slider and its closing do.
      KVFAudio:setMusicVolume(SETTING)
      KVFAssets:updatePlayerMenuOptions()
      musicAt(SETTING, "the scene")
      openZoom("L01_S01", 1, true)
      musicAt(SETTING * (1 - CLOSE_UP), "the close-up open")
    end,
    middle = function()
      playOn("L01_S01")
      settingKept("after the quit in the close-up")
      musicAt(SETTING, "the scene after the quit in the close-up")
      gotoScene("S03")
      local game = layouts("L01_S03").games_mensa
      KVFMessages:sendMessage("open_MNG", director, { targetID = "mensa" })
      waitUntil(function() return game.isOpened and idle() end, 5, "the puzzle to open")
      musicAt(SETTING * (1 - MINI_GAME), "the mini-game open")
    end,
    after = function()
      playOn("L01_S03")
      settingKept("after the quit in the mini-game")
      musicAt(SETTING, "the scene after the quit in the mini-game")
    end,
  }
end
-- A piece that takes the player's item moves on at once, while the item
-- still shrinks off the cursor for a few frames; the game is left in those
-- frames. The item is the piece's: after the restart it is not in the
-- inventory, the piece keeps its step, and the story plays on.

-- The item carried from the inventory (handed to it first when not there)
-- and dropped at (x, y); returns once the piece has taken it, the item still
-- shrinking.
local function dropOn(name, x, y, taken)
  local id = "CPN_INV__" .. name
  if not holds(id) then give(name) end
  clickOn(id)
  waitUntil(function() return Cursor.item and Cursor.item.id == id and not Cursor.isBusy end, 3,
    name .. " on the cursor")
  click(x, y)
  check(taken(), "the piece took the " .. name .. " on the click")
  check(Cursor.isBusy, "the " .. name .. " still shrinks off the cursor")
end

local function notHeld(name)
  check(countOf("CPN_INV__" .. name) == 0, "the " .. name .. " stays used, not back in the inventory")
end

-- The melody's window, open on its lock or its bells.
local function openMelody()
  local game = layouts("L03_S02").games_melody
  KVFMessages:sendMessage("open_MNG", director, { targetID = "melody" })
  waitUntil(function() return game.isOpened and idle() end, 5, "the melody to open")
  return game
end

local acceptedCases = {
  -- The charmer on the little dragon: the close-up is at its next step.
  charmer_accepted = {
    quit = "window",
    before = function()
      startNewGame()
      local zoom = openZoom("L01_S01", 1, true)
      local x, y = find(zoom.id .. "__dragon")
      dropOn("dragon charmer", x, y, function() return zoom:save().savePhase == 1 end)
    end,
    after = function()
      playOn("L01_S01")
      waitUntil(function() return not CPN.lInventory.isBusy and idle() end, 5, "the inventory")
      notHeld("dragon charmer")
      check(layouts("L01_S01").ZOM1.savePhase == 1, "the dragon stays charmed away")
      ladderTaken()
    end,
  },
  -- The brass bell in the melody's empty frame: the game is unlocked.
  bell_accepted = {
    quit = "sigterm",
    before = function()
      startAt("L03_S02")
      local game = openMelody()
      local x, y = game.lock.indicator:getLoc()
      dropOn("brass bell", x, y, function() return not game.isLocked end)
    end,
    after = function()
      playOn("L03_S02")
      waitUntil(function() return not CPN.lInventory.isBusy and idle() end, 5, "the inventory")
      notHeld("brass bell")
      local game = layouts("L03_S02").games_melody
      local mark = #messages()
      finishPiece(game, function()
        openMelody()
        check(not game.isLocked, "the melody stays unlocked")
      end)
      cardOpen()
      closeResult(mark)
      leaveBy("goto_scene_U__S03", "L03_S03")
    end,
  },
  -- The cage key in the cell lock's last slot: the board is complete.
  cage_key_accepted = {
    quit = "window",
    before = function()
      local board = openCellLock()
      local slot = board.slotLocs[4]
      dropOn("cage key", slot.x, slot.y, function() return board.foundIDs["4"] end)
    end,
    after = function()
      playOn("L03_S06")
      waitUntil(function() return not CPN.lInventory.isBusy and idle() end, 5, "the inventory")
      notHeld("cage key")
      cellLockDone()
    end,
  },
}
for name, case in pairs(acceptedCases) do cases[name] = case end

-- A piece that finishes while it shows the player's last move: a hidden-
-- object game fading out, a mini-game's window fading, the kettle boiling
-- the last ingredient, a catcher bouncing away. The save has the piece
-- finished with its results still to come (or, for a catcher, still lying
-- there), and the next run carries them out.
local dir = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local hog = assert(loadfile(dir .. "hog_games.lua"))(getfenv(1))

-- The messages of a type the piece has sent since the mark.
local function sentBy(piece, messageType, mark)
  local found = {}
  for _, record in ipairs(hog.sent(messageType, mark)) do
    if record.sender == piece then found[#found + 1] = record end
  end
  return found
end

local function recipeHas(item)
  return function()
    local saved = Diary:save().recipes.NightBloom
    return saved and saved.items and saved.items[item]
  end
end

-- The board's ingredients prepared as its tools leave them, without the
-- tools' animations: the kettle phase begins.
local function prepareAtOnce(board)
  for _, name in ipairs(hog.walk.raw(board)) do
    local raw = board.ingredients[name]
    board.lIngredients:removeChild(raw)
    board.lAnimations:insertChild(raw)
    board:onPrepared(name, board.mapIngToTool[name])
  end
  waitUntil(function() return board.cookingPhase and idle() end, 10, "the kettle phase")
  -- The prepared ones grow into their slots.
  wait(0.7)
end

for name, case in pairs({
  -- The shelves' game of Gaya's chamber found whole and fading out.
  hog_fading = {
    quit = "window",
    before = function()
      startNewGame()
      gotoScene("S03")
      local game = layouts("L01_S03").HOS
      hog.open(game, "HOS")
      local mark = #messages()
      hog.find(game)
      waitUntil(function() return #sentBy(game, "show_curtain", mark) > 0 end, 15, "the game to fade out")
      wait(0.3)
      check(#hog.sent("POP_show_RES", mark) == 0, "the result is still to come")
    end,
    after = function()
      playOn("L01_S03")
      check(not layouts("L01_S03").hotspots.activeFields.open_HOS, "the game stays finished")
      waitUntil(recipeHas("frost berries"), 5, "the shelves' roots and berries in the recipe")
      gotoScene("S02")
    end,
  },
  -- The rosette's puzzle won, its window fading.
  minigame_fading = {
    quit = "sigterm",
    before = function()
      startNewGame()
      gotoScene("S03")
      local game = layouts("L01_S03").games_mensa
      KVFMessages:sendMessage("open_MNG", director, { targetID = "mensa" })
      waitUntil(function() return game.isOpened and idle() end, 5, "the puzzle to open")
      local mark = #messages()
      game:onGameCompleted()
      waitUntil(function()
        for _, record in ipairs(sentBy(game, "FGD_pause_anims", mark)) do
          if record.message.pause == false then return true end
        end
      end, 10, "the window to fade")
    end,
    after = function()
      playOn("L01_S03")
      local game = layouts("L01_S03").games_mensa
      check(game == nil or game.isFinished, "the puzzle stays finished")
      waitUntil(recipeHas("moon powder"), 5, "the moon powder in the recipe")
      gotoScene("S04")
      waitUntil(function() return layouts("L01_S04").hotspots.activeFields.open_ZOM__1 and idle() end, 5,
        "the herbarium to open")
      clickOn("open_ZOM__1")
      waitUntil(function() return layouts("L01_S04").ZOM1.isOpened end, 5, "the herbarium")
    end,
  },
  -- The night bloom's last ingredient in the kettle, the kettle boiling.
  kettle_last = {
    quit = "sigterm",
    before = function()
      startNewGame()
      gotoScene("S02")
      local board = layouts("L01_S02").cooking
      KVFMessages:sendMessage("open_CKG", director, {})
      waitUntil(function() return board.isOpened and idle() end, 10, "the board to open")
      prepareAtOnce(board)
      local queue = board.sceneCfg.kettleQueue
      hog.walk.fillKettle(board, #queue - 1)
      hog.walk.pick(board, queue[#queue])
      hog.walk.use(board, "kettle")
      wait(3)
      check(Diary.recipes.recipes.NightBloom.bgd.visible ~= "cooked", "the recipe is still cooking")
    end,
    after = function()
      playOn("L01_S02")
      check(not layouts("L01_S02").hotspots.activeFields.open_CKG, "the board stays finished")
      skipCutscene()
      check(Diary.recipes.recipes.NightBloom.bgd.visible == "cooked", "the night bloom is cooked")
      waitUntil(function() return KVFPetrification.isPetrificated and idle() end, 30, "the stone")
      gotoScene("S06")
      check(layouts("L01_S06").hotspots.activeFields.open_MNG__melody, "the bells of the wastes wait")
    end,
  },
  -- Gaya's letter taken, bouncing away.
  catcher_bounce = {
    quit = "window",
    before = function()
      startNewGame()
      gotoScene("S02")
      local catchers = layouts("L01_S02").catchers
      click(catchers.items.CAT1.item:getLoc())
      wait(0.6)
      check(catchers.items.CAT1 ~= nil and not holds("CPN_INV__letter"), "the letter still bounces")
    end,
    after = function()
      playOn("L01_S02")
      local catchers = layouts("L01_S02").catchers
      if catchers and catchers.items.CAT1 then
        local mark = #messages()
        waitUntil(idle, 5, "the scene")
        click(catchers.items.CAT1.item:getLoc())
        cardOpen()
        closeResult(mark)
      end
      waitUntil(function() return holds("CPN_INV__letter") and idle() end, 5, "the letter in the inventory")
    end,
  },
}) do
  cases[name] = case
end

-- A finished piece whose change to its scene still shows: the darkness
-- fading from the cargo, the kitchen's smoke going 1.6 s after the flap
-- opens, the web fading as the steps' result runs. The save has the scene
-- as it ends up, and the next run shows it so.

-- The foreground item's state in the scene and in the scene's save: nil
-- when it is gone from both, else whether it shows (failing when the two
-- disagree).
local function foregroundItem(sceneID, id)
  local foreground = layouts(sceneID).foreground
  local item, saved = foreground.items[id], foreground:save().items[id]
  if item == nil and saved == nil then return nil end
  check(item ~= nil and item:getVisible() == saved, id .. " shows as its scene saves it")
  return saved
end

-- Whether the scene's particle effect runs, and whether its save keeps it.
local function effectKept(sceneID, id)
  local particles = layouts(sceneID).particles
  for _, record in ipairs(particles:save().scripts) do
    if record.id == id then return true end
  end
  return particles.systems[id] ~= nil
end

for name, case in pairs({
  -- The oil lamp in the cargo's dark corner: the darkness fades in 0.5 s.
  darkness_fading = {
    quit = "window",
    before = function()
      startAt("L02_S05")
      local zoom = openZoom("L02_S05", 2)
      useOn("oil lamp", zoom.id .. "__shadow")
      check(zoom.isFinished, "the close-up is done")
      check(layouts("L02_S05").foreground.items.hog_shadow:getVisible(), "the darkness still fades")
    end,
    after = function()
      playOn("L02_S05")
      check(layouts("L02_S05").ZOM2 == nil, "the dark corner's close-up stays finished")
      check(foregroundItem("L02_S05", "hog_shadow") == nil, "the darkness stays gone")
      check(foregroundItem("L02_S05", "hog_light") == true, "the cargo stays lit")
    end,
  },
  -- The kitchen's flap pulled open: the close-up is done and its card says
  -- the smoke is gone, which the scene shows 1.6 s later.
  chimney_smoke = {
    quit = "sigterm",
    before = function()
      startAt("L03_S04")
      local zoom = openZoom("L03_S04", 1)
      useOn("tuning key", zoom.id .. "__lock")
      for _ = 1, 3 do
        waitUntil(function() return zoom.savePhase == 1 and idle() end, 5, "the key to turn")
        clickOn(zoom.id .. "__keyHST")
      end
      waitUntil(function() return zoom.savePhase == 2 and idle() end, 5, "the lever to free")
      local x0, y0 = zoom.items.lever:getLoc()
      dragThrough({ { x0, y0 + 60 }, { x0 - 100, y0 - 100 }, { x0 - 200, y0 - 50 } })
      waitUntil(function() return zoom.savePhase == 3 and idle() end, 5, "the lever down")
      local x, y = zoom.items.handle:getLoc()
      dragThrough({ { x, y }, { x, y + 40 }, { x, y + 90 } })
      waitUntil(function() return zoom.isFinished end, 3, "the flap to open")
      wait(0.5)
      check(layouts("L03_S04").particles.systems.dym ~= nil, "the scene's smoke is still to go")
    end,
    after = function()
      playOn("L03_S04")
      check(layouts("L03_S04").ZOM1 == nil, "the chimney's close-up stays finished")
      check(not effectKept("L03_S04", "dym"), "the smoke stays gone")
      check(foregroundItem("L03_S04", "flap") == false, "the flap stays open")
    end,
  },
  -- The web torn: the steps' result fades it out over 0.5 s.
  web_fading = {
    quit = "sigterm",
    before = function()
      startNewGame()
      gotoScene("S02")
      local game = layouts("L01_S02").games_steps
      local mark = #messages()
      finishPiece(game, function() KVFMessages:sendMessage("open_MNG", director, { targetID = "steps" }) end)
      waitUntil(function() return #sentBy(game, "FGD_hide_item", mark) > 0 end, 20, "the web to fade")
      wait(0.2)
      check(layouts("L01_S02").foreground.items.web:getVisible(), "the web still fades")
    end,
    after = function()
      playOn("L01_S02")
      check(foregroundItem("L01_S02", "web") == nil, "the web stays gone")
      check(layouts("L01_S02").hotspots.activeFields["goto_scene_R__S03"], "the way to Gaya's chamber is open")
    end,
  },
}) do
  cases[name] = case
end

-- A close-up's step (or its end) moves on with the player's action, not
-- at the end of the animation that shows it: the save has the step, and
-- what it changes in the scene, from the click on. Each case plays a step
-- by input and leaves during its animation; the next run finds the close-
-- up at the step reached (done: finished) and the scene's item as the step
-- leaves it (false: hidden).
local function inL01(sceneID)
  return function()
    startNewGame()
    gotoScene(string.sub(sceneID, 5))
  end
end
local function startIn(sceneID) return function() startAt(sceneID) end end

local function clickItem(zoom, name) clickOn(zoom.id .. "__" .. name) end
local function reach(zoom, step)
  waitUntil(function() return zoom.savePhase == step and idle() end, 20, "step " .. step)
end

-- The item goes back to the inventory once the close-up has used it.
local function useAndKeep(name, target)
  local id = "CPN_INV__" .. name
  if not holds(id) then give(name) end
  clickOn(id)
  waitUntil(function() return Cursor.item and Cursor.item.id == id and not Cursor.isBusy end, 3, name .. " on the cursor")
  clickOn(target)
  waitUntil(function() return Cursor.item == nil and holds(id) end, 3, "the " .. name .. " back in the inventory")
end

-- Clicks the item while the next pull leaves its target short; returns
-- before the pull that reaches it, which the case then makes.
local function pullUntil(zoom, name, short)
  for _ = 1, 12 do
    if not short() then return end
    clickItem(zoom, name)
    wait(0.1)
    waitUntil(idle, 5, "the pull")
  end
  check(false, "the pulls never came near their end")
end

local stepCases = {
  sand_swept = { scene = "L01_S06", zoom = 1, start = inL01("L01_S06"), step = 3, item = { "sand", false },
    play = function(zoom)
      for step = 1, 2 do
        clickItem(zoom, "hitArea")
        reach(zoom, step)
      end
      clickItem(zoom, "hitArea")
    end },
  harlequin_cover = { scene = "L02_S02", zoom = 1, start = startIn("L02_S02"), step = 1, item = { "cover", false },
    play = function(zoom) clickItem(zoom, "cover") end },
  tap_lid = { scene = "L01_S02", zoom = 1, on = true, start = inL01("L01_S02"), step = 1, item = { "lid", false },
    play = function(zoom) clickItem(zoom, "hst_lid") end },
  fruit_spot = { scene = "L05_S01", zoom = 2, start = startIn("L05_S01"), step = 1,
    play = function(zoom) clickItem(zoom, "ok_HST") end },
  walnut_peel = { scene = "L07_S02", zoom = 2, on = true, start = startIn("L07_S02"), step = 1,
    play = function(zoom) clickItem(zoom, "0") end },
  letter_lifted = { scene = "L03_S01", zoom = 1, start = startIn("L03_S01"), step = 1,
    play = function(zoom)
      local letter = zoom.items.letter
      pullUntil(zoom, "rod", function() return letter:getY() - 40 >= 310 end)
      clickItem(zoom, "rod")
    end },
  hook_sunk = { scene = "L05_S03", zoom = 1, start = startIn("L05_S03"), step = "done",
    play = function(zoom)
      useOn("fishing rod", zoom.id .. "__rodHST")
      reach(zoom, 1)
      useOn("fishhook", zoom.id .. "__twineHST")
      reach(zoom, 2)
      local hook = zoom.items.hook
      pullUntil(zoom, "rodHST", function() return hook:getY() + 40 <= 580 end)
      clickItem(zoom, "rodHST")
    end },
  tweezers_taken = { scene = "L02_S03", zoom = 1, start = startIn("L02_S03"), step = "done",
    play = function(zoom) clickItem(zoom, "tweezers") end },
  harlequin_matches = { scene = "L02_S02", zoom = 1, start = startIn("L02_S02"), step = "done",
    play = function(zoom)
      clickItem(zoom, "cover")
      reach(zoom, 1)
      for _ = 1, 60 do
        if zoom.savePhase == 2 then break end
        clickItem(zoom, "body")
        waitUntil(function() return idle() or zoom.savePhase == 2 end, 5, "the harlequin's arms")
      end
      reach(zoom, 2)
      clickItem(zoom, "matches")
    end },
  medallions_placed = { scene = "L04_S03", zoom = 1, on = true, start = startIn("L04_S03"), step = "done",
    play = function(zoom)
      useOn("silver medallion", nil, 512, 320)
      reach(zoom, 1)
      for _, name in ipairs({ "medallionA", "medallionB" }) do
        local x, y = zoom.items[name]:getLoc()
        local target = zoom:getElementConfig(name)
        dragThrough({ { x, y }, { (x + target.x) / 2, (y + target.y) / 2 }, { target.x, target.y } })
        if name == "medallionA" then waitUntil(idle, 3, "the first medallion to settle") end
      end
    end,
    underWay = function(zoom) return zoom.isOpened end },
  candle_lit = { scene = "L03_S05", zoom = 2, on = true, start = startIn("L03_S05"), step = 1,
    item = { "candle", false },
    play = function(zoom)
      useAndKeep("tavern matches", zoom.id .. "__candle")
      wait(1)
    end,
    -- The matches went back: the flame travels with the pointer free.
    underWay = function(zoom) return zoom.holder ~= nil end },
}
for name, case in pairs(stepCases) do
  cases[name] = {
    quit = "sigterm",
    before = function()
      case.start()
      local zoom = openZoom(case.scene, case.zoom, case.on)
      case.play(zoom)
      wait(0.1)
      if case.underWay then
        check(case.underWay(zoom), "the close-up's animation still plays")
      else
        outcomeUnderWay("the close-up's animation")
      end
    end,
    after = function()
      playOn(case.scene)
      local zoom = layouts(case.scene)["ZOM" .. case.zoom]
      if case.step == "done" then
        check(zoom == nil, "the close-up stays finished")
      else
        check(zoom.savePhase == case.step, "the close-up is at step " .. case.step .. ", not " .. zoom.savePhase)
      end
      if case.item then
        local shows = foregroundItem(case.scene, case.item[1])
        check(shows == case.item[2], "the scene's " .. case.item[1] .. " shows as the step left it")
      end
    end,
  }
end

-- A mini-game won by the player's last move (the last difference, stone,
-- ring, the knob upright, the melody's last note, the ship's last pair), left
-- while that move's animation still plays: the game stays won.
local solve = setfenv(assert(loadfile(dir .. "walk/minigames.lua")), getfenv(1))().solve
local winCases = {
  differences_won = { scene = "L01_S04", game = "differences", start = inL01("L01_S04") },
  mensa_won = { scene = "L05_S02", game = "mensa", start = startIn("L05_S02") },
  knob_won = { scene = "L03_S05", game = "mensaRot", start = startIn("L03_S05") },
  rings_won = { scene = "L04_S03", game = "concentric", on = true, start = startIn("L04_S03") },
  melody_won = { scene = "L05_S01", game = "melody", start = startIn("L05_S01") },
  ship_pairs_won = { scene = "L02_S01", game = "pairs", start = startIn("L02_S01") },
}
for name, case in pairs(winCases) do
  local field = "open_MNG__" .. case.game
  cases[name] = {
    quit = "window",
    before = function()
      case.start()
      if case.on then KVFMessages:sendMessage("activate_HST", director, { id = field }, true) end
      local game = layouts(case.scene)["games_" .. case.game]
      KVFMessages:sendMessage("open_MNG", director, { targetID = case.game })
      waitUntil(function() return game.isOpened and idle() end, 5, "the game to open")
      solve[case.game](game)
      check(game.isOpened, "the winning move still plays")
    end,
    after = function()
      playOn(case.scene)
      local game = layouts(case.scene)["games_" .. case.game]
      check(game == nil or game.isFinished, "the game stays won")
      check(not layouts(case.scene).hotspots.activeFields[field], "its field stays off")
    end,
  }
end

-- The ending in L07_S02: the elixir poured on the mirror, the island's
-- resurrection, then the final cut-scene, which has no Skip. A quit at any
-- of those moments leaves a save from which the ending comes again, and
-- closing the final book starts the new game.
do
  -- A player at the mirror with the elixir, the island still stone: the
  -- elixir is carried from the inventory onto the close-up's spot.
  local function pourElixir()
    startAt("L07_S02")
    give("resurrection elixir")
    local zoom = layouts("L07_S02").ZOM3
    KVFMessages:sendMessage("activate_HST", director, { id = "open_ZOM__3" }, true)
    KVFMessages:sendMessage("open_ZOM", director, { targetID = "3" })
    waitUntil(function() return zoom.isOpened and idle() end, 5, "the mirror's close-up")
    clickOn("CPN_INV__resurrection elixir")
    waitUntil(function() return Cursor.item and not Cursor.isBusy end, 3, "the elixir on the cursor")
    clickOn(zoom.id .. "__spot")
    waitUntil(function() return layouts("L07_S02").hotspots.activeFields.open_ZOM__3 == false end, 3,
      "the elixir poured")
  end

  local function finalPlays()
    return Diary.cutscenes.isPlaying and Diary.cscID == "final"
  end

  -- After the restart the ending comes again in L07_S02, the mirror's
  -- close-up stays done, and the book closing on the final cut-scene starts
  -- the new game: a fresh profile played from the first island's opening.
  local function endingComesAgain(stillStone)
    waitUntil(settled("MNU"), 60, "the menu")
    director:playGame()
    waitUntil(function() return director.scene and director.scene == director.scenes.L07_S02 end, 90,
      "L07_S02 after the restart")
    check(KVFPetrification.isPetrificated == stillStone, "the island is " .. (stillStone and "stone" or "alive"))
    local zoom = layouts("L07_S02").ZOM3
    check(zoom == nil or zoom.isFinished, "the mirror's close-up stays done")
    waitUntil(finalPlays, 40, "the final cut-scene")
    check(not KVFPetrification.isPetrificated, "the island lives")
    waitUntil(settled("MNU"), 120, "the new game after the final book")
    local fresh = KVFAssets.players.p[KVFAssets.playerID]
    check(fresh.sceneID == "L01_S01" and fresh.firstRun and fresh.pending == nil, "the profile starts anew")
    director:playGame()
    waitUntil(settled("L01_S01"), 90, "L01_S01 in the new game")
    skipCutscene()
    declineTutorial()
  end

  -- The elixir poured, the close-up still fading before its result.
  cases.ending_pour = {
    quit = "window",
    before = function()
      pourElixir()
      check(not lastMessage("resurrect"), "the result is still to come")
    end,
    after = function() endingComesAgain(true) end,
  }
  -- The resurrection under way, the island already alive.
  cases.ending_alive = {
    quit = "sigterm",
    before = function()
      pourElixir()
      waitUntil(function() return not KVFPetrification.isPetrificated end, 20, "the island alive")
      wait(3)
      check(not lastMessage("show_CSC"), "the final cut-scene is still to come")
    end,
    after = function() endingComesAgain(true) end,
  }
  -- Half-way through the final cut-scene.
  cases.ending_final = {
    quit = "window",
    before = function()
      pourElixir()
      waitUntil(finalPlays, 40, "the final cut-scene")
      wait(20)
      check(finalPlays(), "the final cut-scene still plays")
    end,
    after = function() endingComesAgain(false) end,
  }
end

-- The tutorial at the first start: a quit at its question, on the cursor
-- page after Yes or during the tour of the panel's buttons. The next run
-- goes on from there, so the player loses no part of it without declining
-- it; No once, and the question never comes again.
do
  local function tutorialQuestion()
    waitUntil(function() return Tutorial.popup and Tutorial.popup.btnYes.isEnabled and idle() end, 90,
      "the tutorial's question")
  end

  local function cursorPage()
    waitUntil(function() return Tutorial.cursors and Tutorial.cursors.btnClose.isEnabled and idle() end, 90,
      "the cursor page")
  end

  -- The bubbles shown from now on, in order, until `last` shows.
  local function bubblesUntil(last, timeout)
    local seen, current = {}, Tutorial.currentID
    if current then seen[1] = current end
    waitUntil(function()
      local id = Tutorial.currentID
      if id and id ~= current then seen[#seen + 1] = id end
      current = id
      return id == last
    end, timeout, "the " .. last .. " bubble")
    return table.concat(seen, " ")
  end

  -- The tour's bubbles from `first` on, then the hint pressed ends it.
  local function tourFrom(first)
    local shown = bubblesUntil("Hint", 90)
    local expected = ({ Menu = "Menu Inventory Diary Hint", Inventory = "Inventory Diary Hint" })[first]
    check(shown == expected, "the tour goes on with " .. expected .. ", not " .. shown)
    -- The bubble finds the hint charged, as on a first run (a game started
    -- again charges it from empty for two minutes): ready once its charge
    -- has glowed.
    waitUntil(function() return Tutorial.bubbles.Hint.bubble:getAlpha() == 1 end, 3, "the Hint bubble")
    waitUntil(function() return CPN.lButtons.hint.isEnabled and idle() end, 2, "the hint the bubble asks for")
    screenshot("tour_hint_" .. run)
    clickOn("Hint")
    waitUntil(function() return Tutorial.currentID == nil end, 3, "the Hint bubble to go")
    check(Tutorial.phases.panel and not Tutorial.isPanelSequence, "the tour is done")
  end

  -- A first start to the tutorial's question, the opening skipped.
  local function firstStartToQuestion()
    waitUntil(settled("MNU"), 60, "the menu")
    KVFAssets:updateUsers({}, 1)
    director:playGame()
    waitUntil(settled("L01_S01"), 60, "L01_S01")
    skipCutscene()
    tutorialQuestion()
  end

  local function acceptTutorial()
    firstStartToQuestion()
    clickOn("btnYes")
    cursorPage()
  end

  -- Play again over the save: the first island's first scene.
  local function playAgain()
    waitUntil(settled("MNU"), 60, "the menu")
    director:playGame()
    waitUntil(function() return director.scene and director.scene == director.scenes.L01_S01 end, 90,
      "L01_S01 after the restart")
  end

  for name, case in pairs({
    -- Asked and left unanswered: asked again; then No, for good.
    tutorial_question = {
      quit = "window",
      before = firstStartToQuestion,
      middle = function()
        playAgain()
        tutorialQuestion()
        screenshot("question_again")
        declineTutorial()
      end,
      after = function()
        playAgain()
        waitUntil(idle, 10, "the scene")
        wait(4)
        check(not (Tutorial.popup and Tutorial.popup.btnNo.isEnabled) and idle(), "the question comes no more")
        local tut = readSave().p[KVFAssets.playerID].tut
        check(next(tut) == nil, "the save keeps no decision")
      end,
    },
    -- Yes, and the cursor page open: the page, then the whole tour.
    tutorial_cursors = {
      quit = "sigterm",
      before = acceptTutorial,
      after = function()
        playAgain()
        cursorPage()
        screenshot("cursor_page_again")
        clickOn("btnClose")
        tourFrom("Menu")
      end,
    },
    -- The tour at its second bubble: it goes on from there.
    tutorial_tour = {
      quit = "window",
      before = function()
        acceptTutorial()
        clickOn("btnClose")
        waitUntil(function() return Tutorial.currentID == "Inventory" end, 30, "the Inventory bubble")
      end,
      after = function()
        playAgain()
        local first = waitUntil(function() return Tutorial.currentID end, 90, "the tour's bubble")
        check(first == "Inventory", "the tour goes on with Inventory, not " .. tostring(first))
        wait(1)
        screenshot("tour_again")
        tourFrom("Inventory")
      end,
    },
  }) do
    cases[name] = case
  end

  -- The lodge's first mini-game and its cooking board, each with a bubble
  -- sequence of its own from its opening, the last bubble marking its
  -- phase done.
  local lodgePieces = {
    minigame = { field = "open_MNG__puzzleGlue", layout = "games_puzzleGlue", phase = "mng",
      sequence = "Reset Skip Locked" },
    cooking = { field = "open_CKG", layout = "cooking", phase = "cooking", sequence = "Ckg_C Ckg_D Ckg_E" },
  }

  local function openPiece(piece)
    KVFMessages:sendMessage("activate_HST", director, { id = piece.field }, true)
    waitUntil(function() return layouts("L01_S02").hotspots.activeFields[piece.field] and idle() end, 5, piece.field)
    clickOn(piece.field)
    local layout = layouts("L01_S02")[piece.layout]
    waitUntil(function() return layout.isOpened end, 5, piece.layout .. " to open")
    return layout
  end

  local function closePiece(layout)
    waitUntil(idle, 15, "the pointer in " .. layout.id)
    clickOn("close")
    waitUntil(function() return not layout.isOpened and idle() end, 5, layout.id .. " to close")
    wait(0.5) -- the curtain fades away
  end

  -- The bubbles that show in the next `seconds`.
  local function bubblesFor(seconds)
    local seen, current, finish = {}, Tutorial.currentID, gameTime() + seconds
    waitUntil(function()
      local id = Tutorial.currentID
      if id and id ~= current then seen[#seen + 1] = id end
      current = id
      return gameTime() >= finish
    end, seconds + 1, "the bubbles")
    return seen
  end

  -- A piece opened: the bubbles it brings, to its last one and on while the
  -- pointer comes free and a while after (where a bubble out of place would
  -- follow).
  local function openedShows(piece)
    local layout = openPiece(piece)
    local last = string.match(piece.sequence, "(%S+)$")
    local shown = bubblesUntil(last, 60)
    waitUntil(idle, 15, "the pointer after " .. last)
    local after = bubblesFor(12)
    if #after > 0 then shown = shown .. " " .. table.concat(after, " ") end
    check(shown == piece.sequence, layout.id .. " shows " .. piece.sequence .. ", not " .. shown)
    return layout
  end

  -- A quit while a piece's sequence shows its first bubble. After the
  -- restart the other piece shows its own bubbles and none of this one's,
  -- this one's phase is still to come, and the piece opened again shows
  -- its sequence from the start.
  for name, case in pairs({ minigame = { other = "cooking", quit = "window" },
                            cooking = { other = "minigame", quit = "sigterm" } }) do
    local piece, other = lodgePieces[name], lodgePieces[case.other]
    local first = string.match(piece.sequence, "^(%S+)")
    cases["tutorial_" .. name] = {
      quit = case.quit,
      before = function()
        acceptTutorial()
        clickOn("btnClose")
        tourFrom("Menu")
        gotoScene("S02")
        openPiece(piece)
        waitUntil(function()
          return Tutorial.currentID == first and Tutorial.bubbles[first].bubble:getAlpha() == 1
        end, 15, "the " .. first .. " bubble")
        screenshot(name .. "_sequence")
      end,
      after = function()
        playOn("L01_S02")
        check(Tutorial.currentID == nil and not Tutorial.phases[piece.phase], "the " .. name .. " tutorial is to come")
        closePiece(openedShows(other))
        check(not Tutorial.phases[piece.phase], "the " .. name .. " tutorial is still to come")
        closePiece(openedShows(piece))
        check(Tutorial.phases[piece.phase], "the " .. name .. " tutorial is done")
      end,
    }
  end
end

-- A story cut-scene handed on by a result card, left at one frame after
-- another from the card's close to its page: the card fading, the first
-- frame after the card handed the cut-scene on, within the 2 s before the
-- book opens the page, while the page plays, and (for one whose route turns
-- the island to stone) in the half second after the book closed before the
-- stone; by the window and by SIGTERM in turn. Each run plays on over the
-- save the one before left: the cut-scene comes once (the quit came before
-- its page was unlocked, or before its route ran), or it comes no more and
-- its page is in the diary; then the story goes on. These cases quit in
-- each run but the last: run n plays `runs[n]`, which returns how the game
-- is left, or nothing at the end.
do
  local function opened(id) return Diary.isOpened and Diary.cscID == id end
  local function plays(id) return opened(id) and Diary.cutscenes.isPlaying end
  local function unlocked(id)
    local pages = Diary.cutscenes
    return pages.cutscenes[id].index <= pages.lastCscNo
  end

  -- The "show_CSC" messages for the cut-scene this process has sent.
  local function handedOn(id)
    local count = 0
    for _, record in ipairs(messages()) do
      if record.type == "show_CSC" and type(record.message) == "table" and record.message.id == id then
        count = count + 1
      end
    end
    return count
  end

  -- The card of a piece finished by its own completion, with the cut-scene
  -- it plays.
  local function cardPlaying(id, withRoute)
    cardOpen()
    local m = PopUps.popUp.message
    check(m.cutscene and m.csID == id, "the card plays " .. id .. ", not " .. tostring(m.csID))
    check((m.cscRoute ~= nil) == withRoute, "the cut-scene " .. (withRoute and "has" or "has no") .. " route")
  end

  -- Play over the save, into the scene it names, where the cut-scene left
  -- before its page (or its route) comes again, once. The book holds the
  -- pointer until the page opens, so the scene is not waited for settled.
  local function comesAgain(sceneID, id)
    waitUntil(settled("MNU"), 60, "the menu")
    director:playGame()
    local scene = function() return director.scene ~= nil and director.scene == director.scenes[sceneID] end
    waitUntil(function() return scene() and opened(id) end, 90, id .. " in " .. sceneID .. " after the restart")
    check(handedOn(id) == 1, id .. " is handed on once, not " .. handedOn(id) .. " times")
  end

  -- The cut-scene comes no more (after the `times` this process has seen),
  -- and the player finds its page in the diary: the last one browsing
  -- shows.
  local function pageFound(id, times)
    waitUntil(function() return not Diary.isOpened and idle() end, 60, "the scene")
    wait(6)
    check(handedOn(id) == times and not Diary.isOpened, id .. " does not come again")
    clickOn("Diary")
    waitUntil(function()
      local x, _, button = find("Close")
      return Diary.isOpened and x ~= nil and button:getVisible() and idle()
    end, 8, "the diary")
    check(Diary.cutscenes.cutsceneID == id and unlocked(id), "the diary opens on " .. id .. "'s page")
    wait(0.5)
    screenshot(id .. "_page")
    clickOn("Close")
    waitUntil(function()
      return not Diary.isOpened and not CPN.lScroll.isOpened and not CPN.lScroll.isBusy and idle()
    end, 5, "the diary to close")
  end

  -- A quit in the 2 s the book takes to open a page not yet unlocked.
  local function beforePage(id, seconds)
    wait(seconds)
    check(opened(id) and not Diary.cutscenes.isPlaying and not unlocked(id), "the page of " .. id .. " is to open")
  end

  -- Gaya's letter from the mirror's card, a cut-scene with no route.
  cases.story_page = { runs = {
    function()
      startNewGame()
      gotoScene("S02")
      openZoom("L01_S02", 3, true):onGameCompleted()
      cardPlaying("GayasLetter", false)
      clickOn("POPBtn")
      waitUntil(function() return handedOn("GayasLetter") == 1 end, 3, "the card to hand on Gaya's letter")
      beforePage("GayasLetter", 0)
      return "window"
    end,
    function()
      comesAgain("L01_S02", "GayasLetter")
      beforePage("GayasLetter", 1.7)
      return "sigterm"
    end,
    function()
      comesAgain("L01_S02", "GayasLetter")
      pageFound("GayasLetter", 1)
      check(layouts("L01_S02").hotspots.activeFields.open_MNG__steps, "the web's puzzle waits")
    end,
  } }

  -- The herbarium's recipe card bringing the preparation (no route), then
  -- the cooking's card, whose cut-scene's route turns the island to stone.
  cases.story_route = { runs = {
    function()
      startNewGame()
      gotoScene("S04")
      openZoom("L01_S04", 1, true):onGameCompleted()
      cardPlaying("preparation", false)
      check(PopUps.popUp.message.action == "found_REC", "the card finds a recipe")
      clickOn("POPBtn")
      waitUntil(function() return opened("preparation") end, 3, "the preparation")
      beforePage("preparation", 1)
      return "sigterm"
    end,
    function()
      comesAgain("L01_S04", "preparation")
      check(Diary.recipes.recipes.NightBloom.bgd.visible ~= false, "the night bloom's recipe is found")
      waitUntil(function() return plays("preparation") end, 5, "the preparation to play")
      wait(3)
      check(plays("preparation") and unlocked("preparation"), "the page plays")
      return "window"
    end,
    function()
      playOn("L01_S04")
      pageFound("preparation", 0)
      gotoScene("S02")
      local board = layouts("L01_S02").cooking
      KVFMessages:sendMessage("open_CKG", director, {})
      waitUntil(function() return board.isOpened and idle() end, 10, "the board to open")
      prepareAtOnce(board)
      hog.walk.fillKettle(board)
      cardPlaying("elixir", true)
      clickOn("POPBtn")
      wait(0.3)
      check(handedOn("elixir") == 0, "the card still fades")
      return "sigterm"
    end,
    function()
      comesAgain("L01_S02", "elixir")
      waitUntil(function()
        local x, _, button = find("Skip")
        return plays("elixir") and x ~= nil and button:getVisible() and idle()
      end, 5, "the elixir to play")
      clickOn("Skip")
      waitMessage("BGD_turn_on_music", 5)
      wait(0.25)
      check(not KVFPetrification.isPetrificated and not lastMessage("petrificate"), "the stone is still to come")
      return "window"
    end,
    function()
      playOn("L01_S02")
      waitUntil(function() return KVFPetrification.isPetrificated and idle() end, 30, "the stone")
      check(handedOn("elixir") == 0 and unlocked("elixir"), "the elixir does not come again; its page is there")
      check(not layouts("L01_S02").hotspots.activeFields.open_CKG, "the board stays finished")
      gotoScene("S01")
      check(layouts("L01_S01").hotspots.activeFields.goto_scene_L__S05, "the way to the forest is open")
      gotoScene("S06")
      check(layouts("L01_S06").hotspots.activeFields.open_MNG__melody, "the bells of the wastes wait")
    end,
  } }
end

local case = cases[caseName]
check(case, "no quit case " .. tostring(caseName))
local runs = case.runs and #case.runs or case.middle and 3 or 2
needsRuns(runs, "quit case " .. caseName)
if case.runs then
  local how = case.runs[tonumber(run)]()
  if how then leaveGame(how) end
  check(tonumber(run) == runs, "run " .. run .. " of " .. runs .. " ends the case")
  quit(0)
end
-- The first run sets the moment up, a middle one (when the case has one)
-- quits at a second moment, the last plays on.
if run == "1" then
  case.before()
  leaveGame(case.quit)
elseif tonumber(run) < runs then
  case.middle()
  leaveGame(case.quit)
end
case.after()
quit(0)
