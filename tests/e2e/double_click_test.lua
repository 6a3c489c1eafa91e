-- A fast double click on the hotspot that opens a piece: both clicks reach
-- the game in one step, so two open messages arrive in the same update. The
-- piece opens once, the game keeps running (queued messages are still
-- delivered, the cursor follows the pointer), and once the piece is closed
-- the panel's lock count and the pointer are free again. Every close-up and
-- every mini-game of the game, location by location, and in the first
-- location the other kinds: a hidden-object game, a collector and the
-- cooking board.
local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local mg = setfenv(assert(loadfile(here .. "minigames.lua")), getfenv(1))()
local director = KVFDirector

local function idle() return not director.pointerLock and not Cursor.isBusy end

local function visit(sceneID)
  if director.scene == director.scenes[sceneID] then return end
  KVFMessages:sendMessage("goto_scene", director, { targetID = string.sub(sceneID, 5) })
  waitUntil(settled(sceneID), 5, sceneID)
end

-- Whether a click at x, y reaches the field: no other enabled field holds
-- the point and no mouse-enabled prop of a layer drawn above the hotspots
-- takes it first.
local function reachesField(field, x, y)
  if not field:isInside(x, y) then return false end
  local hotspots = director.scene.layouts.hotspots
  for _, other in pairs(hotspots.hotspots) do
    if other ~= field and other:getMouseEnabled() and other:isInside(x, y) then return false end
  end
  local hotspotLayer = hotspots.layer
  local list = director.renderTable
  for i = #list, 1, -1 do
    local layer = list[i]
    if layer == hotspotLayer then return true end
    if layer.getMouseEnabled and layer:getMouseEnabled() and layer.partition then
      if layer:getConsumesEvent() then return false end
      for _, prop in ipairs({ layer.partition:propListForPoint(x, y, 0, KAMOLayer.SORT_PRIORITY_DESCENDING) }) do
        if prop.getMouseEnabled and prop:getMouseEnabled() and prop:getVisible() and prop:isInside(x, y) then
          return false
        end
      end
    end
  end
  return false
end

local function pointOnField(id)
  local field = director.scene.layouts.hotspots.hotspots[id]
  check(field, "no hotspot " .. id .. " in " .. director.scene.id)
  local x0, y0, _, x1, y1 = field:getWorldBounds()
  for y = y0 + 4, y1 - 4, 6 do
    for x = x0 + 4, x1 - 4, 6 do
      if reachesField(field, x, y) then return x, y end
    end
  end
  fail("no point of the hotspot " .. id .. " in " .. director.scene.id .. " takes a click")
end

-- A queued message the test listens to: heard in a later step only while
-- the game's update coroutine runs.
local probe = { id = "probe" }
local probesHeard = 0
KVFMessages:addListener("open_IFO", probe, function() probesHeard = probesHeard + 1 end, false)

local function queueStillDelivers(what)
  local before = probesHeard
  KVFMessages:sendMessage("open_IFO", probe, {})
  waitUntil(function() return probesHeard > before end, 1, "a queued message to be delivered " .. what)
end

local function countSince(mark, messageType, sender)
  local count, trace = 0, messages()
  for i = mark + 1, #trace do
    if trace[i].type == messageType and (sender == nil or trace[i].sender == sender) then count = count + 1 end
  end
  return count
end

-- The piece's hotspot alone: another one on the same spot (the kettle's
-- close-up over the cooking board's) would take the clicks.
local function onlyField(field)
  for id, on in pairs(director.scene.layouts.hotspots.activeFields) do
    if on and id ~= field and string.find(id, "open_", 1, true) == 1 then
      KVFMessages:sendMessage("deactivate_HST", director, { id = id }, true)
    end
  end
  KVFMessages:sendMessage("activate_HST", director, { id = field }, true)
end

local function doubleClickOpens(field, piece, close)
  local what = director.scene.id .. " " .. field
  onlyField(field)
  local x, y = pointOnField(field)
  local mark = #messages()
  doubleClick(x, y)
  local openType = string.match(field, "^(open_%u+)")
  waitUntil(function() return countSince(mark, openType) == 2 end, 1, what .. ": both open messages")
  waitUntil(function() return piece.isOpened and idle() end, 10, what .. " to open")
  check(countSince(mark, "CPN_lock_buttons", piece) == 1, what .. ": opened once")
  check(CPN.lockersNo == 1, what .. ": the panel is locked once, not " .. CPN.lockersNo .. " times")
  queueStillDelivers("with " .. what .. " open")
  move(x + 10, y + 10)
  nextFrame()
  local cx, cy = Cursor.currState:getLoc()
  local px, py = KVFEnvironment:getPointerLoc()
  check(cx == px and cy == py, what .. ": the cursor follows the pointer")
  close(piece)
  waitUntil(function() return not piece.isOpened and not piece.isOpening and idle() end, 10, what .. " to close")
  check(CPN.lockersNo == 0, what .. ": the panel's lock count is back to 0, not " .. CPN.lockersNo)
  check(not Cursor.sthIsOpened, what .. ": nothing counts as open")
  queueStillDelivers("after " .. what .. " closed")
end

local function closeZoom(zoom) clickOn(zoom.id .. "__close") end
local function closeGame(game) click(game.closeBtn:getLoc()) end

