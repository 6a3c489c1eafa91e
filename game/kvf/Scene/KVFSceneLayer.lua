-- A layer of the game: an engine layer with a partition of sprites, which
-- passes the pointer to the sprites under it, highest draw priority first.
-- It starts invisible, inactive and without consuming events; its layout
-- shows it.
KAMOLayer2D.extend("KVFSceneLayer", function(interface, class, superInterface, superClass)
  function interface:init(id, priority)
    self.id = id or "<wrong id!>"
    self.type = "<KVFSceneLayer>"
    self.active = false
    self.visible = false
    self.size = KVFRect:new(0, 0, 1024, 768)
    self.partition = KAMOPartition.new()
    self:setPartition(self.partition)
    self.children = {}
    self.prevMousePressed = false
    self.clickLock = false
    self.isDestroyed = false
    if priority then self:setPriority(priority) end
    superInterface.setVisible(self, false)
    self.events = KVFEventModule:new()
    self.events:init(self)
    self.events.consumesEvent = false
    self.actions = KVFActionModule:new()
    self.actions:init(self)
  end

  KVFSprite.addCommonOperations(interface, superInterface)

  function interface:setPriority(n)
    self.priority = n
    superInterface.setPriority(self, n)
  end

  -- Alpha 0 is plain transparency; any other value blends by source alpha
  -- over the layer's colour, a black channel counting as full.
  function interface:setAlpha(v)
    if v == 0 then
      self:setBlendMode(KAMOProp.BLEND_NORMAL)
      self:setColor(0, 0, 0, 0)
      return
    end
    local r, g, b = self:getColor()
    local function channel(c) return (c == 0 and 1 or c) * v end
    self:setBlendMode(KAMOProp.GL_SRC_ALPHA, KAMOProp.GL_ONE_MINUS_SRC_ALPHA)
    self:setColor(channel(r), channel(g), channel(b), v)
  end

  function interface:lockClick(lock)
    if lock == nil then lock = true end
    self.clickLock = lock
  end

  function interface:update() end
  function interface:onEnter() end
  function interface:onExit() end

  function interface:show() self:setVisible(true) end
  function interface:hide() self:setVisible(false) end
  function interface:activate() self:setActive(true) end
  function interface:deactivate() self:setActive(false) end

  -- Whether the last fade asked is still running.
  local function fadeRuns(layer)
    return layer.fadeAction ~= nil and layer.actions.actionsRoot == layer.fadeAction
  end

  -- From black (or, with onlyAlpha, from transparent) to full colour; a
  -- fade still running turns back from where the layer stands. A fade a
  -- newer request stops (wasActionStopped) leaves the layer to that request:
  -- no end state; its callback still comes and decides for itself whether
  -- what waits for it goes on.
  function interface:fadeIn(time, easing, owner, callback, onlyAlpha)
    if not fadeRuns(self) then
      if onlyAlpha then self:setAlpha(0) else self:setColor(0, 0, 0, 1) end
    end
    self:setVisible(true)
    self.fadeAction = self:doAction({ alpha = 1 }, time, 0, easing or "SOFT_EASE_OUT", true, function(layer)
      if not layer:wasActionStopped() then layer:setAlpha(1) end
      if owner and callback then callback(owner) end
    end)
  end

  -- To black (or, with onlyAlpha, to transparent), then hidden.
  function interface:fadeOut(time, easing, owner, callback, onlyAlpha)
    local goal = onlyAlpha and { alpha = 0 } or { red = 0, green = 0, blue = 0 }
    self.fadeAction = self:doAction(goal, time, 0, easing or "SOFT_EASE_IN", true, function(layer)
      if not layer:wasActionStopped() then
        layer:setVisible(false)
        layer:setAlpha(0)
      end
      if owner and callback then callback(owner) end
    end)
  end

  function interface:insertChild(prop)
    self:insertProp(prop)
    self.children[#self.children + 1] = prop
  end

  function interface:removeChild(prop)
    self:removeProp(prop)
    prop:setParent(nil)
    for i, child in ipairs(self.children) do
      if child == prop then
        table.remove(self.children, i)
        break
      end
    end
  end

  function interface:removeAllChildren()
    for _, child in ipairs(self.children) do child:setParent(nil) end
    self:clear()
    self.children = {}
  end

  function interface:getChildByName(id)
    for _, child in ipairs(self.children) do
      if child.id == id then return child end
    end
    return nil
  end
  interface.getChildByID = interface.getChildByName

  function interface:childrenCount() return #self.children end

  function interface:forEachChildDo(methodName, ...)
    for _, child in ipairs(self.children) do child[methodName](child, ...) end
  end

  local function insideLayer(self, x, y)
    local size = self.size
    return x >= size.x and y >= size.y and x < size.x + size.w and y < size.y + size.h
  end

  -- Presses and clicks go to the picked children, highest draw priority
  -- first; the layer's own listeners hear them after.
  local function pick(self, operation, eventType, x, y)
    if self.clickLock then return false end
    local props = { self.partition:propListForPoint(x, y, 0, KAMOLayer.SORT_PRIORITY_DESCENDING) }
    for _, prop in ipairs(props) do
      if not prop.getMouseEnabled then
        print(self.id, operation, "child has no 'getMouseEnabled' function")
      elseif prop:getMouseEnabled() and prop:getVisible() and prop[operation](prop, x, y) then
        return true
      end
    end
    if insideLayer(self, x, y) then
      self.events:fireCallback(self, eventType, x, y)
      return self.events.consumesEvent
    end
    return false
  end

  function interface:onMousePressed(x, y) return pick(self, "onMousePressed", "mPressed", x, y) end
  function interface:onMouseClick(x, y) return pick(self, "onMouseClick", "mClick", x, y) end

  function interface:onMouseReleased(x, y)
    for _, child in ipairs(self.children) do
      if child.onMouseReleased then child:onMouseReleased(x, y) end
    end
    self.events:fireCallback(self, "mReleased", x, y)
  end

  function interface:onMouseMoved(x, y)
    local children = self.children
    for i = #children, 1, -1 do
      local child = children[i]
      if child.getMouseEnabled and child:getMouseEnabled() and child:getVisible() and child:onMouseMoved(x, y) then
        return true
      end
    end
    self.events:fireCallback(self, "mMoved", x, y)
    return self.events.consumesEvent
  end

  local function key(self, operation, eventType, code)
    if not (self.events.keyboardEnabled and self.visible) then return end
    local children = self.children
    for i = #children, 1, -1 do
      local child = children[i]
      if child.getKeyboardEnabled and child:getKeyboardEnabled() and child:getVisible() then child[operation](child, code) end
    end
    self.events:fireKeyboardCallback(self, eventType, code)
  end

  function interface:onKeyPressed(code) key(self, "onKeyPressed", "kPressed", code) end
  function interface:onKeyReleased(code) key(self, "onKeyReleased", "kReleased", code) end

  function interface:destroy(releaseImages)
    if self.isDestroyed then return end
    self.isDestroyed = true
    self:stopAllActions()
    self:removeAllListeners()
    for _, child in ipairs(self.children) do
      if child.destroy then child:destroy(releaseImages) end
    end
    self.children = {}
    self:clear()
  end
end)
