-- The driver's own input and message tap, through the game as it runs: keys
-- reach the environment's keyboard entry, down then up; a click pushed
-- through the window system reaches a sprite's "mClick" listener at the point
-- clicked, and only inside the sprite; a press whose release comes elsewhere
-- gives no click; every sendMessage is recorded with its step; the save
-- reads back through the deserializer.
waitUntil(function() return KVFDirector.scene == KVFDirector.sceneMenu and not KVFDirector.pointerLock end, 60,
  "the menu, its curtain lifted")

-- Keys: characters as themselves, other keys as 256 + their scan code.
do
  local seen = {}
  local onKeyboardEvent = KVFEnvironment.onKeyboardEvent
  KVFEnvironment.onKeyboardEvent = function(self, key, down)
    seen[#seen + 1] = key .. (down and " down" or " up")
    return onKeyboardEvent(self, key, down)
  end
  key(97)
  key(256 + 0x52, true)
  key(256 + 0x52, false)
  KVFEnvironment.onKeyboardEvent = onKeyboardEvent
  local got = table.concat(seen, ", ")
  check(got == "97 down, 97 up, 338 down, 338 up", "keys reached the environment as " .. got)
end

-- A layer on top of what is drawn, holding a 100 by 100 sprite centred on
-- (600, 300): its model bounds run from (550, 250) to (650, 350), edges in.
local layer = KVFSceneLayer.new()
layer:init("e2e_layer", 100)
layer:setViewport(KVFEnvironment:getViewport())
layer:setVisible(true)
layer:setActive(true)
layer:enableMouse(true)
local image = KAMOImage.new()
image:init(100, 100, KAMOImage.COLOR_FMT_RGBA_8888)
image:fillRect(0, 0, 100, 100, 1, 0.5, 0, 1)
local texture = KAMOTexture.new()
texture:load(image)
local sprite = KVFSprite.new()
sprite:init("e2e_target", texture, 600, 300)
sprite:enableMouse(true)
layer:insertChild(sprite)

local events = {}
local listener = {}
for _, eventType in ipairs({ "mPressed", "mReleased", "mClick" }) do
  sprite:addEventListener(eventType, listener, function(_, event)
    events[#events + 1] = string.format("%s %d %d", eventType, event.x, event.y)
  end)
end

-- The director walks its render table from the top: the layer goes last.
KVFDirector.renderTable[#KVFDirector.renderTable + 1] = layer
KAMORenderMgr.setRenderTable(KVFDirector.renderTable)

local function eventsOf(action)
  events = {}
  action()
  return table.concat(events, ", ")
end

local fx, fy = find("e2e_target")
check(fx == 600 and fy == 300, string.format("find gives the sprite's centre, not %s, %s", tostring(fx), tostring(fy)))
screenshot("fixture")

local cases = {
  { "a click on the centre", function() clickOn("e2e_target") end, "mPressed 600 300, mReleased 600 300, mClick 600 300" },
  { "a click on the top-left pixel", function() click(550, 250) end, "mPressed 550 250, mReleased 550 250, mClick 550 250" },
  { "a click on the bottom-right pixel", function() click(649, 349) end,
    "mPressed 649 349, mReleased 649 349, mClick 649 349" },
  { "a click just left of it", function() click(549, 300) end, "" },
  { "a click just below it", function() click(600, 351) end, "" },
  { "a press released elsewhere", function()
    move(600, 300)
    press()
    move(800, 500)
    release()
  end, "mPressed 600 300, mReleased 800 500" },
}
for _, case in ipairs(cases) do
  local got = eventsOf(case[2])
  check(got == case[3], string.format("%s gave [%s], not [%s]", case[1], got, case[3]))
  wait(0.6) -- clicks apart, as a player's are
end

-- The tap records a message with the step it was sent in, objects by id.
local heard
KVFMessages:addListener("update_buttons", listener, function(_, message) heard = message.type end)
local sentAt = steps()
KVFMessages:sendMessage("update_buttons", sprite, { target = sprite, count = 2 }, true)
local record = messages()[#messages()]
check(heard == "update_buttons", "the listener heard the message")
check(record.type == "update_buttons" and record.step == sentAt and record.now, "the tap recorded it")

-- The save as the game reads it: none at a first start, then the profile
-- the game wrote.
check(readSave() == nil, "a first start has no save")
KVFAssets:updateUsers({ "Tester__#7" }, 1)
KVFAssets:saveGame()
local saved = readSave()
check(saved and saved.playerID == "Tester__#7" and saved.p["Tester__#7"].sceneID == "L01_S01",
  "the saved profile reads back")

layer:removeChild(sprite)
sprite:destroy(false)
quit(0)
