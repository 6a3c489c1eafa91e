-- The symbol wheel: four switches cycle the symbols of the even positions
-- until they match the pattern; then the knob is turned upright.
KVFMiniGameMensaRot = {}

-- The visual numbers a switch cycles through: there is no 2, after 9 comes 1.
KVFMiniGameMensaRot.cycle = { 1, 3, 4, 5, 6, 7, 8, 9 }
KVFMiniGameMensaRot.fixedKnob = { L03_S05_MNG = true, L07_S02_MNG = true }
KVFMiniGameMensaRot.steeringScene = "L02_S01_MNG"

-- The position whose visual number follows position p's in the cycle.
function KVFMiniGameMensaRot.nextPosition(indexToNumber, p)
  local cycle = KVFMiniGameMensaRot.cycle
  local following
  for i, number in ipairs(cycle) do
    if number == indexToNumber[p] then following = cycle[i % #cycle + 1] end
  end
  for position, number in ipairs(indexToNumber) do
    if number == following then return position end
  end
  return nil
end

-- A random position other than index.
function KVFMiniGameMensaRot.randomPosition(index)
  local n = math.random(1, 7)
  return n >= index and n + 1 or n
end

local function upright(rotation) return KVFMiniGameConcentric.snapTarget(rotation) end

function KVFMiniGameMensaRot:new()
  local game = KVFMiniGameBase:new()
  local super_init, super_open, super_reset, super_completed, super_skip =
    game.init, game.open, game.reset, game.onGameCompleted, game.onGameSkip
  game.gameID = "mensaRot"
  game.successSound, game.skipSound = false, false
  game.knob, game.knobBase, game.knobRotOffset = nil, nil, 0
  game.pattern, game.symbols, game.symbolLocs, game.switches = {}, {}, {}, {}
  game.shown = {}
  game.indexToNumber, game.disableSymbolRot = {}, false
  game.phase = 1
  game.turning = false

  function game:init(sceneID, priority, cfg)
    super_init(self, sceneID, priority, cfg)
    self:setType("<KVFMiniGameMensaRot>")
    local settings = self:getGameCfg()
    self.indexToNumber = settings.indexToNumber or { 7, 3, 4, 8, 6, 1, 9, 5 }
    self.disableSymbolRot = settings.disableSymbolRot == true
    self.knobBase = self:createSprite("knobBase", "knobBase")
    self.knobBase:setScissorRect(self.mask)
    self.lGame:insertChild(self.knobBase)
    self.knob = self:createSprite("knob", "knob")
    self.knob:setScissorRect(self.mask)
    self.lGame:insertChild(self.knob)
    for position = 1, 8 do
      local id = "symbol_" .. position
      local record = self:getElementConfig(id)
      self.pattern[position] = id
      self.symbolLocs[position] = self:onKnob(record.x, record.y)
      if position % 2 == 1 then self.symbols[position] = self:newSymbol(position, position) end
    end
    for d = 1, 4 do
      local prefix = self.id .. "__switch_" .. d .. "__"
      local record = self:getElementConfig("switch_" .. d .. "__mOut")
      local switch = KVFButton.new()
      switch:init("switch_" .. d, KVFAssets:getImage(prefix .. "mOut"), KVFAssets:getImage(prefix .. "mOver"),
        KVFAssets:getImage(prefix .. "mClick"))
      switch:enableMouse(false)
      switch:setParent(self.knob)
      local at = self:onKnob(record.x, record.y)
      switch:setLoc(at.x, at.y)
      switch.position = 2 * d
      self.lGame:insertChild(switch)
      self.switches[d] = switch
    end
  end

  -- A world point as the knob's model sees it while unturned.
  function game:onKnob(x, y)
    local kx, ky = self.knob:getLoc()
    local w, h = self.knob:getSize()
    return { x = x - kx + w / 2, y = y - ky + h / 2 }
  end

  -- A sprite of pattern[n] at position index, riding on the knob.
  function game:newSymbol(index, n)
    local id = self.pattern[n]
    local symbol = self:createSprite(id, id)
    symbol:setParent(self.knob)
    symbol:setLoc(self.symbolLocs[index].x, self.symbolLocs[index].y)
    if not self.disableSymbolRot then symbol:setRot((index - n) * 45) end
    symbol:setScissorRect(self.mask)
    symbol:setPriority(self.knob:getPriority() + 1)
    self.lGame:insertChild(symbol)
    symbol.shows = n
    return symbol
  end

  -- Replaces the symbol at an even position: the next in the cycle after the
  -- one it shows, or a random one.
  function game:placeSymbol(index, random)
    local old = self.symbols[index]
    local n
    if old and not random then
      n = KVFMiniGameMensaRot.nextPosition(self.indexToNumber, old.shows)
    else
      n = KVFMiniGameMensaRot.randomPosition(index)
    end
    if old then
      self.lGame:removeChild(old)
      old:destroy(false)
    end
    local symbol = self:newSymbol(index, n)
    self.symbols[index] = symbol
    return symbol
  end

  function game:isPatternSet()
    for index = 2, 8, 2 do
      if self.symbols[index].shows ~= index then return false end
    end
    return true
  end

  local function armSwitch(self, switch, arm)
    switch:removeEventListener("mClick", self)
    if arm then
      switch:enable()
      self:addHandToItem(switch)
      switch:addEventListener("mClick", self, self.onSwitchClick)
    else
      self:removeHandFromItem(switch)
      switch:disable()
    end
  end

  local function armKnob(self, arm)
    for _, eventType in ipairs({ "mPressed", "mReleased", "mDrag" }) do self.knob:removeEventListener(eventType, self) end
    self.knob:enableMouse(arm)
    if not arm then return end
    self.knob:addEventListener("mPressed", self, self.onKnobPressed)
    self.knob:addEventListener("mReleased", self, self.onKnobReleased)
    self.knob:addEventListener("mDrag", self, self.onKnobDragged)
  end

  function game:open()
    if self.isOpened then return end
    math.randomseed(KAMOSim.getElapsedFrames())
    if not KVFMiniGameMensaRot.fixedKnob[self.id] then self.knob:setRot(math.random(90, 270)) end
    if self.phase == 1 then
      for index = 2, 8, 2 do self:placeSymbol(index, true) end
      for _, switch in ipairs(self.switches) do
        switch:setVisible(true)
        switch:setAlpha(1)
        armSwitch(self, switch, true)
      end
    else
      armKnob(self, true)
    end
    super_open(self)
  end

  function game:onSwitchClick(event)
    local switch = event.target
    self:lockClick()
    KVFAudio:playSound("GLB_CSR__itemIntake")
    local old = self.symbols[switch.position]
    old:doAction({ alpha = 0 }, 0.25, 0, "SOFT_SMOOTH", true, function()
      local symbol = self:placeSymbol(switch.position)
      symbol:setAlpha(0)
      symbol:setBlendMode(KAMOProp.GL_SRC_ALPHA, KAMOProp.GL_ONE)
      symbol:doAction({ alpha = 1 }, 0.1, 0, "SOFT_SMOOTH", true, function()
        symbol:setBlendMode(KAMOProp.BLEND_NORMAL)
        if self:isPatternSet() then
          self:startPhaseTwo()
        else
          self:unlockClick()
        end
      end)
    end)
  end

  function game:startPhaseTwo()
    self:lockClick()
    for d, switch in ipairs(self.switches) do
      armSwitch(self, switch, false)
      switch:doAction({ alpha = 0 }, 0.5, 0, "SOFT_SMOOTH", true, function()
        switch:setVisible(false)
        if d == #self.switches then
          self.knob:doAction({ r = 3 * math.random(90, 180) }, 1.5, 1, "SOFT_EASE_IN", true, function()
            armKnob(self, true)
            self.phase = 2
            self:unlockClick()
          end)
        end
      end)
    end
  end

  local function loopSound(self)
    if self.id == "L03_S05_MNG" then return "GLB_ZOM__key" end
    if self.id == "L07_S02_MNG" then return nil end
    return "GLB_ZOM__rustle"
  end

  function game:onKnobPressed(event)
    local press = ({ L02_S01_MNG = "GLB_MNG__steer", L07_S02_MNG = "GLB_ZOM__rustle" })[self.id]
    if press then KVFAudio:playSound(press) end
    local loop = loopSound(self)
    if loop then KVFAudio:playSound(loop, true) end
    self.turning = true
    local x0, y0 = self.knob:getLoc()
    self.knobRotOffset = KVFMiniGameConcentric.pointerAngle(x0, y0, event.x, event.y) - self.knob:getRot()
  end

  function game:onKnobDragged(event)
    if not self.turning then return end
    local x0, y0 = self.knob:getLoc()
    self.knob:setRot(KVFMiniGameConcentric.pointerAngle(x0, y0, event.x, event.y) - self.knobRotOffset)
  end

  function game:onKnobReleased()
    if not self.turning then return end
    self.turning = false
    local loop = loopSound(self)
    if loop then KVFAudio:stopSound(loop) end
    local target = upright(self.knob:getRot())
    if not target then return end
    -- The knob let go upright wins the game at once; its snap only shows it.
    self:lockClick()
    self:complete()
    armKnob(self, false)
    self.knob:doAction({ r = target }, 0.5, 0, "SOFT_SMOOTH", true, function()
      KVFAudio:playSound(self.id == "L03_S05_MNG" and "GLB_ZOM__turningStone" or "GLB_MNG__success")
      for i, d in ipairs({ 0.2, -0.3, 0.2, -0.1 }) do
        self.knob:queueAction({ ms = d }, 0.15, i % 2 == 1 and "SOFT_EASE_IN" or "SOFT_EASE_OUT")
      end
      self.knob:startActionSequence(0, function() self:onGameCompleted() end)
    end)
  end

  function game:reset(inGame)
    super_reset(self, inGame)
    self.turning = false
    if not inGame then
      armKnob(self, false)
      self.knob:stopAllActions()
      self.knob:setRot(0)
      self.phase = 1
      return
    end
    self:lockClick()
    local function renew()
      for _, switch in ipairs(self.switches) do
        switch:setVisible(true)
        switch:doAction({ alpha = 1 }, 0.5, 0, "SOFT_SMOOTH", true, function() armSwitch(self, switch, true) end)
      end
      self.phase = 1
      for index = 2, 8, 2 do
        self.symbols[index]:doAction({ alpha = 0 }, 0.25, 0, "SOFT_SMOOTH", true, function()
          local symbol = self:placeSymbol(index, true)
          symbol:setAlpha(0)
          symbol:doAction({ alpha = 1 }, 0.5, 0, "SOFT_SMOOTH", true, function()
            if index == 8 then self:unlockClick() end
          end)
        end)
      end
    end
    if self.phase == 2 then
      armKnob(self, false)
      self.knob:doAction({ r = 0 }, 0.5, 0, "SOFT_SMOOTH", true, renew)
    else
      renew()
    end
  end

  function game:onGameCompleted(closingTime)
    if self.isSolving then return end
    self.isSolving = true
    self:lockClick()
    if self.id == KVFMiniGameMensaRot.steeringScene then return self:steer(1) end
    local base = self.knobBase
    self.knob:setParent(base)
    local w, h = base:getSize()
    self.knob:setLoc(w / 2, h / 2)
    if self.id == "L03_S05_MNG" then KVFAudio:playSound("GLB_ZOM__chain") end
    performWithDelayTmp(self, 1, function() KVFAudio:playSound("GLB_ZOM__success") end)
    base:doAction({ y = 800, r = -90 }, 1.2, 1, "SOFT_EASE_OUT", true, function()
      base:doAction({ alpha = 0 }, 0.1, 2, "SOFT_SMOOTH", true, function()
        self.knob:setAlpha(0)
        super_completed(self, 0.5)
      end)
    end)
  end

  -- The ship's wheel spins eight times before the game ends.
  function game:steer(n)
    if n > 8 then
      for _, layer in ipairs({ self.lGame, self.lBackground }) do
        layer:doAction({ red = 0, green = 0, blue = 0 }, 1, 0, "SOFT_EASE_IN")
      end
      self:performWithDelay(1, function()
        self.knob:setVisible(false)
        self.knobBase:setVisible(false)
        super_completed(self)
      end)
      return
    end
    local r = math.random(30, 270)
    local t = r * 3 / 270
    local loud = t > (KVFAudio:getAudioLenght("GLB_MNG__steer") or 0) + 0.5
    if loud then KVFAudio:playSound("GLB_MNG__steer") end
    local goal = n % 2 == 1 and -r or r
    self.knob:doAction({ r = goal }, t, 0, n % 2 == 1 and "SOFT_EASE_IN" or "SOFT_EASE_OUT", true, function()
      if loud then KVFAudio:playSound("GLB_MNG__steer") end
      self:steer(n + 1)
    end)
  end

  function game:onGameSkip()
    armKnob(self, false)
    for _, switch in ipairs(self.switches) do
      armSwitch(self, switch, false)
      switch:setVisible(false)
    end
    super_skip(self)
  end

  return game
end
