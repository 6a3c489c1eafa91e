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

-- Opens close-up n of the current scene through its hotspot, switched on
-- here where the location's pieces would do it.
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
  waitUntil(function() return zoom.isFinished end, timeout or 20, zoom.gameID .. " to complete")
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

local halves, finishes = {}, {}

---------------------------------------------------------------- L01
function halves.L01()
  -- The dragon: a wrong item, the charmer, then closed with the ladder left.
  local dragon = open(1)
  shot(dragon, "first")
  tryWrong(dragon, "dragon")
  use(dragon, "dragon charmer", "dragon")
  settle(dragon, 1)
  reopen(dragon)
  check(dragon.items.dragon == nil and dragon.items.ladder:getMouseEnabled(), "step 1 offers the ladder")
  close(dragon)
  local bridge = open(2)
  shot(bridge, "first")
  tryWrong(bridge, "spot")
  use(bridge, "ladder", "spot")
  local since = finished(bridge)
  resultSent("POP_show_RES", since)
  shot(bridge, "last")

  visit("L01_S02")
  local kettle = open(2)
  shot(kettle, "first")
  tryWrong(kettle, "Background")
  use(kettle, "pail", "Background")
  settle(kettle, 1)
  reopen(kettle)
  close(kettle)
  local tap = open(1)
  shot(tap, "first")
  clickItem(tap, "hst_lid")
  settle(tap, 1)
  reopen(tap)
  close(tap)
  local mirror = open(3)
  shot(mirror, "first")
  tryWrong(mirror, "Background")
  use(mirror, "letter", "Background")
  since = finished(mirror)
  resultSent("POP_show_RES", since)
  shot(mirror, "last")

  visit("L01_S04")
  local herbarium = open(1)
  shot(herbarium, "first")
  tryWrong(herbarium, "Background")
  use(herbarium, "hammer", "Background")
  settle(herbarium, 1)
  reopen(herbarium)
  close(herbarium)

  visit("L01_S02")
  visit("L01_S01")
  visit("L01_S05")
  local ivy = open(1)
  shot(ivy, "first")
  tryWrong(ivy, "0")
  carry("secateurs")
  for cut = 1, 3 do
    clickItem(ivy, tostring(cut - 1))
    settle(ivy, cut)
    check(Cursor.item and Cursor.item.id == "CPN_INV__secateurs", "the secateurs stay on the cursor")
  end
  KVFMessages:sendMessage("csr_return_item", director, nil, true)
  waitUntil(function() return Cursor.item == nil and idle() end, 1, "the secateurs to go back")
  reopen(ivy)
  close(ivy)

  visit("L01_S06")
  local casket = open(1)
  shot(casket, "first")
  clickItem(casket, "hitArea")
  settle(casket, 1)
  reopen(casket)
  close(casket)

end

function finishes.L01()
  waitUntil(settled("L01_S06"), 60, "the saved scene L01_S06")
  local casket = director.scene.layouts.ZOM1
  resumes(casket, 1)
  open(1)
  for layer = 1, 2 do
    clickItem(casket, "hitArea")
    settle(casket, layer + 1)
  end
  clickItem(casket, "hitArea")
  settle(casket, 3)
  shot(casket, "last")
  clickItem(casket, "boxHST")
  resultSent("POP_show_RES", finished(casket))

  visit("L01_S05")
  local ivy = director.scene.layouts.ZOM1
  resumes(ivy, 3)
  open(1)
  carry("secateurs")
  for cut = 4, 7 do
    clickItem(ivy, tostring(cut - 1))
    settle(ivy, cut)
  end
  shot(ivy, "last")
  clickItem(ivy, "7")
  resultSent("POP_show_RES", finished(ivy))
  check(Cursor.item == nil, "the last cut used the secateurs up")

  visit("L01_S01")
  local dragon = director.scene.layouts.ZOM1
  resumes(dragon, 1)
  open(1)
  shot(dragon, "last")
  clickItem(dragon, "ladder")
  resultSent("POP_show_RES", finished(dragon))

  visit("L01_S02")
  local tap = director.scene.layouts.ZOM1
  resumes(tap, 1)
  open(1)
  for _ = 1, 3 do clickItem(tap, "turncock1") end
  settle(tap, 2)
  shot(tap, "last")
  clickItem(tap, "hst_bucket")
  resultSent("POP_show_RES", finished(tap))
  local kettle = director.scene.layouts.ZOM2
  resumes(kettle, 1)
  open(2)
  shot(kettle, "last")
  use(kettle, "fireplace", "Background")
  resultSent("POP_show_RES", finished(kettle))

  visit("L01_S04")
  local herbarium = director.scene.layouts.ZOM1
  resumes(herbarium, 1)
  open(1)
  shot(herbarium, "last")
  clickItem(herbarium, "phaseB")
  resultSent("POP_show_RES", finished(herbarium))

