-- The message bus in real simulation steps: queued messages wait for the
-- next step's update, immediate ones arrive before sendMessage returns, and
-- listeners hear one message or all of them as they asked. The cases run in
-- order on one bus.
local clock = dofile("support/simclock.lua")
local frame = clock.frame
dofile("support/game.lua")
local M = KVFMessages
local BUTTON = 2

frame(0)
M:init()
for _, name in ipairs({ "open_COL", "show_items", "update_DIA" }) do M:registerMessageType(name) end

-- The bus updates once per step from a coroutine, as the game's environment
-- does.
local updater = KAMOCoroutine.new()
updater:run(function()
  while true do
    M:update()
    coroutine.yield()
  end
end)
frame(1)

local heard = {}
local function take()
  local text = table.concat(heard, ",")
  heard = {}
  return text
end
local function stepNow() return KAMOSim.getElapsedFrames() end

-- The persistent listener most cases use, and an auto-removing one.
local listener = { name = "panel" }
local once = { name = "once" }

test("a type registered twice is still one type", function()
  M:registerMessageType("open_COL")
  check_eq(#M.typeList, 3)
end)

-- Queued in the input phase of step n: heard in n + 1. Its listener queues
-- another: heard in n + 2.
test("a queued message is heard in the next step, one queued by its listener in the step after", function()
  check(M:addListener("open_COL", listener, function(self, message)
    heard[#heard + 1] = string.format("%s:%s@%d", self.name, message.message.n, stepNow())
    if message.message.n == 1 then M:sendMessage("open_COL", self, { n = 2 }) end
  end, false))
  local sentAt
  local button = KAMOInputMgr.device.mouseLeft
  button:setCallback(function(down)
    if down then
      sentAt = stepNow()
      M:sendMessage("open_COL", button, { n = 1 })
    end
  end)
  KAMOTestSim.enqueueButton(0, BUTTON, true)
  frame(1)
  check_eq(take(), "", "nothing heard in the step it was queued")
  frame(1)
  check_eq(take(), string.format("panel:1@%d", sentAt + 1))
  frame(1)
  check_eq(take(), string.format("panel:2@%d", sentAt + 2))
  frame(3)
  check_eq(take(), "", "nothing more")
  button:setCallback(nil)
end)

test("an immediate message is heard before sendMessage returns", function()
  M:sendMessage("open_COL", listener, { n = "now" }, true)
  check_eq(take(), string.format("panel:now@%d", stepNow()))
end)

-- The first message reaches both listeners, the second only the persistent
-- one; sent between steps, after an update, they wait one update more.
test("an auto-removing listener hears one message; two queued in one step arrive in order", function()
  local record
  check(M:addListener("open_COL", once, function(self, message)
    heard[#heard + 1] = self.name .. ":" .. message.message.n
    record = message
  end))
  check(M:hasListener("open_COL", once))
  M:sendMessage("open_COL", nil, { n = "a" })
  M:sendMessage("open_COL", nil, { n = "b" })
  frame(1)
  check_eq(take(), "")
  frame(1)
  local at = stepNow() - 1
  check_eq(take(), string.format("panel:a@%d,once:a,panel:b@%d", at, at))
  check(not M:hasListener("open_COL", once), "auto-removed after one message")
  check_eq(record.type, "open_COL", "a queued record keeps its fields")
end)

test("the same listener added twice for a type is refused and kept once", function()
  check_eq(M:addListener("open_COL", listener, function() end), false)
  check_eq(#M.typeToLstMap.open_COL, 1)
  check(M:addListener("show_items", listener, function() end), "the same object may listen to another type")
end)

test("a type nobody registered is refused", function()
  check_error(function() M:addListener("no_such_type", listener, function() end) end,
    "KVF ERROR: Typ wiadomości - no_such_type - nie został jeszcze zarejestrowany")
  check_eq(M:sendMessage("no_such_type", nil, {}), false)
end)

test("a listener added for the type while a message is delivered hears it too", function()
  local late = { name = "late" }
  M:addListener("update_DIA", { name = "first" }, function()
    M:addListener("update_DIA", late, function(self) heard[#heard + 1] = self.name end)
  end)
  M:sendMessage("update_DIA", nil, {}, true)
  check_eq(take(), "late")
end)

test("a listener removed by an earlier one during a delivery misses it; the one after still hears it", function()
  local order = {}
  local a, b, c = { name = "a" }, { name = "b" }, { name = "c" }
  local function note(self) order[#order + 1] = self.name end
  M:registerMessageType("show_items")
  M:addListener("show_items", a, function(self)
    note(self)
    M:removeListener("show_items", b)
  end, false)
  M:addListener("show_items", b, note, false)
  M:addListener("show_items", c, note, false)
  M:sendMessage("show_items", nil, {}, true)
  M:sendMessage("show_items", nil, {}, true)
  check_eq(table.concat(order, ","), "a,c,a,c")
  check(not M:hasListener("show_items", b))
  for _, l in ipairs({ a, c }) do M:removeListener("show_items", l) end
end)

-- Delivered type by type in the order each type was first queued, whatever
-- the types.
test("messages of several types queued in one step arrive grouped by type", function()
  local said = { name = "said" }
  M:removeListener("open_COL", listener)
  for _, name in ipairs({ "open_COL", "show_items", "update_DIA" }) do
    M:addListener(name, said, function(_, message) heard[#heard + 1] = message.message end, false)
  end
  local firstStep = { { "update_DIA", "u1" }, { "open_COL", "o1" }, { "update_DIA", "u2" }, { "show_items", "s1" } }
  for _, sent in ipairs(firstStep) do
    M:sendMessage(sent[1], nil, sent[2])
  end
  frame(2)
  check_eq(take(), "u1,u2,o1,s1")
  for _, sent in ipairs({ { "show_items", "s1" }, { "open_COL", "o1" }, { "update_DIA", "u1" } }) do
    M:sendMessage(sent[1], nil, sent[2])
  end
  frame(2)
  check_eq(take(), "s1,o1,u1", "the next step's types in their own order")
  for _, name in ipairs({ "open_COL", "show_items", "update_DIA" }) do M:removeListener(name, said) end
end)

-- A handler that raises is reported with its traceback and the bus goes
-- on: the listeners after it hear the message, and the updates that follow
-- deliver what comes next, whether it arrived at once or through the queue.
test("a raising handler is logged as KVF ERROR and the next messages are still delivered", function()
  local faulty, after = { name = "faulty" }, { name = "after" }
  M:addListener("update_DIA", faulty, function(_, message)
    if message.message == "bad" then error("the handler broke") end
    heard[#heard + 1] = "faulty:" .. message.message
  end, false)
  M:addListener("update_DIA", after, function(_, message) heard[#heard + 1] = "after:" .. message.message end, false)
  local lines = {}
  local realPrint = print
  print = function(text) lines[#lines + 1] = text end
  local ok, err = pcall(function()
    M:sendMessage("update_DIA", nil, "bad", true)
    M:sendMessage("update_DIA", nil, "bad")
    M:sendMessage("update_DIA", nil, "good")
    frame(2)
  end)
  print = realPrint
  check(ok, err)
  check_eq(take(), "after:bad,after:bad,faulty:good,after:good")
  check_eq(#lines, 2, "each raise reported once")
  for _, line in ipairs(lines) do
    check(string.find(line, "^KVF ERROR: .*messages_test.lua:%d+: the handler broke\nstack traceback:") ~= nil, line)
  end
  M:sendMessage("update_DIA", nil, "later")
  frame(2)
  check_eq(take(), "faulty:later,after:later", "the update coroutine lives on")
  for _, l in ipairs({ faulty, after }) do M:removeListener("update_DIA", l) end
end)

test("removed listeners hear nothing; removeAllListeners empties the queues", function()
  M:removeListener("open_COL", listener)
  check(not M:hasListener("open_COL", listener))
  M:sendMessage("open_COL", nil, { n = "gone" }, true)
  M:addListener("show_items", once, function() heard[#heard + 1] = "queued" end)
  M:sendMessage("show_items", nil, {})
  M:removeAllListeners()
  frame(2)
  check_eq(take(), "")
end)

test("destroy empties the bus and it works again after init", function()
  updater:stop()
  M:destroy()
  check_eq(M.typeToLstMap, nil)
  M:init()
  M:registerMessageType("open_COL")
  check(M:addListener("open_COL", listener, function() end), "the bus works again after init")
end)
