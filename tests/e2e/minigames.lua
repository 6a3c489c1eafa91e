-- What the mini-game drivers share: reaching a scene, opening and closing a
-- game, dragging, carrying an inventory item, and the sounds and messages
-- since a mark. Loaded by a driver into its own environment:
--   local mg = setfenv(assert(loadfile(here .. "minigames.lua")), getfenv(1))()
local director = KVFDirector

local function settled(sceneID)
  return function()
    return director.scene ~= nil and director.scene == director.scenes[sceneID] and not director.pointerLock
  end
end

local function free() return not director.pointerLock end

-- Sounds played from now on, by id.
local played = {}
local playSound = KVFAudio.playSound
KVFAudio.playSound = function(audio, id, ...)
  played[#played + 1] = id
  return playSound(audio, id, ...)
end
local function soundsSince(mark)
  local list = {}
  for i = mark + 1, #played do list[#list + 1] = played[i] end
  return table.concat(list, " ")
end

local function sentSince(mark, messageType, field, value)
  local trace = messages()
  for i = mark + 1, #trace do
    local record = trace[i]
    if record.type == messageType and (not field or (type(record.message) == "table" and record.message[field] == value)) then
      return record
    end
  end
end

local function gameOf(sceneID, gameID) return director.scenes[sceneID].layouts["games_" .. gameID] end

local function openGame(game)
  KVFMessages:sendMessage("open_MNG", director, { targetID = game.gameID })
  waitUntil(function() return game.isOpened and free() end, 5, "the game " .. game.gameID .. " to open")
end

local function closeGame(game)
  click(game.closeBtn:getLoc())
  waitUntil(function() return not game.isOpened and free() end, 5, "the game " .. game.gameID .. " to close")
end

local function drag(fromX, fromY, toX, toY)
  move(fromX, fromY)
  press()
  move((fromX + toX) / 2, (fromY + toY) / 2)
  move(toX, toY)
  release()
end

local function dragSprite(sprite, target, last)
  local x, y = sprite:getLoc()
  drag(x, y, target:getLoc())
  if not last then waitUntil(free, 5, "the pointer after dropping " .. sprite.id) end
end

-- An inventory item on the cursor, as the panel hands it over.
local function carry(id)
  local image = KAMOImage.new()
  image:init(40, 40, KAMOImage.COLOR_FMT_RGBA_8888)
  image:fillRect(0, 0, 40, 40, 0.8, 0.8, 0.2, 1)
  local texture = KAMOTexture.new()
  texture:load(image)
  local sprite = KVFSprite.new()
  sprite:init(id, texture, 0, 0)
  KVFMessages:sendMessage("csr_catch_item", director, { item = sprite }, true)
  waitUntil(function() return Cursor.item == sprite and not Cursor.isBusy end, 2, "the item on the cursor")
end

-- A point of the sprite that no armed sprite of the list drawn above it covers.
local function pointOn(sprite, others)
  local x0, y0, _, x1, y1 = sprite:getWorldBounds()
  for y = y0 + 4, y1 - 4, 6 do
    for x = x0 + 4, x1 - 4, 6 do
      local free = sprite:isInside(x, y)
      for _, other in ipairs(others) do
        if free and other ~= sprite and other:getMouseEnabled() and other:getVisible()
          and other:getPriority() >= sprite:getPriority() and other:isInside(x, y) then
          free = false
        end
      end
      if free then return x, y end
    end
  end
  error("no free point on " .. tostring(sprite.id), 2)
end

return {
  director = director, settled = settled, free = free, played = played, soundsSince = soundsSince,
  sentSince = sentSince, gameOf = gameOf, openGame = openGame, closeGame = closeGame, drag = drag,
  dragSprite = dragSprite, carry = carry, pointOn = pointOn,
}
