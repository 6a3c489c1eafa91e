-- Plays hidden-object games of the real content by input, for the drivers
-- hog_*_test.lua: a driver loads it with its own environment,
--   local hog = assert(loadfile(dir .. "hog_games.lua"))(getfenv(1))
-- Each game is opened through its hotspot, screenshot, played to its end
-- by the walkthrough's solver (walk/hogs.lua: masks first, then whatever
-- object takes the pointer, apart enough that the misclick rule never
-- counts) and checked: the strip replaces the inventory and leaves again,
-- the hotspot goes, the result runs.
local env = ...
setfenv(1, setmetatable({}, { __index = function(_, name) return env[name] end }))

local dir = string.match(debug.getinfo(1, "S").source, "^@(.*/)") or "./"
local director = KVFDirector
local hog = {}
local W = setfenv(assert(loadfile(dir .. "walk/common.lua")), getfenv(1))()
hog.W = W
hog.walk = setfenv(assert(loadfile(dir .. "walk/hogs.lua")), getfenv(1))(W)
hog.clickable, hog.unclicked, hog.find = hog.walk.clickable, hog.walk.unclicked, hog.walk.find

function hog.settled(sceneID)
  return function()
    return director.scene ~= nil and director.scene == director.scenes[sceneID] and not director.pointerLock
  end
end

-- The next location through the travel map, from the one before it.
function hog.gotoLocation(locationID)
  KVFAssets.locationID = string.format("L%02d", tonumber(string.sub(locationID, 2)) - 1)
  KVFMessages:sendMessage("show_map_LDR", director, {})
  waitUntil(function() return director.scene and KVFAssets:getLocationID() == locationID and not director.pointerLock end,
    60, locationID)
end

function hog.gotoScene(sceneID)
  if director.scene == director.scenes[sceneID] then return end
  KVFMessages:sendMessage("goto_scene", director, { targetID = string.sub(sceneID, 5) })
  waitUntil(hog.settled(sceneID), 10, sceneID)
end

