-- Pairs: female and male items of one name are matched; the one item left
-- without a partner ends the game.
KVFMiniGamePairs = {}

KVFMiniGamePairs.shipScene = "L02_S01_MNG"

-- The name (between "pair_" and the last "_") and the gender letter of an item.
function KVFMiniGamePairs.partsOf(id) return string.match(id, "^pair_(.+)_(%a)$") end

-- Two items match when they share a name and differ in gender.
function KVFMiniGamePairs.isMatch(a, b)
  local nameA, genderA = KVFMiniGamePairs.partsOf(a)
  local nameB, genderB = KVFMiniGamePairs.partsOf(b)
  return nameA ~= nil and nameA == nameB and genderA ~= genderB
end

function KVFMiniGamePairs:new()
  local game = KVFMiniGameBase:new()
  local super_init, super_open, super_reset, super_completed =
    game.init, game.open, game.reset, game.onGameCompleted
  game.gameID = "pairs"
  game.successSound, game.skipSound = false, false
  game.items, game.single, game.selection = {}, nil, nil
  game.pairsCount, game.pairsLeft = 0, 0

  local function onShip(self) return self.id == KVFMiniGamePairs.shipScene end

  function game:init(sceneID, priority, cfg)
    super_init(self, sceneID, priority, cfg)
    self:setType("<KVFMiniGamePairs>")
    for i, record in ipairs(self:getElementConfigs("^pair_.+_[fm]$")) do
      local item = self:createSprite(record.id, record.id)
      item:setPixelPerfect(true)
      item:setScissorRect(self.mask)
      item:setPriority(self.priority + 4 + i)
      item.home = { x = record.x, y = record.y }
      self.lGame:insertChild(item)
      self.items[#self.items + 1] = item
    end
    self.single = self:createSprite("single", "single")
    self.single:setPixelPerfect(true)
    self.single:setScissorRect(self.mask)
    self.single.home = { x = self.single:getX(), y = self.single:getY() }
    if self:getGameCfg().singleOnTop == false then self.single:setPriority(self.priority + 2) end
    self.lGame:insertChild(self.single)
    self.pairsCount = math.floor(#self.items / 2)
    self.pairsLeft = self.pairsCount
  end

  local function arm(self, item, on) self:armSprite(item, { mClick = "onItemClick" }, on) end

  function game:open()
    if self.isOpened then return end
    for _, item in ipairs(self.items) do
      if item:getAlpha() > 0 then arm(self, item, true) end
    end
    super_open(self)
  end

  -- A click decides at once: the item becomes the selection, or it is
  -- compared with the selection, which is cleared; a pair is taken (on the
  -- ship the last one wins the game). The item's growing and what follows
  -- it only show what the click decided.
  function game:onItemClick(event)
    local item = event.target
    if item == self.single then return self:onSingleClick() end
    local show = self:decide(item)
    item:doAction({ s = 1.25 }, 0.15, 0, "SOFT_EASE_IN", true, show)
  end

  -- What the click on item does; returns what shows it.
  function game:decide(item)
    local selected = self.selection
    self.selection = nil
    if not selected then
      self.selection = item
      return function() KVFAudio:playSound(onShip(self) and "GLB_ZOM__key" or "GLB_CSR__itemIntake") end
    end
    if KVFMiniGamePairs.isMatch(selected.id, item.id) then
      self:match(selected, item)
      return function() self:showMatch(selected, item) end
    end
    -- The item's grow carries the mismatch until it shows it.
    local mismatch = { selected, item }
    item.mismatch = mismatch
    return function()
      if item.mismatch == mismatch then item.mismatch = nil end
      self:showMismatch(selected, item)
    end
  end

  -- Both go back, except one a later click has selected again or taken.
  function game:showMismatch(a, b)
    KVFAudio:playSound(onShip(self) and "GLB_CSR__itemReturn" or "GLB_GLB__wrongItem")
    for _, each in ipairs({ a, b }) do
      if each ~= self.selection and not each.taken then each:doAction({ s = 1 }, 0.15, 0, "SOFT_EASE_OUT") end
    end
  end

  local function bounce(item)
    for i, d in ipairs({ 0.2, -0.3, 0.2, -0.1 }) do
      item:queueAction({ ms = d }, 0.15, i % 2 == 1 and "SOFT_EASE_IN" or "SOFT_EASE_OUT")
    end
  end

  -- The pair is taken: the pointer is held until it has gone, and on the
  -- ship the last pair wins the game. What an earlier click still had to
  -- show of the clicked item would run inside the grow that shows the pair,
  -- so it is shown now: every mismatch is heard once, a click on the
  -- selected item (A, A) too, and of its items only one outside the pair
  -- goes back; the selection's sound still to come is dropped.
  function game:match(a, b)
    self:lockClick()
    self.pairsLeft = self.pairsLeft - 1
    for _, item in ipairs({ a, b }) do
      arm(self, item, false)
      item.taken = true
    end
    local mismatch = b.mismatch
    b.mismatch = nil
    b:stopAllActions()
    if mismatch then self:showMismatch(mismatch[1], mismatch[2]) end
    if self.pairsLeft == 0 and onShip(self) then self:complete() end
  end

  function game:showMatch(a, b)
    KVFAudio:playSound(onShip(self) and "GLB_ZOM__key" or "GLB_GLB__matchingItem")
    if onShip(self) then performWithDelayTmp(self, 0.6, function() KVFAudio:playSound("GLB_MNG__closing") end) end
    for _, item in ipairs({ a, b }) do
      bounce(item)
      item:queueAction({ alpha = 0 }, 0.6, "SOFT_EASE_IN")
      local male = select(2, KVFMiniGamePairs.partsOf(item.id)) == "m"
      item:startActionSequence(0, male and function() self:afterMatch() end or nil)
    end
  end

  function game:afterMatch()
    if self.pairsLeft > 0 then return self:unlockClick() end
    self:lastItem()
  end

  -- What follows the last pair: on the ship the odd item fades and the game
  -- ends; elsewhere it waits for its click.
  function game:lastItem()
    if onShip(self) then
      self:complete()
      performWithDelayTmp(self, 2, function() KVFAudio:playSound("GLB_MNG__success") end)
      self.single:doAction({ alpha = 0 }, 1.5, 2, "SOFT_SMOOTH", true, function() super_completed(self) end)
      return
    end
    arm(self, self.single, true)
    self:unlockClick()
  end

  function game:onSingleClick()
    local single = self.single
    self:complete()
    self:lockClick()
    arm(self, single, false)
    KVFAudio:playSound("GLB_GLB__itemTOinv")
    performWithDelayTmp(self, 0.6, function() KVFAudio:playSound("GLB_MNG__success") end)
    bounce(single)
    local d = self.frameDims
    single:queueAction({ r = -720, s = 1.5, x = (d.ULX + d.BRX) / 2, y = (d.ULY + d.BRY) / 2 }, 1, "SOFT_EASE_IN")
    single:queueAction({ ms = 0.2 }, 0.25, "SOFT_EASE_OUT")
    for i, v in ipairs({ -0.3, 0.2, -0.1 }) do
      single:queueAction({ ms = v }, 0.15, i % 2 == 1 and "SOFT_EASE_IN" or "SOFT_EASE_OUT")
    end
    single:startActionSequence(0, function()
      single:doAction({ alpha = 0 }, 0.75, 0.5, "SOFT_SMOOTH", true, function() super_completed(self, 0.5) end)
    end)
  end

  function game:reset(inGame)
    super_reset(self, inGame)
    self.selection = nil
    self.pairsLeft = self.pairsCount
    for _, item in ipairs(self.items) do
      item:stopAllActions()
      item.taken, item.mismatch = nil, nil
      arm(self, item, false)
      if inGame then
        item:doAction({ alpha = 1, s = 1 }, 0.3, 0, "SOFT_SMOOTH", true, function() arm(self, item, true) end)
      else
        item:setAlpha(1)
        item:setScl(1, 1)
      end
    end
    local single = self.single
    single:stopAllActions()
    arm(self, single, false)
    single:setRot(0)
    single:setScl(1, 1)
    single:setLoc(single.home.x, single.home.y)
    single:setAlpha(inGame and 0 or 1)
    if inGame then
      self:lockClick()
      performWithDelayTmp(self, 0.3, function() self:unlockClick() end)
    end
  end

  function game:onGameSkip()
    self:lockClick()
    KVFAudio:playSound("GLB_MNG__skip")
    self.selection = nil
    for _, item in ipairs(self.items) do
      arm(self, item, false)
      -- What the clicks before still had to show is dropped with the board.
      item:stopAllActions()
      item:doAction({ alpha = 0 }, 0.7, 0, "SOFT_SMOOTH")
    end
    self.send(self, "CPN_hide_info")
    performWithDelayTmp(self, 1, function()
      if onShip(self) then return self:lastItem() end
      self:onSingleClick()
    end)
  end

  return game
end
