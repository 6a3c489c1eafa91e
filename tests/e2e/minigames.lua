-- What the mini-game drivers share: reaching a scene, opening and closing a
-- game, carrying an inventory item, the sounds and messages since a mark,
-- and, from the walkthrough's mini-game module (mg.walk), the solvers, the
-- pointing helpers and the skip after the countdown; from its common helpers
-- the check that a finished game stays shut. Loaded by a driver into
-- its own environment:
--   local mg = setfenv(assert(loadfile(here .. "minigames.lua")), getfenv(1))()
local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local walk = setfenv(assert(loadfile(here .. "walk/minigames.lua")), getfenv(1))()
local W = setfenv(assert(loadfile(here .. "walk/common.lua")), getfenv(1))()
local director = KVFDirector

local function settled(sceneID)
  return function()
    return director.scene ~= nil and director.scene == director.scenes[sceneID] and not director.pointerLock
  end
end

local function free() return not director.pointerLock end

-- Sounds played from now on, by id.
local played = {}
local playSound = KVFAudio.playSound
KVFAudio.playSound = function(audio, id, ...)
  played[#played + 1] = id
  return playSound(audio, id, ...)
end
local function soundsSince(mark)
  local list = {}
  for i = mark + 1, #played do list[#list + 1] = played[i] end
  return table.concat(list, " ")
end

local function sentSince(mark, messageType, field, value)
  local trace = messages()
  for i = mark + 1, #trace do
    local record = trace[i]
    -- A field id may come alone ("activate_HST" of a result action).
    local payload = record.message
    if record.type == messageType and (not field or (type(payload) == "table" and payload[field] == value)
      or (field == "id" and payload == value)) then
      return record
    end
  end
end

-- From the location before, through the map, to a scene of the next one.
-- A result's card may have sent the player on already: then no map.
local function reach(locationBefore, sceneID)
  local function there()
    return director.scene ~= nil and free() and director.scene.id ~= nil
      and string.sub(director.scene.id, 1, 3) == string.sub(sceneID, 1, 3)
  end
  waitUntil(function() return director.scene ~= nil and free() end, 60, "the way to " .. sceneID)
  if not there() then
    KVFAssets.locationID = locationBefore
    KVFMessages:sendMessage("show_map_LDR", director, {})
    waitUntil(there, 60, sceneID)
  end
  if director.scene.id ~= sceneID then
    KVFMessages:sendMessage("goto_scene", director, { targetID = string.sub(sceneID, 5) })
    waitUntil(settled(sceneID), 5, sceneID)
  end
end

local function gameOf(sceneID, gameID) return director.scenes[sceneID].layouts["games_" .. gameID] end

local function openGame(game)
  KVFMessages:sendMessage("open_MNG", director, { targetID = game.gameID })
  waitUntil(function() return game.isOpened and free() end, 5, "the game " .. game.gameID .. " to open")
end

local function closeGame(game)
  click(game.closeBtn:getLoc())
  waitUntil(function() return not game.isOpened and free() end, 5, "the game " .. game.gameID .. " to close")
end

-- An inventory item on the cursor, as the panel hands it over.
local function carry(id)
  local image = KAMOImage.new()
  image:init(40, 40, KAMOImage.COLOR_FMT_RGBA_8888)
  image:fillRect(0, 0, 40, 40, 0.8, 0.8, 0.2, 1)
  local texture = KAMOTexture.new()
  texture:load(image)
  local sprite = KVFSprite.new()
  sprite:init(id, texture, 0, 0)
  KVFMessages:sendMessage("csr_catch_item", director, { item = sprite }, true)
  waitUntil(function() return Cursor.item == sprite and not Cursor.isBusy end, 2, "the item on the cursor")
end

-- A first start in the ship's deck, as the travel map leaves it; returns
-- the deck's pairs game.
local shipScene = "L02_S01"
local function shipDeck()
  waitUntil(settled("MNU"), 60, "the menu")
  KVFAssets:updateUsers({}, 1)
  KVFAssets.locationID, KVFAssets.sceneID = "L02", shipScene
  KVFAssets:prepareNewLocation()
  director:setFirstRun(false)
  KVFPetrification.isPetrificated = true
  director:playGame()
  waitUntil(settled(shipScene), 90, shipScene)
  return gameOf(shipScene, "pairs")
end

-- A board of the ship's pairs game with the pairs of the names given alone,
-- added to the deck unopened.
local boards = 0
local function pairsBoard(names)
  boards = boards + 1
  local cfg = tableDeepCopy(gameOf(shipScene, "pairs").mngCfg)
  local images, kept = {}, {}
  for _, name in ipairs(names) do kept[name] = true end
  for _, record in ipairs(cfg.images) do
    local name = KVFMiniGamePairs.partsOf(record.id)
    if name == nil or kept[name] then images[#images + 1] = record end
  end
  cfg.images = images
  local game = KVFMiniGamePairs:new()
  game:init(shipScene, 500, cfg)
  director.scene:addLayout("games_clicksFixture" .. boards, game)
  director:refreshRenderTable()
  return game
end

-- The pairs game by its rule, for boards whose items are lettered A, B
-- (a pair), C, D, E, F: a click selects its item, or is compared with the
-- selection, which it clears; a click on the selected item is a mismatch
-- too. Gives the selection, the items taken and the count of mismatches.
local partner = { A = "B", B = "A", C = "D", D = "C", E = "F", F = "E" }
local function pairsRuled(clicks)
  local selection, taken, mismatches = nil, {}, 0
  for _, letter in ipairs(clicks) do
    if selection == nil then
      selection = letter
    elseif partner[selection] == letter then
      taken[selection], taken[letter], selection = true, true, nil
    else
      mismatches, selection = mismatches + 1, nil
    end
  end
  return { selection = selection, taken = taken, made = next(taken) ~= nil, mismatches = mismatches }
end

-- A locked game: only background, frame and lock show until the right item
-- is given; the wrong one goes back with its sound. The countdown starts
-- with the unlocking.
local function unlock(game, wrongID, rightID, name)
  check(game.isLocked, "the " .. game.id .. " starts locked")
  openGame(game)
  check(game.lBackground:getVisible() and game.lFrame:getVisible(), "background and frame show")
  check(not game.lGame:getVisible(), "the board stays hidden while locked")
  check(game.lock.image:getVisible() and game.lock.indicator:getVisible(), "both lock sprites show")
  check(not game.skipBtn.isEnabled and not SkipTimer.isBusy, "skip is disabled and its countdown waits")
  screenshot(name .. "_locked")
  local mark, soundMark = #messages(), #played
  carry(wrongID)
  clickOn(game.gameID .. "_lock_indicator")
  waitUntil(free, 2, "the wrong item's answer")
  check(sentSince(mark, "csr_return_item"), "the wrong item goes back to the inventory")
  check(soundsSince(soundMark):find("GLB_GLB__wrongItem", 1, true), "the wrong item sounds wrong")
  check(game.isLocked, "the wrong item leaves the lock")
  wait(0.3)
  carry(rightID)
  clickOn(game.gameID .. "_lock_indicator")
  -- The lock sprites go, then the countdown starts, when the skip button has shown.
  waitUntil(function() return not game.isLocked and game.lock.indicator == nil and free() end, 3,
    "the lock of " .. game.id .. " to open")
  check(game.lGame:getVisible() and SkipTimer.isBusy, "unlocking shows the board and starts the countdown")
  screenshot(name)
end

-- Opens the web, tries a step two spokes away, resets, closes, reopens and
-- clears it; returns the mark before the last step.
local function playSteps(sceneID, name)
  local web = gameOf(sceneID, "steps")
  openGame(web)
  screenshot(name)
  local soundMark = #played
  walk.clickCentre(web.segments[1])
  check(web.current == 1 and not web.segments[1]:getVisible(), "the first step takes a segment of the inner ring")
  walk.clickCentre(web.segments[3])
  check(web.current == 1 and web.segments[3]:getVisible(), "a segment two spokes away is refused")
  check(soundsSince(soundMark):find("GLB_GLB__wrongItem", 1, true), "the refused step sounds wrong")
  click(web.resetBtn:getLoc())
  check(web.current == nil and web.segments[1]:getVisible(), "reset brings the web back")
  walk.clickCentre(web.segments[2])
  closeGame(web)
  openGame(web)
  check(web.current == nil and web.segments[2]:getVisible(), "reopened with a whole web")

  local mark = #messages()
  walk.solve.steps(web)
  waitUntil(function() return web.isFinished and not web:hasUnrunResults() end, 15, "the web of " .. sceneID)
  check(sentSince(mark, "deactivate_HST", "id", "open_MNG__steps"), "the web's hotspot goes")
  closeResult(mark)
  return mark
end

return {
  director = director, settled = settled, free = free, played = played, soundsSince = soundsSince,
  sentSince = sentSince, reach = reach, gameOf = gameOf, openGame = openGame, closeGame = closeGame, drag = walk.drag,
  dragSprite = walk.dragSprite, carry = carry, unlock = unlock, clickSprite = walk.clickCentre, playSteps = playSteps,
  pointOn = walk.pointOn, skipAfterCountdown = walk.skipAfterCountdown, walk = walk,
  checkStaysShut = W.checkStaysShut, shipDeck = shipDeck, pairsBoard = pairsBoard, pairsRuled = pairsRuled,
}
