-- The item on the cursor and the save: a save made in any frame of the
-- cursor's item animations gives the inventory each of the player's items
-- once, and none a piece has taken.
local game = dofile("support/game.lua")
local clock = dofile("support/simclock.lua")
local A = KVFAssets
game.useFixtureMaps()
game.captureSaveLog()
local folder = game.useSaveFolder()

clock.frame(0)
KVFMessages:init()
for messageType in pairs(A:getAllowedMessageTypes()) do KVFMessages:registerMessageType(messageType) end

-- Every picture is a small texture: only the sizes matter here.
local sprite = game.tinyPictures()

-- A playing profile whose inventory strip is a plain list: an item the
-- cursor gives back goes first, as the strip takes it.
A:updateUsers({}, 1)
KVFDirector.isPlaying = true
KVFDirector.scenes = {}
local strip = {}
CPN = { save = function() return { invItems = tableDeepCopy(strip) } end }
local panel = {}
KVFMessages:addListener("csr_item_returned", panel, function(_, msg) table.insert(strip, 1, msg.message.item.id) end,
  false)

Cursor = KVFCursor:new()
Cursor:init("CSR", 5000)

local function send(messageType, payload) KVFMessages:sendMessage(messageType, panel, payload, true) end

-- The item caught from the strip, its animation over.
local function carry(id)
  send("csr_catch_item", { item = sprite(id) })
  while Cursor.isBusy do clock.frame(1) end
end

-- The inventory the save keeps now, and whether the cursor says it has an item.
local function saved()
  check(A:saveGame(), "saved")
  local items = A.players.p[A:getPlayerID()].cpn.invItems
  return table.concat(items, ",") .. (Cursor:hasItem() and " +carried" or "")
end

test("a save in every frame of an item animation keeps each of the player's items once", function()
  -- Each case: what the cursor is asked with the key carried, what each save
  -- during the animation keeps, what a save keeps after it.
  local cases = {
    { "the key used by a piece", "csr_remove_item", nil, "", "" },
    { "the key given back", "csr_return_item", nil, "CPN_INV__key +carried", "CPN_INV__key" },
    { "the bell caught while the key is carried", "csr_catch_item", "CPN_INV__bell",
      "CPN_INV__bell,CPN_INV__key +carried", "CPN_INV__bell,CPN_INV__key +carried" },
  }
  for _, case in ipairs(cases) do
    local name, messageType, caught, during, after = unpack(case)
    for i = #strip, 1, -1 do strip[i] = nil end
    carry("CPN_INV__key")
    check_eq(saved(), "CPN_INV__key +carried", name .. ": carried")
    send(messageType, caught and { item = sprite(caught) } or nil)
    local frames = 0
    while Cursor.isBusy do
      check_eq(saved(), during, name .. ": frame " .. frames)
      clock.frame(1)
      frames = frames + 1
    end
    check(frames >= 7, name .. ": the animation runs " .. frames .. " frames")
    check_eq(saved(), after, name .. ": after")
    if Cursor.item then
      send("csr_remove_item")
      while Cursor.isBusy do clock.frame(1) end
    end
  end
end)

Cursor:destroy()
game.removeFolder(folder)
