-- The cooking boards of the fifth and seventh locations cooked by input.
local dir = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local hog = assert(loadfile(dir .. "hog_games.lua"))(getfenv(1))
local cooking = assert(loadfile(dir .. "cooking_boards.lua"))(getfenv(1), hog)

startNewGame()
hog.gotoLocation("L05")
cooking.cook("L05_S02")
hog.gotoLocation("L07")
cooking.cook("L07_S01")
