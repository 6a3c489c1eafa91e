-- The walkthrough's mini-game steps (plan pieces "MNG:<game id>"): each game
-- opened from its hotspot, its lock opened with the plan's item, then solved
-- by clicks and drags, or, for one game a location, finished by its skip
-- button once the countdown has run out. Loaded into the driver's
-- environment with the walkthrough's common helpers:
--   local M = setfenv(assert(loadfile(dir .. "minigames.lua")), getfenv(1))(W)
-- The solvers below read a board only to find where to click; the older
-- mini-game drivers (tests/e2e/minigames*.lua) load this file for them too,
-- without W.
local W = ...
local M = {}
local director = KVFDirector

local function free() return not director.pointerLock end

---------------------------------------------------------------------------
-- Pointing.

local function centreOf(sprite) return sprite:modelToWorld(sprite:getWidth() / 2, sprite:getHeight() / 2) end

-- Clicks the middle of a sprite as drawn (its own transform and its parent's).
function M.clickCentre(sprite) click(centreOf(sprite)) end

-- A press, two moves and a release.
function M.drag(fromX, fromY, toX, toY)
  move(fromX, fromY)
  press()
  move((fromX + toX) / 2, (fromY + toY) / 2)
  move(toX, toY)
  release()
end

-- Drags a sprite from its location onto the target's; unless it is the
-- last of a board, waits for the pointer the drop locked.
function M.dragSprite(sprite, target, last)
  local x, y = sprite:getLoc()
  M.drag(x, y, target:getLoc())
  if not last then waitUntil(free, 5, "the pointer after dropping " .. tostring(sprite.id)) end
end

-- A point of the sprite that no armed sprite of the list drawn above it covers.
function M.pointOn(sprite, others)
  local x0, y0, _, x1, y1 = sprite:getWorldBounds()
  for y = y0 + 4, y1 - 4, 6 do
    for x = x0 + 4, x1 - 4, 6 do
      local open = sprite:isInside(x, y)
      for _, other in ipairs(others) do
        if open and other ~= sprite and other:getMouseEnabled() and other:getVisible()
          and other:getPriority() >= sprite:getPriority() and other:isInside(x, y) then
          open = false
        end
      end
      if open then return x, y end
    end
  end
  error("no free point on " .. tostring(sprite.id), 2)
end

---------------------------------------------------------------------------
-- The skip button.

-- Waits out the countdown that started at `started` (game time), checks
-- that skip stays disabled until 150 s have passed and comes on then, and
-- skips: the game finishes through its result actions and switches its
-- hotspot off. Returns the trace's length before the skip.
function M.skipAfterCountdown(game, started)
  waitUntil(function() return gameTime() - started >= 149.9 end, 151, "nearly 150 s of " .. game.gameID)
  check(not game.skipBtn.isEnabled, "the skip of " .. game.gameID .. " is disabled before 150 s")
  waitUntil(function() return game.skipBtn.isEnabled end, 1, "the skip button of " .. game.gameID)
  local mark = #messages()
  click(game.skipBtn:getLoc())
  -- The steering wheel's finale alone takes up to half a minute.
  waitUntil(function() return game.isFinished and not game:hasUnrunResults() end, 40, "the skipped " .. game.gameID)
  local trace = messages()
  local switchedOff = false
  for i = mark + 1, #trace do
    local payload = trace[i].message
    switchedOff = switchedOff or (trace[i].type == "deactivate_HST" and type(payload) == "table"
      and payload.id == "open_MNG__" .. game.gameID)
  end
  check(switchedOff, "the skipped " .. game.gameID .. "'s hotspot goes")
  return mark
end

---------------------------------------------------------------------------
-- Solvers: each does, on an open and unlocked board, the input that solves
-- it, and returns right after the last of it (the game's finale then runs):
-- the walk's step marks that one as its decisive input.

local solve = {}
M.solve = solve

-- Steps: a walk through every segment left, each a neighbour of the one
-- before, starting on the inner ring.
function M.webWalk(web)
  local path, used = {}, {}
  local function visit(n)
    path[#path + 1], used[n] = n, true
    if #path == web.remaining then return true end
    for _, m in ipairs(KVFMiniGameSteps.neighbours(n)) do
      if web.segments[m] and web.segments[m]:getVisible() and not used[m] and visit(m) then return true end
    end
    path[#path], used[n] = nil, nil
    return false
  end
  for n = 1, KVFMiniGameSteps.spokes do
    if web.segments[n] and visit(n) then return path end
  end
  error("no walk through the web of " .. tostring(web.id), 2)
end

function solve.steps(web)
  for _, n in ipairs(M.webWalk(web)) do M.clickCentre(web.segments[n]) end
end

-- Medallions: the tiles to click so that every tile shows its good face,
-- a linear system over GF(2) (a click flips a tile and its neighbours).
function M.tileClicks(tiles)
  local count, columns = #tiles.tiles, tiles.columns
  local rows = {}
  for t = 1, count do
    local row = { rhs = 1 - tiles.states[t] }
    for n = 1, count do
      for _, m in ipairs(KVFMiniGameMedallions.flipsOf(n, columns, count)) do
        if m == t then row[n] = true end
      end
    end
    rows[t] = row
  end
  local pivots, r = {}, 1
  for col = 1, count do
    local p
    for i = r, count do
      if rows[i][col] then
        p = i
        break
      end
    end
    if p then
      rows[r], rows[p] = rows[p], rows[r]
      for i = 1, count do
        if i ~= r and rows[i][col] then
          for n = 1, count do rows[i][n] = (rows[i][n] or false) ~= (rows[r][n] or false) end
          rows[i].rhs = (rows[i].rhs + rows[r].rhs) % 2
        end
      end
      pivots[r], r = col, r + 1
    end
  end
  for i = r, count do check(rows[i].rhs == 0, "the pattern of " .. tiles.id .. " can be solved") end
  local clicks = {}
  for i, col in pairs(pivots) do
    if rows[i].rhs == 1 then clicks[#clicks + 1] = col end
  end
  table.sort(clicks)
  return clicks
end

-- Clicks the face tile n shows and lets its flip run.
function M.clickTile(tiles, n)
  M.clickCentre(tiles.tiles[n][tiles.states[n] == 1 and "good" or "evil"])
  wait(0.2)
end

function solve.medallions(tiles)
  for _, n in ipairs(M.tileClicks(tiles)) do M.clickTile(tiles, n) end
end

-- Pairs: the names of the pairs, and a click on one item of a pair.
function M.pairNames(game)
  local names = {}
  for _, each in ipairs(game.items) do
    local itemName, gender = KVFMiniGamePairs.partsOf(each.id)
    if gender == "f" then names[#names + 1] = itemName end
  end
  return names
end

function M.pairItem(game, id)
  for _, each in ipairs(game.items) do
    if each.id == id then return each end
  end
end

function M.pickPair(game, name, gender)
  click(M.pointOn(M.pairItem(game, "pair_" .. name .. "_" .. gender), game.items))
  wait(0.2)
end

-- Every pair matched; then, except on the ship, where the game ends by
-- itself, the odd item left over.
function solve.pairs(game)
  local names = M.pairNames(game)
  for n, name in ipairs(names) do
    M.pickPair(game, name, "f")
    M.pickPair(game, name, "m")
    if n < #names then waitUntil(free, 3, "the " .. name .. " pair") end
  end
  if not string.find(game.id, "^L02_S01") then
    waitUntil(free, 3, "the last pair")
    M.clickCentre(game.single)
  end
end

-- Differences: a click on a difference, on the side that shows it or, with
-- `hidden`, on the other, where only the mirror image's spot is.
function M.findDifference(book, pair, hidden)
  local copies = {}
  for _, each in ipairs(book.diffs) do
    copies[#copies + 1], copies[#copies + 2] = each.left, each.right
  end
  local side = hidden and (pair.shownOn == "left" and "right" or "left") or pair.shownOn
  click(M.pointOn(pair[side], copies))
end

function solve.differences(book)
  -- The sides open before the differences take clicks.
  waitUntil(function() return book.diffs[1].left:getMouseEnabled() end, 3, "the book's pages to open")
  for _, pair in ipairs(book.diffs) do
    if not pair.found then M.findDifference(book, pair) end
  end
end

-- Melody: hanging a bell on its slot, from a point that no bell above it covers.
function M.hangBell(bells, bell)
  local bx, by = bell:getLoc()
  local x, y = M.pointOn(bell, bells.bells)
  local slot = bells.slots[bell.number]
  M.drag(x, y, slot.x + x - bx, slot.y + y - by)
  wait(0.4)
end

-- Loose bells may lie in a pile: hangs one that nothing covers.
function M.hangAny(bells)
  for _, bell in ipairs(bells.bells) do
    if not bells.filled[bell.number] and pcall(M.pointOn, bell, bells.bells) then
      M.hangBell(bells, bell)
      return bell
    end
  end
  error("every loose bell of " .. tostring(bells.id) .. " is covered", 2)
end

-- Waits until the melody has been played to the player and the bells take clicks.
function M.listen(bells)
  waitUntil(function() return free() and #bells.clicks == 0 and not bells.player:isBusy() end, 20, "the melody")
end

-- Clicks the bells of the numbers in turn.
function M.answer(bells, notes)
  for _, n in ipairs(notes) do
    for _, bell in ipairs(bells.bells) do
      if bell.number == n then M.clickCentre(bell) end
    end
    wait(0.1)
  end
end

-- With holdLast, the last note of the last round is left for the caller.
function solve.melody(bells, holdLast)
  while bells.phase == 1 do
    local loose = false
    for _, bell in ipairs(bells.bells) do loose = loose or not bells.filled[bell.number] end
    if not loose then break end
    M.hangAny(bells)
  end
  waitUntil(function() return bells.phase == 2 end, 3, "the bells' second phase")
  for length = bells.length, #bells.sequence do
    M.listen(bells)
    local notes = {}
    for i = 1, length do notes[i] = bells.sequence[i] end
    if holdLast and length == #bells.sequence then notes[#notes] = nil end
    M.answer(bells, notes)
  end
end

-- Mensa: every piece dragged onto its slot.
function solve.mensa(game)
  for n = 1, #game.puzzle do M.dragSprite(game.puzzle[n], game.slots["slot_" .. n], n == #game.puzzle) end
end

-- Puzzle glue: glue on every spot, then every piece dropped on its own.
function M.glueSpotOf(glue, piece) return glue.glueHeaps[string.match(piece.id, "%d+$")] end

local function underPiece(glue, x, y)
  for _, piece in ipairs(glue.puzzle) do
    local x0, y0, _, x1, y1 = piece:getWorldBounds()
    if x >= x0 and x <= x1 and y >= y0 and y <= y1 then return true end
  end
end

local function rectOf(sprite)
  local x0, y0, _, x1, y1 = sprite:getWorldBounds()
  return { x0, y0, x1, y1 }
end

local function overlap(a, b) return a[1] < b[3] and b[1] < a[3] and a[2] < b[4] and b[2] < a[4] end

-- The pieces start at random places and may lie over the pot or a glue
-- spot: such loose pieces are dragged to places clear of both first (the
-- pieces that cover one whole go aside before it).
function M.clearGlueBoard(glue)
  local keep = { rectOf(glue.glue) }
  for _, piece in ipairs(glue.puzzle) do keep[#keep + 1] = rectOf(M.glueSpotOf(glue, piece)) end
  local function clear(rect)
    for _, kept in ipairs(keep) do
      if overlap(rect, kept) then return false end
    end
    return true
  end
  local d = glue.frameDims
  local function moveAside(piece)
    local rect = rectOf(piece)
    local w, h = rect[3] - rect[1], rect[4] - rect[2]
    local tx, ty
    for y = d.ULY + h / 2 + 4, d.BRY - h / 2 - 4, 12 do
      for x = d.ULX + w / 2 + 4, d.BRX - w / 2 - 4, 12 do
        if not tx and clear({ x - w / 2, y - h / 2, x + w / 2, y + h / 2 }) then tx, ty = x, y end
      end
    end
    if not tx then fail("no clear place on the board of " .. tostring(glue.id) .. " for " .. piece.id) end
    local found, px, py = pcall(M.pointOn, piece, glue.puzzle)
    if not found then
      for _, other in ipairs(glue.puzzle) do
        if other ~= piece and glue.activeSlots[other.id] and other:getMouseEnabled()
          and other:getPriority() >= piece:getPriority() and overlap(rectOf(other), rect) then
          moveAside(other)
        end
      end
      px, py = M.pointOn(piece, glue.puzzle)
    end
    local cx, cy = (rect[1] + rect[3]) / 2, (rect[2] + rect[4]) / 2
    M.drag(px, py, tx + px - cx, ty + py - cy)
    waitUntil(free, 2, "the pointer after moving " .. piece.id .. " aside")
    keep[#keep + 1] = rectOf(piece)
  end
  for _, piece in ipairs(glue.puzzle) do
    if glue.activeSlots[piece.id] and not clear(rectOf(piece)) then moveAside(piece) end
  end
end

-- Clicks the pot where no piece lies over it (moving pieces off it first
-- when they cover it whole).
function M.clickPot(glue)
  for _ = 1, 2 do
    local x0, y0, _, x1, y1 = glue.glue:getWorldBounds()
    for y = y0 + 5, y1 - 5, 10 do
      for x = x0 + 5, x1 - 5, 10 do
        if not underPiece(glue, x, y) then return click(x, y) end
      end
    end
    M.clearGlueBoard(glue)
  end
  fail("the glue pot of " .. tostring(glue.id) .. " is covered")
end

function M.glueSpot(glue, piece)
  M.clickPot(glue)
  click(M.glueSpotOf(glue, piece):getLoc())
end

-- Presses the topmost loose piece and drops whichever piece took the press
-- at (x, y), or on its own spot; returns that piece.
function M.dropPiece(glue, x, y)
  local top
  for _, piece in ipairs(glue.puzzle) do
    if glue.activeSlots[piece.id] and (not top or piece:getPriority() > top:getPriority()) then top = piece end
  end
  local px, py = top:getLoc()
  move(px, py)
  press()
  local piece = check(glue.dragged, "a press on a loose piece grabs it")
  if not x then x, y = M.glueSpotOf(glue, piece):getLoc() end
  move(x, y)
  release()
  return piece
end

function solve.puzzleGlue(glue)
  M.clearGlueBoard(glue)
  for _, piece in ipairs(glue.puzzle) do M.glueSpot(glue, piece) end
  for n = 1, #glue.puzzle do
    M.dropPiece(glue)
    if n < #glue.puzzle then waitUntil(free, 2, "the pointer after a drop") end
  end
end

-- Concentric: a point on a circle about the rings' centre where only this
-- ring takes the press, and a turn by delta degrees with the pointer.
function M.ringPoint(rings, ring, radius)
  local x0, y0 = ring:getLoc()
  for step = 0, 71 do
    local a = math.rad(step * 5)
    local x, y = x0 + radius * math.sin(a), y0 - radius * math.cos(a)
    local alone = ring:isInside(x, y)
    for _, other in ipairs(rings.puzzle) do
      if other ~= ring and other:getVisible() and other:isInside(x, y) then alone = false end
    end
    if alone then return x, y end
  end
  fail("no point of " .. tostring(ring.id) .. " alone at radius " .. radius)
end

function M.turnRing(rings, ring, delta)
  local x0, y0 = ring:getLoc()
  local radius = ring:getWidth() / 2 - 12
  local x, y = M.ringPoint(rings, ring, radius)
  move(x, y)
  press()
  local start = KVFMiniGameConcentric.pointerAngle(x0, y0, x, y)
  for part = 1, 3 do
    local a = math.rad(start + delta * part / 3)
    move(x0 + radius * math.sin(a), y0 - radius * math.cos(a))
  end
  release()
end

function solve.concentric(rings)
  for n, ring in ipairs(rings.puzzle) do
    -- Half a degree off upright snaps.
    M.turnRing(rings, ring, 0.5 - ring:getRot())
    if n < #rings.puzzle then
      waitUntil(function() return not ring:getVisible() end, 3, "the upright ring to fade")
    end
  end
end

-- MensaRot: switch d clicked until its position shows its own symbol
-- (never more than a turn of the cycle), and the knob turned by delta degrees.
function M.setSymbol(wheel, d)
  for _ = 1, 8 do
    if wheel.symbols[2 * d].shows == 2 * d then return end
    M.clickCentre(wheel.switches[d])
    waitUntil(function() return free() or wheel.phase == 2 or not wheel.switches[1].isEnabled end, 2, "the switch's symbol")
    check(wheel.indexToNumber[wheel.symbols[2 * d].shows] ~= 2, "no switch shows the number 2")
  end
  check(wheel.symbols[2 * d].shows == 2 * d, "eight clicks bring every symbol round")
end

function M.turnKnob(wheel, delta)
  local x0, y0 = wheel.knob:getLoc()
  local radius = 160
  move(x0, y0 - radius)
  press()
  for part = 1, 3 do
    local a = math.rad(delta * part / 3)
    move(x0 + radius * math.sin(a), y0 - radius * math.cos(a))
  end
  release()
end

function solve.mensaRot(wheel)
  for d = 1, 4 do M.setSymbol(wheel, d) end
  waitUntil(function() return wheel.phase == 2 and free() end, 5, "the knob's phase")
  M.turnKnob(wheel, 0.5 - wheel.knob:getRot())
end

-- Catching games: the pointer follows the object in flight nearest the end
-- of its way (the lowest falling one, the dragon furthest right) until the
-- last catch; the step of its last move comes back. No move goes once the
-- game is won: the last one would come after the catch.
local function catchAll(game, lead)
  local lastMove
  waitUntil(function()
    if game.isSolving then return true end
    local best
    for _, object in ipairs(game.objects) do
      if object.inFlight and (not best or lead(object) > lead(best)) then best = object end
    end
    local cx, cy = game.catcher:getLoc()
    if best then
      local x, y = best:getLoc()
      if game.kind.vertical then move(cx + 5, y) else move(x, cy) end
      lastMove = steps()
    else
      nextFrame()
    end
    return false
  end, 150, "the " .. game.gameID .. " to be won")
  return lastMove
end
M.catchAll = catchAll

local function falling(object) return select(2, object:getLoc()) end
local function flying(object) return (object:getLoc()) end

-- The catcher starts following the pointer a second after the opening.
local function whenCatching(lead)
  return function(game)
    waitUntil(function() return game.catcher:getMouseEnabled() end, 3, "the catcher of " .. game.gameID)
    -- The catcher follows the pointer: the move that makes the last catch is
    -- the game's decisive input (no input goes after it here).
    local frame = catchAll(game, lead)
    if frame then W.lastInput, W.lastInputNumber = frame, W.inputsSent end
  end
end
solve.catchingItems = whenCatching(falling)
solve.catchingStars = whenCatching(falling)
solve.catchingDragons = whenCatching(flying)

---------------------------------------------------------------------------
-- The walkthrough's step.

-- The one game of each location finished by its skip button, each kind of
-- board once or twice. The bells are played by their notes but in the
-- last location that has them, where the skip flies loose bells home.
-- Never a catching game: its parked catcher would win it during the countdown.
M.skipped = { L01 = "L01_S04:differences", L02 = "L02_S01:mensaRot", L03 = "L03_S03:medallions",
  L04 = "L04_S03:mensa", L05 = "L05_S02:mensa", L06 = "L06_S01:melody", L07 = "L07_S02:mensaRot" }

local function gameOf(sceneID, gameID)
  local scene = director.scenes[sceneID]
  return scene and scene.layouts["games_" .. gameID]
end

-- Another game of the scene left open (the compass close-up opens the
-- rings by itself) is closed by its close button first.
local function closeOthers(sceneID, gameID)
  local scene = director.scenes[sceneID]
  for name, layout in pairs(scene.layouts) do
    if name ~= "games_" .. gameID and string.find(name, "^games_") and layout.isOpened then
      waitUntil(free, 10, "the pointer over " .. name)
      click(layout.closeBtn:getLoc())
      waitUntil(function() return not layout.isOpened and free() end, 5, name .. " to close")
    end
  end
end

-- Whether the game is over (its hotspot goes off as it ends), or for an
-- open step has had its first opening; asked only of a game whose hotspot
-- was on when its step began.
function M.done(step)
  local game = gameOf(step.scene, step.id)
  if step.does == "open" then return not game or not game.firstRun or game.isFinished end
  local hotspots = director.scenes[step.scene] and director.scenes[step.scene].layouts.hotspots
  return not game or game.isFinished or not (hotspots and hotspots.activeFields["open_MNG__" .. step.id])
end

function M.play(step)
  local sceneID, gameID = step.scene, step.id
  local game = gameOf(sceneID, gameID) or W.fail("no mini-game " .. tostring(gameID) .. " in " .. sceneID)
  closeOthers(sceneID, gameID)
  -- An open step is decided by the click that opens the game.
  local beforeOpening = steps()
  if not game.isOpened then W.clickHotspot("open_MNG__" .. gameID) end
  -- The countdown of an open game starts as its window has opened; the
  -- tutorial's bubbles hold the pointer over its first game a while longer.
  waitUntil(function() return game.isOpened end, 5, "the " .. gameID .. " of " .. sceneID .. " to open")
  local started = gameTime()
  waitUntil(function() return free() and not (Tutorial and Tutorial.isMngSequence) end, 20,
    "the pointer over the " .. gameID .. " of " .. sceneID)
  if game.isLocked and step.does ~= "open" then
    if not step.uses then W.fail("the " .. gameID .. " is locked and the plan names no key") end
    local accepted = W.useItem(step.uses, game.lock.indicator)
    if not accepted then W.fail("the lock of " .. gameID .. " refused " .. step.uses) end
    waitUntil(function() return not game.isLocked and game.lock.indicator == nil and free() end, 5,
      "the lock of " .. gameID .. " to open")
    started = gameTime()
  end
  if step.does == "open" then
    -- A first opening that switches something on (the tutorial's glue shows
    -- the collector that holds its key): the game is closed again.
    W.shot(sceneID .. "_" .. gameID .. "_first")
    if W.lastInput and W.lastInput > beforeOpening then
      W.decisive()
    else
      W.undecided("the game stood open already: no input of the step opened it")
    end
    click(game.closeBtn:getLoc())
    waitUntil(function() return not game.isOpened end, 5, "the " .. gameID .. " of " .. sceneID .. " to close")
    W.waitSettled("the scene after closing the " .. gameID)
    return
  end
  W.shot(sceneID .. "_" .. gameID)
  local mark
  if M.skipped[string.sub(sceneID, 1, 3)] == sceneID .. ":" .. gameID then
    -- The skip's click is its last input.
    mark = M.skipAfterCountdown(game, started)
    W.decisive()
  else
    mark = W.mark()
    solve[gameID](game)
    W.decisive()
    waitUntil(function() return game.isFinished and not game:hasUnrunResults() end, 60,
      "the " .. gameID .. " of " .. sceneID .. " to finish")
    if not W.sentSince(mark, "deactivate_HST", "id", "open_MNG__" .. gameID) then
      W.fail("the " .. gameID .. "'s hotspot stays on")
    end
  end
  -- The walkthrough shoots the scene once the piece is done; the strip
  -- shows the board as opened.
  closeResult(mark)
  -- A result may send the player on to the next location.
  W.waitSettled("the game after the " .. gameID, 90)
end

return M