-- Every close-up and mini-game of the current location, scene by scene.
local function everyZoomAndGame()
  for _, sceneID in ipairs(KVFAssets:getSceneIDs()) do
    visit(sceneID)
    local layouts = director.scene.layouts
    for n = 1, 5 do
      if layouts["ZOM" .. n] then doubleClickOpens("open_ZOM__" .. n, layouts["ZOM" .. n], closeZoom) end
    end
    local games = {}
    for name in pairs(layouts) do
      local gameID = string.match(name, "^games_(.+)$")
      if gameID then games[#games + 1] = gameID end
    end
    table.sort(games)
    for _, gameID in ipairs(games) do
      doubleClickOpens("open_MNG__" .. gameID, layouts["games_" .. gameID], closeGame)
    end
  end
end

-- The other kinds: scene, hotspot, the piece, how it is closed.
local others = {
  { "L01_S03", "open_HOS", function(s) return s.layouts.HOS end, function(game) game:onReturnBtnClick() end },
  { "L01_S01", "open_COL__1", function(s) return s.layouts.collectors.collectors[1] end,
    function(board) board:close() end },
  { "L01_S02", "open_CKG", function(s) return s.layouts.cooking end,
    function(board) click(board.interface.close:getLoc()) end },
}

-- Clicks on several fields that reach the game in one step (a slow frame):
-- one way out or one opening at a time, the first; the rest do nothing, now
-- or on a return. Each case: the fields of L01_S02 clicked in order, the
-- scene current after it, the field whose piece opens.
local races = {
  { { "goto_scene_D__S01", "open_ZOM__2" }, "L01_S01" },
  { { "open_ZOM__2", "goto_scene_D__S01" }, "L01_S02", "open_ZOM__2" },
  { { "goto_scene_D__S01", "goto_scene_D__S01", "goto_scene_D__S01" }, "L01_S01" },
  { { "open_ZOM__2", "open_COL__1" }, "L01_S02", "open_ZOM__2" },
  { { "open_COL__1", "open_ZOM__2" }, "L01_S02", "open_COL__1" },
  { { "open_CKG", "goto_scene_L__S04" }, "L01_S02", "open_CKG" },
  { { "open_MNG__puzzleGlue", "open_ZOM__2" }, "L01_S02", "open_MNG__puzzleGlue" },
}

-- How an open piece is closed, by the kind of its field.
local closers = {
  open_ZOM = closeZoom,
  open_COL = function(board) board:close() end,
  open_CKG = function(board) click(board.interface.close:getLoc()) end,
  open_MNG = closeGame,
}

-- Shut and clickable again, with nothing left locked.
local function checkShut(home, pieces, what)
  for field, piece in pairs(pieces) do
    check(not piece.isOpened and not piece.isOpening, what .. ": " .. field .. " is shut")
    check(home.layouts.hotspots.hotspots[field]:getMouseEnabled(), what .. ": " .. field .. " takes clicks")
  end
  check(CPN.lockersNo == 0, what .. ": the panel's lock count is 0, not " .. CPN.lockersNo)
  check(not Cursor.sthIsOpened, what .. ": nothing counts as open")
end

local function oneAtATime(fields, sceneID, opened)
  visit("L01_S02")
  local home, what = director.scene, table.concat(fields, " + ")
  local points, pieces = {}, {}
  for id, on in pairs(home.layouts.hotspots.activeFields) do
    if on and string.find(id, "open_", 1, true) == 1 then
      KVFMessages:sendMessage("deactivate_HST", director, { id = id }, true)
    end
  end
  for _, field in ipairs(fields) do KVFMessages:sendMessage("activate_HST", director, { id = field }, true) end
  for i, field in ipairs(fields) do
    points[i] = { pointOnField(field) }
    pieces[field] = home:pieceOf(field) or nil
  end
  -- The curtain's alpha each time the scene is entered.
  local target, entries = director.scenes[sceneID], {}
  local enter = target.onEnter
  target.onEnter = function(scene, ...)
    entries[#entries + 1] = director.curtain:getAlpha()
    return enter(scene, ...)
  end
  clicksInOneStep(points)
  local openPiece = pieces[opened]
  waitUntil(function() return settled(sceneID)() and idle() and (not openPiece or openPiece.isOpened) end, 5,
    what .. " to settle in " .. sceneID)
  wait(0.5)
  target.onEnter = enter
  check(director.scene == target, what .. ": " .. sceneID .. " is current")
  if target ~= home then
    check(#entries == 1, what .. ": " .. sceneID .. " entered once, not " .. #entries .. " times")
    check(entries[1] == 1, what .. ": " .. sceneID .. " entered behind the black curtain, not at " .. entries[1])
    check(KVFAssets.prevSceneID == home.id, what .. ": came from " .. home.id .. ", not " .. KVFAssets.prevSceneID)
  else
    check(#entries == 0, what .. ": " .. sceneID .. " is not entered again")
  end
  if openPiece then
    check(CPN.lockersNo == 1, what .. ": the panel is locked once, not " .. CPN.lockersNo .. " times")
    for field, piece in pairs(pieces) do
      check(piece == openPiece or not (piece.isOpened or piece.isOpening), what .. ": " .. field .. " stays shut")
    end
    closers[string.match(opened, "^open_%u+")](openPiece)
    local curtain = home.layouts.curtain.layer
    waitUntil(function()
      return not openPiece.isOpened and not openPiece.isOpening and idle() and not curtain:getMouseEnabled()
    end, 5, what .. ": " .. opened .. " to close")
  end
  visit("L01_S02")
  checkShut(home, pieces, what .. ", back in L01_S02")
end

startNewGame()
for _, case in ipairs(races) do oneAtATime(case[1], case[2], case[3]) end
screenshot("races")
for _, case in ipairs(others) do
  visit(case[1])
  doubleClickOpens(case[2], case[3](director.scene), case[4])
end
screenshot("L01")
everyZoomAndGame()
for n = 2, 7 do
  local location = "L0" .. n
  mg.reach("L0" .. (n - 1), location == "L07" and "L07_S06" or location .. "_S01")
  everyZoomAndGame()
  screenshot(location)
end
quit(0)
