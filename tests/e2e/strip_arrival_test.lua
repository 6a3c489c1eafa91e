-- An item given to the inventory strip (as the panel's message gives it,
-- sent from a timer) while the player takes the item in its first slot:
-- the arrival comes 9 frames before to 9 frames after the click. In every
-- case the arrival lands in the first slot, the strip's other items stand
-- in the next slots one after the other, none lost, the cursor holds the
-- item taken (a click the strip's moving held off takes none) and the strip
-- takes clicks again. Then the cursor's item goes back, into the first slot.
local director = KVFDirector
local function free() return not director.pointerLock end

startNewGame()
local strip = CPN.lInventory

local function give(item) KVFMessages:sendMessage("CPN_put_item_in_INV", director, { item = item }, true) end
local function settledStrip() return free() and not strip.isBusy and not Cursor.isBusy end

-- Three items first, the newest in the first slot.
local order = {}
for n = 3, 1, -1 do
  local item = plainSprite("CPN_INV__held_" .. n, 40, 40, 512, 230)
  give(item)
  table.insert(order, 1, item)
  waitUntil(function() return settledStrip() and strip.items[1] == item end, 3, "item " .. n .. " to land")
end

local function near(a, b) return math.abs(a - b) < 0.01 end

-- The strip shows `expected`, in order from its first slot, each whole.
local function shows(expected, what)
  for n, item in ipairs(expected) do
    local x0, y0, _, x1, y1 = item:getWorldBounds()
    local x, y, scale = (x0 + x1) / 2, (y0 + y1) / 2, item:getScl()
    check(near(x, strip:slotX(n)) and near(y, strip.slotY), string.format(
      "%s: %s at %.1f, %.1f, not in slot %d at %.1f", what, item.id, x, y, n, strip:slotX(n)))
    check(item:getAlpha() == 1 and near(scale, strip:itemScale(item)), string.format("%s: %s at alpha %.2f, scale %.3f",
      what, item.id, item:getAlpha(), scale))
  end
end

-- Arrival k frames after the click (before it when k < 0). The timer is set
-- 10 frames ahead; the click is pushed to reach the game 10 - k frames on.
local arrivalDelay = 10
for k = -9, 9 do
  local what = "an arrival " .. k .. " frame(s) after the click"
  local arrival = plainSprite("CPN_INV__arrival_" .. k, 40, 40, 512, 230)
  local first = order[1]
  local startStep, arrivalStep = steps(), nil
  performWithDelayTmp(nil, (arrivalDelay - 0.5) / 60, function()
    arrivalStep = steps()
    give(arrival)
  end)
  local clickAt = arrivalDelay - k
  local x, y = first:getLoc()
  while steps() < startStep + clickAt - 1 do nextFrame() end
  clicksInOneStep({ { x, y } })
  local clickStep = steps()
  waitUntil(function() return arrivalStep ~= nil end, 1, what .. ": the timer")
  check(arrivalStep - clickStep == k, string.format("%s: it came %d frames after", what, arrivalStep - clickStep))
  waitUntil(settledStrip, 3, what .. ": the strip to be free")
  local expected = { arrival }
  local taken = Cursor.item
  check(taken == nil or taken == first, what .. ": the cursor holds " .. tostring(taken and taken.id))
  check(taken ~= nil or k <= 0, what .. ": the click came first, and the cursor holds nothing")
  for _, item in ipairs(order) do
    if item ~= taken then expected[#expected + 1] = item end
  end
  shows(expected, what)
  if k == 0 then screenshot("arrival_at_the_click") end
  if taken then
    check(taken:getAlpha() == 1, what .. ": the item on the cursor shows")
    click(strip:slotX(1), strip.slotY)
    waitUntil(function() return Cursor.item == nil and settledStrip() end, 3, what .. ": the item's return")
    table.insert(expected, 1, taken)
    shows(expected, what .. ", the item returned")
  end
  order = expected
end
quit(0)
