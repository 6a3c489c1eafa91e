-- A named group of layers of one kind of scene content. The layout priority
-- is the base of its layers' draw priorities; its render table holds the
-- layers sorted by draw priority.
KVFLayout = {}

-- Pieces finished whose result actions have not run yet, in the order they
-- finished: {piece, records}. The save keeps their records as pending
-- outcomes, so a game left during a piece's closing animation carries them
-- out on its return.
KVFLayout.unrunResults = {}

-- Copies of the result records still to run of the pieces that live on
-- (a piece destroyed with its scenes, by a new game or a new location,
-- drops out).
function KVFLayout.pendingResults()
  local records, kept = {}, {}
  for _, entry in ipairs(KVFLayout.unrunResults) do
    if not entry.piece.isDestroyed then
      kept[#kept + 1] = entry
      for _, record in ipairs(entry.records) do records[#records + 1] = tableDeepCopy(record) end
    end
  end
  KVFLayout.unrunResults = kept
  return records
end

-- The entry of the piece's results still to run, taken out of the list.
local function takeUnrunResults(piece)
  for i, entry in ipairs(KVFLayout.unrunResults) do
    if entry.piece == piece then return table.remove(KVFLayout.unrunResults, i) end
  end
  return nil
end

-- The operations the scene's pieces share (close-ups, mini-games, hidden-
-- object games, collectors, the cooking board, catchers), given to a piece
-- class as addCommonOperations gives sprites theirs: the pointer lock,
-- messages sent at once, the piece's delays, the tutorial, listeners by the
-- list, the hand over clickable sprites, the opening state and completion.
function KVFLayout.addPieceOperations(target)
  function target:lockClick() KVFDirector:enablePointerLock(true) end
  function target:unlockClick() KVFDirector:enablePointerLock(false) end
  -- The pointer held locked by this piece alone (see KVFDirector:holdPointer).
  -- A destroyed piece holds nothing: a callback of its own that comes late
  -- cannot lock the pointer for good.
  function target:holdPointer()
    if self.isDestroyed then return end
    KVFDirector:holdPointer(self)
  end
  function target:releasePointer() KVFDirector:releasePointer(self) end

  -- A message from this piece, delivered before this returns.
  function target:send(messageType, payload) KVFMessages:sendMessage(messageType, self, payload, true) end

  -- The piece's one delay: the timer is dropped before the callback runs,
  -- so the callback may ask for the next one; asking while one is pending
  -- is a fault.
  function target:performWithDelay(delay, callback, ...)
    if self.timer then error("Timer error", 2) end
    local timer
    timer = performWithDelayTmp(self, delay, function(owner, ...)
      if owner.timer == timer then owner.timer = nil end
      callback(owner, ...)
    end, ...)
    self.timer = timer
  end

  function target:cancelDelay()
    local timer = self.timer
    if not timer then return end
    self.timer = nil
    timer:stop()
    timer:setListener(KAMOTimer.EVENT_TIMER_END_SPAN, nil)
  end

  -- Delays beside the piece's own, for things running side by side;
  -- stopDelays ends those still to come and the piece's own.
  function target:after(delay, callback, ...)
    local pending = self.pendingDelays or {}
    self.pendingDelays = pending
    local timer
    timer = performWithDelayTmp(self, delay, function(owner, ...)
      pending[timer] = nil
      callback(owner, ...)
    end, ...)
    pending[timer] = true
    return timer
  end

  function target:stopDelays()
    for timer in pairs(self.pendingDelays or {}) do timer:stop() end
    self.pendingDelays = {}
    self:cancelDelay()
  end

  -- Whether the player took the tutorial and it still runs; whether it has
  -- reached a phase.
  function target:tutorialRuns() return KVFTutorial.runs() end
  function target:tutorialPhase(name) return self:tutorialRuns() and Tutorial.phases[name] == true end

  -- The piece hears every message type of the list (callback: onMessage),
  -- or no longer.
  function target:listenTo(types, callback)
    KVFMessages:addListeners(types, self, callback or self.onMessage, false)
  end
  function target:stopListeningTo(types) KVFMessages:removeListeners(types, self) end

  -- The piece's handlers of a sprite, by event type the name of the piece's
  -- operation: with arm, mouse on (and hover with an "mOver" handler) and
  -- the handlers set; without, all of them cleared with mouse and hover off.
  function target:armSprite(sprite, handlers, arm)
    for eventType in pairs(handlers) do sprite:removeEventListener(eventType, self) end
    sprite:enableMouse(arm)
    sprite:enableMouseOver(arm and handlers.mOver ~= nil)
    if not arm then return end
    for eventType, name in pairs(handlers) do sprite:addEventListener(eventType, self, self[name]) end
  end

  -- The hand over a clickable item: the cursor grabs while over it.
  function target:addHandToItem(item)
    item:enableMouse(true)
    item:enableMouseOver(true)
    item:addEventListener("mOver", self, self.onMouseOverItem)
    item:addEventListener("mOut", self, self.onMouseOutItem)
  end

  function target:removeHandFromItem(item)
    item:enableMouse(false)
    item:enableMouseOver(false)
    item:removeEventListener("mOver", self)
    item:removeEventListener("mOut", self)
    self:send("csr_change_state", "")
  end

  function target:onMouseOverItem() self:send("csr_change_state", "grab") end
  function target:onMouseOutItem() self:send("csr_change_state", "") end

  -- Opening: a piece opening or open does not open again, a finished one
  -- never; the director hears of the opening, and while it runs drops the
  -- other open and scene-change messages. True when this call starts it.
  function target:beginOpening()
    if self.isOpening or self.isOpened or self.isFinished then return false end
    self.isOpening = true
    KVFDirector:noteOpening(self)
    return true
  end

  -- The opening is over (the piece is open), or the piece is closed.
  function target:setOpened(opened)
    self.isOpening = false
    self.isOpened = opened
  end

  -- Completion. The player's action that completes the piece (its last
  -- item taken, its last part placed, its last move) finishes it at once:
  -- finish marks it finished (its save is then that of a finished piece),
  -- switches its field off and keeps its result actions as pending
  -- outcomes. The animation that follows only shows what has happened, and
  -- runResults ends it. A save written in between carries the results out
  -- on the next load. True the first time only.
  function target:finish(records, fieldID)
    if self.isFinished then return false end
    self.isFinished = true
    if fieldID then self:send("deactivate_HST", fieldID) end
    local list = KVFLayout.unrunResults
    list[#list + 1] = { piece = self, records = tableDeepCopy(records or {}) }
    return true
  end

  -- Whether the piece has finished and its results have not run yet.
  function target:hasUnrunResults()
    for _, entry in ipairs(KVFLayout.unrunResults) do
      if entry.piece == self then return true end
    end
    return false
  end

  -- Runs the results finish kept, once, as a receiver of kind (a key of
  -- KVFMessages.resultReceivers); they leave the pending outcomes first, so
  -- a card they open is then kept by the card itself. Returns whether a
  -- result keeps the curtain.
  function target:runResults(kind, picture, curtainTime)
    local entry = takeUnrunResults(self)
    return self:runResultRecords(kind, entry and entry.records or {}, picture, curtainTime)
  end

  -- The result records given, run at once (by a piece whose own save keeps
  -- them until then). picture: the sprite the result cards show, or a
  -- function(self) making it for each card. With curtainTime the curtain
  -- hides unless a result keeps it. Returns whether a result keeps the
  -- curtain.
  function target:runResultRecords(kind, records, picture, curtainTime)
    local keepCurtain = false
    for _, record in ipairs(records) do
      local shown
      if KVFMessages:resultWantsPicture(record) then
        shown = type(picture) == "function" and picture(self) or picture
      end
      keepCurtain = KVFMessages:runResultAction(kind, self, record, shown) or keepCurtain
    end
    if curtainTime and not keepCurtain then self:send("hide_curtain", { time = curtainTime }) end
    return keepCurtain
  end

  -- Puts beginOpening in front of the piece's open as it stands once the
  -- piece is made (a kind's own open, which calls its base's, included):
  -- called from the base's init, after every kind has set its operations.
  function target:guardOpening()
    local open = self.open
    function self:open(...)
      if not self:beginOpening() then return end
      return open(self, ...)
    end
  end
end

function KVFLayout:new()
  local layout = KVFObject:new()
  local super_init = layout.init
  layout.layers = {}
  layout.renderTable = {}
  layout.priority = 0
  layout.lastPriority = 1
  layout.sceneCfg = nil
  layout.isDestroyed = false

  function layout:getPriority() return self.priority end
  function layout:getID() return self.id end
  function layout:getRenderTable() return self.renderTable end
  function layout:setPriority(v) self.priority = v end

  function layout:init(id, priority, cfg)
    super_init(self, id)
    self.priority = priority or 0
    self.sceneCfg = cfg
    self:setType("<KVFLayout>")
    self:setActive(false)
    self:setVisible(false)
  end

  function layout:update() end

  function layout:onEnter() forEach(self.layers, "onEnter") end
  function layout:onExit()
    if self.isDestroyed then return end
    forEach(self.layers, "onExit")
  end
  function layout:activate() forEach(self.layers, "activate") end
  function layout:deactivate() forEach(self.layers, "deactivate") end

  -- Without a priority the layer takes the next offset; a larger one given
  -- raises the offset the next layers start from.
  function layout:assignLayerPriority(layer, p)
    if p == nil then
      p = self.lastPriority
    elseif p > self.lastPriority then
      self.lastPriority = p
    end
    layer:setPriority(self.priority + self.lastPriority)
    self.lastPriority = self.lastPriority + 1
  end

  local function indexOf(list, layer)
    for i, entry in ipairs(list) do
      if entry == layer then return i end
    end
    return nil
  end

  function layout:addLayer(layer, id, isVisible, isActive, isMouseEnabled)
    if isVisible == nil then isVisible = true end
    if isActive == nil then isActive = true end
    if isMouseEnabled == nil then isMouseEnabled = true end
    if id then layer.id = id end
    layer:setViewport(KVFEnvironment:getViewport())
    layer:setVisible(isVisible)
    layer:setActive(isActive)
    layer:enableMouse(isMouseEnabled)
    if not layer.priority then self:assignLayerPriority(layer) end
    self.layers[#self.layers + 1] = layer
    if not indexOf(self.renderTable, layer) then
      local key = math.max(self.priority, layer.priority)
      local at = #self.renderTable + 1
      for i, entry in ipairs(self.renderTable) do
        if entry.priority > key then
          at = i
          break
        end
      end
      table.insert(self.renderTable, at, layer)
    end
    KVFDirector:refreshRenderTable()
  end

  -- A new layer of this layout named its id + suffix, added hidden, inactive
  -- and deaf to the mouse until the layout opens it.
  function layout:addHiddenLayer(suffix)
    local layer = KVFSceneLayer.new()
    layer:init(self.id .. suffix)
    self:addLayer(layer, nil, false, false, false)
    return layer
  end

  function layout:removeLayer(layer)
    for i, entry in ipairs(self.layers) do
      if entry.id == layer.id then
        table.remove(self.layers, i)
        break
      end
    end
    local at = indexOf(self.renderTable, layer)
    if at then table.remove(self.renderTable, at) end
    KVFDirector:refreshRenderTable()
  end

  function layout:findLayer(id)
    for i, layer in ipairs(self.layers) do
      if layer.id == id then return layer, i end
    end
    return nil, -1
  end

  function layout:showLayer(layer) layer:show() end
  function layout:hideLayer(layer) layer:hide() end
  function layout:showLayerByID(id)
    local layer = self:findLayer(id)
    if layer then layer:show() end
  end
  function layout:hideLayerByID(id)
    local layer = self:findLayer(id)
    if layer then layer:hide() end
  end

  function layout:destroy(releaseImages)
    if self.isDestroyed then return end
    self.renderTable = {}
    local layers = self.layers
    for i = #layers, 1, -1 do
      local layer = layers[i]
      layer:deactivate()
      layer:onExit()
      self:removeLayer(layer)
      layer:destroy(releaseImages)
    end
    self.layers = {}
    self.sceneCfg = nil
    self.isDestroyed = true
  end

  return layout
end
