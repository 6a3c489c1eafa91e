-- A part picked up in the scene opens its board and flies into its slot;
-- the board takes clicks before the part arrives, so the player may take an
-- inventory item meanwhile. The part's arrival uses nothing up: the item
-- stays in the player's hand and goes back to the inventory.
local director = KVFDirector
local id = "CPN_INV__ladder"

local function idle() return not director.pointerLock and not Cursor.isBusy and not CPN.lInventory.isBusy end

startNewGame()
local item = KVFSprite.new()
item:init(id, KVFAssets:getImage(id), 512, 230)
KVFMessages:sendMessage("CPN_put_item_in_INV", director, { item = item }, true)
waitUntil(function() return find(id) and idle() end, 5, "the ladder in the inventory")

local layout = director.scene.layouts.collectors
local board = layout.collectors[1]
waitUntil(function() return idle() and not layout:isBusy() and layout.items:getMouseEnabled() end, 5, "the parts")
click(layout.items.parts[layout.id .. "1__1"]:getLoc())
waitUntil(function() return board.isOpened and idle() end, 3, "the board to open")
clickOn(id)
waitUntil(function() return Cursor.item and not Cursor.isBusy end, 3, "the ladder in hand")
check(not board.foundIDs["1"], "the part is still on its way")
waitUntil(function() return board.foundIDs["1"] end, 5, "the part in its slot")
wait(0.5)
check(Cursor.item and Cursor.item.id == id, "the ladder stays in hand")

click(board.centre:getLoc())
waitUntil(function() return find(id) and not Cursor.item and idle() end, 3, "the ladder back in the inventory")
quit(0)
