-- The control panel and the result pop-up as a player meets them in a new
-- game: the tutorial's question declined, the hint's charges, the lock
-- count of the buttons, the inventory's slots and its eighth item, the menu
-- button while an item is carried, the information bar, the sparkle hint,
-- and a pop-up whose outcome puts an item into the inventory.
local director = KVFDirector

local function near(a, b, tolerance) return math.abs(a - b) <= (tolerance or 0.5) end
local function send(messageType, payload) KVFMessages:sendMessage(messageType, director, payload, true) end

waitUntil(settled("MNU"), 60, "the menu")
KVFAssets:updateUsers({}, 1)
director:playGame()
waitUntil(function() return director.scene ~= nil and director.scene == director.scenes.L01_S01 end, 60, "L01_S01")
local hint = CPN.lButtons.hint
local chargeStart = hint.startTime
check(hint.maxTime == 5, "the first charge of a first run takes 5 s, not " .. tostring(hint.maxTime))

-- The intro ends with the tutorial's question; "No" destroys the tutorial.
local intro = lastMessage("show_CSC")
check(intro and intro.message.id == "intro", "entering L01_S01 on a first run plays the intro")
skipCutscene()
waitUntil(function() return Tutorial.popup and Tutorial.popup.btnNo.isEnabled and not director.pointerLock end, 5,
  "the tutorial's question")
clickOn("btnNo")
waitUntil(function() return Tutorial.isDestroyed end, 3, "the tutorial to go")
waitUntil(settled("L01_S01"), 3, "the question to close")

-- The first charge: full 5 s after it began, then the glows; ready.
waitUntil(function() return hint.isReady end, 10, "the first charge")
check(hint.isEnabled, "the charged hint is enabled")
check(hint.elapsedTime >= 5 and hint.elapsedTime < 5 + 2 / 60, "charged after " .. tostring(hint.elapsedTime))

-- The lock count.
local menu = CPN.lButtons.buttons.Menu
send("CPN_lock_buttons", "")
send("CPN_lock_buttons")
send("CPN_unlock_buttons")
check(not menu.isEnabled and CPN.lockersNo == 1, "two locks and one unlock leave the buttons disabled")
send("CPN_unlock_buttons")
check(menu.isEnabled and CPN.lockersNo == 0, "the second unlock enables them")
send("CPN_unlock_buttons")
check(CPN.lockersNo == 0 and menu.isEnabled, "a third unlock keeps the count at 0")

-- The sparkle hint: 6 s quiet, then 12 s of sparkles at the first hint
-- location, then the scene is asked again. (The scene's collector may have
-- started one when the question closed: it is stopped first.)
CPN:removeSparkleHint()
KVFMessages:sendMessage("run_sHint", director, nil)
local asked = waitMessage("get_sHint_loc", 1)
check(CPN.sparkle and CPN.sparkleHintIsBusy, "the sparkle hint runs")
local sparkles = KVFParticles:getSystem(CPN.sparkle)
local x, y = sparkles:getLoc()
local answer = lastMessage("return_sHint_loc").message
check(x == answer.x and y == answer.y and x > 0 and y > 0,
  string.format("the sparkles are at the first hint location, not %g, %g", x, y))
wait(5.9)
check(not sparkles:isActive(), "the first 6 s are quiet")
wait(0.2)
check(sparkles:isActive(), "then the sparkles start")
local again = waitUntil(function()
  local latest = lastMessage("get_sHint_loc")
  return latest ~= asked and latest
end, 20, "the next sparkle hint")
check(math.abs((again.step - asked.step) / 60 - 18) < 0.1, "the sparkle cycle lasts 6 + 12 s")
clickOn("Diary")
check(lastMessage("show_DIA") and CPN.sparkle == nil and not CPN.sparkleHintIsBusy, "opening the diary ends it")
-- The open book locks the scene, which then has no hint to give; closed, it
-- gives one again.
waitUntil(function()
  local x, _, button = find("Close")
  return x ~= nil and button:getVisible() and not director.pointerLock
end, 5, "the book")
clickOn("Close")
waitUntil(function()
  return not Diary.isOpened and not CPN.lScroll.isOpened and not CPN.lScroll.isBusy and not director.pointerLock
end, 5, "the book to close")
KVFMessages:sendMessage("run_sHint", director, nil)
waitUntil(function() return CPN.sparkle ~= nil end, 1, "the sparkle hint again")

