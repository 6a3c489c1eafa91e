-- A hidden-object game left by its return button as soon as it takes clicks,
-- and the panel's strips let go at every moment of their slides.
--
-- L01_S03's game left at every frame 0-30 after it first takes clicks, the
-- rosette's field (a mini-game) clicked in every frame of the close and
-- after: while the game closes nothing opens; the scene comes back from
-- behind the black curtain, never at once; the rosette then opens behind
-- its own curtain, the scene dimmed. L02_S02's game left in the first frame
-- it takes clicks, 20 times: the inventory strip is back at its place each
-- time. Then the panel binds the game's strip and lets it go 0-32 frames
-- later while an item flies into the inventory: both strips and every item
-- end at their places.
local dir = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local hog = assert(loadfile(dir .. "hog_games.lua"))(getfenv(1))
local W = hog.W
local director = KVFDirector

local function free() return not director.pointerLock end
local function near(a, b, tolerance) return math.abs(a - b) <= (tolerance or 0.01) end

startNewGame()
local inventory = CPN.lInventory
local homeX, homeY = inventory.bg:getLoc()

local function give(item) KVFMessages:sendMessage("CPN_put_item_in_INV", director, { item = item }, true) end
local function settledStrip() return free() and not inventory.isBusy and not Cursor.isBusy end

