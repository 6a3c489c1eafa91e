-- Spot the differences: a picture and its mirror image open like a book;
-- each difference shows on one side only, and a click on its place on
-- either side finds it.
KVFMiniGameDifferences = {}

function KVFMiniGameDifferences:new()
  local game = KVFMiniGameBase:new()
  local super_init, super_open, super_hide, super_reset, super_completed, super_skip, super_unlock =
    game.init, game.open, game.hide, game.reset, game.onGameCompleted, game.onGameSkip,
    game.onLockMessage
  game.gameID = "differences"
  game.successSound = false
  game.sides, game.diffs, game.viewfinder, game.border, game.counter = {}, {}, nil, nil, nil
  game.left = 0

  function game:init(sceneID, priority, cfg)
    super_init(self, sceneID, priority, cfg)
    self:setType("<KVFMiniGameDifferences>")
    math.randomseed(KAMOSim.getElapsedFrames())
    local d = self.frameDims
    local cx, cy = (d.ULX + d.BRX) / 2, (d.ULY + d.BRY) / 2
    for i, name in ipairs({ "left", "right" }) do
      local side = self:createSprite("side_" .. name, "side")
      local w, h = side:getSize()
      side:setPiv(w, h / 2)
      side:setLoc(cx, cy)
      side:setScl(0, 1)
      side.opened = i == 1 and 1 or -1
      self.lGame:insertChild(side)
      self.sides[name] = side
    end
    local w, h = self.sides.left:getSize()
    local records = self:getElementConfigs("^diff_%d+$")
    for _, record in ipairs(records) do
      local pair = { shownOn = math.random(0, #records) % 2 == 0 and "left" or "right" }
      for _, name in ipairs({ "left", "right" }) do
        local side = self.sides[name]
        local copy = self:createSprite(record.id .. "_" .. name, record.id, record)
        copy:setParent(side)
        copy:setLoc(record.x - (cx - w), record.y - (cy - h / 2))
        copy:setPixelPerfect(true)
        copy.pair = pair
        self.lGame:insertChild(copy)
        pair[name] = copy
      end
      self.diffs[#self.diffs + 1] = pair
    end
    self.viewfinder = self:createSprite("viewfinder", "viewfinder")
    self.viewfinder:setVisible(false)
    self.lGame:insertChild(self.viewfinder)
    self.border = self:createSprite("border", "border")
    self.lGame:insertChild(self.border)
    self.lCounter = self:addHiddenLayer("_counterLayer")
    self.counter = KVFFactory:createTextBox("counter", "", nil, 40, 72, nil, nil, 60, 60)
    self.counter:setColor(1, 1, 1, 1)
    self.counter:setLoc(d.BRX - 40, d.ULY + 40)
    self.lCounter:insertChild(self.counter)
    self:showDifferences()
  end

  function game:centre()
    local d = self.frameDims
    return (d.ULX + d.BRX) / 2, (d.ULY + d.BRY) / 2
  end

  local function armCopy(self, copy, arm) self:armSprite(copy, { mClick = "onDifferenceClick" }, arm) end

  local function armAll(self, arm)
    for _, pair in ipairs(self.diffs) do
      if not pair.found then
        armCopy(self, pair.left, arm)
        armCopy(self, pair.right, arm)
      end
    end
    self.lGame:removeEventListener("mMoved", self)
    if arm then self.lGame:addEventListener("mMoved", self, self.onPointerMoved) end
    if not arm then self.viewfinder:setVisible(false) end
  end

  function game:showDifferences()
    self.left = #self.diffs
    self.counter:setString(tostring(self.left))
    for _, pair in ipairs(self.diffs) do
      pair.found = false
      for _, name in ipairs({ "left", "right" }) do
        local copy = pair[name]
        copy:stopAllActions()
        copy:setScl(1, 1)
        copy:setVisible(true)
        copy:setAlpha(pair.shownOn == name and 1 or 0)
      end
    end
  end

  -- Both sides turn about the middle: opened (scale x 1 and -1) or shut.
  function game:turnSides(open, time, ease, done)
    local goal = open and 1 or 0
    for name, side in pairs(self.sides) do
      local sx = side:getScl()
      side:doAction({ sx = goal * side.opened - sx }, time, 0, ease, true, name == "left" and done or nil)
    end
  end

  function game:open()
    if self.isOpened then return end
    self.viewfinder:setAlpha(1)
    self.border:setAlpha(1)
    self.counter:setAlpha(self.isLocked and 0 or 1)
    self:turnSides(true, 1, "SOFT_EASE_IN", function() armAll(self, true) end)
    super_open(self)
  end

  function game:onLockMessage(msg)
    super_unlock(self, msg)
    if not self.isLocked then self.counter:doAction({ alpha = 1 }, 0.5, 0, "SOFT_SMOOTH") end
  end

  function game:onPointerMoved(event)
    local cx = self:centre()
    self.viewfinder:setLoc(2 * cx - event.x, event.y)
    self.viewfinder:setVisible(self:isInFrame(event.x, event.y))
  end

  function game:onDifferenceClick(event)
    local pair = event.target.pair
    if pair.found then return end
    pair.found = true
    KVFAudio:playSound("GLB_CSR__click")
    self.left = self.left - 1
    self.counter:setString(tostring(self.left))
    -- The last difference found wins the game at once; its pulse only shows it.
    if self.left == 0 then
      self:lockClick()
      self:complete()
    end
    for i, name in ipairs({ "left", "right" }) do
      local copy = pair[name]
      armCopy(self, copy, false)
      copy:setAlpha(1)
      for k, d in ipairs({ 0.3, -0.6, 0.5, -0.4, 0.3, -0.1 }) do
        copy:queueAction({ ms = d }, 0.15, k % 2 == 1 and "SOFT_EASE_IN" or "SOFT_EASE_OUT")
      end
      copy:queueAction({ alpha = 0 }, i == 1 and 0.2 or 0.25, "SOFT_SMOOTH")
      copy:startActionSequence(0, (i == 2 and self.left == 0) and function() self:onGameCompleted() end or nil)
    end
  end

  function game:hide(closingTime)
    if not self.isOpened then return end
    armAll(self, false)
    -- The book closes first: the close's hold starts here.
    self:holdPointer()
    self:turnSides(false, 0.75, "SOFT_EASE_OUT", function()
      self.lCounter:deactivate()
      super_hide(self, closingTime or 0.6)
    end)
  end

  function game:reset(inGame)
    super_reset(self, inGame)
    if not inGame then
      armAll(self, false)
      self:showDifferences()
      for _, side in pairs(self.sides) do side:setScl(0, 1) end
      return
    end
    self:lockClick()
    armAll(self, false)
    self:turnSides(false, 0.35, "SOFT_SMOOTH", function()
      self:showDifferences()
      self:turnSides(true, 0.35, "SOFT_SMOOTH", function()
        armAll(self, true)
        self:unlockClick()
      end)
    end)
  end

  function game:onGameCompleted(closingTime)
    if self.isSolving then return end
    self.isSolving = true
    self:lockClick()
    armAll(self, false)
    self.border:doAction({ alpha = 0 }, 1, 1, "SOFT_SMOOTH")
    self.counter:doAction({ alpha = 0 }, 1, 1, "SOFT_SMOOTH")
    performWithDelayTmp(self, 1, function() self:turnSides(false, 1, "SOFT_SMOOTH", function() self:spinPicture() end) end)
  end

  -- The closed book opens once more as one picture, which spins away.
  function game:spinPicture()
    self.viewfinder:setVisible(false)
    performWithDelayTmp(self, 2.5, function() KVFAudio:playSound("GLB_MNG__success") end)
    self.sides.right:setVisible(false)
    local side = self.sides.left
    local w, h = side:getSize()
    local x = side:getLoc()
    side:setScissorRect(self.mask)
    side:setPiv(w / 2, h / 2)
    side:setLoc(x - w / 2, select(2, side:getLoc()))
    side:doAction({ sx = 1 }, 1, 0, "SOFT_SMOOTH", true, function()
      side:doAction({ alpha = 0, ms = 4, r = 360 }, 1, 1.5, "SOFT_EASE_IN", true, function()
        for _, each in pairs(self.sides) do each:setVisible(false) end
        self.border:doAction({ alpha = 1 }, 0.5, 0, "SOFT_SMOOTH", true, function() super_completed(self, 0.5) end)
      end)
    end)
  end

  function game:onGameSkip()
    self:lockClick()
    armAll(self, false)
    for _, pair in ipairs(self.diffs) do
      pair.left:doAction({ alpha = 0 }, 0.5, 0, "SOFT_SMOOTH")
      pair.right:doAction({ alpha = 0 }, 0.5, 0, "SOFT_SMOOTH")
    end
    super_skip(self)
  end

  return game
end