-- A pop-up whose outcome puts the ladder into the inventory; its route
-- switches a field on, the field id sent as plain text.
local picture = KVFSprite.new()
picture:init("result", KVFAssets:getImage("CPN_INV__ladder"))
KVFMessages:createAndSend_PutItemInINV_Message(director, { action = "CPN_put_item_in_INV", id = "CPN_INV__ladder",
  info = "CPN_HNT__popup_noHint", route = { { action = "activate_HST", id = "goto_scene_U__S02" } } }, picture)
check(CPN.sparkle == nil and not CPN.sparkleHintIsBusy, "a pop-up ends the sparkle hint")
waitUntil(function() return PopUps.popUp.btn.isEnabled and not director.pointerLock end, 3, "the pop-up")
check(PopUps.popUp.tb.markedText == "There is nothing to do here.\nLet's go somewhere else.", "the card's text")
screenshot("popup")
clickOn("POPBtn")
local put = waitMessage("CPN_put_item_in_INV", 2)
local item = put.message.item
x, y = item:getLoc()
check(near(x, 512) and near(y, 230) and put.message.parent == PopUps.popUp, "the item starts at the card's place")
local activated = lastMessage("activate_HST")
check(activated.message == "goto_scene_U__S02", "activate_HST carries the field id as plain text")
waitUntil(function() return not CPN.lInventory.isBusy and CPN.lInventory.items[1] == item end, 3, "the flight")
x, y = item:getLoc()
check(near(x, 339.1, 0.01) and near(y, 716, 0.01), string.format("the ladder landed in slot 1 at %g, %g", x, y))

-- Seven more items: slot n at 339.1 + 70.2 (n - 1); the eighth clipped and
-- not clickable.
local names = { "pouch", "postcard", "tweezers", "fishing rod", "coin eyes", "letter", "pail" }
for _, name in ipairs(names) do
  local sprite = KVFSprite.new()
  sprite:init("CPN_INV__" .. name, KVFAssets:getImage("CPN_INV__" .. name), 512, 230)
  send("CPN_put_item_in_INV", { item = sprite })
