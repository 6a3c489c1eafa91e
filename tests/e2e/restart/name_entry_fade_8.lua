-- A first start's name, typed and confirmed with Enter, kept by a window
-- closed while the entry fades out (0.25 s, 15 frames) and after it. The
-- runs go in pairs, one pair for each frame of the table (the first frame
-- after Enter, one in the fade, its last, and one after it): the first run
-- of a pair is a first start that types the name, presses Enter and closes
-- the window that many frames after the game took the key; the second
-- starts over its save: the game asks no name, the signboard shows the one
-- typed and the save holds that profile alone. It then removes the save, so
-- the next pair's first run is a first start.
local FRAMES = { 1, 8, 15, 20 }
needsRuns(2 * #FRAMES)
local ENTER = 13
local run = tonumber(os.getenv("KVF_TEST_RUN"))
local frames = FRAMES[math.ceil(run / 2)]
local name = "Ada " .. frames

local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local board, shown = setfenv(assert(loadfile(here .. "../user_board.lua")), getfenv(1))()
local input = board.input

if run % 2 == 0 then
  local what = "the window closed at frame " .. frames .. " after Enter"
  wait(0.5)
  check(not input:getVisible(), what .. ": the game asks for a name again")
  check(shown[board.signboard.name] == name, what .. ": the signboard shows [" .. tostring(shown[board.signboard.name])
    .. "], not [" .. name .. "]")
  local ids = {}
  for id in pairs((readSave() or {}).p or {}) do ids[#ids + 1] = id end
  check(#ids == 1 and KVFAssets:getPlayerName(ids[1]) == name, what .. ": the save holds the profiles ["
    .. table.concat(ids, ", ") .. "], not " .. name .. " alone")
  screenshot("signboard")
  check(os.remove(KVFAssets:getSavePath()), "the save could not be removed")
  quit(0)
end

waitUntil(function() return input:getVisible() and input:getAlpha() >= 1 end, 2, "the first menu to ask for a name")
for c in string.gmatch(name, ".") do key(string.byte(c)) end
-- Pressed only: the game takes the key in the next frame, and the window's
-- quit event reaches it `frames` frames after that.
key(ENTER, true)
for _ = 2, frames do nextFrame() end
if frames <= 15 then check(input:getVisible(), "the entry is still fading out as the window closes") end
leaveGame("window")