-- Two items in the inventory, so that its places show.
for n = 1, 2 do
  give(plainSprite("CPN_INV__held_" .. n, 40, 40, 512, 230))
  waitUntil(function() return settledStrip() and #inventory.items == n end, 3, "item " .. n .. " to land")
end

-- The inventory as the player sees it `below` units under its place (0: at
-- its place): background and each item in its slot, whole.
local function inventoryShows(below, what)
  local x, y = inventory.bg:getLoc()
  check(near(x, homeX) and near(y, homeY + below), string.format("%s: the inventory at %.2f, %.2f, not %g, %g",
    what, x, y, homeX, homeY + below))
  for n, item in ipairs(inventory.items) do
    local x0, y0, _, x1, y1 = item:getWorldBounds()
    local ix, iy, scale = (x0 + x1) / 2, (y0 + y1) / 2, item:getScl()
    check(near(ix, inventory:slotX(n)) and near(iy, homeY + below), string.format(
      "%s: %s at %.2f, %.2f, not in slot %d at %.2f, %.2f", what, item.id, ix, iy, n, inventory:slotX(n),
      homeY + below))
    local turn = (item:getRot() + 180) % 360 - 180
    check(item:getAlpha() == 1 and near(scale, inventory:itemScale(item)) and near(turn, 0, 1e-3), string.format(
      "%s: %s at alpha %.2f, scale %.3f, turned %.1f", what, item.id, item:getAlpha(), scale, item:getRot()))
  end
end

local function fieldPoint(fieldID)
  if not W.hotspot(fieldID) then KVFMessages:sendMessage("activate_HST", director, { id = fieldID }, true) end
  return W.freePoint(W.hotspot(fieldID))
end

-- Opens the game by its field; returns once it takes clicks.
local function openBoard(board, at)
  click(at[1], at[2])
  waitUntil(function() return board.isOpened and free() end, 5, board.id .. " to take clicks")
end

---------------------------------------------------------------------------
-- L01_S03: left at every frame of its first half second.

hog.gotoScene("L01_S03")
local scene = director.scene
local board = scene.layouts.HOS
local mensa = scene.layouts.games_mensa
local curtain = scene.layouts.curtain.layer
local boardField = { fieldPoint("open_HOS") }
local mensaField = { fieldPoint("open_MNG__mensa") }
local returnX, returnY = board.returnBtn:getLoc()

local function boardShown() return board.layerBG:getVisible() or board.layerItems:getVisible() end
local function mensaShown() return mensa.lBackground:getVisible() or mensa.lFrame:getVisible() end
local function curtainAlpha() return curtain:getVisible() and curtain:getAlpha() or 0 end
local function mensaBrightness() return (mensa.lFrame:getColor()) end
-- The game's close: its fade to black of 0.5 s, then 0.6 s before it takes
-- clicks again (frames from the click on its return button).
local closeFrames = math.floor((0.5 + 0.6) * 60 + 0.5)

-- Frame by frame from the click on the return button, the rosette's field
-- clicked in each: the scene comes back from behind the curtain, never at
-- once, and nothing opens before the close is over. Returns the frame of
-- the click that opened the rosette.
local function watchClose(what)
  local frame, hidAt, closedAt, lastAlpha = 0, nil, nil, curtainAlpha()
  while true do
    check(frame < 240, what .. ": the rosette never opened")
    clicksInOneStep({ mensaField })
    frame = frame + 1
    local alpha = curtainAlpha()
    if not hidAt and not boardShown() then
      hidAt = frame
      check(alpha >= 0.9, string.format("%s: the game went with the curtain at %.2f, the scene showed at once",
        what, alpha))
    elseif hidAt and not closedAt then
      check(alpha <= lastAlpha + 1e-6, string.format(
        "%s: in frame %d of the close the curtain rose again, from %.2f to %.2f: a click opened something", what,
        frame, lastAlpha, alpha))
      check(lastAlpha - alpha <= 0.15, string.format(
        "%s: in frame %d of the close the curtain went from %.2f to %.2f, the scene showed at once", what, frame,
        lastAlpha, alpha))
      if not curtain:getVisible() then closedAt = frame end
    elseif closedAt and curtain:getVisible() then
      -- The rosette's curtain: the click of the frame before opened it (its
      -- field's message reaches the scene a frame after the click).
      local openedBy = frame - 1
      check(openedBy >= closeFrames, string.format(
        "%s: a click %d frames after the return button opened the rosette, before the game's close was over (%d)",
        what, openedBy, closeFrames))
      return openedBy
    end
    lastAlpha = alpha
  end
end

-- The rosette's window comes in over the dimmed scene; its close button,
-- clicked in every frame from then on, closes it (the window or the
-- curtain going) only once it has come in.
local function watchRosette(what)
  waitUntil(mensaShown, 1, what .. ": the rosette's window")
  local full, closing, lastBrightness, lastAlpha = false, false, mensaBrightness(), curtainAlpha()
  while mensaShown() do
    local brightness, alpha = mensaBrightness(), curtainAlpha()
    closing = closing or brightness < lastBrightness - 1e-6 or alpha < lastAlpha - 1e-6
    check(full or not closing, string.format("%s: the rosette closed at brightness %.2f, before it had come in", what,
      brightness))
    check(closing or alpha >= 0.9, string.format("%s: the rosette opened over the scene dimmed only to %.2f", what,
      alpha))
    full = full or brightness >= 1 - 1e-6
    lastBrightness, lastAlpha = brightness, alpha
    clicksInOneStep({ { mensa.closeBtn:getLoc() } })
  end
  check(full, what .. ": the rosette closed before its window had come in")
  waitUntil(function() return curtainAlpha() == 0 and free() end, 3, what .. ": the rosette to close")
end

local function leaveAt(k)
  local what = "L01_S03's game left " .. k .. " frame(s) after it took clicks"
  openBoard(board, boardField)
  for _ = 1, k do nextFrame() end
  clicksInOneStep({ { returnX, returnY } })
  check(boardShown(), what .. ": the game went before its close")
  watchClose(what)
  if k == 0 then screenshot("L01_S03_rosette_after_the_game") end
  watchRosette(what)
  inventoryShows(0, what)
end

for k = 0, 30 do leaveAt(k) end

---------------------------------------------------------------------------
-- L02_S02: left in the first frame it takes clicks, 20 times.

hog.gotoLocation("L02")
hog.gotoScene("L02_S02")
board = director.scene.layouts.HOS
curtain = director.scene.layouts.curtain.layer
boardField = { fieldPoint("open_HOS") }
returnX, returnY = board.returnBtn:getLoc()
for n = 1, 20 do
  openBoard(board, boardField)
  clicksInOneStep({ { returnX, returnY } })
  waitUntil(function() return not boardShown() and curtainAlpha() == 0 and free() end, 5, "the game to close")
  inventoryShows(0, "L02_S02's game left in the first frame it took clicks, time " .. n)
end
screenshot("L02_S02_after_20_returns")

---------------------------------------------------------------------------
-- The panel binds the game's strip and lets it go j frames later, while an
-- item given 2j frames before the binding flies in.

local strip = board.layerCPN
local stripTop = select(2, strip.bg:getLoc())
local stripPlaces = {}
for _, entry in ipairs(strip.items) do stripPlaces[entry] = select(2, entry:getLoc()) end

local function stripShows(below, what)
  local _, y = strip.bg:getLoc()
  check(near(y, stripTop + below), string.format("%s: the game's strip at %.2f, not %g", what, y, stripTop + below))
  for entry, top in pairs(stripPlaces) do
    local _, entryY = entry:getLoc()
    check(near(entryY, top + below), string.format("%s: the strip's %s at %.2f, not %g", what, entry.id, entryY,
      top + below))
  end
end

local function send(messageType, payload) KVFMessages:sendMessage(messageType, director, payload, true) end
for j = 0, 32 do
  local what = "the strip let go " .. j .. " frame(s) after the panel took it, an item " .. 2 * j .. " before"
  give(plainSprite("CPN_INV__slid_" .. j, 40, 40, 512, 230))
  for _ = 1, 2 * j do nextFrame() end
  send("CPN_bind_layer", { type = "HOG", layer = strip })
  for _ = 1, j do nextFrame() end
  if j > 30 then
    waitUntil(settledStrip, 3, what .. ": the item to land")
    inventoryShows(KVFControlPanel.stripOffset, what .. ", away")
    stripShows(KVFControlPanel.stripOffset, what .. ", in place")
  end
  send("CPN_unbind_layer", { type = "HOG" })
  waitUntil(function() return settledStrip() and select(2, CPN:findLayer(strip.id)) == -1 end, 3,
    what .. ": the strip to go")
  inventoryShows(0, what)
  stripShows(0, what)
end
screenshot("strips_let_go")
quit(0)
