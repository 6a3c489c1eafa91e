-- The options page's settings kept by a window closed with the page still
-- open. Run 1, a first start: a name, then the page opened from the menu,
-- each setting changed by its own control (both check boxes clicked, both
-- knobs dragged) and the window closed. Run 2, over that save: the game
-- runs with those settings (the window, the music the menu plays, the
-- click's sound), the page shows them when opened again, and the first
-- scene's music plays at the volume set. The music and the click are heard
-- in the null sink PULSE_SERVER names; without a sound server the game runs
-- silent, and only the checks that need no sound run.
needsRuns(2)
local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local musicAt = setfenv(assert(loadfile(here .. "../music.lua")), getfenv(1))().musicAt
local run = os.getenv("KVF_TEST_RUN")
local heard = (os.getenv("PULSE_SERVER") or "") ~= ""
if not heard then
  print("e2e: the sound half skipped (the music and the click heard at their volumes): no PulseAudio server "
    .. "(PULSE_SERVER is not set; tools/run-tests.sh starts one)")
end
local MUSIC, EFFECTS = 0.25, 0.75
local LEFT, WIDTH = 474, 280
local KNOBS = { { id = "Music", volume = MUSIC }, { id = "Effects", volume = EFFECTS } }

local director = KVFDirector
local menu
waitUntil(function()
  menu = director.sceneMenu
  return menu and director.scene == menu and not director.pointerLock
end, 60, "the menu")
local options = menu.layouts.options
local input = menu.layouts.userManager.board.input

local function openOptions()
  clickOn("Options")
  waitUntil(function() return options.isOpened and not director.pointerLock end, 3, "the options page")
end

if run == "1" then
  check(not heard or KVFAudio.isInitialised, "no sound output: this test plays into the null sink that "
    .. "PULSE_SERVER names (tools/run-tests.sh starts one)")
  waitUntil(function() return input:getVisible() and input:getAlpha() >= 1 end, 2, "the first menu to ask for a name")
  for c in string.gmatch("Opal", ".") do key(string.byte(c)) end
  key(13)
  waitUntil(function() return not input:getVisible() and not director.pointerLock end, 2, "the name entry to close")
  wait(0.6)
  check(KVFEnvironment:getFullscreen() and KVFEnvironment:getAspectRatio(), "a first start is full screen and keeps "
    .. "the aspect ratio")
  check(KVFAudio:getMusicVolume() ~= MUSIC and KVFAudio:getEffectsVolume() ~= EFFECTS,
    "the volumes start where the test sets them")
  openOptions()
  clickOn("Fullscreen")
  wait(0.6)
  clickOn("AspectRatio")
  for _, knob in ipairs(KNOBS) do
    local x, y = find(knob.id)
    dragThrough({ { x, y }, { LEFT + WIDTH * knob.volume, y } })
  end
  check(not KVFEnvironment:getFullscreen() and not KVFEnvironment:getAspectRatio(), "the check boxes took")
  check(KVFAudio:getMusicVolume() == MUSIC and KVFAudio:getEffectsVolume() == EFFECTS, string.format(
    "the knobs set the volumes %g and %g", KVFAudio:getMusicVolume(), KVFAudio:getEffectsVolume()))
  check(options.isOpened, "the page is open as the window closes")
  screenshot("options_set")
  leaveGame("window")
end

wait(0.5)
check(not input:getVisible(), "the game asks for a name again")
check(not KVFEnvironment:getFullscreen(), "the window is full screen again")
check(not KVFEnvironment:getAspectRatio(), "the aspect ratio is kept again")
if heard then musicAt(MUSIC, "the menu") end
openOptions()
if heard then
  local click = KVFAssets:getSound("GLB_CSR__click"):getVolume()
  check(math.abs(click - EFFECTS) < 1e-6, string.format("the click sounds at %g, not %g", click, EFFECTS))
end
for _, id in ipairs({ "Fullscreen_mark", "AspectRatio_mark" }) do
  local _, _, mark = find(id)
  check(not mark:getVisible(), "the page shows " .. id .. " ticked")
end
for _, knob in ipairs(KNOBS) do
  local x, at = find(knob.id), LEFT + WIDTH * knob.volume
  check(math.abs(x - at) < 1, string.format("the %s knob stands at x %g, not at %g's %g", knob.id, x, knob.volume, at))
end
screenshot("options_after_restart")
clickOn("Close")
waitUntil(function() return not options.isOpened and not director.pointerLock end, 3, "the options to close")
wait(0.6)
clickOn("Play")
waitUntil(settled("L01_S01"), 60, "L01_S01")
skipCutscene()
declineTutorial()
if heard then musicAt(MUSIC, "the glade") end
screenshot("glade")
quit(0)
