-- Mouse and keyboard events for a sprite, button, text box or layer: the
-- module keeps the flags and listeners and installs the host's operations.
-- A listener is called as callback(listenerObject, event) with the event
-- {target = host, x, y, args} or {target = host, keyCode, args}.
KVFEventModule = {}

KVFEventModule.eventTypes = { "mMoved", "mPressed", "mReleased", "mClick", "mDrag", "mOver", "mOut", "mRollOver",
  "kPressed", "kReleased" }

-- The host's hit test: the sprite's own (pixel-exact when asked), else the
-- engine's bounds test.
local function hits(host, x, y)
  if host.isInside then return host:isInside(x, y) end
  return host:inside(x, y)
end

-- The host the pointer rests on (the last whose mouse-over took a move) and
-- the one that took the move now being routed. A move's walk ends at the
-- host or layer that takes it, so the host the pointer came from may never
-- see that move (it lies below, under a layer, or is switched off).
local pointer = setmetatable({}, { __mode = "v" })

local function leave(host, x, y)
  local events = host.events
  if pointer.owner == host then pointer.owner = nil end
  if not events.prevMouseOver then return end
  events.prevMouseOver = false
  if events.mouseOverOn then events:fireCallback(host, "mOut", x, y) end
end

-- The host that the pointer came from hears it leave before the one it
-- enters hears it come.
local function takePointer(host, x, y)
  local owner = pointer.owner
  if owner and owner ~= host then leave(owner, x, y) end
  pointer.owner, pointer.taken = host, host
end

-- After a move has been walked through the layers: the host the pointer
-- rested on hears it leave unless that move reached it.
function KVFEventModule.settlePointer(x, y)
  local owner, taken = pointer.owner, pointer.taken
  pointer.taken = nil
  if owner and owner ~= taken then leave(owner, x, y) end
end

function KVFEventModule:new()
  local module = {
    id = nil,
    eventHost = nil,
    mouseOverOn = false,
    consumesEvent = true,
    mouseEnabled = false,
    keyboardEnabled = false,
    prevMouseOver = false,
    prevPressed = false,
    evtListeners = {},
  }
  for _, eventType in ipairs(KVFEventModule.eventTypes) do module.evtListeners[eventType] = {} end

  -- Installs the flag and listener operations into the host.
  function module:init(host)
    self.eventHost = host
    self.id = tostring(host.id) .. "_EventModule"

    function host:getMouseEnabled() return self.events ~= nil and self.events.mouseEnabled end
    function host:getKeyboardEnabled() return self.events ~= nil and self.events.keyboardEnabled end
    function host:getIsMouseOverOn() return self.events ~= nil and self.events.mouseOverOn end
    function host:getConsumesEvent() return self.events ~= nil and self.events.consumesEvent end

    local function setter(field)
      return function(self, b)
        if not self.events then return false end
        if b == nil then b = true end
        self.events[field] = b
      end
    end
    host.setConsumesEvent = setter("consumesEvent")
    host.enableMouse = setter("mouseEnabled")
    host.enableKeyboard = setter("keyboardEnabled")
    host.enableMouseOver = setter("mouseOverOn")

    function host:addEventListener(eventType, listener, callback, ...)
      local list = self.events.evtListeners[eventType]
      for _, entry in ipairs(list) do
        if entry.self == listener then return false end
      end
      list[#list + 1] = { self = listener, callback = callback, args = { ... } }
      return true
    end

    function host:removeEventListener(eventType, listener)
      local list = self.events.evtListeners[eventType]
      for i, entry in ipairs(list) do
        if entry.self == listener then
          table.remove(list, i)
          return true
        end
      end
      return false
    end

    function host:removeListenersByEventType(eventType)
      self.events.evtListeners[eventType] = {}
    end

    function host:removeAllListeners()
      if not self.events then return end
      for _, eventType in ipairs(KVFEventModule.eventTypes) do self.events.evtListeners[eventType] = {} end
    end
  end

  -- The mouse and keyboard entry points of sprites, buttons and text boxes
  -- (layers keep their own).
  function module:bindCallbacks()
    local host = self.eventHost

    function host:onMousePressed(x, y)
      local events = self.events
      if not hits(self, x, y) then return false end
      events.prevPressed = true
      events:fireCallback(self, "mPressed", x, y)
      return events.consumesEvent
    end

    -- A release reaches only a host that saw the press.
    function host:onMouseReleased(x, y)
      local events = self.events
      if not events.prevPressed then return false end
      events.prevPressed = false
      events:fireCallback(self, "mReleased", x, y)
      return events.consumesEvent
    end

    function host:onMouseClick(x, y)
      local events = self.events
      if not hits(self, x, y) then return false end
      events:fireCallback(self, "mClick", x, y)
      return events.consumesEvent
    end

    function host:onMouseMoved(x, y)
      local events = self.events
      events:fireCallback(self, "mMoved", x, y)
      if events.mouseOverOn then
        if hits(self, x, y) then
          if events.consumesEvent then takePointer(self, x, y) end
          events:fireCallback(self, events.prevMouseOver and "mRollOver" or "mOver", x, y)
          events.prevMouseOver = true
          if events.consumesEvent then return true end
        elseif events.prevMouseOver then
          leave(self, x, y)
        end
      end
      if events.prevPressed then self:onMouseDrag(x, y) end
      return false
    end

    function host:onMouseDrag(x, y)
      self.events:fireCallback(self, "mDrag", x, y)
    end

    function host:onKeyPressed(key)
      self.events:fireKeyboardCallback(self, "kPressed", key)
      return false
    end

    function host:onKeyReleased(key)
      self.events:fireKeyboardCallback(self, "kReleased", key)
      return false
    end
  end

  -- Every listener of the type, in order, each with an event record of its own.
  function module:fireCallback(host, eventType, x, y)
    local list = self.evtListeners[eventType]
    for i = 1, #list do
      local entry = list[i]
      if entry then entry.callback(entry.self, { target = host, x = x, y = y, args = entry.args }) end
    end
  end

  function module:fireKeyboardCallback(host, eventType, keyCode)
    local list = self.evtListeners[eventType]
    for i = 1, #list do
      local entry = list[i]
      if entry then entry.callback(entry.self, { target = host, keyCode = keyCode, args = entry.args }) end
    end
  end

  function module:destroy() end

  return module
end