end

---------------------------------------------------------------- L02
function halves.L02()
  local hatch = open(1)
  shot(hatch, "first")
  tryWrong(hatch, "Background")
  use(hatch, "cargo key", "Background")
  settle(hatch, 1)
  clickItem(hatch, "key")
  settle(hatch, 2)
  reopen(hatch)
  check(hatch.items.key:getMouseEnabled() and hatch.items.shadow2:getAlpha() == 1, "the key stands at its second turn")
  close(hatch)

  visit("L02_S02")
  local harlequin = open(1)
  shot(harlequin, "first")
  clickItem(harlequin, "cover")
  settle(harlequin, 1)
  reopen(harlequin)
  close(harlequin)

  visit("L02_S03")
  local tweezers = open(1)
  shot(tweezers, "first")
  clickItem(tweezers, "tweezers")
  local since = finished(tweezers)
  resultSent("POP_show_RES", since)
  shot(tweezers, "last")
  -- The caged dragon is only looked at: it opens and closes, never completes.
  local cage = open(2)
  shot(cage, "first")
  clickItem(cage, "dragon")
  wait(3)
  close(cage)
  cage = open(2)
  close(cage)
  check(not cage.isFinished and cage:save() ~= nil, "the view-only close-up never completes")
  check(director.scene.layouts.hotspots.activeFields.open_ZOM__2, "its hotspot stays")

  visit("L02_S05")
  local dark = open(2)
  shot(dark, "first")
  tryWrong(dark, "shadow")
  use(dark, "oil lamp", "shadow")
  resultSent("POP_show_RES", finished(dark))
  shot(dark, "last")
  local shaman = open(1)
  shot(shaman, "first")
  check(shaman.savePhase == 1, "the shaman's steps count from 1")
  tryWrong(shaman, "phase_1")
  carry("sabre")
  for cut = 1, 2 do
    clickItem(shaman, "phase_" .. cut)
    settle(shaman, cut + 1)
    check(Cursor.item and Cursor.item.id == "CPN_INV__sabre", "the sabre stays on the cursor")
  end
  KVFMessages:sendMessage("csr_return_item", director, nil, true)
  waitUntil(function() return Cursor.item == nil and idle() end, 1, "the sabre to go back")
  reopen(shaman)
  close(shaman)

  visit("L02_S06")
  local pirates = open(1)
  shot(pirates, "first")
  tryWrong(pirates, "Background")
  use(pirates, "curry bowl", "Background")
  settle(pirates, 1)
  reopen(pirates)
  close(pirates)
end

function finishes.L02()
  waitUntil(settled("L02_S06"), 60, "the saved scene L02_S06")
  local pirates = director.scene.layouts.ZOM1
  resumes(pirates, 1)
  open(1)
  shot(pirates, "last")
  use(pirates, "forks", "Background")
  resultSent("POP_show_RES", finished(pirates, 25))

  visit("L02_S05")
  local shaman = director.scene.layouts.ZOM1
  resumes(shaman, 3)
  open(1)
  carry("sabre")
  for cut = 3, 7 do
    clickItem(shaman, "phase_" .. cut)
    settle(shaman, cut + 1)
  end
  shot(shaman, "last")
  clickItem(shaman, "phase_8")
  resultSent("POP_show_RES", finished(shaman))
  check(Cursor.item == nil, "the last cut used the sabre up")

  visit("L02_S02")
  local harlequin = director.scene.layouts.ZOM1
  resumes(harlequin, 1)
  open(1)
  for _ = 1, 60 do
    if harlequin.savePhase == 2 then break end
    clickItem(harlequin, "body")
    waitUntil(function() return idle() or harlequin.savePhase == 2 end, 3, "the harlequin's arms")
  end
  settle(harlequin, 2)
  shot(harlequin, "last")
  clickItem(harlequin, "matches")
  resultSent("POP_show_RES", finished(harlequin))

  visit("L02_S01")
  local hatch = director.scene.layouts.ZOM1
  resumes(hatch, 2)
  open(1)
  clickItem(hatch, "key")
  settle(hatch, 3)
  shot(hatch, "last")
  clickItem(hatch, "key")
  resultSent("POP_show_RES", finished(hatch))

end

