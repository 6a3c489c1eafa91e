-- The information bar at the top of L01_S02 as the pointer moves over the
-- scene's fields. A "Go to" field left and found again 0 to 8 frames later:
-- while the pointer rests on it, from 10 frames after it came back (the
-- bar slides in over 6) to 60, the bar shows `Go to "The Enchanted Glade"`.
-- From that field onto close-up 2's field and a click there 0 to 12 frames
-- later: once the close-up is drawn open, and for 60 frames, the bar shows
-- the close-up's line. Shown means drawn at full alpha, slid in to its
-- place, with that text. From that field straight onto close-up 2's, which
-- lies above it and touches it, and straight back, with or without the
-- close-up opened and closed there between: once back, the bar shows the way
-- again.
local director = KVFDirector
local GO_TO_TEXT = 'Go to "The Enchanted Glade"'
local KETTLE_LINE = "The kettle is empty and cold."
local BACK_ON_FRAMES, CLICK_FRAMES = 8, 12
local SHOWN_WITHIN, HELD_UNTIL = 10, 60
local OPEN_WITHIN = 120
-- Full alpha, as a frame of 8 bits a channel shows it.
local FULL = 1 - 0.5 / 255

local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local W = setfenv(assert(loadfile(here .. "walk/common.lua")), getfenv(1))()

-- What every text box was last given to show.
local textOf = {}
local textBoxes = KVFTextBox.getInterfaceTable()
local setString = textBoxes.setString
textBoxes.setString = function(self, text, ...)
  textOf[self] = text
  return setString(self, text, ...)
end

-- How much of a layer the frame shows: 0 when it is not drawn, else the
-- least of its colour's channels (a fade from black keeps alpha 1).
local function drawnAlpha(layer)
  if not layer:getVisible() or not inRenderTable(layer) then return 0 end
  return math.min(layer:getColor())
end

startNewGame()
KVFMessages:sendMessage("goto_scene", director, { targetID = "S02" })
waitUntil(settled("L01_S02"), 10, "L01_S02")
local bar = CPN:findLayer("CPN_IFO")
local zoom = director.scene.layouts.ZOM2

-- How far the bar's top edge lies above the screen's.
local function barAbove()
  local _, top = bar.bg:getWorldBounds()
  return -top
end
-- The bar's line as the player reads it, or nil while it is not fully in.
local function barLine()
  if drawnAlpha(bar) < FULL or not bar.bg:getVisible() or not bar.tb:getVisible() or barAbove() > 0.5 then
    return nil
  end
  return textOf[bar.tb] or ""
end
local function describeBar()
  return string.format("alpha %.3f, %.1f above the screen, text [%s]", drawnAlpha(bar), barAbove() + 0,
    tostring(textOf[bar.tb]))
end

local fields = director.scene.layouts.hotspots.hotspots
local goTo = { W.freePoint(fields.goto_scene_D__S01) }
local closeUp = { W.freePoint(fields.open_ZOM__2) }
-- Open ground, on no field.
local off = { 470, 560 }
for id, field in pairs(fields) do
  check(not field:isInside(off[1], off[2]), "the open ground lies on " .. id)
end

-- Through open ground: a field the pointer left for another one above it
-- (close-up 2's) never heard it go, and would take the pointer's return
-- for a move within it.
local function restOnGoTo()
  move(off[1], off[2])
  wait(0.3)
  move(goTo[1], goTo[2])
  waitUntil(function() return barLine() == GO_TO_TEXT end, 1, "the bar to name the way")
  wait(0.5)
end

-- Holds the bar's line at every frame from `from` to `to` frames after the
-- step `since`, when `event` came.
local function holdLine(since, from, to, line, what, event)
  while steps() < since + from do nextFrame() end
  while steps() <= since + to do
    local shown = barLine()
    check(shown ~= nil and string.sub(shown, 1, #line) == line, string.format("%s: %d frames after %s the bar shows %s",
      what, steps() - since, event, describeBar()))
    nextFrame()
  end
end

-- The pointer onto open ground and the bar gone, its slide out over.
local function leaveToOpenGround(what)
  move(off[1], off[2])
  waitUntil(function() return drawnAlpha(bar) == 0 end, 1, "the bar to go after " .. what)
  -- Its slide out over, whatever it drew.
  wait(0.3)
end

local function waitZoomOpen(what)
  waitUntil(function() return drawnAlpha(zoom.lGame) >= FULL and zoom.closeBtn.isEnabled end, OPEN_WITHIN / 60,
    "the close-up to open, " .. what)
end

-- By its close button.
local function closeZoom()
  click(zoom.closeBtn:getLoc())
  waitUntil(function()
    return not zoom.isOpened and drawnAlpha(zoom.lGame) == 0 and drawnAlpha(bar) == 0 and not director.pointerLock
  end, 3, "the close-up to close")
  wait(0.3)
end

for frames = 0, BACK_ON_FRAMES do
  local what = "back on the way " .. frames .. " frames after leaving it"
  restOnGoTo()
  if frames == 0 then
    movesInOneStep({ off, goTo })
  else
    move(off[1], off[2])
    for _ = 2, frames do nextFrame() end
    move(goTo[1], goTo[2])
  end
  holdLine(steps(), SHOWN_WITHIN, HELD_UNTIL, GO_TO_TEXT, what, "it came back")
  leaveToOpenGround(what)
end

for frames = 0, CLICK_FRAMES do
  local what = "close-up 2 clicked " .. frames .. " frames after the pointer came from the way"
  restOnGoTo()
  if frames > 0 then
    move(closeUp[1], closeUp[2])
    for _ = 2, frames do nextFrame() end
  end
  clicksInOneStep({ closeUp })
  local clicked = steps()
  waitZoomOpen(what)
  local opened = string.format("it was drawn open (%d after the click)", steps() - clicked)
  holdLine(steps(), 0, HELD_UNTIL, KETTLE_LINE, what, opened)
  if frames == 0 then screenshot("close_up") end
  closeZoom()
end

-- Straight from the way onto close-up 2's field, which lies above it, and
-- straight back: the way heard the pointer leave it.
local straightBack = {
  { "straight back from close-up 2's field" },
  { "straight back from the close button of close-up 2", opened = true },
  { "straight back from close-up 2's field after it opened and closed", opened = true, overField = true },
}
for _, case in ipairs(straightBack) do
  local what = "the way, " .. case[1]
  restOnGoTo()
  move(closeUp[1], closeUp[2])
  wait(0.3)
  if case.opened then
    click(closeUp[1], closeUp[2])
    waitZoomOpen(what)
    closeZoom()
  end
  if case.overField then
    move(closeUp[1], closeUp[2])
    wait(0.3)
  end
  move(goTo[1], goTo[2])
  holdLine(steps(), SHOWN_WITHIN, HELD_UNTIL, GO_TO_TEXT, what, "it came back")
  leaveToOpenGround(what)
end
restOnGoTo()
screenshot("go_to")
quit(0)
