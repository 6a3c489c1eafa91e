-- The cooking boards of the second and third locations: the second cooked by
-- input, the third played by input up to its last kettle ingredient and then
-- skipped, the skip button coming 150 s after the board opened.
local dir = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local hog = assert(loadfile(dir .. "hog_games.lua"))(getfenv(1))
local cooking = assert(loadfile(dir .. "cooking_boards.lua"))(getfenv(1), hog)

startNewGame()
hog.gotoLocation("L02")
cooking.cook("L02_S04")

hog.gotoLocation("L03")
local board = cooking.open("L03_S04")
local started = SkipTimer.startTime
screenshot("L03_S04_CKG")
local from = #messages()
cooking.prepareAll(board)
cooking.fillKettle(board, #board.sceneCfg.kettleQueue - 1)
local skip = board.interface.skip
check(not skip.isEnabled and not board.isFinished, "the skip button waits")
waitUntil(function() return skip.isEnabled end, 160, "the skip button")
check(gameTime() - started >= 150 - 1e-6, "the skip button came after 150 s")
click(skip:getLoc())
cooking.finish(board, from)
check(#board.ingsInKettle == #board.sceneCfg.kettleQueue - 1, "the skip completed a board one short")
