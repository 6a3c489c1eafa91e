-- The close-ups played by input in their own scenes, location by location.
-- Each run takes the close-ups of one location half-way (closing and
-- reopening one resumes at its step, a wrong item comes back) and finishes
-- the one-step ones; the game is saved and quit; the next run, a new process
-- on that save, finds each close-up at its step, finishes it and travels on.
-- The inventory items the steps check are handed to the cursor as the
-- inventory does.
local director = KVFDirector
local phase = tonumber(os.getenv("KVF_TEST_RUN") or "1")

local played = {}
local playSound = KVFAudio.playSound
function KVFAudio.playSound(audio, id, ...)
  played[#played + 1] = id
  return playSound(audio, id, ...)
end

local function settled(sceneID)
  return function()
    return director.scene ~= nil and director.scene == director.scenes[sceneID] and not director.pointerLock
  end
end

local function lastMessage(messageType)
  local trace = messages()
  for i = #trace, 1, -1 do
    if trace[i].type == messageType then return trace[i] end
  end
end

local function visit(sceneID)
  if director.scene == director.scenes[sceneID] then return end
  KVFMessages:sendMessage("goto_scene", director, { targetID = string.sub(sceneID, 5) })
  waitUntil(settled(sceneID), 5, sceneID)
end

-- An inventory item onto the cursor, as a click on its slot gives it.
local function carry(name)
  local id = "CPN_INV__" .. name
  local item = KVFSprite.new()
  item:init(id, KVFAssets:getImage(id), 560, 716)
  KVFMessages:sendMessage("csr_catch_item", director, { item = item }, true)
  waitUntil(function() return Cursor.item == item and not Cursor.isBusy end, 1, "the cursor to take " .. name)
end

local function idle() return not director.pointerLock and not Cursor.isBusy end

-- Where to click and how to drag, as the walkthrough's close-ups find it.
local dir = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local where = setfenv(assert(loadfile(dir .. "../walk/zooms.lua")), getfenv(1))({ fail = fail })
local backgroundPoint, drag, turn = where.backgroundPoint, where.drag, where.turn

-- A point of the hotspot that no collector part lying in the scene covers.
local function freePointOf(id)
  local _, _, field = find(id)
  local collectors = director.scene.layouts.collectors
  local parts = collectors and collectors.items.parts or {}
  local x0, y0, _, x1, y1 = field:getWorldBounds()
  for y = y0 + 4, y1 - 4, 8 do
    for x = x0 + 4, x1 - 4, 8 do
      local covered = false
      for _, part in pairs(parts) do covered = covered or (part:getVisible() and part:isInside(x, y)) end
      if not covered and field:isInside(x, y) then return x, y end
    end
  end
  return find(id)
end

-- Opens close-up n of the current scene through its hotspot, switched on
-- here where the location's pieces would do it.
local function open(n)
  local zoom = director.scene.layouts["ZOM" .. n]
  KVFMessages:sendMessage("activate_HST", director, { id = "open_ZOM__" .. n }, true)
  click(freePointOf("open_ZOM__" .. n))
  waitUntil(function() return zoom.isOpened and idle() end, 3, "close-up " .. zoom.gameID .. " to open")
  return zoom
end

local function close(zoom)
  clickOn(zoom.id .. "__close")
  waitUntil(function() return not zoom.isOpened and idle() end, 3, zoom.gameID .. " to close")
end

local function clickItem(zoom, name)
  if name == "Background" then return click(backgroundPoint(zoom)) end
  clickOn(zoom.id .. "__" .. name)
end

local function settle(zoom, step, timeout)
  waitUntil(function() return zoom.savePhase == step and idle() end, timeout or 15,
    zoom.gameID .. " to reach step " .. step)
end

-- Uses an item on a target (an item's name or "Background").
local function use(zoom, item, target)
  carry(item)
  clickItem(zoom, target)
end

-- A wrong item on the target comes back with the wrong-item sound and
-- leaves the step as it was.
local function tryWrong(zoom, target)
  local step = zoom.savePhase
  carry("postcard")
  local heard = #played
  clickItem(zoom, target)
  waitUntil(function() return Cursor.item == nil and idle() end, 1, "the wrong item to come back")
  local returned = lastMessage("csr_item_returned")
  check(returned and returned.message.item.id == "CPN_INV__postcard", "the postcard went back to the inventory")
  local sound = false
  for i = heard + 1, #played do sound = sound or played[i] == "GLB_GLB__wrongItem" end
  check(sound, zoom.gameID .. ": a wrong item plays GLB_GLB__wrongItem")
  check(zoom.savePhase == step, zoom.gameID .. ": a wrong item leaves the step")
end

-- Closed and opened again, the close-up stands at its step.
local function reopen(zoom)
  local step = zoom.savePhase
  close(zoom)
  local n = string.match(zoom.id, "ZOM(%d)$")
  open(tonumber(n))
  check(zoom.savePhase == step, zoom.gameID .. " resumed at step " .. step)
end

-- The close-up completes: its hotspot goes and its result runs.
local function finished(zoom, timeout)
  local sent = #messages()
  waitUntil(function() return zoom.isFinished and not zoom:hasUnrunResults() end, timeout or 20,
    zoom.gameID .. " to complete")
  waitUntil(idle, 3, "the pointer after " .. zoom.gameID)
  local field = "open_ZOM__" .. string.match(zoom.id, "ZOM(%d)$")
  check(director.scene.layouts.hotspots.activeFields[field] == false, zoom.gameID .. ": its hotspot went")
  check(zoom:save() == nil, zoom.gameID .. ": a finished close-up saves nothing")
  return sent
end

-- A result message sent since then; a result pop-up is clicked away (with
-- what its outcome starts).
local function resultSent(messageType, since)
  local trace = messages()
  for i = since + 1, #trace do
    if trace[i].type == messageType then
      if messageType == "POP_show_RES" then closeResult(since) end
      return trace[i]
    end
  end
  fail("no " .. messageType .. " after the close-up")
end

local function shot(zoom, name) screenshot(string.match(zoom:getType(), "KVFZoom__([%w_]+)") .. "_" .. name) end

local function resumes(zoom, step)
  check(zoom.savePhase == step, string.format("%s stands at step %d after the restart, not %s", zoom.gameID, step,
    tostring(zoom.savePhase)))
end

-- Save and quit: the next run starts a new process on this save.
local function saveAndQuit()
  director:showMenu()
  waitUntil(settled("MNU"), 5, "the menu")
  print("e2e: driver finished with status 0")
  io.stdout:flush()
  director:exitGame()
  wait(5)
  error("the process outlived the exit")
end

---------------------------------------------------------------------------
-- Moves: each a function(zoom) that does one thing the close-up asks.

local function wrongOn(target) return function(zoom) tryWrong(zoom, target) end end

-- An inventory item onto a target; then the close-up reaches `step`.
local function useOn(item, target, step, timeout)
  return function(zoom)
    use(zoom, item, target)
    if step then settle(zoom, step, timeout) end
  end
end

local function clickTo(name, step)
  return function(zoom)
    clickItem(zoom, name)
    if step then settle(zoom, step) end
  end
end

-- Cuts with an item that stays on the cursor up to step `last`: at each
-- step the piece stage(step) is cut.
local function cutTo(item, stage, last)
  return function(zoom)
    carry(item)
    while zoom.savePhase < last do
      local step = zoom.savePhase
      clickItem(zoom, stage(step))
      settle(zoom, step + 1)
      check(Cursor.item and Cursor.item.id == "CPN_INV__" .. item, "the " .. item .. " stays on the cursor")
    end
  end
end

-- The item on the cursor goes back to the inventory.
local function giveBack(item)
  return function()
    KVFMessages:sendMessage("csr_return_item", director, nil, true)
    waitUntil(function() return Cursor.item == nil and idle() end, 1, "the " .. item .. " to go back")
  end
end

-- Clicks `name` until the close-up reaches `step`, at most `most` times.
local function clickUntil(name, step, most, what)
  return function(zoom)
    for _ = 1, most do
      if zoom.savePhase == step then break end
      clickItem(zoom, name)
      waitUntil(function() return idle() or zoom.savePhase == step end, 3, what)
    end
    settle(zoom, step)
  end
end

-- Clicks `name` `times` times, waiting for each click's answer.
local function clickTimes(name, times, what, done)
  return function(zoom)
    for _ = 1, times do
      clickItem(zoom, name)
      waitUntil(function() return idle() or (done and done(zoom)) end, 5, what)
    end
  end
end

local function dragMedallions(zoom)
  for _, name in ipairs({ "medallionA", "medallionB" }) do
    local target = zoom:getElementConfig(name)
    local x, y = zoom.items[name]:getLoc()
    drag({ { x, y }, { (x + target.x) / 2, (y + target.y) / 2 }, { target.x, target.y } })
    wait(0.5)
  end
end

local function gotoStep(step) return function(zoom) settle(zoom, step) end end

---------------------------------------------------------------------------
-- The cases, location by location: HALF lists the close-ups a run takes
-- half-way (or finishes when they have one step), FINISH those the next run
-- finishes, in the order played. A case: { scene, close-up number, moves =
-- { move, ... } }, and as it needs:
--   in HALF: done = true when it completes (its result then runs), else it
--   is closed and reopened at its step, reopened(zoom) checks it there, and
--   it is closed; closes = true when its moves close it themselves;
--   via = scenes visited on the way to its scene.
--   in FINISH: step = where it stands after the restart; opened(zoom) checks
--   it on opening; last = the move that completes it (shot before it);
--   after(zoom) checks its aftermath; play() plays a case whole instead.
--   timeout = seconds it may take to complete.
local HALF, FINISH = {}, {}

---------------------------------------------------------------- L01
-- The ivy's pieces are named by the step that cuts them.
local function ivyPiece(step) return tostring(step) end

HALF.L01 = {
  -- The dragon: a wrong item, the charmer, then closed with the ladder left.
  { "L01_S01", 1, moves = { wrongOn("dragon"), useOn("dragon charmer", "dragon", 1) },
    reopened = function(zoom)
      check(zoom.items.dragon == nil and zoom.items.ladder:getMouseEnabled(), "step 1 offers the ladder")
    end },
  { "L01_S01", 2, moves = { wrongOn("spot"), useOn("ladder", "spot") }, done = true },
  { "L01_S02", 2, moves = { wrongOn("Background"), useOn("pail", "Background", 1) } },
  { "L01_S02", 1, moves = { clickTo("hst_lid", 1) } },
  { "L01_S02", 3, moves = { wrongOn("Background"), useOn("letter", "Background") }, done = true },
  { "L01_S04", 1, moves = { wrongOn("Background"), useOn("hammer", "Background", 1) } },
  { "L01_S05", 1, via = { "L01_S02", "L01_S01" },
    moves = { wrongOn("0"), cutTo("secateurs", ivyPiece, 3), giveBack("secateurs") } },
  { "L01_S06", 1, moves = { clickTo("hitArea", 1) } },
}

FINISH.L01 = {
  { "L01_S06", 1, step = 1, moves = { clickTo("hitArea", 2), clickTo("hitArea", 3), clickTo("hitArea", 3) },
    last = clickTo("boxHST") },
  { "L01_S05", 1, step = 3, moves = { cutTo("secateurs", ivyPiece, 7) }, last = clickTo("7"),
    after = function() check(Cursor.item == nil, "the last cut used the secateurs up") end },
  { "L01_S01", 1, step = 1, last = clickTo("ladder") },
  { "L01_S02", 1, step = 1,
    moves = { function(zoom) for _ = 1, 3 do clickItem(zoom, "turncock1") end end, gotoStep(2) },
    last = clickTo("hst_bucket") },
  { "L01_S02", 2, step = 1, last = useOn("fireplace", "Background") },
  { "L01_S04", 1, step = 1, last = clickTo("phaseB") },
}

---------------------------------------------------------------- L02
local function shamanPiece(step) return "phase_" .. step end

HALF.L02 = {
  { "L02_S01", 1, moves = { wrongOn("Background"), useOn("cargo key", "Background", 1), clickTo("key", 2) },
    reopened = function(zoom)
      check(zoom.items.key:getMouseEnabled() and zoom.items.shadow2:getAlpha() == 1, "the key stands at its second turn")
    end },
  { "L02_S02", 1, moves = { clickTo("cover", 1) } },
  { "L02_S03", 1, moves = { clickTo("tweezers") }, done = true },
  -- The caged dragon is only looked at: it opens and closes, never completes.
  { "L02_S03", 2, closes = true, moves = { function(zoom)
    clickItem(zoom, "dragon")
    wait(3)
    close(zoom)
    close(open(2))
    check(not zoom.isFinished and zoom:save() ~= nil, "the view-only close-up never completes")
    check(director.scene.layouts.hotspots.activeFields.open_ZOM__2, "its hotspot stays")
  end } },
  { "L02_S05", 2, moves = { wrongOn("shadow"), useOn("oil lamp", "shadow") }, done = true },
  { "L02_S05", 1, moves = {
    function(zoom) check(zoom.savePhase == 1, "the shaman's steps count from 1") end,
    wrongOn("phase_1"), cutTo("sabre", shamanPiece, 3), giveBack("sabre") } },
  { "L02_S06", 1, moves = { wrongOn("Background"), useOn("curry bowl", "Background", 1) } },
}

FINISH.L02 = {
  { "L02_S06", 1, step = 1, last = useOn("forks", "Background"), timeout = 25 },
  { "L02_S05", 1, step = 3, moves = { cutTo("sabre", shamanPiece, 8) }, last = clickTo("phase_8"),
    after = function() check(Cursor.item == nil, "the last cut used the sabre up") end },
  { "L02_S02", 1, step = 1, moves = { clickUntil("body", 2, 60, "the harlequin's arms") },
    last = clickTo("matches") },
  { "L02_S01", 1, step = 2, moves = { clickTo("key", 3) }, last = clickTo("key") },
}

---------------------------------------------------------------- L03
-- Set when the lever is first met: reopened, the close-up shows the same one.
local lever

HALF.L03 = {
  { "L03_S01", 1, moves = { clickUntil("rod", 1, 12, "the pull") } },
  { "L03_S01", 2, moves = { wrongOn("box"), useOn("pouch", "box") }, done = true },
  { "L03_S02", 1, moves = { wrongOn("Background"), useOn("watering can", "Background", 1), clickTo("hoseA", 2) } },
  { "L03_S04", 1, moves = {
    wrongOn("lock"), useOn("tuning key", "lock", 1),
    function(zoom)
      for turn = 1, 3 do
        clickItem(zoom, "keyHST")
        if turn < 3 then waitUntil(idle, 3, "the key's turn") end
      end
      settle(zoom, 2)
    end,
    -- The lever follows the pointer only between 320 and 360 degrees.
    function(zoom)
      lever = zoom.items.lever
      local x0, y0 = lever:getLoc()
      move(x0, y0 + 60)
      press()
      move(x0 + 100, y0 - 100)
      check(lever:getRot() == 360, "the lever stops at 360, not " .. lever:getRot())
      move(x0 - 200, y0 - 50)
      check(lever:getRot() == 320, "the lever stops at 320, not " .. lever:getRot())
      move(x0 - 10, y0 - 100)
      local rot = lever:getRot()
      check(rot > 340 and rot < 360, "the lever follows the pointer: " .. rot)
      release()
      check(zoom.savePhase == 2, "released above 325 the lever does nothing")
      drag({ { x0, y0 + 60 }, { x0 - 100, y0 - 100 }, { x0 - 200, y0 - 50 } })
      settle(zoom, 3)
    end },
    reopened = function() check(lever:getRot() == 320, "reopened, the lever stands at 320") end },
  { "L03_S04", 2, moves = { wrongOn("Background"), useOn("full watering can", "Background") }, done = true },
  { "L03_S05", 1, done = true, moves = { function(zoom)
    for _, name in ipairs({ "match_1", "match_3", "match_4" }) do clickItem(zoom, name) end
    waitUntil(idle, 8, "the matches to come back")
    check(not zoom.isFinished, "three wrong matches only come back")
    for _, name in ipairs({ "match_2_x", "match_5_x", "match_8_x" }) do clickItem(zoom, name) end
  end } },
  { "L03_S05", 2, moves = { wrongOn("candle"), useOn("tavern matches", "candle"), function(zoom)
    waitUntil(function() return Cursor.item == nil end, 1, "the matches to go back")
    check(lastMessage("csr_item_returned").message.item.id == "CPN_INV__tavern matches",
      "the tavern matches go back to the inventory")
    settle(zoom, 1, 20)
  end } },
}

FINISH.L03 = {
  { "L03_S05", 2, step = 1, last = useOn("tweezers", "key") },
  { "L03_S04", 1, step = 3, last = function(zoom)
    local x, y = zoom.items.handle:getLoc()
    drag({ { x, y }, { x, y + 40 }, { x, y + 90 } })
  end },
  { "L03_S02", 1, step = 2, moves = { useOn("unclogger", "Background", 3), clickTo("faucet", 4) },
    last = clickTo("can") },
  { "L03_S01", 1, step = 1, last = clickTo("letter") },
}

---------------------------------------------------------------- L04
HALF.L04 = {
  { "L04_S01", 1, moves = { wrongOn("Background"), useOn("bandera", "Background", 1),
    clickTimes("knob", 3, "the winch") } },
  { "L04_S03", 2, closes = true, moves = { wrongOn("Background"), useOn("compass", "Background"), function(zoom)
    waitUntil(function() return not zoom.isOpened and idle() end, 10, "the compass to close itself")
    waitMessage("open_MNG", 3)
    check(lastMessage("open_MNG").message.targetID == "concentric", "the compass goes to the concentric puzzle")
    -- The puzzle opens; the player leaves it for now.
    local puzzle = director.scene.layouts.games_concentric
    waitUntil(function() return puzzle.isOpened and idle() end, 5, "the concentric puzzle")
    click(puzzle.closeBtn:getLoc())
    waitUntil(function() return not puzzle.isOpened and idle() end, 5, "the puzzle to close")
    check(zoom.savePhase == 1, "the compass waits for its needle")
    check(director.scene.layouts.hotspots.activeFields.open_ZOM__2 == false, "its hotspot waits for the puzzle")
    open(2)
    check(zoom.savePhase == 1 and zoom.items.compass:getAlpha() == 1, "reopened, the compass waits for its needle")
    close(zoom)
  end } },
  { "L04_S03", 1, moves = { wrongOn("Background"), useOn("silver medallion", "Background", 1) } },
}

FINISH.L04 = {
  -- The concentric puzzle's result switches the compass on again.
  { "L04_S03", 2, step = 1, last = useOn("needle", "Background"), timeout = 40,
    opened = function()
      check(lastMessage("CPN_show_info").message == "L04_S03_ZOM2__info2", "the needle's instruction is shown")
    end,
    after = function(zoom)
      local rest = zoom.items.needle:getRot() % 360
      check(math.abs(rest - 150) < 0.01, "the needle rests at 150 degrees, not " .. rest)
    end },
  { "L04_S01", 1, step = 1,
    last = clickTimes("knob", 11, "the winch", function(zoom) return zoom.isFinished end) },
  -- Last, as its cut-scene sends the player on to the next island.
  { "L04_S03", 1, step = 1, moves = { dragMedallions }, timeout = 30 },
}

---------------------------------------------------------------- L05
HALF.L05 = {
  { "L05_S01", 1, moves = { wrongOn("sockets"), useOn("coin eyes", "sockets", 1) } },
  { "L05_S01", 2, moves = { clickTo("a1_HST"), function() wait(0.5) end, clickTo("ok_HST", 1) } },
  { "L05_S01", 3, moves = { wrongOn("Background"), useOn("kettle", "Background", 1, 40) } },
  { "L05_S03", 1, moves = { wrongOn("rodHST"), useOn("fishing rod", "rodHST", 1),
    wrongOn("twineHST"), useOn("fishhook", "twineHST", 2) } },
}

FINISH.L05 = {
  { "L05_S03", 1, step = 2,
    opened = function(zoom)
      local hx, hy = zoom.items.hook:getLoc()
      check(hx == 540 and hy == 315, "the hook hangs at (540, 315)")
    end,
    last = function(zoom)
      local pulls = 0
      local function sunk() return zoom.items.hook:getY() > 580 end
      while not sunk() do
        clickItem(zoom, "rodHST")
        pulls = pulls + 1
        waitUntil(function() return idle() or sunk() end, 5, "the pull")
        check(pulls <= 7, "more than seven pulls")
      end
      check(pulls == 7, "the hook sank after " .. pulls .. " pulls, not seven")
    end },
  { "L05_S01", 1, step = 1, moves = {
    function(zoom)
      for _, name in ipairs({ "eyeL", "eyeR" }) do turn(zoom.items[name], -165 - zoom.eyeAngles[name], 20) end
    end,
    gotoStep(2), clickTo("crock", 3) }, last = clickTo("token") },
  { "L05_S01", 2, step = 1, last = clickTo("target") },
  { "L05_S01", 3, step = 1, last = function(zoom) turn(zoom.items.circle, -zoom.items.circle:getRot(), 100) end },
}

---------------------------------------------------------------- L06
HALF.L06 = {
  { "L06_S01", 1, moves = {
    function(zoom)
      local heard = #played
      clickItem(zoom, "coinHST")
      check(played[#played] == "GLB_GLB__wrongItem" and #played > heard, "a spot out of turn is wrong")
    end,
    wrongOn("aquaHST"), useOn("music box panel", "aquaHST", 1) } },
}

FINISH.L06 = {
  { "L06_S01", 1, step = 1, moves = { useOn("pouch", "coinHST", 2, 20) }, last = clickTo("letterHST") },
}

---------------------------------------------------------------- L07
HALF.L07 = {
  { "L07_S02", 1, moves = { wrongOn("ivy"), useOn("bug jar", "ivy") }, done = true, timeout = 20 },
  { "L07_S02", 2, moves = { clickTo("0", 1), clickTo("1", 2) } },
}

FINISH.L07 = {
  { "L07_S02", 2, step = 2, moves = { clickTo("2", 3), clickTo("3", 4) },
    last = function(zoom)
      tryWrong(zoom, "spot")
      use(zoom, "walnut hammer", "spot")
    end },
  -- The elixir comes last: its result starts the island's resurrection.
  { "L07_S02", 3, play = function()
    local elixir = open(3)
    shot(elixir, "first")
    tryWrong(elixir, "spot")
    local since = #messages()
    use(elixir, "resurrection elixir", "spot")
    waitUntil(function() return elixir.isFinished and not elixir:hasUnrunResults() end, 5, "the elixir to complete")
    resultSent("resurrect", since)
    check(director.scene.layouts.hotspots.activeFields.open_ZOM__3 == false, "the elixir's hotspot went")
  end },
}

---------------------------------------------------------------------------
-- Playing the cases.

local function playMoves(zoom, moves)
  for _, play in ipairs(moves or {}) do play(zoom) end
end

local function playHalf(case)
  for _, sceneID in ipairs(case.via or {}) do visit(sceneID) end
  visit(case[1])
  local zoom = open(case[2])
  shot(zoom, "first")
  playMoves(zoom, case.moves)
  if case.done then
    resultSent("POP_show_RES", finished(zoom, case.timeout))
    shot(zoom, "last")
  elseif not case.closes then
    reopen(zoom)
    if case.reopened then case.reopened(zoom) end
    close(zoom)
  end
end

local function playFinish(case)
  visit(case[1])
  if case.play then return case.play() end
  local zoom = director.scene.layouts["ZOM" .. case[2]]
  resumes(zoom, case.step)
  open(case[2])
  if case.opened then case.opened(zoom) end
  playMoves(zoom, case.moves)
  shot(zoom, "last")
  if case.last then case.last(zoom) end
  resultSent("POP_show_RES", finished(zoom, case.timeout))
  if case.after then case.after(zoom) end
end

---------------------------------------------------------------- runs
-- Run n finishes the location of run n - 1, travels on, and takes the
-- close-ups of its own location half-way; the last run only finishes.
local LOCATIONS = { "L01", "L02", "L03", "L04", "L05", "L06", "L07" }
local FIRST_SCENE = { L01 = "L01_S01", L07 = "L07_S06" }
needsRuns(#LOCATIONS + 1)

if phase == 1 then
  startNewGame()
else
  waitUntil(settled("MNU"), 60, "the menu")
  director:playGame()
  -- The game starts again where the half-way run was saved: the scene of
  -- its last close-up.
  local halves = HALF[LOCATIONS[phase - 1]]
  local saved = halves[#halves][1]
  waitUntil(settled(saved), 60, "the saved scene " .. saved)
  for _, case in ipairs(FINISH[LOCATIONS[phase - 1]]) do playFinish(case) end
end
local location = LOCATIONS[phase]
if not location then quit(0) end
if phase > 1 then
  KVFMessages:sendMessage("show_map_LDR", director, {})
  waitUntil(function() return find("LDR_LOC__Bg") end, 5, "the travel map")
end
waitUntil(settled(FIRST_SCENE[location] or location .. "_S01"), 60, "the start of " .. location)
for _, case in ipairs(HALF[location]) do playHalf(case) end
saveAndQuit()