---------------------------------------------------------------- L03
function halves.L03()
  local letter = open(1)
  shot(letter, "first")
  for _ = 1, 12 do
    if letter.savePhase == 1 then break end
    clickItem(letter, "rod")
    waitUntil(idle, 3, "the pull")
  end
  settle(letter, 1)
  reopen(letter)
  close(letter)
  local tower = open(2)
  shot(tower, "first")
  tryWrong(tower, "box")
  use(tower, "pouch", "box")
  resultSent("POP_show_RES", finished(tower))
  shot(tower, "last")

  visit("L03_S02")
  local pump = open(1)
  shot(pump, "first")
  tryWrong(pump, "Background")
  use(pump, "watering can", "Background")
  settle(pump, 1)
  clickItem(pump, "hoseA")
  settle(pump, 2)
  reopen(pump)
  close(pump)

  visit("L03_S04")
  local chimney = open(1)
  shot(chimney, "first")
  tryWrong(chimney, "lock")
  use(chimney, "tuning key", "lock")
  settle(chimney, 1)
  for turn = 1, 3 do
    clickItem(chimney, "keyHST")
    if turn < 3 then waitUntil(idle, 3, "the key's turn") end
  end
  settle(chimney, 2)
  -- The lever follows the pointer only between 320 and 360 degrees.
  local lever = chimney.items.lever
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
  check(chimney.savePhase == 2, "released above 325 the lever does nothing")
  drag({ { x0, y0 + 60 }, { x0 - 100, y0 - 100 }, { x0 - 200, y0 - 50 } })
  settle(chimney, 3)
  reopen(chimney)
  check(lever:getRot() == 320, "reopened, the lever stands at 320")
  close(chimney)
  local cistern = open(2)
  shot(cistern, "first")
  tryWrong(cistern, "Background")
  use(cistern, "full watering can", "Background")
  resultSent("POP_show_RES", finished(cistern))
  shot(cistern, "last")

  visit("L03_S05")
  local matches = open(1)
  shot(matches, "first")
  for _, name in ipairs({ "match_1", "match_3", "match_4" }) do clickItem(matches, name) end
  waitUntil(idle, 8, "the matches to come back")
  check(not matches.isFinished, "three wrong matches only come back")
  for _, name in ipairs({ "match_2_x", "match_5_x", "match_8_x" }) do clickItem(matches, name) end
  wait(4)
  shot(matches, "last")
  resultSent("POP_show_RES", finished(matches))
  local candle = open(2)
  shot(candle, "first")
  tryWrong(candle, "candle")
  use(candle, "tavern matches", "candle")
  waitUntil(function() return Cursor.item == nil end, 1, "the matches to go back")
  check(lastMessage("csr_item_returned").message.item.id == "CPN_INV__tavern matches",
    "the tavern matches go back to the inventory")
  settle(candle, 1, 20)
  reopen(candle)
  close(candle)
end

function finishes.L03()
  waitUntil(settled("L03_S05"), 60, "the saved scene L03_S05")
  local candle = director.scene.layouts.ZOM2
  resumes(candle, 1)
  open(2)
  shot(candle, "last")
  use(candle, "tweezers", "key")
  resultSent("POP_show_RES", finished(candle))

  visit("L03_S04")
  local chimney = director.scene.layouts.ZOM1
  resumes(chimney, 3)
  open(1)
  shot(chimney, "last")
  local handle = chimney.items.handle
  local hx, hy = handle:getLoc()
  drag({ { hx, hy }, { hx, hy + 40 }, { hx, hy + 90 } })
  resultSent("POP_show_RES", finished(chimney))

  visit("L03_S02")
  local pump = director.scene.layouts.ZOM1
  resumes(pump, 2)
  open(1)
  use(pump, "unclogger", "Background")
  settle(pump, 3)
  clickItem(pump, "faucet")
  settle(pump, 4)
  shot(pump, "last")
  clickItem(pump, "can")
  resultSent("POP_show_RES", finished(pump))

  visit("L03_S01")
  local letter = director.scene.layouts.ZOM1
  resumes(letter, 1)
  open(1)
  shot(letter, "last")
  clickItem(letter, "letter")
  resultSent("POP_show_RES", finished(letter))
end

