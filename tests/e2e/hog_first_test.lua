-- The hidden-object games of the first three locations played to their end
-- by input, and the return button of the first one.
local dir = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local hog = assert(loadfile(dir .. "hog_games.lua"))(getfenv(1))
local director = KVFDirector

startNewGame()

-- The return button does nothing while a mask fades or an object flies; a
-- game left half-way keeps what was found.
hog.gotoScene("L01_S03")
local game = director.scene.layouts.HOS
hog.open(game, "HOS")
screenshot("L01_S03_HOS")
local returnX, returnY = game.returnBtn:getLoc()
local mask = hog.clickable(game)
check(mask == game.mskItems["cobweb___msk"], "the cobweb is clicked first")
click(mask:getLoc())
click(returnX, returnY)
wait(0.6)
local object = hog.clickable(game)
click(object:getLoc())
wait(0.3)
check(game.itemShadows[object.id] == nil and game.itemOvls[object.id] == nil, "a found object loses its decor")
click(returnX, returnY)
wait(0.6)
check(game.isOpened and game.isBusy, "the return button waits for the flight")
waitUntil(function() return not game.isBusy end, 5, "the flight")
wait(0.55)
click(returnX, returnY)
waitUntil(function() return not game.isOpened and not director.pointerLock end, 5, "the game to close")
check(game.mskItems["cobweb___msk"] == nil and game.items[object.id] == nil and game.itemsLeft == 7,
  "the mask and the object stay gone")
check(game:save() == true, "an unfinished game is saved as such")
hog.open(game, "HOS")
check(game.itemsLeft == 7 and hog.unclicked(game) == 7 and hog.clickableObjects(game) == 4, "reopened where it was left")
hog.playFour(game, "HOS")

hog.play("L01_S06", "HON")
hog.play("L01_S06", "HOF")
hog.gotoLocation("L02")
hog.play("L02_S02", "HOS")
hog.play("L02_S04", "HOS")
hog.play("L02_S04", "HOT")
hog.gotoLocation("L03")
hog.play("L03_S02", "HON")
hog.play("L03_S02", "HOT")
hog.play("L03_S06", "HON")
