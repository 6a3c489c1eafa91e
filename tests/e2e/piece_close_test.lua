-- A close-up and a mini-game closed while another component frees the
-- pointer: the piece holds it until it has closed.
--
-- What frees it, by the player's hand: an item taken from the first of two
-- inventory slots goes onto the cursor while the second slides into its
-- place; the cursor's catch frees the pointer some frames before the slide
-- ends, and the slide's end frees it again. The piece's close button is
-- clicked in each frame of that gap, so that the slide's end falls in the
-- close. From then on, in every frame, L01_S01's close-up (the bridge) gets
-- a click on the panel's Diary button, which its close switches on: the
-- diary opens only once the close is over. L01_S03's rosette (a mini-game)
-- gets a click on its own close button again until it has gone: it goes in
-- the time of a close nothing disturbs (closed once the gap is over), which
-- no click starts again.
local dir = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local hog = assert(loadfile(dir .. "hog_games.lua"))(getfenv(1))
local W = hog.W
local director = KVFDirector

local function free() return not director.pointerLock end
local function send(messageType, payload) KVFMessages:sendMessage(messageType, director, payload, true) end

startNewGame()
local inventory = CPN.lInventory
local function handsFree() return free() and not inventory.isBusy and not Cursor.isBusy and not Cursor.item end

-- Two items in the inventory: the slide needs a second.
for n = 1, 2 do
  send("CPN_put_item_in_INV", { item = plainSprite("CPN_INV__held_" .. n, 40, 40, 512, 230) })
  waitUntil(function() return handsFree() and #inventory.items == n end, 3, "item " .. n .. " to land")
end

local diaryX, diaryY = CPN.lButtons.buttons.Diary:getLoc()
local scroll = CPN.lScroll
local function diaryShown() return scroll.curtain:getAlpha() > 0 end

local function fieldPoint(fieldID)
  if not W.hotspot(fieldID) then send("activate_HST", { id = fieldID }) end
  return { W.freePoint(W.hotspot(fieldID)) }
end

-- The piece's window (its layers named in windowLayers) or the scene's
-- curtain still on the screen.
local function showing(piece)
  for _, name in ipairs(piece.windowLayers) do
    if piece[name]:getVisible() then return true end
  end
  local curtain = director.scene.layouts.curtain.layer
  return curtain:getVisible() and curtain:getAlpha() > 0
end

-- The first item taken onto the cursor; returns in the k-th frame (from 0)
-- of the gap in which the pointer is free while the second still slides:
-- true, or false when the gap is shorter (or k is nil) and it is over.
local function takeItemIntoGap(k)
  waitUntil(handsFree, 5, "free hands")
  clicksInOneStep({ { W.freePoint(inventory.items[1]) } })
  waitUntil(function() return free() and Cursor.item end, 2, "the cursor to take the item")
  check(inventory.isBusy, "the second item still slides when the cursor has the first")
  for _ = 1, k or math.huge do
    nextFrame()
    if not inventory.isBusy then break end
  end
  if inventory.isBusy then return true end
  waitUntil(free, 2, "the pointer after the slide")
  return false
end

-- The item on the cursor goes back, by the Menu button (unless a click on
-- the scene has sent it back).
local function giveItemBack()
  waitUntil(function() return free() and not Cursor.isBusy end, 5, "the pointer after the close")
  if Cursor.item then clickOn("Menu") end
  waitUntil(function() return handsFree() and #inventory.items == 2 end, 5, "the item to come back")
end

-- Opens the piece by its field, takes the item and clicks the piece's close
-- button in frame k of the gap, or once the gap is over; false then.
local function closeInGap(piece, field, k)
  click(field[1], field[2])
  waitUntil(function() return piece.isOpened and free() end, 5, piece.id .. " to take clicks")
  local inGap = takeItemIntoGap(k)
  clicksInOneStep({ { piece.closeBtn:getLoc() } })
  return inGap
end

-- Clicks the piece's close button again in every frame while it shows;
-- returns the frames from the first click until it has gone.
local function closeLength(piece)
  local frame = 1
  while showing(piece) do
    check(frame < 300, piece.id .. " never closed")
    clicksInOneStep({ { piece.closeBtn:getLoc() } })
    frame = frame + 1
  end
  return frame
end

---------------------------------------------------------------------------
-- L01_S01's close-up: the Diary button clicked in every frame of its close,
-- until the diary opens.

local zoom = director.scene.layouts.ZOM2
zoom.windowLayers = { "lGame", "lFrame" }
local zoomField = fieldPoint("open_ZOM__2")
-- Its close: the window fades out in 0.3 s, then the curtain in 0.3 s.
local zoomCloseFrames = math.floor(0.6 * 60 + 0.5)

local k = 0
while closeInGap(zoom, zoomField, k) do
  local what = "the close-up closed in frame " .. k .. " of the gap"
  local frame = 1
  while not diaryShown() do
    check(frame < 300, what .. ": the diary never opened")
    clicksInOneStep({ { diaryX, diaryY } })
    frame = frame + 1
  end
  -- The click of the frame before opened it.
  check(frame - 1 >= zoomCloseFrames and not showing(zoom), string.format(
    "%s: the Diary button, clicked %d frames after the close button, opened the diary before the close was over (%d)",
    what, frame - 1, zoomCloseFrames))
  if k == 0 then screenshot("L01_S01_diary_after_the_close_up") end
  waitUntil(function() return Diary.isOpened and free() end, 10, what .. ": the diary to open")
  clickOn("Close")
  waitUntil(function() return not Diary.isOpened and not scroll.isBusy and not scroll.isOpened and free() end, 10,
    what .. ": the diary to close")
  giveItemBack()
  k = k + 1
end
check(k >= 3, "the gap in which the pointer is free had only " .. k .. " frame(s)")
closeLength(zoom)
giveItemBack()

---------------------------------------------------------------------------
-- L01_S03's rosette: its close button clicked again in every frame of its
-- close.

hog.gotoScene("L01_S03")
local mensa = director.scene.layouts.games_mensa
mensa.windowLayers = { "lBackground", "lFrame" }
local mensaField = fieldPoint("open_MNG__mensa")

closeInGap(mensa, mensaField, nil)
local undisturbed = closeLength(mensa)
giveItemBack()
k = 0
while closeInGap(mensa, mensaField, k) do
  local length = closeLength(mensa)
  check(length == undisturbed, string.format(
    "the rosette closed in frame %d of the gap went in %d frames, not %d: a click drew its close out", k, length,
    undisturbed))
  if k == 0 then screenshot("L01_S03_after_the_rosette") end
  giveItemBack()
  k = k + 1
end
check(k >= 3, "the gap in which the pointer is free had only " .. k .. " frame(s)")
closeLength(mensa)
giveItemBack()
quit(0)
