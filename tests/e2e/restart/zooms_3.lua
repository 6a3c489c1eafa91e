-- The close-ups played by input in their own scenes. The first run takes
-- each close-up of a location half-way (closing and reopening one resumes
-- at its step, a wrong item comes back), and finishes the one-step ones; the
-- game is saved and quit; the next run, a new process on that save, finds
-- each close-up at its step and finishes it. The inventory items the steps
-- check are handed to the cursor as the inventory does.
local director = KVFDirector
local phase = tonumber(os.getenv("KVF_TEST_PHASE") or "1")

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

-- Opens close-up n of the current scene through its hotspot, switched on
-- here where the location's pieces would do it.
local function open(n)
  local zoom = director.scene.layouts["ZOM" .. n]
  KVFMessages:sendMessage("activate_HST", director, { id = "open_ZOM__" .. n }, true)
  clickOn("open_ZOM__" .. n)
  waitUntil(function() return zoom.isOpened and idle() end, 3, "close-up " .. zoom.gameID .. " to open")
  return zoom
end

local function close(zoom)
  clickOn(zoom.id .. "__close")
  waitUntil(function() return not zoom.isOpened and idle() end, 3, zoom.gameID .. " to close")
end

local function clickItem(zoom, name)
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

-- A result message sent since then; a result pop-up is clicked away (the
-- pop-up lifts the curtain).
local function resultSent(messageType, since)
  local trace = messages()
  for i = since + 1, #trace do
    if trace[i].type == messageType then
      if messageType == "POP_show_RES" then KVFMessages:sendMessage("hide_curtain", director, { time = 0 }, true) end
      return trace[i]
    end
  end
  fail("no " .. messageType .. " after the close-up")
end

local function shot(zoom, name) screenshot(zoom.gameID .. "_" .. name) end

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

waitUntil(settled("MNU"), 60, "the menu")
if phase == 1 then KVFAssets:updateUsers({}, 1) end
director:playGame()

---------------------------------------------------------------- L01, first run
if phase == 1 then
  waitUntil(settled("L01_S01"), 60, "L01_S01")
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

  saveAndQuit()
end

---------------------------------------------------------------- L01, second run
if phase == 2 then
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

  -------------------------------------------------------------- L02, first half
  KVFMessages:sendMessage("show_map_LDR", director, {})
  waitUntil(function() return find("LDR_LOC__Bg") end, 5, "the travel map")
  waitUntil(settled("L02_S01"), 60, "L02_S01")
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
  local table = open(1)
  shot(table, "first")
  tryWrong(table, "Background")
  use(table, "curry bowl", "Background")
  settle(table, 1)
  reopen(table)
  close(table)
  saveAndQuit()
end

---------------------------------------------------------------- L02, second half
waitUntil(settled("L02_S06"), 60, "the saved scene L02_S06")
local table = director.scene.layouts.ZOM1
resumes(table, 1)
open(1)
shot(table, "last")
use(table, "forks", "Background")
resultSent("POP_show_RES", finished(table, 25))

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
quit(0)
