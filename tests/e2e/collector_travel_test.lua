-- Collector boards after a travel: the scenes of the location left are
-- destroyed with their pictures, but the boards' slots and centre are the
-- interface's and an inventory item's picture is the panel's, so the next
-- location's boards still show them, and a slot that wants an inventory
-- item still takes it from the player's hand.
local dir = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local hog = assert(loadfile(dir .. "hog_games.lua"))(getfenv(1))
local director = KVFDirector

local function idle() return not director.pointerLock and not Cursor.isBusy and not CPN.lInventory.isBusy end

-- Every shared picture a board draws: its centre, its slots, and the
-- pictures of the inventory items its slots take.
local function checkPictures(sceneID, n)
  local board = director.scenes[sceneID].layouts.collectors.collectors[n]
  local where = sceneID .. " board " .. n
  check(board.centre.image, where .. ": the centre has its picture")
  for slot, sprite in ipairs(board.slots) do
    check(sprite.image, where .. ": slot " .. slot .. " has its picture")
    if board.targets[slot].isInventoryItem then
      check(board.targets[slot].image, where .. ": the item of slot " .. slot .. " has its picture")
    end
  end
  return board
end

local function give(id)
  local sprite = KVFSprite.new()
  sprite:init(id, KVFAssets:getImage(id), 512, 300)
  KVFMessages:sendMessage("CPN_put_item_in_INV", director, { item = sprite }, true)
  waitUntil(function() return find(id) and idle() end, 5, id .. " in the inventory")
end

startNewGame()
hog.gotoLocation("L02")
hog.gotoScene("L02_S01")
local collectors = director.scene.layouts.collectors
local board = checkPictures("L02_S01", 1)

-- A part picked up opens the board; the captain's seal then goes from the
-- inventory into its slot by two clicks.
give("CPN_INV__captain's seal")
local part = collectors.items.parts["L02_S01_COL1__1"]
click(part:getLoc())
waitUntil(function() return board.isOpened and board.foundIDs["1"] and idle() end, 5, "the first part in its slot")
clickOn("CPN_INV__captain's seal")
waitUntil(function() return Cursor.item and idle() end, 3, "the seal in hand")
local slot = board.slotLocs[4]
click(slot.x, slot.y)
waitUntil(function() return board.foundIDs["4"] and not Cursor.item and idle() end, 3, "the seal in its slot")
screenshot("seal_in_slot")

-- One more travel: the items the boards of L02 showed are still known.
hog.gotoLocation("L03")
for _, id in ipairs({ "POP_COL__slot", "POP_COL__centre", "CPN_INV__captain's seal", "CPN_INV__postcard" }) do
  check(KVFAssets:getImage(id), id .. " is still loaded after two travels")
end
checkPictures("L03_S06", 3)
