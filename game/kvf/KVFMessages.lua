-- The game's message bus: parts of the game talk through typed messages
-- instead of holding each other. A message goes either at once to the type's
-- listeners, or into the waiting queue, which the next update delivers; the
-- two queues swap after each update, so what is queued while a queue is
-- delivered waits for the following update.
KVFMessages = {
  name = "KVFMessages",
  typeList = {},
  typeToLstMap = {},
  numQueues = 2,
  queues = { {}, {} },
  activeQueue = 1,
  avaitingQueue = 2,
}
KVFMessages.__index = KVFMessages

function KVFMessages:init()
  -- Tables dropped by destroy come back, so the bus works again.
  self.typeList = self.typeList or {}
  self.typeToLstMap = self.typeToLstMap or {}
  self.queues = self.queues or { {}, {} }
end

function KVFMessages:isRegistered(messageType)
  return self.typeToLstMap ~= nil and self.typeToLstMap[messageType] ~= nil
end

function KVFMessages:registerMessageType(name)
  assert(type(name) == "string", "KVF ERROR: Typ wiadomości musi być tekstem.")
  if self:isRegistered(name) then return end
  self.typeList[#self.typeList + 1] = name
  self.typeToLstMap[name] = {}
end

local function findRecord(listeners, listener)
  for index, record in ipairs(listeners) do
    if record.self ~= nil and record.self == listener then return index, record end
  end
end

-- Adds a listener of one type; autoremove (the default) makes it hear one
-- message only. Returns false when this object already listens to the type.
function KVFMessages:addListener(messageType, listener, callback, autoremove)
  assert(listener, "KVF ERROR: Brak obiektu słuchacza.")
  assert(type(callback) == "function", "KVF ERROR: Brak funkcji słuchacza.")
  if autoremove == nil then autoremove = true end
  local listeners = self.typeToLstMap[messageType]
  if not listeners then
    error("KVF ERROR: Typ wiadomości - " .. tostring(messageType) .. " - nie został jeszcze zarejestrowany", 2)
  end
  if findRecord(listeners, listener) then return false end
  listeners[#listeners + 1] = { self = listener, callback = callback, remove = autoremove }
  return true
end

-- Arrays being walked by a delivery: a record removed from one is only
-- cleared, so the walk neither skips nor repeats a listener.
local walking = setmetatable({}, { __mode = "k" })

function KVFMessages:removeListener(messageType, listener)
  local listeners = self.typeToLstMap[messageType]
  if not listeners then return end
  local index, record = findRecord(listeners, listener)
  if not index then return end
  if not walking[listeners] then table.remove(listeners, index) end
  record.self = nil
  record.callback = nil
end

-- One listener of every type of the list.
function KVFMessages:addListeners(types, listener, callback, autoremove)
  for _, messageType in ipairs(types) do self:addListener(messageType, listener, callback, autoremove) end
end

function KVFMessages:removeListeners(types, listener)
  for _, messageType in ipairs(types) do self:removeListener(messageType, listener) end
end

function KVFMessages:hasListener(messageType, listener)
  local listeners = self.typeToLstMap[messageType]
  return listeners ~= nil and findRecord(listeners, listener) ~= nil
end

-- A listener that raises is reported with its traceback, and the delivery
-- goes on: one faulty handler must not stop the listeners after it, nor the
-- update that delivers the queue.
local function call(record, message)
  xpcall(record.callback, kvfReportError, record.self, message)
end

-- Calls every listener of the message's type. The walk follows the array as
-- the callbacks change it, so a listener added meanwhile hears this message
-- too; auto-removing listeners are dropped once they have heard it.
function KVFMessages:deliver(message)
  local listeners = self.typeToLstMap and self.typeToLstMap[message.type]
  if not listeners then return end
  local kept = {}
  local index = 1
  walking[listeners] = (walking[listeners] or 0) + 1
  while listeners[index] do
    local record = listeners[index]
    if record.self ~= nil then
      if not record.remove then kept[#kept + 1] = record end
      call(record, message)
    end
    index = index + 1
  end
  walking[listeners] = walking[listeners] > 1 and walking[listeners] - 1 or nil
  for i = #listeners, 1, -1 do listeners[i] = nil end
  -- Unless a callback cleared the bus or the type meanwhile.
  if self.typeToLstMap and self.typeToLstMap[message.type] == listeners then
    self.typeToLstMap[message.type] = kept
  end
end

-- Sends {type, sender, message = payload}: with now, to the listeners before
-- this returns; otherwise queued for the next update. A type nobody
-- registered is refused (false).
function KVFMessages:sendMessage(messageType, sender, payload, now)
  if not self:isRegistered(messageType) then return false end
  local message = { type = messageType, sender = sender, message = payload }
  if now then
    self:deliver(message)
    message.type, message.sender, message.message = nil, nil, nil
  else
    local queue = self.queues[self.avaitingQueue]
    local messages = queue[messageType]
    if not messages then
      messages = {}
      queue[messageType] = messages
      -- The queue's array part keeps its types in the order first queued.
      queue[#queue + 1] = messageType
    end
    messages[#messages + 1] = message
  end
  return true
end

-- Once per simulation step: delivers the active queue, then swaps queues.
-- The types go in the order they were first queued, so a run repeats.
function KVFMessages:update()
  if not self.queues then return end
  local queue = self.queues[self.activeQueue]
  for n, messageType in ipairs(queue) do
    for _, message in ipairs(queue[messageType]) do
      self:deliver(message)
    end
    queue[messageType], queue[n] = nil, false
  end
  for n = #queue, 1, -1 do queue[n] = nil end
  if not self.queues then return end
  self.activeQueue, self.avaitingQueue = self.avaitingQueue, self.activeQueue
end

function KVFMessages:removeAllListeners()
  if self.queues then
    for i = 1, self.numQueues do self.queues[i] = {} end
  end
  for _, listeners in pairs(self.typeToLstMap or {}) do
    for i = #listeners, 1, -1 do
      listeners[i].self = nil
      listeners[i].callback = nil
      listeners[i] = nil
    end
  end
end

local function copyFields(payload, names)
  local copy = {}
  for _, name in ipairs(names) do copy[name] = payload[name] end
  return copy
end

function KVFMessages:createAndSend_REC_Message(sender, payload)
  local image = payload.action == "found_REC" and "DIA_POP__recipe_update" or "DIA_POP__ingredients_update"
  local sprite = KVFSprite.new()
  sprite:init("result", KVFAssets:getImage(image))
  self:sendMessage("POP_show_RES", sender, {
    item = sprite,
    message = copyFields(payload, { "action", "info", "cutscene", "csID", "route", "id", "items" }),
  }, true)
end

function KVFMessages:createAndSend_showPopUpWithResult_Message(sender, payload, item)
  self:sendMessage("POP_show_RES", sender, {
    item = item,
    message = copyFields(payload, { "action", "info", "route", "cutscene", "csID", "cscRoute" }),
  }, true)
end

function KVFMessages:createAndSend_PutItemInINV_Message(sender, payload, item)
  self:sendMessage("POP_show_RES", sender, {
    item = item,
    message = copyFields(payload, { "action", "id", "info", "route", "cutscene", "csID" }),
  }, true)
end

function KVFMessages:createAndSend_showCSC_Message(sender, payload)
  local route = payload.route and tableDeepCopy(payload.route) or nil
  self:sendMessage("show_CSC", sender, { id = payload.id, route = route }, true)
end

function KVFMessages:destroy()
  self:removeAllListeners()
  self.typeList = nil
  self.typeToLstMap = nil
  self.queues = nil
end
