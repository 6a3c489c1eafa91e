-- The path, flip, pair, difference and melody games as a player meets them:
-- opened from their hotspot's message, closed (a fresh board when reopened),
-- reset, and solved by clicks, which runs the result actions and switches
-- the hotspot off.
local here = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local mg = setfenv(assert(loadfile(here .. "minigames.lua")), getfenv(1))()
local director, settled, free, played, soundsSince, sentSince, gameOf, openGame, closeGame =
  mg.director, mg.settled, mg.free, mg.played, mg.soundsSince, mg.sentSince, mg.gameOf, mg.openGame, mg.closeGame

local function centreOf(sprite) return sprite:modelToWorld(sprite:getWidth() / 2, sprite:getHeight() / 2) end
local function clickSprite(sprite)
  local x, y = centreOf(sprite)
  click(x, y)
end

waitUntil(settled("MNU"), 60, "the menu")
KVFAssets:updateUsers({}, 1)
director:playGame()
waitUntil(settled("L01_S01"), 60, "L01_S01")
KVFMessages:sendMessage("goto_scene", director, { targetID = "S02" })
waitUntil(settled("L01_S02"), 5, "L01_S02")

---------------------------------------------------------------- steps
local web = gameOf("L01_S02", "steps")
openGame(web)
screenshot("steps")

-- A walk through every segment left, each a neighbour of the one before.
local function walk()
  local path, used = {}, {}
  local function visit(n)
    path[#path + 1], used[n] = n, true
    if #path == web.remaining then return true end
    for _, m in ipairs(KVFMiniGameSteps.neighbours(n)) do
      if web.segments[m] and web.segments[m]:getVisible() and not used[m] and visit(m) then return true end
    end
    path[#path], used[n] = nil, nil
    return false
  end
  for n = 1, KVFMiniGameSteps.spokes do
    if web.segments[n] and visit(n) then return path end
  end
  fail("no walk through the web")
end

local soundMark = #played
clickSprite(web.segments[1])
check(web.current == 1 and not web.segments[1]:getVisible(), "the first step takes a segment of the inner ring")
clickSprite(web.segments[3])
check(web.current == 1 and web.segments[3]:getVisible(), "a segment two spokes away is refused")
check(soundsSince(soundMark):find("GLB_GLB__wrongItem", 1, true), "the refused step sounds wrong")
click(web.resetBtn:getLoc())
check(web.current == nil and web.segments[1]:getVisible(), "reset brings the web back")
clickSprite(web.segments[2])
closeGame(web)
openGame(web)
check(web.current == nil and web.segments[2]:getVisible(), "reopened with a whole web")

local mark = #messages()
for _, n in ipairs(walk()) do clickSprite(web.segments[n]) end
waitUntil(function() return web.isFinished end, 15, "the spider to flee")
check(sentSince(mark, "deactivate_HST", "id", "open_MNG__steps"), "the web's hotspot goes")
check(sentSince(mark, "activate_HST", "id", "goto_scene_R__S03"), "the door opens")
waitUntil(free, 5, "the pointer after the web")

quit(0)