---------------------------------------------------------------- L04
function halves.L04()
  local flag = open(1)
  shot(flag, "first")
  tryWrong(flag, "Background")
  use(flag, "bandera", "Background")
  settle(flag, 1)
  for _ = 1, 3 do
    clickItem(flag, "knob")
    waitUntil(idle, 5, "the winch")
  end
  reopen(flag)
  close(flag)

  visit("L04_S03")
  local compass = open(2)
  shot(compass, "first")
  tryWrong(compass, "Background")
  use(compass, "compass", "Background")
  waitUntil(function() return not compass.isOpened and idle() end, 10, "the compass to close itself")
  waitMessage("open_MNG", 3)
  check(lastMessage("open_MNG").message.targetID == "concentric", "the compass goes to the concentric puzzle")
  -- The puzzle opens; the player leaves it for now.
  local puzzle = director.scene.layouts.games_concentric
  waitUntil(function() return puzzle.isOpened and idle() end, 5, "the concentric puzzle")
  click(puzzle.closeBtn:getLoc())
  waitUntil(function() return not puzzle.isOpened and idle() end, 5, "the puzzle to close")
  check(compass.savePhase == 1, "the compass waits for its needle")
  check(director.scene.layouts.hotspots.activeFields.open_ZOM__2 == false, "its hotspot waits for the puzzle")
  open(2)
  check(compass.savePhase == 1 and compass.items.compass:getAlpha() == 1, "reopened, the compass waits for its needle")
  close(compass)
  local dragon = open(1)
  shot(dragon, "first")
  tryWrong(dragon, "Background")
  use(dragon, "silver medallion", "Background")
  settle(dragon, 1)
  reopen(dragon)
  close(dragon)
end

function finishes.L04()
  waitUntil(settled("L04_S03"), 60, "the saved scene L04_S03")
  local dragon = director.scene.layouts.ZOM1
  resumes(dragon, 1)
  -- The concentric puzzle's result switches the compass on again.
  local compass = director.scene.layouts.ZOM2
  resumes(compass, 1)
  open(2)
  check(lastMessage("CPN_show_info").message == "L04_S03_ZOM2__info2", "the needle's instruction is shown")
  shot(compass, "last")
  use(compass, "needle", "Background")
  resultSent("POP_show_RES", finished(compass, 40))
  local rest = compass.items.needle:getRot() % 360
  check(math.abs(rest - 150) < 0.01, "the needle rests at 150 degrees, not " .. rest)

  visit("L04_S01")
  local flag = director.scene.layouts.ZOM1
  resumes(flag, 1)
  open(1)
  shot(flag, "last")
  for _ = 1, 11 do
    clickItem(flag, "knob")
    waitUntil(function() return idle() or flag.isCompleting end, 5, "the winch")
  end
  resultSent("POP_show_RES", finished(flag))
  -- Last, as its cut-scene sends the player on to the next island.
  visit("L04_S03")
  open(1)
  for _, name in ipairs({ "medallionA", "medallionB" }) do
    local item = dragon.items[name]
    local target = dragon:getElementConfig(name)
    local x, y = item:getLoc()
    drag({ { x, y }, { (x + target.x) / 2, (y + target.y) / 2 }, { target.x, target.y } })
    wait(0.5)
  end
  shot(dragon, "last")
  resultSent("POP_show_RES", finished(dragon, 30))
end

---------------------------------------------------------------- L05
function halves.L05()
  local totem = open(1)
  shot(totem, "first")
  tryWrong(totem, "sockets")
  use(totem, "coin eyes", "sockets")
  settle(totem, 1)
  reopen(totem)
  close(totem)
  local fruit = open(2)
  shot(fruit, "first")
  clickItem(fruit, "a1_HST")
  wait(0.5)
  clickItem(fruit, "ok_HST")
  settle(fruit, 1)
  reopen(fruit)
  close(fruit)
  local entrance = open(3)
  shot(entrance, "first")
  tryWrong(entrance, "Background")
  use(entrance, "kettle", "Background")
  settle(entrance, 1, 40)
  reopen(entrance)
  close(entrance)

  visit("L05_S03")
  local fishing = open(1)
  shot(fishing, "first")
  tryWrong(fishing, "rodHST")
  use(fishing, "fishing rod", "rodHST")
  settle(fishing, 1)
  tryWrong(fishing, "twineHST")
  use(fishing, "fishhook", "twineHST")
  settle(fishing, 2)
  reopen(fishing)
  close(fishing)
end

