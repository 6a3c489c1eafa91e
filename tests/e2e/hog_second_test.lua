-- The hidden-object games of locations four to seven played to their end by
-- input.
local dir = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local hog = assert(loadfile(dir .. "hog_games.lua"))(getfenv(1))

startNewGame()
hog.gotoLocation("L04")
hog.play("L04_S02", "HOS")
hog.gotoLocation("L05")
hog.play("L05_S02", "HON")
hog.play("L05_S02", "HOF")
hog.gotoLocation("L06")
hog.play("L06_S01", "HOF")
hog.gotoLocation("L07")
hog.play("L07_S05", "HOS")
hog.play("L07_S02", "HOS")
