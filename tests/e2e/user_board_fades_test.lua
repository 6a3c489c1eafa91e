-- The user board's pop-ups closed while they still fade in: Enter in the
-- name entry and Select in the profile browser, sent 0 to 15 frames after
-- the driver first sees the pop-up, at alpha 0 as its fade-in (12 frames)
-- begins; the game takes the input in the step after. The pop-up as each
-- frame draws it, from the frame before the game takes the input to 60
-- frames after: never more opaque than the frame before, never less by more
-- than one frame of its 0.25 s fade out (which starts fast: 2/15 of full
-- alpha at most), and hidden at the end. The first start's entry gets Enter
-- 3 frames in; the entry opened by the browser's New and the browser it
-- hands back to get every frame of the table, Enter on an empty entry so
-- the profiles stay as they are.
local ENTER = 13
local FRAMES = {}
for frames = 0, 15 do FRAMES[#FRAMES + 1] = frames end
local FIRST_START_FRAMES = 3
local FADE_STEP = 2 / 15 + 1e-3
-- Frames after the input within which the pop-up must have gone.
local GONE_WITHIN = 60

local menu
waitUntil(function()
  menu = KVFDirector.sceneMenu
  return menu ~= nil and menu.layouts.userManager ~= nil
end, 60, "the menu")
local board = menu.layouts.userManager.board

-- The layer's alpha as the frame draws it: 0 when it is not drawn.
local function drawnAlpha(layer)
  if not layer:getVisible() or not inRenderTable(layer) then return 0 end
  return layer:getAlpha()
end

-- What each pop-up's layer looked like in every frame drawn. A coroutine
-- started in a step runs in a later pass of that step's actions, after
-- everything the game updates in it: it sees what the step hands to the
-- frame.
local popups = { board.input, board.browser }
local drawn = {}
for _, layer in ipairs(popups) do drawn[layer] = {} end
local function sampleFrame()
  for _, layer in ipairs(popups) do drawn[layer][steps()] = drawnAlpha(layer) end
end
everyFrame(function() KAMOCoroutine.new():run(sampleFrame) end)

-- Waits, frame by frame, for the layer to begin to show.
local function waitForShow(layer, what)
  waitUntil(function() return layer:getVisible() and inRenderTable(layer) end, 5, what .. " to show")
  check(layer:getAlpha() < 0.01, string.format("%s first seen at alpha %.3f, not as it begins to show", what,
    layer:getAlpha()))
end

-- Lets `frames` frames pass and sends the input; the step that takes it.
local function sendAfter(frames, send)
  for _ = 1, frames do nextFrame() end
  local taken = steps() + 1
  send()
  return taken
end

-- The layer as drawn from the step before the one that took the input.
local function checkFadeOut(layer, taken, frames, what)
  while steps() <= taken + GONE_WITHIN do nextFrame() end
  local samples = drawn[layer]
  local where = what .. ", the input " .. frames .. " frames into its show"
  for step = taken, taken + GONE_WITHIN do
    local before, now = samples[step - 1], samples[step]
    local at = string.format("%s: %d frames after the game took the input", where, step - taken)
    check(before ~= nil and now ~= nil, at .. ": no frame was sampled")
    check(now <= before + 1e-6, string.format("%s, drawn at alpha %.3f after %.3f: it grows more opaque", at, now,
      before))
    check(before - now <= FADE_STEP, string.format("%s, drawn at alpha %.3f after %.3f: a jump, not a fade", at, now,
      before))
  end
  check(samples[taken + GONE_WITHIN] == 0, string.format("%s: still drawn at alpha %.3f %d frames after the input",
    where, samples[taken + GONE_WITHIN], GONE_WITHIN))
end

local function pressEnter() key(ENTER) end

-- The first start asks for a name at once, while the scene change's
-- curtain still hides the menu: the entry as its layer draws it.
waitForShow(board.input, "the first start's name entry")
local taken = sendAfter(FIRST_START_FRAMES, pressEnter)
checkFadeOut(board.input, taken, FIRST_START_FRAMES, "the first start's name entry")
waitUntil(function() return KVFAssets.players ~= nil and not KVFDirector.pointerLock end, 3, "the default profile")

local browser = board.browser
local function settledBrowser()
  return drawnAlpha(browser) >= 1 - 0.5 / 255 and not KVFDirector.pointerLock
end
local selectAt
for _, frames in ipairs(FRAMES) do
  wait(0.6)
  clickOn("POPBtn")
  waitUntil(settledBrowser, 3, "the browser")
  selectAt = selectAt or { find("Select") }
  clickOn("New")
  -- The browser comes back as the entry has gone, before the entry's watch ends.
  waitForShow(board.input, "the name entry from the browser")
  local enterTaken = sendAfter(frames, pressEnter)
  waitForShow(browser, "the browser back from the entry")
  local selectTaken = sendAfter(frames, function() clicksInOneStep({ selectAt }) end)
  if frames == 8 then
    while steps() < selectTaken + 4 do nextFrame() end
    screenshot("browser_fading")
  end
  checkFadeOut(board.input, enterTaken, frames, "the name entry from the browser")
  checkFadeOut(browser, selectTaken, frames, "the browser back from the entry")
  waitUntil(function() return not board.curtain:getVisible() and not KVFDirector.pointerLock end, 3,
    "the curtain to go")
  local users = KVFAssets:getSavedUsers()
  check(#users == 1, "an empty entry added a profile: " .. table.concat(users, ", "))
end
screenshot("signboard")
quit(0)