function finishes.L05()
  waitUntil(settled("L05_S03"), 60, "the saved scene L05_S03")
  local fishing = director.scene.layouts.ZOM1
  resumes(fishing, 2)
  open(1)
  local hx, hy = fishing.items.hook:getLoc()
  check(hx == 540 and hy == 315, "the hook hangs at (540, 315)")
  shot(fishing, "last")
  local pulls = 0
  local function sunk() return fishing.items.hook:getY() > 580 end
  while not sunk() do
    clickItem(fishing, "rodHST")
    pulls = pulls + 1
    waitUntil(function() return idle() or sunk() end, 5, "the pull")
    check(pulls <= 7, "more than seven pulls")
  end
  check(pulls == 7, "the hook sank after " .. pulls .. " pulls, not seven")
  resultSent("POP_show_RES", finished(fishing))

  visit("L05_S01")
  local totem = director.scene.layouts.ZOM1
  resumes(totem, 1)
  open(1)
  for _, name in ipairs({ "eyeL", "eyeR" }) do
    local eye = totem.items[name]
    turn(eye, -165 - totem.eyeAngles[name], 20)
  end
  settle(totem, 2)
  clickItem(totem, "crock")
  settle(totem, 3)
  shot(totem, "last")
  clickItem(totem, "token")
  resultSent("POP_show_RES", finished(totem))
  local fruit = director.scene.layouts.ZOM2
  resumes(fruit, 1)
  open(2)
  shot(fruit, "last")
  clickItem(fruit, "target")
  resultSent("POP_show_RES", finished(fruit))
  local entrance = director.scene.layouts.ZOM3
  resumes(entrance, 1)
  open(3)
  shot(entrance, "last")
  local circle = entrance.items.circle
  turn(circle, -circle:getRot(), 100)
  resultSent("POP_show_RES", finished(entrance))
end

---------------------------------------------------------------- L06
function halves.L06()
  local box = open(1)
  shot(box, "first")
  local heard = #played
  clickItem(box, "coinHST")
  check(played[#played] == "GLB_GLB__wrongItem" and #played > heard, "a spot out of turn is wrong")
  tryWrong(box, "aquaHST")
  use(box, "music box panel", "aquaHST")
  settle(box, 1)
  reopen(box)
  close(box)
end

function finishes.L06()
  waitUntil(settled("L06_S01"), 60, "the saved scene L06_S01")
  local box = director.scene.layouts.ZOM1
  resumes(box, 1)
  open(1)
  use(box, "pouch", "coinHST")
  settle(box, 2, 20)
  shot(box, "last")
  clickItem(box, "letterHST")
  resultSent("POP_show_RES", finished(box))
end

---------------------------------------------------------------- L07
function halves.L07()
  visit("L07_S02")
  local ivy = open(1)
  shot(ivy, "first")
  tryWrong(ivy, "ivy")
  use(ivy, "bug jar", "ivy")
  resultSent("POP_show_RES", finished(ivy, 20))
  shot(ivy, "last")
  local nut = open(2)
  shot(nut, "first")
  for step = 1, 2 do
    clickItem(nut, tostring(step - 1))
    settle(nut, step)
  end
  reopen(nut)
  close(nut)
end

-- The elixir comes last: its result starts the island's resurrection.
function finishes.L07()
  waitUntil(settled("L07_S02"), 60, "the saved scene L07_S02")
  local nut = director.scene.layouts.ZOM2
  resumes(nut, 2)
  open(2)
  for step = 3, 4 do
    clickItem(nut, tostring(step - 1))
    settle(nut, step)
  end
  shot(nut, "last")
  tryWrong(nut, "spot")
  use(nut, "walnut hammer", "spot")
  resultSent("POP_show_RES", finished(nut))
  local elixir = open(3)
  shot(elixir, "first")
  tryWrong(elixir, "spot")
  local since = #messages()
  use(elixir, "resurrection elixir", "spot")
  waitUntil(function() return elixir.isFinished end, 5, "the elixir to complete")
  resultSent("resurrect", since)
  check(director.scene.layouts.hotspots.activeFields.open_ZOM__3 == false, "the elixir's hotspot went")
end

---------------------------------------------------------------- runs
-- Run n finishes the location of run n - 1, travels on, and takes the
-- close-ups of its own location half-way; the last run only finishes.
local LOCATIONS = { "L01", "L02", "L03", "L04", "L05", "L06", "L07" }
local FIRST_SCENE = { L01 = "L01_S01", L07 = "L07_S06" }

if phase == 1 then
  startNewGame()
else
  waitUntil(settled("MNU"), 60, "the menu")
  director:playGame()
  finishes[LOCATIONS[phase - 1]]()
end
local location = LOCATIONS[phase]
if not location then quit(0) end
if phase > 1 then
  KVFMessages:sendMessage("show_map_LDR", director, {})
  waitUntil(function() return find("LDR_LOC__Bg") end, 5, "the travel map")
end
waitUntil(settled(FIRST_SCENE[location] or location .. "_S01"), 60, "the start of " .. location)
halves[location]()
saveAndQuit()