-- The messages of one type sent since the trace held `from` records.
function hog.sent(messageType, from)
  local found = {}
  local trace = messages()
  for i = (from or 0) + 1, #trace do
    if trace[i].type == messageType then found[#found + 1] = trace[i] end
  end
  return found
end

function hog.clickableObjects(game)
  local count = 0
  for _, item in pairs(game.items) do
    if item:getMouseEnabled() then count = count + 1 end
  end
  return count
end

function hog.open(game, kind)
  local field = "open_" .. kind
  local hotspots = director.scene.layouts.hotspots
  if not hotspots.activeFields[field] then KVFMessages:sendMessage("activate_HST", director, field, true) end
  clickOn(field)
  waitUntil(function() return game.isOpened and not director.pointerLock and not game.layerCPN.isBusy end, 5,
    game.id .. " to open")
  check(CPN.lHOG == game.layerCPN, game.id .. ": the strip is bound in place of the inventory")
  local _, y = game.layerCPN.bg:getLoc()
  check(math.abs(y - 717) < 0.5, game.id .. ": the strip slid into the panel, at " .. y)
end

-- The result actions went out (those of the card as the card's message);
-- returns whether one leaves the curtain to its receiver, as the game's
-- table of result actions says.
local function checkResult(game, from)
  local kept = false
  for _, rec in ipairs(game.sceneCfg.resultMsg) do
    local rule = KVFMessages.resultActions[rec.action]
    check(rule, game.id .. ": " .. tostring(rec.action) .. " is a result action")
    local messageType = rule.card and "POP_show_RES" or rec.action
    kept = kept or rule.keepsCurtain == true
    local heard = false
    for _, record in ipairs(hog.sent(messageType, from)) do
      local payload = record.message
      heard = heard or messageType ~= "POP_show_RES" or payload.message.action == rec.action
    end
    check(heard, game.id .. ": the result " .. rec.action .. " was sent")
  end
  return kept
end

-- Plays the game to its end and checks what an end does.
function hog.finish(game, kind, from)
  from = from or #messages()
  hog.find(game)
  waitUntil(function() return game.isFinished and not game:hasUnrunResults() end, 15, game.id .. " to finish")
  local deactivated = hog.sent("deactivate_HST", from)
  check(#deactivated == 1 and deactivated[1].message == "open_" .. kind, game.id .. ": its hotspot is switched off")
  check(director.scene.layouts.hotspots.activeFields["open_" .. kind] == false, game.id .. ": the field is off")
  check(not game.isOpened and CPN.lHOG == nil, game.id .. ": the strip was let go")
  waitUntil(function() return CPN:findLayer(game.layerCPN.id) == nil end, 2, game.id .. ": the strip to slide back")
  local kept = checkResult(game, from)
  wait(0.4)
  local hidden = false
  for _, record in ipairs(hog.sent("hide_curtain", from)) do
    hidden = hidden or (record.sender == game and record.message.time == 0.3)
  end
  check(hidden ~= kept, game.id .. (kept and ": the curtain is left to the result's receiver"
    or ": the curtain is hidden after the result"))
  check(game:save() == nil, game.id .. ": a finished game saves nothing")
  closeResult(from)
  if #hog.sent("show_map_LDR", from) == 0 then W.checkStaysShut("open_" .. kind, game) end
end

-- Four at a time, and each find fills the found one's place in the strip.
local function entryPlaces(game)
  local places = {}
  for _, entry in ipairs(game.layerCPN.items) do
    local x = entry:getLoc()
    places[#places + 1] = math.floor(x + 0.5)
  end
  table.sort(places)
  return table.concat(places, " ")
end

function hog.playFour(game, kind)
  check(hog.clickableObjects(game) == math.min(4, game.itemsLeft), game.id .. ": four objects take the pointer")
  local before = entryPlaces(game)
  click(hog.clickable(game):getLoc())
  waitUntil(function() return game.returnBtnLocks == 0 end, 10, game.id .. ": the first find")
  wait(0.6)
  check(entryPlaces(game) == before, game.id .. ": the next entry took the found one's place")
  check(hog.clickableObjects(game) == math.min(4, game.itemsLeft), game.id .. ": still four take the pointer")
  hog.finish(game, kind)
end

-- The counter shows found over total after each find.
function hog.playCounter(game, kind)
  local shown = {}
  local counter = game.counterLabel
  local setString = counter.setString
  counter.setString = function(self, text)
    shown[#shown + 1] = text
    return setString(self, text)
  end
  local total = game.itemsNo
  hog.finish(game, kind)
  check(#shown == total, game.id .. ": the counter changed once per find")
  for n, text in ipairs(shown) do check(text == n .. "/" .. total, game.id .. ": counter " .. text) end
end

-- The picture appears after the last fragment; the game ends 2 s after its
-- own 2.2 s of animation.
function hog.playFragments(game, kind)
  local picture = game.cpnItems[game.cpm_C_ID].item
  local from = #messages()
  hog.find(game, 1)
  check(not picture.visible, game.id .. ": the picture waits for the last fragment")
  local last = waitUntil(function() return hog.clickable(game) end, 10, game.id .. ": the last object")
  click(last:getLoc())
  -- The last object found finishes the game: the picture and the fade show it.
  waitUntil(function() return #hog.sent("deactivate_HST", from) > 0 end, 2, game.id .. " to finish")
  check(not picture.visible, game.id .. ": finished before the picture shows")
  waitUntil(function() return picture.visible end, 10, game.id .. ": the picture")
  local appeared = gameTime()
  waitUntil(function() return #hog.sent("CPN_unbind_layer", from) > 0 end, 10, game.id .. " to end")
  local lag = gameTime() - appeared
  -- Each step of an action sequence starts a frame after the one before.
  check(lag > 4.2 - 1e-6 and lag < 4.2 + 0.2, string.format("%s: ended %.2f s after the picture appeared", game.id, lag))
  hog.finish(game, kind, from)
end

function hog.play(sceneID, kind)
  hog.gotoScene(sceneID)
  local game = director.scene.layouts[kind]
  hog.open(game, kind)
  screenshot(sceneID .. "_" .. kind)
  if kind == "HON" or kind == "HOS" then
    hog.playFour(game, kind)
  elseif kind == "HOT" then
    hog.playCounter(game, kind)
  else
    hog.playFragments(game, kind)
  end
  return game
end

return hog
