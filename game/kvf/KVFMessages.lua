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
  kvfCall(record.callback, record.self, message)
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

---------------------------------------------------------------------------
-- Result actions: what a finished piece hands on. Every piece, the result
-- card, a cut-scene's route and the replay of a save's pending outcomes run
-- them here.

local function words(text)
  local set = {}
  for word in string.gmatch(text, "%S+") do set[word] = true end
  return set
end

-- The result actions each kind of receiver carries out (the content
-- validator holds the same table): collectors, hidden-object games,
-- mini-games, close-ups, catchers, the cooking board and a cut-scene's route.
KVFMessages.resultReceivers = {
  COL = words("CPN_put_item_in_INV show_PopUp_with_result activate_HST activate_scene_HST update_REC found_REC "
    .. "show_CSC FGD_show_item FGD_hide_item show_map_LDR"),
  HOG = words("CPN_put_item_in_INV show_PopUp_with_result update_REC found_REC recipe_renew activate_HST "
    .. "activate_scene_HST activate_scene_CAT show_CSC FGD_show_item FGD_hide_item FGD_show_anim FGD_hide_anim "
    .. "scene_PFX_show show_map_LDR"),
  MNG = words("activate_HST deactivate_HST activate_scene_HST update_DIA update_REC found_REC recipe_renew "
    .. "CPN_put_item_in_INV show_PopUp_with_result show_CSC show_items show_CAT activate_CAT deactivate_CAT "
    .. "FGD_show_item FGD_hide_item FGD_hide_anim FGD_show_anim show_map_LDR"),
  ZOM = words("CPN_put_item_in_INV show_PopUp_with_result activate_HST activate_scene_HST activate_scene_CAT "
    .. "update_DIA update_REC found_REC recipe_renew PFX_show show_CSC show_items show_CAT activate_CAT "
    .. "deactivate_CAT FGD_show_item FGD_hide_item FGD_show_anim FGD_hide_anim show_map_LDR resurrect"),
  CAT = words("CPN_put_item_in_INV show_PopUp_with_result activate_HST activate_scene_HST update_REC found_REC "
    .. "recipe_renew update_DIA show_CSC show_map_LDR FGD_show_item FGD_hide_item scene_PFX_show"),
  CKG = words("CPN_put_item_in_INV show_PopUp_with_result show_map_LDR update_REC found_REC activate_HST "
    .. "recipe_cooked recipe_renew activate_scene_HST update_DIA"),
  CSC = words("found_REC update_REC CPN_put_item_in_INV show_map_LDR update_DIA FGD_show_item FGD_hide_item "
    .. "FGD_show_anim FGD_hide_anim petrificate"),
}

-- Each action: the record fields its message carries (`plain`: the id
-- alone; `empty`: an empty text; the card's and the book's own actions are
-- carried out below), whether it hands the screen to a receiver
-- of its own (a card, the book, the travel map), which then keeps the
-- curtain the finished piece leaves dark, whether a piece's result goes
-- through the result card first, and whether the card shows the piece's
-- result picture.
local ID, IN_SCENE = { "id" }, { "sceneID", "id" }
local FOREGROUND = { "id", "time", "remove", "autostart" }
KVFMessages.resultActions = {
  CPN_put_item_in_INV = { keepsCurtain = true, card = true, picture = true },
  show_PopUp_with_result = { keepsCurtain = true, card = true, picture = true },
  update_REC = { keepsCurtain = true, card = true },
  found_REC = { keepsCurtain = true, card = true },
  show_CSC = { keepsCurtain = true },
  show_map_LDR = { fields = {}, keepsCurtain = true },
  activate_HST = { plain = true },
  deactivate_HST = { plain = true },
  activate_scene_HST = { fields = IN_SCENE },
  activate_scene_CAT = { fields = IN_SCENE },
  scene_PFX_show = { fields = IN_SCENE },
  FGD_show_item = { fields = FOREGROUND },
  FGD_hide_item = { fields = FOREGROUND },
  FGD_show_anim = { fields = FOREGROUND },
  FGD_hide_anim = { fields = FOREGROUND },
  PFX_show = { fields = ID },
  update_DIA = { fields = ID },
  recipe_renew = { fields = ID },
  recipe_cooked = { fields = ID },
  show_items = { fields = ID },
  show_CAT = { fields = ID },
  activate_CAT = { fields = ID },
  deactivate_CAT = { fields = ID },
  resurrect = { empty = true },
  petrificate = { fields = {} },
}

