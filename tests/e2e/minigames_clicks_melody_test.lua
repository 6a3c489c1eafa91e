-- The bells of the lodge's tower: the last bell dropped on its place, then
-- the close button 1 to 19 frames later, while the bell still moves there.
-- The drop has started the second phase: the close button either is held
-- until the melody has been played, or closes the first phase whole; no
-- bell rings once the board is shut, the pointer is free, and the board
-- opens again at its first phase.
-- Then the skip, once its countdown has run out, while the bells of a wrong
-- answer to the whole melody still ring: the melody is heard once more whole
-- at its final tempo and the game ends; those bells' ends count no clicks.
local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local mg = setfenv(assert(loadfile(here .. "minigames.lua")), getfenv(1))()
local director, free, played, walk = mg.director, mg.free, mg.played, mg.walk

startNewGame()
local source = director.scenes.L01_S06.layouts.games_melody

local boards = 0
local function openBoard()
  boards = boards + 1
  local game = KVFMiniGameMelody:new()
  game:init("L01_S06", 500, tableDeepCopy(source.mngCfg))
  director.scene:addLayout("games_melodyFixture" .. boards, game)
  director:refreshRenderTable()
  game:open()
  waitUntil(function() return game.isOpened and free() end, 5, "the bells to open")
  return game
end

local function shut(game) return not game.isOpened and not game.isOpening and free() end

local function bellsSince(mark)
  local rung = {}
  for i = mark + 1, #played do
    if string.find(played[i], "__bell_", 1, true) then rung[#rung + 1] = played[i] end
  end
  return table.concat(rung, " ")
end

for gap = 1, 19, 3 do
  local what = "close " .. gap .. " frames after the last bell"
  local game = openBoard()
  local loose = #game.bells
  while loose > 1 do
    walk.hangAny(game)
    loose = loose - 1
  end
  local last
  for _, bell in ipairs(game.bells) do
    if not game.filled[bell.number] then last = bell end
  end
  local bx, by = last:getLoc()
  local x, y = walk.pointOn(last, game.bells)
  local slot = game.slots[last.number]
  walk.drag(x, y, slot.x + x - bx, slot.y + y - by)
  check(game.filled[last.number], what .. ": the last bell is hung")
  for _ = 1, gap - 1 do nextFrame() end
  clicksInOneStep({ { game.closeBtn:getLoc() } })
  waitUntil(function() return shut(game) or (game.phase == 2 and free()) end, 15,
    what .. ": the board shut or the melody played")
  if not shut(game) then
    check(game.isOpened, what .. ": the melody is played in the open board")
    click(game.closeBtn:getLoc())
    waitUntil(function() return shut(game) end, 5, what .. ": the board to close")
  end
  local mark = #played
  wait(3)
  check(bellsSince(mark) == "", what .. ": no bell rings in the shut board, not " .. bellsSince(mark))
  check(free() and not game.player:isBusy(), what .. ": the pointer is free and the player stopped")
  game:open()
  waitUntil(function() return game.isOpened and free() end, 5, what .. ": the board to open again")
  check(game.phase == 1 and next(game.filled) == nil, what .. ": the board opens again at its first phase")
  if gap == 1 then screenshot("melody_reopened") end
  click(game.closeBtn:getLoc())
  waitUntil(function() return shut(game) end, 5, what .. ": the board to close again")
end

local melody
for _, record in ipairs(source.mngCfg.games) do
  if record.id == "melody" then melody = record.cfg.sequence end
end
local game = openBoard()
while true do
  local loose = false
  for _, bell in ipairs(game.bells) do loose = loose or not game.filled[bell.number] end
  if not loose then break end
  walk.hangAny(game)
end
for length = 1, #melody - 1 do
  walk.listen(game)
  walk.answer(game, { unpack(melody, 1, length) })
end
waitUntil(function() return game.skipBtn.isEnabled end, 155, "the skip button's countdown")
walk.listen(game)
-- The whole melody with its first two notes swapped, a click a frame, and
-- the skip in the next: the first bell's ringing ends after the first note
-- of the melody played at its final tempo.
local answer = { unpack(melody) }
answer[1], answer[2] = answer[2], answer[1]
for _, n in ipairs(answer) do
  for _, bell in ipairs(game.bells) do
    if bell.number == n then clicksInOneStep({ { walk.pointOn(bell, game.bells) } }) end
  end
end
local mark = #played
clicksInOneStep({ { game.skipBtn:getLoc() } })
waitUntil(function() return game.isFinished and not game:hasUnrunResults() end, 20, "the skipped bells")
local expected = {}
for i, n in ipairs(melody) do expected[i] = game.id .. "__bell_" .. n end
check(bellsSince(mark) == table.concat(expected, " "), "after the skip the bells ring " .. bellsSince(mark))
quit(0)
