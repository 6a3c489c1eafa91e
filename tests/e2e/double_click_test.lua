-- A fast double click on the hotspot that opens a piece: both clicks reach
-- the game in one step, so two open messages arrive in the same update. The
-- piece opens once, the game keeps running (queued messages are still
-- delivered, the cursor follows the pointer), and once the piece is closed
-- the panel's lock count and the pointer are free again. One case per kind
-- of piece: close-ups, mini-games (one behind a lock), a hidden-object game,
-- a collector and the cooking board.
local director = KVFDirector

local function idle() return not director.pointerLock and not Cursor.isBusy end

local function visit(sceneID)
  if director.scene == director.scenes[sceneID] then return end
  KVFMessages:sendMessage("goto_scene", director, { targetID = string.sub(sceneID, 5) })
  waitUntil(settled(sceneID), 5, sceneID)
end

-- A point of the hotspot that no collector part lying in the scene covers.
local function pointOnField(id)
  local _, _, field = find(id)
  check(field, "no hotspot " .. id .. " is drawn")
  local collectors = director.scene.layouts.collectors
  local parts = collectors and collectors.items.parts or {}
  local x0, y0, _, x1, y1 = field:getWorldBounds()
  for y = y0 + 4, y1 - 4, 8 do
    for x = x0 + 4, x1 - 4, 8 do
      local covered = false
      for _, part in pairs(parts) do covered = covered or (part:getVisible() and part:isInside(x, y)) end
      if not covered and field:isInside(x, y) then return x, y end
    end
  end
  fail("no free point of the hotspot " .. id)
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

local function clickSprite(sprite) click(sprite:getLoc()) end

-- scene, hotspot, the piece, how it is closed.
local cases = {
  { "L01_S01", "open_ZOM__2", function(s) return s.layouts.ZOM2 end,
    function(zoom) clickOn(zoom.id .. "__close") end },
  { "L01_S05", "open_ZOM__1", function(s) return s.layouts.ZOM1 end,
    function(zoom) clickOn(zoom.id .. "__close") end },
  { "L01_S04", "open_MNG__differences", function(s) return s.layouts.games_differences end,
    function(game) clickSprite(game.closeBtn) end },
  { "L01_S03", "open_MNG__mensa", function(s) return s.layouts.games_mensa end,
    function(game) clickSprite(game.closeBtn) end },
  { "L01_S03", "open_HOS", function(s) return s.layouts.HOS end,
    function(game) game:onReturnBtnClick() end },
  { "L01_S01", "open_COL__1", function(s) return s.layouts.collectors.collectors[1] end,
    function(board) board:close() end },
  { "L01_S02", "open_CKG", function(s) return s.layouts.cooking end,
    function(board) clickSprite(board.interface.close) end },
}

startNewGame()
for _, case in ipairs(cases) do
  local sceneID, field, pieceOf, close = case[1], case[2], case[3], case[4]
  local what = sceneID .. " " .. field
  visit(sceneID)
  local piece = pieceOf(director.scene)
  -- The piece's hotspot alone: another one on the same spot (the kettle's
  -- close-up over the cooking board's) would take the clicks.
  local hotspots = director.scene.layouts.hotspots
  for id, on in pairs(hotspots.activeFields) do
    if on and id ~= field and string.find(id, "open_", 1, true) == 1 then
      KVFMessages:sendMessage("deactivate_HST", director, { id = id }, true)
    end
  end
  KVFMessages:sendMessage("activate_HST", director, { id = field }, true)
  local x, y = pointOnField(field)
  local mark = #messages()
  doubleClick(x, y)
  local openType = string.match(field, "^(open_%u+)")
  waitUntil(function() return countSince(mark, openType) == 2 end, 1, what .. ": both open messages")
  waitUntil(function() return piece.isOpened and idle() end, 5, what .. " to open")
  check(countSince(mark, "CPN_lock_buttons", piece) == 1, what .. ": opened once")
  check(CPN.lockersNo == 1, what .. ": the panel is locked once, not " .. CPN.lockersNo .. " times")
  queueStillDelivers("with " .. what .. " open")
  move(x + 10, y + 10)
  nextFrame()
  local cx, cy = Cursor.currState:getLoc()
  local px, py = KVFEnvironment:getPointerLoc()
  check(cx == px and cy == py, what .. ": the cursor follows the pointer")
  screenshot(sceneID .. "_" .. field)
  close(piece)
  waitUntil(function() return not piece.isOpened and not piece.isOpening and idle() end, 5, what .. " to close")
  check(CPN.lockersNo == 0, what .. ": the panel's lock count is back to 0, not " .. CPN.lockersNo)
  check(not Cursor.sthIsOpened, what .. ": nothing counts as open")
  queueStillDelivers("after " .. what .. " closed")
end
quit(0)
