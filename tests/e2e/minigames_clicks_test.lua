-- Clicks that come while an earlier click's animation still plays, on the
-- ship's pairs game: a click decides at once, whatever the item's growing
-- still has to show. Each case is a board of the ship with one pair left
-- (A, the female, and B, the male item) and a sequence of clicks on them
-- and on the close button, with the frames between them (0: in the same
-- step). By the game's rule a click selects an item or is compared with
-- the selection, which it clears; the pair is made by the click that
-- compares A with B. In every frame the game is finished exactly when that
-- click has come; closed before it, the board opens again whole; played
-- on, it ends with its reward once.
-- Last, the ship's own board with four pairs taken through the game, then
-- A, A, B 3 frames later and the close button at once.
local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local mg = setfenv(assert(loadfile(here .. "minigames.lua")), getfenv(1))()
local director, free, sentSince, walk = mg.director, mg.free, mg.sentSince, mg.walk

local shipScene = "L02_S01"

-- A first start in the ship's deck, as the travel map leaves it.
waitUntil(settled("MNU"), 60, "the menu")
KVFAssets:updateUsers({}, 1)
KVFAssets.locationID, KVFAssets.sceneID = "L02", shipScene
KVFAssets:prepareNewLocation()
director:setFirstRun(false)
KVFPetrification.isPetrificated = true
director:playGame()
waitUntil(settled(shipScene), 90, shipScene)

local shipGame = mg.gameOf(shipScene, "pairs")
local lastName = walk.pairNames(shipGame)[1]

local function countSince(mark, messageType)
  local count, trace = 0, messages()
  for i = mark + 1, #trace do
    if trace[i].type == messageType then count = count + 1 end
  end
  return count
end