end
local inventory = CPN.lInventory
waitUntil(function() return #inventory.items == 8 and not inventory.isBusy end, 15, "eight items")
for n, entry in ipairs(inventory.items) do
  local ix, iy = entry:getLoc()
  check(near(ix, 339.1 + 70.2 * (n - 1), 0.01) and near(iy, 716, 0.01), "item " .. n .. " in its slot")
  check(entry:getMouseEnabled() == (n <= 7), "only the first seven items are clickable")
end
check(inventory.items[8] == item, "the first item is now the eighth")
wait(0.5)
screenshot("panel_items")
click(805, 716)
wait(0.3)
check(Cursor.item == nil, "a click on the clipped eighth item takes nothing")

-- Taking out the first item makes the eighth clickable; the menu button
-- while carrying returns the item to slot 1 and opens no menu.
local first = inventory.items[1]
click(first:getLoc())
waitUntil(function() return Cursor.item == first and not Cursor.isBusy and not inventory.isBusy end, 3, "the catch")
check(#inventory.items == 7 and item:getMouseEnabled(), "the ladder is clickable in slot 7")
clickOn("Menu")
waitUntil(function() return Cursor.item == nil and inventory.items[1] == first and not inventory.isBusy end, 3,
  "the item's return")
x = first:getLoc()
check(near(x, 339.1, 0.01), "the returned item is in slot 1")
wait(0.7)
check(director.scene == director.scenes.L01_S01, "the menu did not open")

-- The information bar: shown with its spans highlighted, gone after 15 s.
send("CPN_show_info_string", "Find the <b>ladder<b> now")
local bar = CPN.lInfoBar
wait(0.2)
local _, barY = bar.bg:getLoc()
check(bar.isShown and near(barY, 25, 0.01), "the bar slid in")
check(bar.tb.markedText == "Find the ladder now" and bar.tb.marks[1].start == 10 and bar.tb.marks[1].lenght == 6,
  "the marked span is highlighted")
-- Its white text is drawn at full strength over the half-transparent bar.
local shot = KAMOImage.new()
check(shot:load(screenshot("info_bar")), "the screenshot reads")
local brightest = 0
for x = 430, 600, 2 do
  for y = 16, 34 do
    local r, g, b = shot:getRGBA(x, y)
    brightest = math.max(brightest, math.min(r, g, b))
  end
end
check(brightest > 0.9, "the bar's text is drawn at full strength, its whitest is " .. brightest)
wait(14.7)
check(bar.isShown, "the bar stays 15 s")
wait(0.5)
check(not bar.isShown and not bar:getVisible(), "the bar hides after 15 s")

-- With nothing to do (no way out, no collector part in sight), the hint
-- shows a pop-up and keeps its charge.
send("deactivate_HST", "open_ZOM__2")
send("deactivate_HST", "goto_scene_U__S02")
for _, part in pairs(director.scene.layouts.collectors.items.parts) do part:setVisible(false) end
clickOn("Hint")
local shown = lastMessage("POP_show_RES")
check(shown.message.message.info == "CPN_HNT__popup_noHint", "the pop-up says there is nothing to do")
check(hint.isReady and not hint.isBusy, "the charge is kept")
waitUntil(function() return PopUps.popUp.btn.isEnabled and not director.pointerLock end, 3, "the no-hint pop-up")
clickOn("POPBtn")
waitUntil(function() return not director.pointerLock and not PopUps.popUp:getVisible() end, 3, "the card to close")

-- A hint at (820, 400): the particles circle it and leave towards
-- (410, -200); the next charge takes 120 s.
send("return_hint_loc", { x = 820, y = 400, hog = false })
check(hint.isBusy and not hint.isEnabled, "the hint flies")
waitUntil(function() return hint.offLoc ~= nil end, 10, "the fly-off")
wait(2.05)
local px, py = hint.pilot:getLoc()
check(near(px, 410, 1) and near(py, -200, 1), string.format("the particles left towards %g, %g", px, py))
waitUntil(function() return hint.isBusy and hint.maxTime == 120 end, 3, "the next charge")
chargeStart = gameTime()
waitUntil(function() return hint.isReady end, 125, "the 120 s charge")
check(gameTime() - chargeStart > 120, "the second charge took 120 s")
hint.offLoc = nil
send("return_hint_loc", { x = 300, y = 400, hog = false })
waitUntil(function() return hint.offLoc ~= nil end, 10, "the second fly-off")
check(hint.offLoc.x == 600 and hint.offLoc.y == -200, "a target at (300, 400) sends them towards (600, -200)")

-- A hidden-object game's strip takes the inventory's place: both slide down
-- by 100 with the pointer locked, and back up when the game gives it back.
local strip = KVFSceneLayer.new()
strip:init("L01_S01_HOS_CPNLayer")
function strip:slide(offset, duration, autoremove, parent)
  self.slid = offset
  if autoremove and parent then performWithDelayTmp(self, duration, function() parent:removeLayer(self) end) end
end
KVFMessages:sendMessage("CPN_bind_layer", director, { type = "HOG", layer = strip })
waitUntil(function() return CPN.lHOG == strip end, 1, "the strip to be bound")
check(director.pointerLock and not inventory:getMouseEnabled(), "the inventory slides away locked")
check(strip.priority == inventory.priority + 1 and strip.slid == 100, "the strip slides in above the inventory")
waitUntil(function() return not director.pointerLock end, 1, "the slide")
local _, stripY = inventory.bg:getLoc()
check(near(stripY, 816, 0.01), "the inventory is 100 lower")
send("CPN_unbind_layer", { type = "HOG" })
wait(0.6)
_, stripY = inventory.bg:getLoc()
check(near(stripY, 716, 0.01) and inventory:getMouseEnabled(), "the inventory is back and takes clicks")
check(CPN.lHOG == nil and strip.slid == 0 and select(2, CPN:findLayer(strip.id)) == -1, "the strip is gone")

-- The story scroll: it darkens the screen and unrolls; open, the engine
-- draws it alone until the diary gives the render table back.
send("CPN_show_scroll")
local scroll = CPN.lScroll
waitUntil(function() return scroll.isOpened and not director.pointerLock end, 10, "the scroll")
check(#director.renderTable == 1 and director.renderTable[1] == scroll, "the scroll is drawn alone")
send("CPN_hide_scroll")
waitUntil(function() return not scroll.isOpened and not scroll.isBusy and not director.pointerLock end, 10,
  "the scroll to close")
director:refreshRenderTable()
check(not scroll:getMouseEnabled(), "the closed scroll takes no clicks")

-- The save keeps the inventory in strip order and no tutorial decision.
KVFMessages:sendMessage("goto_scene", director, { targetID = "S02" })
waitUntil(settled("L01_S02"), 10, "L01_S02")
local root = readSave()
local profile = root.p[root.playerID]
check(profile.cpn.invItems[1] == first.id and #profile.cpn.invItems == 8, "the save keeps the strip's order")
check(next(profile.tut) == nil, "a declined tutorial leaves no decision in the save")
quit(0)
