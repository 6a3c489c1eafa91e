-- The menu as a first-time player meets it: the name entry, the profile
-- browser, the options and credits pages, and Exit.
local menu
local function board() return menu.layouts.userManager.board end
local function visible(layer) return function() return layer:getVisible() and layer:getAlpha() >= 1 end end

waitUntil(function()
  menu = KVFDirector.sceneMenu
  return menu and KVFDirector.scene == menu and not KVFDirector.pointerLock
end, 60, "the menu")
local input = board().input
waitUntil(visible(input), 2, "the first menu to ask for a name")
screenshot("menu")

local function typeKeys(keys)
  for _, k in ipairs(keys) do
    if type(k) == "table" then
      key(k[1], k[2])
    else
      key(k)
    end
  end
end
local SHIFT, BACKSPACE, ENTER = 481, 8, 13
local function byte(c) return string.byte(c) end

-- Shift gives capitals until released and leaves digits alone; keys outside
-- A-Z, a-z, 0-9, blank and "-" are ignored; Backspace removes the last.
typeKeys({ { SHIFT, true }, byte("m"), byte("7"), { SHIFT, false }, byte("a"), byte("x"), byte("!"), byte("."),
  256 + 80, byte("-"), byte("9"), byte("q"), BACKSPACE })
check(input.text == "M7ax-9", "typed [" .. input.text .. "]")

-- At most 24 characters, and never wider than the entry box shows.
for _ = 1, 6 do key(BACKSPACE) end
key(byte("i"))
for _ = 1, 30 do key(byte(" ")) end
check(#input.text == 24, "blanks, which take no width, stop at 24 characters, not " .. #input.text)
for _ = 1, 24 do key(BACKSPACE) end
for _ = 1, 24 do key(byte("W")) end
check(#input.text > 5 and #input.text < 24, "wide letters stop at the box's edge, not at " .. #input.text)
input.box:setString(input.text)
local _, _, right = input.box:getStringBounds(1, #input.text)
check(right < 70, "the text's right edge stays left of 70: " .. tostring(right))
for _ = 1, 24 do key(BACKSPACE) end
typeKeys({ { SHIFT, true }, byte("m"), { SHIFT, false }, byte("a"), byte("x") })
screenshot("name_entry")
key(ENTER)
waitUntil(function() return KVFAssets.players ~= nil and not input:getVisible() end, 2, "the named profile")
local first = KVFAssets:getPlayerID()
check(string.match(first, "^Max__#%d+$"), "the profile id is the name and a number: " .. first)
check(KVFAssets:getPlayerName(first) == "Max", "the signboard shows the name alone")

-- The browser: no Delete with one profile, no New with three; deletion
-- asks first, and No keeps the profile.
local browser = board().browser
local function openBrowser()
  wait(0.6)
  clickOn("POPBtn")
  waitUntil(visible(browser), 2, "the browser")
end
local function buttonShown(name) return browser.buttons[name]:getVisible() end
local function addProfile(name)
  clickOn("New")
  waitUntil(visible(input), 2, "the name entry from the browser")
  for c in string.gmatch(name, ".") do key(byte(c)) end
  key(ENTER)
  waitUntil(visible(browser), 2, "the browser again")
end
openBrowser()
check(buttonShown("New") and not buttonShown("Delete"), "one profile: New but no Delete")
addProfile("bea")
addProfile("cid")
check(#browser.users == 3 and not buttonShown("New") and buttonShown("Delete"), "three profiles: no New")
screenshot("browser")
local popup = board().popup
clickOn("Delete")
waitUntil(visible(popup), 2, "the deletion question")
clickOn("No")
waitUntil(visible(browser), 2, "the browser after No")
check(#browser.users == 3, "No keeps the profile")
clickOn("Delete")
waitUntil(visible(popup), 2, "the deletion question again")
clickOn("Yes")
waitUntil(visible(browser), 2, "the browser after Yes")
check(#browser.users == 2 and browser.selected == 1, "Yes removed the selected profile and selects the first")
clickOn("Select")
waitUntil(function() return not browser:getVisible() end, 2, "the browser to close")
local ids = KVFAssets:getSavedUsers()
check(#ids == 2, "two profiles are left, not " .. #ids)
wait(0.6)
screenshot("signboard")

-- Options: the check boxes toggle full screen and the aspect ratio; the
-- music knob dragged to x 480 gives silence, to 614 half volume; a knob let
-- go off itself leaves the grab cursor.
local options = menu.layouts.options
wait(0.6)
clickOn("Options")
waitUntil(function() return options.isOpened and not KVFDirector.pointerLock end, 3, "the options page")
screenshot("options")
local fullscreen, aspect = KVFEnvironment:getFullscreen(), KVFEnvironment:getAspectRatio()
clickOn("Fullscreen")
wait(0.6)
clickOn("AspectRatio")
wait(0.1)
check(KVFEnvironment:getFullscreen() ~= fullscreen, "the box toggled full screen")
check(KVFEnvironment:getAspectRatio() ~= aspect, "the box toggled the aspect ratio")
local kx, ky = find("Music")
move(kx, ky)
check(Cursor.currStateID == "grab", "over a knob the cursor grabs")
press()
move(480, ky)
check(KVFAudio:getMusicVolume() == 0, "x 480 gives volume 0, not " .. KVFAudio:getMusicVolume())
move(614, ky)
check(KVFAudio:getMusicVolume() == 0.5, "x 614 gives volume 0.5, not " .. KVFAudio:getMusicVolume())
release()
-- Dragged off the knob and let go there: the default cursor at once.
press()
move(614, ky + 60)
release()
check(Cursor.currStateID == "default", "let go off the knob, the cursor is " .. tostring(Cursor.currStateID))
clickOn("Close")
waitUntil(function() return not options.isOpened and not KVFDirector.pointerLock end, 3, "the options to close")

local credits = menu.layouts.credits
wait(0.6)
clickOn("Credits")
waitUntil(function() return credits.isOpened and not KVFDirector.pointerLock end, 3, "the credits page")
clickOn("Close")
waitUntil(function() return not credits.isOpened and not KVFDirector.pointerLock end, 3, "the credits to close")

-- Exit saves and ends the process with status 0 after this step.
wait(0.6)
print("e2e: driver finished with status 0")
io.stdout:flush()
clickOn("Exit")
wait(5)
error("the process outlived Exit")
