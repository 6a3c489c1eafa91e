-- Catching games: objects cross the board and the player moves a catcher
-- under them with the pointer until enough are caught. A spawn timer
-- launches objects at random intervals, a collision timer tests the ones in
-- flight. The shared game is built here; each kind gives its own rules.
KVFMiniGameCatchingStars = {}

-- An object drawn at random from those not in flight, or nil when every one
-- is busy: that tick launches nothing.
function KVFMiniGameCatchingStars.drawFree(objects, moving)
  local free = {}
  for _, object in ipairs(objects) do
    if not moving[object] then free[#free + 1] = object end
  end
  if #free == 0 then return nil end
  return free[math.random(1, #free)]
end

-- The catcher's place along its axis: the pointer's when strictly inside
-- the range, else where it was.
function KVFMiniGameCatchingStars.catcherPlace(current, pointer, range)
  if pointer > range.min and pointer < range.max then return pointer end
  return current
end

-- kind: gameID, type tag, pattern of the object ids, needed (nil: one per
-- object), vertical, spawn span range, collision span, and the hooks
-- launch(game, object), caught(game, object) -> point tested, onLanded,
-- release(game, object) and finish(game).
function KVFMiniGameCatchingStars.newCatching(kind)
  local game = KVFMiniGameBase:new()
  local super_init, super_open, super_hide, super_onExit, super_unlock, super_completed, super_destroy =
    game.init, game.open, game.hide, game.onExit, game.onLockMessage, game.onGameCompleted, game.destroy
  game.gameID = kind.gameID
  game.kind = kind
  game.objects, game.starts, game.moving = {}, {}, {}
  game.catcher, game.movingSpace, game.counter = nil, nil, nil
  game.dropper, game.cTimer = nil, nil
  game.needed, game.left = 0, 0

  function game:init(sceneID, priority, cfg)
    super_init(self, sceneID, priority, cfg)
    self:setType(kind.typeTag)
    math.randomseed(KAMOSim.getElapsedFrames())
    self.resetBtn:setVisible(false)
    if kind.build then kind.build(self) end
    for _, record in ipairs(self:getElementConfigs(kind.objects)) do
      local object = self:createSprite(record.id, kind.image or record.id, record)
      object:setScissorRect(self.mask)
      self.starts[object] = { x = record.x, y = kind.startY or record.y }
      object:setLoc(self.starts[object].x, self.starts[object].y)
      self.lGame:insertChild(object)
      self.objects[#self.objects + 1] = object
    end
    if kind.prepare then kind.prepare(self) end
    self.catcher = self:createSprite("catcher", "catcher")
    self.lGame:insertChild(self.catcher)
    local d, w, h = self.frameDims, self.catcher:getSize()
    self.movingSpace = kind.vertical and { min = d.ULY + h / 2, max = d.BRY - h / 2 }
      or { min = d.ULX + w / 2, max = d.BRX - w / 2 }
    self.needed = kind.needed or #self.objects
    self.left = self.needed
    self.lCounter = self:addHiddenLayer("_counterLayer")
    self.counter = KVFFactory:createTextBox("counter", tostring(self.left), nil, 40, 72, nil, nil, 60, 60)
    self.counter:setColor(1, 1, 1, 1)
    self.counter:setLoc(d.BRX - 40, d.ULY + 40)
    self.lCounter:insertChild(self.counter)
  end

  local function spawnSpan() return math.random(5, 15) / 10 end

  function game:startCatching()
    self.catcher:removeEventListener("mMoved", self)
    self.catcher:addEventListener("mMoved", self, self.onPointerMoved)
    self.catcher:enableMouse(true)
    self:stopTimers()
    self.dropper = kvfTimer(spawnSpan(), true, function() self:spawn() end)
    self.cTimer = kvfTimer(kind.collisionSpan, true, function() self:collide() end)
    self.dropper:start()
    self.cTimer:start()
  end

  function game:stopTimers()
    for _, name in ipairs({ "dropper", "cTimer" }) do
      local timer = self[name]
      if timer then
        timer:stop()
        timer:setListener(KAMOTimer.EVENT_TIMER_END_SPAN, nil)
        self[name] = nil
      end
    end
  end

  function game:open()
    if self.isOpened then return end
    self.lCounter:activate()
    if kind.onOpen then kind.onOpen(self) end
    super_open(self)
    if not self.isLocked then
      performWithDelayTmp(self, 1, function()
        if self.isOpened and not self.isFinished then self:startCatching() end
      end)
    end
  end

  function game:onLockMessage(msg)
    super_unlock(self, msg)
    if not self.isLocked then self:startCatching() end
  end

  function game:onPointerMoved(event)
    if not self:isInFrame(event.x, event.y) then
      self.send(self, "csr_change_state", "")
      return
    end
    self.send(self, "csr_change_state", "hidden")
    local x, y = self.catcher:getLoc()
    local place = KVFMiniGameCatchingStars.catcherPlace
    if kind.vertical then
      self:placeCatcher(x, place(y, event.y, self.movingSpace))
    else
      self:placeCatcher(place(x, event.x, self.movingSpace), y)
    end
  end

  function game:placeCatcher(x, y)
    self.catcher:setLoc(x, y)
    if kind.onCatcherMoved then kind.onCatcherMoved(self, x, y) end
  end

  function game:spawn()
    self.dropper:setSpan(spawnSpan())
    local object = KVFMiniGameCatchingStars.drawFree(self.objects, self.moving)
    if not object then return end
    self.moving[object] = true
    object.inFlight = true
    kind.launch(self, object, function() self:onLanded(object) end)
  end

  -- An object at the end of its travel goes back to its start.
  function game:onLanded(object)
    object.inFlight = false
    kind.release(self, object, function() self.moving[object] = nil end)
  end

  function game:collide()
    for _, object in ipairs(self.objects) do
      if object.inFlight then
        local x, y = kind.testPoint(self, object)
        if self.catcher:inside(x, y) then
          self:catch(object)
          if self.isSolving then return end
        elseif kind.onMissed then
          kind.onMissed(self, object)
        end
      end
    end
  end

  -- A caught object leaves the flight at once, so it is counted once.
  function game:catch(object)
    object.inFlight = false
    object:stopAllActions()
    self.left = self.left - 1
    KVFAudio:playSound(kind.catchSound)
    if self.left <= 0 then return self:onGameCompleted() end
    self.counter:setString(tostring(self.left))
    kind.release(self, object, function() self.moving[object] = nil end, true)
  end

  function game:stopObjects()
    for _, object in ipairs(self.objects) do
      object:stopAllActions()
      object.inFlight = false
      if kind.stopObject then kind.stopObject(self, object) end
    end
    self.moving = {}
  end

  function game:onGameCompleted(closingTime)
    if self.isSolving then return end
    self.isSolving = true
    self:lockClick()
    self:stopTimers()
    self.catcher:removeEventListener("mMoved", self)
    kind.finish(self)
  end

  function game:hide(closingTime)
    if not self.isOpened then return end
    self:stopTimers()
    self:stopObjects()
    self.lCounter:deactivate()
    super_hide(self, closingTime or 0.6)
  end

  function game:onExit()
    if self.isActivated then
      self:stopTimers()
      self:stopObjects()
      self.catcher:removeEventListener("mMoved", self)
      self.catcher:enableMouse(false)
      if not self.isFinished then
        self.left = self.needed
        self.counter:setString(tostring(self.left))
        for _, object in ipairs(self.objects) do
          object:setRot(0)
          object:setLoc(self.starts[object].x, self.starts[object].y)
        end
      end
      if kind.onExit then kind.onExit(self) end
    end
    super_onExit(self)
  end

  function game:destroy(releaseImages)
    self:stopTimers()
    super_destroy(self, releaseImages)
  end

  -- The base completion, for the kinds' endings.
  function game:completeBase(closingTime) super_completed(self, closingTime) end

  return game
end

function KVFMiniGameCatchingStars:new()
  local game
  game = KVFMiniGameCatchingStars.newCatching({
    gameID = "catchingStars",
    typeTag = "<KVFMiniGameCatchingStars>",
    objects = "^drop_%d+$",
    collisionSpan = 0.05,
    catchSound = "GLB_MNG__needle",
    launch = function(self, drop, landed)
      drop:setColor(math.random(0, 1), math.random(0, 1), math.random(0, 1), 1)
      drop:doAction({ y = self.frameDims.BRY + 20, r = 720 }, 2.5, 0, "SOFT_SMOOTH", true, landed)
    end,
    testPoint = function(self, drop) return drop:getLoc() end,
    release = function(self, drop, freed)
      local start = self.starts[drop]
      drop:setAlpha(0)
      drop:setRot(0)
      drop:setLoc(start.x, start.y)
      drop:doAction({ alpha = 1 }, 1, 0, "SOFT_SMOOTH", true, freed)
    end,
    finish = function(self)
      for _, sprite in ipairs({ self.catcher, self.counter }) do sprite:doAction({ alpha = 0 }, 1, 0.5, "SOFT_SMOOTH") end
      for k, drop in ipairs(self.objects) do
        drop:stopAllActions()
        drop:setAlpha(1)
        local delay = 1 + 0.2 * (k - 1)
        performWithDelayTmp(self, delay, function() KVFAudio:playSound("GLB_MNG__needle") end)
        for _, d in ipairs({ 0.8, -1.2, 0.8, -0.4 }) do drop:queueAction({ ms = d }, 0.25, "SOFT_EASE_IN") end
        drop:queueAction({ alpha = 0 }, 0.5, "SOFT_SMOOTH")
        drop:startActionSequence(delay, k == #self.objects and function()
          self.bg:doAction({ red = 0, green = 0, blue = 0 }, 1, 0, "SOFT_SMOOTH", true, function()
            self.send(self, "csr_change_state", "")
            self:completeBase(0.5)
          end)
        end or nil)
      end
    end,
  })
  game.musicReduction = 0.3
  return game
end
