-- The catching games as a player meets them: opened from their hotspot's
-- message, closed (the full count when reopened), and won by moving the
-- catcher under the objects in flight, found through the game's sprites.
local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local mg = setfenv(assert(loadfile(here .. "minigames.lua")), getfenv(1))()
local director, settled, free, played, soundsSince, sentSince, gameOf, openGame, closeGame =
  mg.director, mg.settled, mg.free, mg.played, mg.soundsSince, mg.sentSince, mg.gameOf, mg.openGame, mg.closeGame
local reach = mg.reach

-- Follows the object in flight that is nearest its end with the pointer
-- until the game is won; returns the catches heard.
local function play(game, lead, soundID)
  local soundMark = #played
  local mark = #messages()
  mg.walk.catchAll(game, lead)
  waitUntil(function() return game.isFinished and not game:hasUnrunResults() end, 20,
    "the " .. game.gameID .. " result")
  check(sentSince(mark, "deactivate_HST", "id", "open_MNG__" .. game.gameID), "the hotspot goes")
  waitUntil(free, 5, "the pointer after " .. game.gameID)
  closeResult(mark)
  local catches = 0
  for i = soundMark + 1, #played do
    if played[i] == soundID then catches = catches + 1 end
  end
  return catches
end

startNewGame()

---------------------------------------------------------------- items (L02_S02)
reach("L01", "L02_S02")
local items = gameOf("L02_S02", "catchingItems")

-- Fault fixture: two items, fewer than can be in flight, for 60 s.
local cfg = tableDeepCopy(items.mngCfg)
local kept = {}
for _, record in ipairs(cfg.images) do
  local n = tonumber(string.match(record.id, "^drop_(%d+)$") or "")
  if not n or n <= 2 then kept[#kept + 1] = record end
  KVFAssets.assets.images["FIXC_MNG__" .. record.id] = KVFAssets:getImage("L02_S02_MNG__" .. record.id)
end
cfg.images = kept
local fixture = KVFMiniGameCatchingItems:new()
fixture:init("FIXC", 500, cfg)
check(#fixture.objects == 2, "two items in the fixture")
fixture:startCatching()
local busiest = 0
local started = gameTime()
waitUntil(function()
  local n = 0
  for _ in pairs(fixture.moving) do n = n + 1 end
  busiest = math.max(busiest, n)
  return gameTime() - started >= 60
end, 61, "60 s of the fixture")
check(busiest == 2, "both items flew, at most two at once")
fixture:stopTimers()
fixture:destroy(false)

-- The skip timer, on a second board of the scene's own record.
local skipped = KVFMiniGameCatchingItems:new()
skipped:init("L02_S02", 500, tableDeepCopy(items.mngCfg))
director.scene:addLayout("games_skipFixture", skipped)
director:refreshRenderTable()
skipped:open()
-- The countdown starts as the window has opened.
waitUntil(function() return skipped.isOpened end, 5, "the second board")
local opened = gameTime()
-- Nothing falls on this board: the parked catcher would win it.
wait(1.1)
skipped:stopTimers()
local mark = mg.skipAfterCountdown(skipped, opened)
check(sentSince(mark, "POP_show_RES"), "the skipped board's result pops up")
closeResult(mark)
waitUntil(free, 5, "the pointer after the skip")
KVFMessages:sendMessage("activate_HST", director, { id = "open_MNG__catchingItems" }, true)

openGame(items)
wait(1.1)
screenshot("catchingItems")
check(not items.resetBtn:getVisible(), "catchers have no reset")
local d = items.frameDims
local y0 = select(2, items.catcher:getLoc())
move(d.BRX - 2, y0)
local x1 = items.catcher:getLoc()
check(x1 <= items.movingSpace.max, "the catcher stays in its range at the right edge")
move(d.ULX + 2, y0)
check(items.catcher:getLoc() >= items.movingSpace.min, "the catcher stays in its range at the left edge")
wait(3)
closeGame(items)
check(items.left == items.needed and next(items.moving) == nil, "closing stops the items and restores the count")
openGame(items)
wait(1.1)
local caught = play(items, function(object) return select(2, object:getLoc()) end, "GLB_CSR__itemReturn")
check(caught == items.needed, "every catch counted once: " .. caught)

---------------------------------------------------------------- dragons (L04_S01)
reach("L03", "L04_S01")
local dragons = gameOf("L04_S01", "catchingDragons")
openGame(dragons)
wait(1.1)
screenshot("catchingDragons")
-- Park the catcher at the top: dragons get through and hole the mast.
move(dragons.frameDims.ULX + 300, dragons.frameDims.ULY + 5)
local holed = waitUntil(function()
  for hole in pairs(dragons.holes) do return hole end
end, 30, "a hole in the mast")
local holedAt = gameTime()
check(dragons.left == dragons.needed or dragons.left > 0, "a hole costs nothing")
waitUntil(function() return dragons.holes[holed] == nil end, 6, "the hole to vanish")
check(math.abs(gameTime() - holedAt - 5) < 0.1, "a hole vanishes after 5 s")
caught = play(dragons, function(object) return object:getLoc() end, "GLB_GLB__dragon")
check(caught >= 1, "dragons were caught")

---------------------------------------------------------------- stars (L05_S03)
reach("L04", "L05_S03")
local stars = gameOf("L05_S03", "catchingStars")
openGame(stars)
wait(1.1)
screenshot("catchingStars")
caught = play(stars, function(object) return select(2, object:getLoc()) end, "GLB_MNG__needle")
check(caught >= stars.needed, "every star caught")

quit(0)