-- A board of the ship with the pair of lastName alone.
local boards = 0
local function onePairBoard()
  boards = boards + 1
  local cfg = tableDeepCopy(shipGame.mngCfg)
  local images = {}
  for _, record in ipairs(cfg.images) do
    local name = KVFMiniGamePairs.partsOf(record.id)
    if name == nil or name == lastName then images[#images + 1] = record end
  end
  cfg.images = images
  local game = KVFMiniGamePairs:new()
  game:init(shipScene, 500, cfg)
  director.scene:addLayout("games_clicksFixture" .. boards, game)
  director:refreshRenderTable()
  return game
end

local function open(game)
  game:open()
  waitUntil(function() return game.isOpened and free() end, 5, "the board to open")
end

local function items(game)
  local function item(gender) return walk.pairItem(game, "pair_" .. lastName .. "_" .. gender) end
  return { A = item("f"), B = item("m") }
end

-- The click of the sequence that makes the pair by the game's rule, or nil.
local function madeAt(clicks)
  local selected
  for i, name in ipairs(clicks) do
    if name == "close" then return nil end
    if selected == nil then
      selected = name
    elseif selected ~= name then
      return i
    else
      selected = nil
    end
  end
  return nil
end

-- Lets frames pass, checking in each that the game is finished exactly
-- when the pair has been made.
local function framesChecked(game, n, made, what)
  for _ = 1, n do
    nextFrame()
    check(game.isFinished == made, what .. ": finished " .. tostring(game.isFinished) .. " at step " .. steps())
  end
end

-- The game plays its ending; its reward comes once.
local function endsWithReward(game, mark, what)
  waitUntil(function() return not game.isOpened and not game:hasUnrunResults() end, 15, what .. ": the ending")
  check(game.isFinished and game:save() == nil, what .. ": the game is won")
  check(countSince(mark, "POP_show_RES") == 1, what .. ": one result card, not " .. countSince(mark, "POP_show_RES"))
  closeResult(mark)
  check(sentSince(mark, "update_REC"), what .. ": the ragout's recipe gets its ingredients")
  waitUntil(free, 5, what .. ": the pointer after the card")
  check(countSince(mark, "POP_show_RES") == 1, what .. ": still one result card")
end

-- Closed before the pair was made: shut, whole, and it opens again.
local function reopensWhole(game, what)
  check(not game.isFinished and not game:hasUnrunResults(), what .. ": closed unfinished")
  check(game.selection == nil and game.pairsLeft == game.pairsCount, what .. ": the board is back to its start")
  for _, item in ipairs(game.items) do
    check(item:getAlpha() == 1 and item:getScl() == 1, what .. ": " .. item.id .. " is back")
  end
  open(game)
end

-- Clicks the pair's items in turn until the pair is made, 12 frames apart.
local function playOn(game, points, what)
  local selected = game.selection
  local order = selected and { selected == points.A.item and "B" or "A" } or { "A", "B" }
  for i, name in ipairs(order) do
    clicksInOneStep({ points[name].at })
    check(game.isFinished == (i == #order), what .. ": finished only by the click that makes the pair")
    if i < #order then framesChecked(game, 12, false, what) end
  end
end

-- case: clicks ("A", "B", "close": the close button), gaps (the frames
-- from each click to the next).
local function runCase(case)
  local what = table.concat(case.clicks, " ") .. " (gaps " .. table.concat(case.gaps, ",") .. ")"
  local game = onePairBoard()
  open(game)
  local mark = #messages()
  local points = { close = { at = { game.closeBtn:getLoc() } } }
  for name, item in pairs(items(game)) do points[name] = { item = item, at = { walk.pointOn(item, game.items) } } end
  local made = madeAt(case.clicks)
  -- The clicks grouped by the step they reach the game in.
  local groups, waits = { { 1 } }, {}
  for i = 2, #case.clicks do
    local gap = case.gaps[i - 1]
    if gap == 0 then
      table.insert(groups[#groups], i)
    else
      groups[#groups + 1] = { i }
      waits[#groups] = gap - 1
    end
  end
  for g, group in ipairs(groups) do
    if waits[g] then framesChecked(game, waits[g], made ~= nil and made < group[1], what) end
    local step = {}
    for _, i in ipairs(group) do step[#step + 1] = points[case.clicks[i]].at end
    clicksInOneStep(step)
    local last = group[#group]
    check(game.isFinished == (made ~= nil and made <= last), what .. ": finished " .. tostring(game.isFinished)
      .. " after click " .. last)
  end
  local closed = case.clicks[#case.clicks] == "close"
  if closed then
    waitUntil(function() return (not game.isOpened and not game.isOpening and free()) or game.isFinished end, 5,
      what .. ": the board to close")
    if not game.isFinished then reopensWhole(game, what) end
  end
  if not game.isFinished then
    framesChecked(game, 12, false, what)
    playOn(game, points, what)
  end
  endsWithReward(game, mark, what)
end

-- The table: each sequence with every gap of 0 to 12 frames at the place
-- marked g.
local sequences = {
  { clicks = { "A", "B", "close" }, gaps = { "g", "g" } },
  { clicks = { "A", "A", "B", "close" }, gaps = { 12, "g", 3 } },
  { clicks = { "A", "A", "B" }, gaps = { 0, "g" } },
  { clicks = { "A", "A", "B", "close" }, gaps = { "g", 4, 0 } },
  { clicks = { "B", "A", "B", "close" }, gaps = { "g", 2, "g" } },
  { clicks = { "A", "A", "A", "B", "close" }, gaps = { 3, "g", 3, 1 } },
}
for _, sequence in ipairs(sequences) do
  for g = 0, 12 do
    local gaps = {}
    for i, gap in ipairs(sequence.gaps) do gaps[i] = gap == "g" and g or gap end
    runCase({ clicks = sequence.clicks, gaps = gaps })
  end
end
screenshot("clicks_fixtures")

-- The ship's own board: A, A, then B 3 frames after the second A, and the
-- close button at once. Closed unfinished, it opens again from its
-- hotspot, whole, and played through it gives the ragout its coconut and
-- cocoa beans once.
KVFMessages:sendMessage("activate_HST", director, { id = "open_MNG__pairs" }, true)
mg.openGame(shipGame)
local names = walk.pairNames(shipGame)
for n = 2, #names do
  walk.pickPair(shipGame, names[n], "f")
  walk.pickPair(shipGame, names[n], "m")
  waitUntil(free, 3, "the " .. names[n] .. " pair")
end
check(shipGame.pairsLeft == 1, "one pair left on the ship")
local mark = #messages()
local A = { walk.pointOn(walk.pairItem(shipGame, "pair_" .. lastName .. "_f"), shipGame.items) }
local B = { walk.pointOn(walk.pairItem(shipGame, "pair_" .. lastName .. "_m"), shipGame.items) }
clicksInOneStep({ A })
framesChecked(shipGame, 11, false, "the ship")
clicksInOneStep({ A })
framesChecked(shipGame, 2, false, "the ship")
clicksInOneStep({ B })
check(not shipGame.isFinished, "A, A, B leaves the pair unmade")
clicksInOneStep({ { shipGame.closeBtn:getLoc() } })
waitUntil(function() return not shipGame.isOpened and not shipGame.isOpening and free() end, 5,
  "the ship's board to close")
check(not shipGame.isFinished, "the ship's board closes unfinished")
check(director.scene.layouts.hotspots.activeFields.open_MNG__pairs, "the ship's board keeps its hotspot")
clickOn("open_MNG__pairs")
waitUntil(function() return shipGame.isOpened and free() end, 5, "the ship's board to open again")
check(shipGame.pairsLeft == shipGame.pairsCount and shipGame.selection == nil, "the ship's board opens whole")
screenshot("ship_reopened")
walk.solve.pairs(shipGame)
check(shipGame.isFinished, "the last pair wins the ship's game")
endsWithReward(shipGame, mark, "the ship")
check(not director.scene.layouts.hotspots.activeFields.open_MNG__pairs, "the ship's board stays shut")
quit(0)
