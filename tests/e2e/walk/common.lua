-- The input helpers every part of the whole-game walkthrough shares. Loaded
-- into the driver's environment (tests/e2e/driver.lua: click, move, press,
-- release, key, waitUntil, messages, screenshot ... are globals here), it
-- returns the table the kind modules get as `W`.
--
-- Game objects are read only to find where to click and when the game is
-- still; everything the player does goes through the driver's input.
local W = {}
local director = KVFDirector

-- The order of play (the content solver's plan) and the step being played,
-- set by the walkthrough; failures name the step.
W.plan = nil
W.step = nil

-- "L01 #5 ZOM1 ladder_dragon step 1", or "" outside a step (a stretch of
-- play that is no step of the plan gives its own `name`).
function W.where()
  local step = W.step
  if not step then return "" end
  if step.name then return step.name end
  return string.format("%s #%s %s %s %s", step.location or "?", tostring(step.index or "?"), step.piece,
    tostring(step.id or ""), step.does)
end

-- fail() with the step's name in front.
function W.fail(message)
  local where = W.where()
  fail(where == "" and message or (where .. ": " .. message))
end

---------------------------------------------------------------------------
-- The decisive input: the last click, drop or drag a step sends before its
-- piece has what the step asks (its card, its close button and the walk to
-- it come after or before). A kind module marks it with W.decisive() once
-- that input is out; the walkthrough notes the step in which the game took
-- it, which a quit then tells apart from the steps still to play.

-- The step in which the game took the last press, release or key, and its
-- number among the inputs sent (W.inputsSent).
W.lastInput = nil
W.lastInputNumber = nil
-- The decisive input of the step under way, once marked.
W.decisiveFrame = nil
-- The last step marked, for a step that is done by an earlier one's input.
W.lastDecisive = nil

-- The watch over the saves a quit would leave (tests/e2e/walk/saves.lua),
-- set by the walkthrough while a step is under way: it is told of every
-- input before it goes out, of inputs that take something that lands
-- later, and of the landing.
W.watcher = nil
local function tell(what, ...)
  if W.watcher then W.watcher[what](...) end
end

-- The inputs the walk has sent, moves included.
W.inputsSent = 0

for _, name in ipairs({ "move", "press", "release", "key", "doubleClick", "clicksInOneStep" }) do
  local send = getfenv(1)[name]
  getfenv(1)[name] = function(...)
    W.inputsSent = W.inputsSent + 1
    tell("beforeInput", W.inputsSent, name)
    send(...)
    -- The game replays an event in the step after it was pushed: now.
    if name ~= "move" then W.lastInput, W.lastInputNumber = steps(), W.inputsSent end
  end
end

-- The inputs sent after the count `since` took something that flies or
-- lands before it is in place (a part on its way to its slot, a catcher's
-- bounce, an item used on what takes it, a piece's opening): until it lands
-- (W.landed, W.finished), or for at most `frames` after the game took
-- them, a quit may leave the game before them.
function W.takes(since, frames) tell("mark", since, "takes", frames) end

-- What the inputs took has landed.
function W.landed() tell("landed", steps()) end

-- A piece's opening takes what it starts (the tutorial's tour of it) for
-- at most this long after the game took the click (frames: its fade and
-- the tour's start take less than a second).
W.OPENING_FRAMES = 90

-- Closing a result's card and skipping the story it plays only carry out
-- what the save kept pending: the inputs sent for it end where the game
-- before them, settled, stood.
for _, name in ipairs({ "closeResult", "skipCutscene" }) do
  local close = getfenv(1)[name]
  getfenv(1)[name] = function(...)
    local sent = W.inputsSent
    close(...)
    tell("mark", sent, "settles")
  end
end

-- The input sent last is the step's decisive one; `frame` gives an earlier
-- step's (a piece that an earlier step already finished). The watch holds
-- the save the next input meets against the step's end.
function W.decisive(frame)
  W.decisiveFrame = frame or W.lastInput
  W.lastDecisive = W.decisiveFrame
  if frame then
    W.undecided(string.format("an earlier step's input, at frame %d, did what it asks", frame))
  elseif W.lastInputNumber then
    tell("decisive", W.lastInputNumber)
  end
end

-- Another step goes on in the watch of the one before (the steps the ending
-- plays by itself): its decisive input is its own.
function W.nextStep() tell("nextStep", W.where()) end

-- A step that plays inputs yet has no decisive input of its own says why
-- (the walk's record keeps it); the watch fails a step that does neither.
W.undecidedWhy = nil
function W.undecided(why)
  W.undecidedWhy = why
  tell("undecided", why)
end

-- The step has what it asks, as far as a quit may take it away: a part in
-- its slot, a catcher's bounce over (the two that count only then).
W.finishedFrame = nil
function W.finished()
  W.finishedFrame = steps()
  tell("landed", W.finishedFrame)
end

---------------------------------------------------------------------------
-- The message trace.

function W.mark() return #messages() end

-- The first record of that type sent after `mark`, whose payload's `field`
-- equals `value` when a field is given.
function W.sentSince(mark, messageType, field, value)
  local trace = messages()
  for i = mark + 1, #trace do
    local record = trace[i]
    if record.type == messageType then
      if field == nil then return record end
      local payload = record.message
      if type(payload) == "table" and payload[field] == value then return record end
      -- A field id may come alone ("activate_HST" of a result action).
      if field == "id" and payload == value then return record end
    end
  end
  return nil
end

---------------------------------------------------------------------------
-- Where the game stands.

-- The id of the current play scene ("L01_S02"), or nil in the menu or
-- between scenes.
local function currentSceneID()
  local scene = director.scene
  if not scene or scene == director.sceneMenu then return nil end
  for id, candidate in pairs(director.scenes) do
    if candidate == scene then return id end
  end
  return nil
end

-- The scene's layout that is open over it (a close-up, a mini-game, a
-- hidden-object game, the cooking board), or nil.
local function openLayout(scene)
  for _, name in ipairs(scene.layoutsNames) do
    local layout = scene.layouts[name]
    if layout ~= Diary and type(layout) == "table" and layout.isOpened then return layout end
  end
  return nil
end

-- The current scene's id, or the open close-up's (mini-game's ...) own id.
function W.sceneID()
  local scene = director.scene
  if not scene then return nil end
  local open = openLayout(scene)
  if open then return open.gameID or open.id end
  return currentSceneID()
end

-- The play scene's id whatever is open over it.
W.currentScene = currentSceneID

-- True when a play scene is current and the player could click anything:
-- the pointer free, nothing carried, no book, scroll, card, close-up,
-- collector or moving inventory, hotspots and panel not locked.
function W.settled()
  local scene = director.scene
  if not scene or scene == director.sceneMenu or director.pointerLock then return false end
  if Cursor.item or Cursor.isBusy or Cursor.isFrozen then return false end
  if Diary.isOpened or CPN.lScroll.isOpened or CPN.lScroll.isBusy or CPN.lInventory.isBusy then return false end
  if PopUps.popUp:getVisible() then return false end
  if openLayout(scene) then return false end
  -- A story effect locks the hotspots and the panel, whatever the pointer.
  local hotspots = scene.layouts.hotspots
  if (hotspots and not hotspots.layer:getMouseEnabled()) or not CPN.lButtons.buttons.Menu.isEnabled then return false end
  local collectors = scene.layouts.collectors
  if collectors and (collectors:openedCollector() or collectors:isBusy()) then return false end
  return true
end

-- The travel map between two locations, shot once its route is drawn:
-- whoever waits while it shows takes its picture. True once taken.
local mapShot = false
function W.watchTravelMap()
  if not mapShot and find("LDR_LOC__Bg") and #KVFLocationLoader.dots >= 100 then
    mapShot = true
    W.shot("travel_map_" .. tostring(KVFLocationLoader.destination))
  end
  return mapShot
end

-- Waits until the game has been settled for 0.6 s (a story effect that a
-- closed book's route starts 0.5 s later is waited for too).
function W.waitSettled(what, timeout)
  local since
  waitUntil(function()
    W.watchTravelMap()
    if not W.settled() then
      since = nil
      return false
    end
    since = since or gameTime()
    return gameTime() - since >= 0.6
  end, timeout or 40, (what or "the game") .. " to settle" .. (W.step and (" (" .. W.where() .. ")") or ""))
end

---------------------------------------------------------------------------
-- Where to click.

-- The layers drawn now, topmost first.
local function drawnLayers()
  local layers = {}
  local function walk(entry)
    if type(entry) == "table" then
      for i = #entry, 1, -1 do walk(entry[i]) end
    elseif entry then
      layers[#layers + 1] = entry
    end
  end
  walk(KAMOGfxDevice.getFrameBuffer():getRenderTable())
  return layers
end

local function hits(prop, x, y)
  if prop.isInside then return prop:isInside(x, y) end
  return prop:inside(x, y)
end

local function owns(layer, sprite)
  for _, child in ipairs(layer.children or {}) do
    if child == sprite then return true end
  end
  return false
end

-- True when a click at (x, y) would be taken by something drawn above the
-- sprite (a mouse-enabled child that consumes the event).
local function covered(sprite, x, y, layers)
  for _, layer in ipairs(layers) do
    local own = owns(layer, sprite)
    if layer.getMouseEnabled and layer:getMouseEnabled() and layer:getVisible() then
      for _, child in ipairs(layer.children or {}) do
        if child ~= sprite and child.getMouseEnabled and child:getMouseEnabled() and child:getVisible()
          and child:getConsumesEvent() and (not own or child:getPriority() > sprite:getPriority())
          and hits(child, x, y) then
          return true
        end
      end
    end
    if own then return false end
  end
  return false
end

-- The centre of a prop as drawn (model to world).
local function centreOf(sprite)
  if sprite.getWidth then return sprite:modelToWorld(sprite:getWidth() / 2, sprite:getHeight() / 2) end
  local xMin, yMin, _, xMax, yMax = sprite:getWorldBounds()
  return (xMin + xMax) / 2, (yMin + yMax) / 2
end

-- A point where a click reaches the sprite: its centre when that hits it
-- and nothing above takes it, else the free point of its shape nearest the
-- centre. Fails when the whole sprite is covered.
function W.freePoint(sprite)
  local layers = drawnLayers()
  local cx, cy = centreOf(sprite)
  if hits(sprite, cx, cy) and not covered(sprite, cx, cy, layers) then return cx, cy end
  local xMin, yMin, _, xMax, yMax = sprite:getWorldBounds()
  local stepX, stepY = math.max((xMax - xMin) / 24, 2), math.max((yMax - yMin) / 24, 2)
  local bestX, bestY, best
  for y = yMin + stepY / 2, yMax, stepY do
    for x = xMin + stepX / 2, xMax, stepX do
      local d = (x - cx) ^ 2 + (y - cy) ^ 2
      if (not best or d < best) and hits(sprite, x, y) and not covered(sprite, x, y, layers) then
        bestX, bestY, best = x, y, d
      end
    end
  end
  if not best then W.fail("no point of " .. tostring(sprite.id) .. " can be clicked") end
  return bestX, bestY
end

-- Clicks the sprite where a click reaches it.
function W.clickSprite(sprite)
  local x, y = W.freePoint(sprite)
  click(x, y)
  return x, y
end

-- A press at the first point, moves in `steps` (default 8) to the second,
-- and a release there.
function W.drag(fromX, fromY, toX, toY, steps)
  steps = steps or 8
  move(fromX, fromY)
  press()
  for n = 1, steps do move(fromX + (toX - fromX) * n / steps, fromY + (toY - fromY) * n / steps) end
  release()
end

-- The current scene's hotspot field, when it is switched on.
function W.hotspot(fieldID)
  local scene = director.scene
  local hotspots = scene and scene.layouts.hotspots
  local field = hotspots and hotspots.hotspots[fieldID]
  if field and hotspots.activeFields[fieldID] and field:getMouseEnabled() then return field end
  return nil
end

-- The current scene's field, switched on by its message where the story has
-- not done it yet (for drivers that test a piece, not the way to it).
function W.fieldOn(fieldID)
  if not director.scene.layouts.hotspots.activeFields[fieldID] then
    KVFMessages:sendMessage("activate_HST", director, { id = fieldID })
    waitUntil(function() return W.hotspot(fieldID) ~= nil end, 3, fieldID .. " to switch on")
  end
  return W.hotspot(fieldID)
end

-- A finished piece of the current scene stays shut: its hotspot switched on
-- again (as a first opening or a result that comes late does) stays off,
-- and an open message for it (as a click queued before it finished sends)
-- opens nothing.
function W.checkStaysShut(fieldID, piece)
  W.waitSettled("the game before switching " .. fieldID .. " on again")
  local hotspots = director.scene.layouts.hotspots
  local mark = W.mark()
  KVFMessages:sendMessage("activate_HST", director, { id = fieldID }, true)
  local field = hotspots.hotspots[fieldID]
  check(hotspots.activeFields[fieldID] ~= true and not field:getMouseEnabled(),
    fieldID .. " is switched on again after its piece finished")
  local _, messageType, target = KVFHotspots.parseField(fieldID)
  KVFMessages:sendMessage(messageType, director, { targetID = target })
  wait(0.5)
  local locked = W.sentSince(mark, "HST_full_lock") or W.sentSince(mark, "HST_lock_click")
    or W.sentSince(mark, "HST_lock_click_for_HOG")
  check(not locked and not (piece and piece.isOpened), fieldID .. " opened its finished piece again")
end

-- The close-ups of the location that switch something on the first time
-- they open ({scene, n}), by the test matches(sceneID, messageType, payload)
-- over their first-run messages.
local function openers(matches)
  local sceneIDs = {}
  for sceneID in pairs(director.scenes) do
    if sceneID ~= "MNU" then sceneIDs[#sceneIDs + 1] = sceneID end
  end
  table.sort(sceneIDs)
  local found = {}
  for _, sceneID in ipairs(sceneIDs) do
    for n = 1, 5 do
      local zoom = director.scenes[sceneID].layouts["ZOM" .. n]
      for _, message in ipairs(zoom and zoom.firstRun and zoom.firstRunMessages or {}) do
        if type(message[2]) == "table" and matches(sceneID, message[1], message[2]) then
          found[#found + 1] = { scene = sceneID, n = n }
          break
        end
      end
    end
  end
  return found
end

-- Looks into each such close-up (opened by its hotspot, closed by its
-- button) until on() holds, then walks back to the scene it started in.
local function lookInto(list, on)
  local back = currentSceneID()
  for _, opener in ipairs(list) do
    if on() then break end
    if currentSceneID() ~= opener.scene then W.gotoScene(opener.scene) end
    local zoom = director.scene.layouts["ZOM" .. opener.n]
    W.clickHotspot("open_ZOM__" .. opener.n)
    waitUntil(function() return zoom.isOpened and zoom.closeBtn.isEnabled and not director.pointerLock end, 5,
      "the close-up " .. zoom.gameID .. " to open")
    clickOn(zoom.id .. "__close")
    W.waitSettled("the close-up " .. zoom.gameID .. " to close")
  end
  if currentSceneID() ~= back then W.gotoScene(back) end
end

-- A field that is off may be switched on by looking into a close-up first
-- (the bridge's gap shows the dragon that holds the ladder).
function W.switchOn(fieldID)
  local here = currentSceneID()
  lookInto(openers(function(sceneID, messageType, payload)
    return (messageType == "activate_HST" and sceneID == here and payload.id == fieldID)
      or (messageType == "activate_scene_HST" and payload.sceneID == here and payload.id == fieldID)
  end), function() return W.hotspot(fieldID) ~= nil end)
end

-- The scene's catcher (piece "CATn") as the catchers layout keeps it, or nil.
function W.catcher(sceneID, piece)
  local scene = director.scenes[sceneID]
  local catchers = scene and scene.layouts.catchers
  return catchers and catchers.items[piece]
end

-- A catcher that cannot be taken yet may be switched on by looking into a
-- close-up first (the broken herbarium shows the hammer).
function W.switchOnCatcher(sceneID, piece)
  local function on()
    local entry = W.catcher(sceneID, piece)
    return entry ~= nil and entry.active and entry.visible
  end
  if on() then return end
  lookInto(openers(function(from, messageType, payload)
    return (messageType == "activate_CAT" and from == sceneID and payload.id == piece)
      or (messageType == "activate_scene_CAT" and payload.sceneID == sceneID and payload.id == piece)
  end), on)
end

-- Clicks the current scene's hotspot field (the way into a piece, a way
-- out); fails when it is not switched on.
function W.clickHotspot(fieldID)
  if not W.hotspot(fieldID) then W.switchOn(fieldID) end
  local field = W.hotspot(fieldID)
  if not field then W.fail("the hotspot " .. fieldID .. " of " .. tostring(currentSceneID()) .. " is not on") end
  local x, y = W.freePoint(field)
  -- Hovering first, as a hand does: the field shows its cursor.
  move(x, y)
  local sent = W.inputsSent
  x, y = W.clickSprite(field)
  -- A piece opens with a fade, and what its opening starts (the tutorial's
  -- tour of it) comes once it is open.
  local _, messageType = KVFHotspots.parseField(fieldID)
  if string.find(messageType or "", "^open_") then W.takes(sent, W.OPENING_FRAMES) end
  return x, y
end

---------------------------------------------------------------------------
-- Screenshots: one strip, numbered across the processes of a chain.
--
-- KVF_WALK_SHOTS names the strip's folder (its ".count" file carries the
-- number on to the next process); without it the shots go to the driver's
-- own out folder.

local shotDir = os.getenv("KVF_WALK_SHOTS")
local shotCount = 0
if shotDir then
  local counter = io.open(shotDir .. "/.count")
  if counter then
    shotCount = tonumber(counter:read("*l") or "") or 0
    counter:close()
  end
end

function W.shot(name)
  shotCount = shotCount + 1
  local file = string.format("%03d_%s", shotCount, string.gsub(name, "[^%w_%-]", "_"))
  local path = screenshot(file, shotDir)
  if shotDir then
    local counter = assert(io.open(shotDir .. "/.count", "w"))
    counter:write(shotCount, "\n")
    counter:close()
  end
  return path
end

---------------------------------------------------------------------------
-- Scenes: the way through the location's hotspots.

-- The scenes a scene's switched-on ways lead to: {sceneID = fieldID}.
local function waysOut(sceneID)
  local ways = {}
  local scene = director.scenes[sceneID]
  local hotspots = scene and scene.layouts.hotspots
  if not hotspots then return ways end
  local location = string.sub(sceneID, 1, 3)
  for _, fieldID in ipairs(hotspots.hstOrder) do
    local _, messageType, target = KVFHotspots.parseField(fieldID)
    if messageType == "goto_scene" and target and hotspots.activeFields[fieldID] then
      ways[location .. "_" .. target] = ways[location .. "_" .. target] or fieldID
    end
  end
  return ways
end

-- The first way (field id) of the shortest walk from one scene to another.
local function firstWay(from, to)
  local cameBy, queue, head = { [from] = false }, { from }, 1
  while queue[head] do
    local sceneID = queue[head]
    head = head + 1
    for next, fieldID in pairs(waysOut(sceneID)) do
      if cameBy[next] == nil then
        cameBy[next] = { from = sceneID, field = fieldID }
        if next == to then
          local hop = next
          while cameBy[hop].from ~= from do hop = cameBy[hop].from end
          return cameBy[hop].field, hop
        end
        queue[#queue + 1] = next
      end
    end
  end
  return nil
end

-- Called with each scene id the walk arrives in (the walkthrough marks its
-- progress there).
W.onScene = nil
local entered = {}

-- Walks to the scene through its hotspots, one scene change at a time.
function W.gotoScene(target)
  W.waitSettled("the game before walking to " .. target)
  while currentSceneID() ~= target do
    local from = currentSceneID()
    local fieldID, hop = firstWay(from, target)
    if not fieldID then
      local open = {}
      for sceneID, way in pairs(waysOut(from)) do open[#open + 1] = way .. " -> " .. sceneID end
      table.sort(open)
      W.fail(string.format("no way from %s to %s (ways open here: %s)", tostring(from), target,
        #open > 0 and table.concat(open, ", ") or "none"))
    end
    W.clickHotspot(fieldID)
    waitUntil(function() return currentSceneID() == hop end, 5, "the change to " .. hop)
    W.waitSettled(hop)
    if not entered[hop] then
      entered[hop] = true
      W.shot(hop)
    end
    if W.onScene then W.onScene(hop) end
  end
end

---------------------------------------------------------------------------
-- The inventory. It shows seven slots and has no arrows: an item past the
-- seventh cannot be reached until one before it is used.

-- The inventory's sprite of the item ("CPN_INV__x"), or nil when it is not
-- carried; fails when it lies past the slots shown.
function W.inventoryItem(itemID)
  local inventory = CPN.lInventory
  for n, item in ipairs(inventory.items) do
    if item.id == itemID then
      if n > inventory.noItems then
        W.fail(string.format("%s lies in slot %d, past the %d shown", itemID, n, inventory.noItems))
      end
      return item
    end
  end
  return nil
end

local function handsFree()
  return not director.pointerLock and not Cursor.isBusy and not Cursor.item and not CPN.lInventory.isBusy
end

-- Takes the item from the inventory (a click puts it on the cursor) and
-- drops it with a click on (x, y), or on a sprite given in place of x;
-- waits until the answer has settled. True when the target took it.
function W.useItem(itemID, x, y)
  waitUntil(handsFree, 5, "free hands to take " .. itemID)
  local item = W.inventoryItem(itemID)
  if not item then W.fail(itemID .. " is not in the inventory") end
  W.clickSprite(item)
  waitUntil(function() return Cursor.item == item and not Cursor.isBusy and not director.pointerLock end, 3,
    "the cursor to take " .. itemID)
  if type(x) ~= "number" then x, y = W.freePoint(x) end
  local mark, sent = W.mark(), W.inputsSent
  move(x, y)
  click(x, y)
  W.takes(sent)
  waitUntil(function()
    return W.sentSince(mark, "csr_remove_item") or W.sentSince(mark, "csr_item_returned")
      or (Cursor.item == nil and not Cursor.isBusy)
  end, 5, "an answer to " .. itemID)
  local accepted = W.sentSince(mark, "csr_remove_item") ~= nil
  waitUntil(function() return not Cursor.item and not Cursor.isBusy and not CPN.lInventory.isBusy end, 5,
    "the cursor to be free after " .. itemID)
  -- Taken or sent back, the item is where it ends.
  W.landed()
  return accepted
end

return W