-- Raises for a record a receiver of that kind does not carry out (the
-- content validator keeps such records out of the maps).
function KVFMessages:checkResultAction(kind, sender, record)
  local action = type(record) == "table" and record.action or nil
  if self.resultActions[action] and self.resultReceivers[kind][action] then return end
  error(tostring(sender and sender.id) .. " - wrong msg - action: " .. tostring(action) .. ", id: "
    .. tostring(type(record) == "table" and record.id or nil), 0)
end

-- Whether the action shows the piece's result picture on its card.
function KVFMessages:resultWantsPicture(record)
  local rule = self.resultActions[record.action]
  return rule ~= nil and rule.picture == true
end

-- One result action of a finished piece of the kind given (a key of
-- resultReceivers): items, pop-ups, recipes and cut-scenes go through the
-- result card with the piece's picture, the others go out at once. Returns
-- whether the action's receiver keeps the curtain.
function KVFMessages:runResultAction(kind, sender, record, picture)
  self:checkResultAction(kind, sender, record)
  local action = record.action
  if action == "CPN_put_item_in_INV" then
    self:createAndSend_PutItemInINV_Message(sender, record, picture)
  elseif action == "show_PopUp_with_result" then
    self:createAndSend_showPopUpWithResult_Message(sender, record, picture)
  elseif action == "update_REC" or action == "found_REC" then
    self:createAndSend_REC_Message(sender, record)
  else
    self:carryOutResult(sender, record)
  end
  return self.resultActions[action].keepsCurtain == true
end

-- The outcome itself, with no card: what a closed card, a cut-scene's
-- route or a save's pending outcome carries out. An item flies into the
-- inventory from `item` (a sprite of `parent`), or from the card's place.
-- Then the record's route, step by step (a cut-scene's route goes with it).
function KVFMessages:carryOutResult(sender, record, item, parent)
  local action = record.action
  local rule = self.resultActions[action]
  local function send(kind, payload) self:sendMessage(kind, sender, payload, true) end
  if action == "CPN_put_item_in_INV" then
    if not item then
      item = KVFSprite.new()
      item:init(record.id, KVFAssets:getImage(record.id), 512, 230)
    end
    send(action, { item = item, parent = parent })
  elseif action == "show_PopUp_with_result" then
    if record.cutscene then send("show_CSC", { id = record.csID, route = tableDeepCopy(record.cscRoute) }) end
    if record.foundREC then send("found_REC", { id = record.id }) end
    if record.updateREC then send("update_REC", { id = record.id, items = record.items }) end
  elseif action == "update_REC" or action == "found_REC" then
    send(action, { id = record.id, items = record.items })
    if record.cutscene then send("show_CSC", { id = record.csID }) end
  elseif action == "show_CSC" then
    send(action, { id = record.id, route = tableDeepCopy(record.route) })
  elseif not rule then
    send(action, record)
  elseif rule.plain then
    send(action, record.id)
  elseif rule.empty then
    send(action, "")
  else
    send(action, copyFields(record, rule.fields))
  end
  if action ~= "show_CSC" then
    for _, step in ipairs(record.route or {}) do self:carryOutResult(sender, step) end
  end
end

function KVFMessages:destroy()
  self:removeAllListeners()
  self.typeList = nil
  self.typeToLstMap = nil
  self.queues = nil
end
