-- The bells: first hung in their places by dragging, then rung back in ever
-- longer stretches of a melody the game plays first.
KVFMiniGameMelody = {}

KVFMiniGameMelody.glowOnlyScenes = { L01_S06_MNG = true, L05_S01_MNG = true, L06_S01_MNG = true }
-- The collectors' hotspots the first opening switches on, by scene.
KVFMiniGameMelody.firstOpening = { L05_S01_MNG = { "open_COL__1" },
  L06_S01_MNG = { "open_COL__1", "open_COL__2", "open_COL__3" } }
KVFMiniGameMelody.swing = { 6, -12, 12, -10, 8, -4 }

-- True when the clicks repeat the start of the sequence.
function KVFMiniGameMelody.isRight(clicks, sequence)
  for i, n in ipairs(clicks) do
    if sequence[i] ~= n then return false end
  end
  return true
end

function KVFMiniGameMelody:new()
  local game = KVFMiniGameBase:new()
  local super_init, super_open, super_hide, super_reset, super_completed, super_unlock, super_destroy =
    game.init, game.open, game.hide, game.reset, game.onGameCompleted, game.onLockMessage, game.destroy
  game.gameID = "melody"
  game.musicReduction = 1
  game.bells, game.glows, game.slots, game.filled = {}, {}, {}, {}
  game.bar, game.barBgd = nil, nil
  game.sequence, game.startSpan, game.finalSpan = {}, 0.8, 0.5
  game.phase, game.playIndex, game.length, game.clicks = 1, 1, 1, {}
  game.player, game.barStep, game.final = nil, 0, false

  local function glowOnly(self) return KVFMiniGameMelody.glowOnlyScenes[self.id] end

  function game:init(sceneID, priority, cfg)
    super_init(self, sceneID, priority, cfg)
    self:setType("<KVFMiniGameMelody>")
    local settings = self:getGameCfg()
    self.sequence = settings.sequence or {}
    self.startSpan, self.finalSpan = settings.startSpan or 0.8, settings.finalSpan or 0.5
    math.randomseed(KAMOSim.getElapsedFrames())
    local d = self.frameDims
    self.scatter = { x0 = d.ULX + 30, x1 = 700, y0 = (d.ULY + d.BRY) / 2 + 150, y1 = d.BRY - 30 }
    self.barBgd = self:createSprite("progressBarBgd", "progressBarBgd")
    self.bar = self:createSprite("progressBar", "progressBar")
    for _, bar in ipairs({ self.barBgd, self.bar }) do
      bar:setVisible(false)
      bar:setAlpha(0)
      self.lGame:insertChild(bar)
    end
    local w, h = self.bar:getSize()
    self.bar:setPiv(0, h / 2)
    self.bar:setLoc(self.bar:getX() - w / 2, self.bar:getY())
    self.bar:setScl(0, 1)
    for _, record in ipairs(self:getElementConfigs("^glow_%d+$")) do
      local glow = self:createSprite(record.id, record.id)
      glow:setBlendMode(KAMOProp.GL_SRC_ALPHA, KAMOProp.GL_ONE)
      glow:setAlpha(0)
      glow.home = { x = record.x, y = record.y }
      self.lGame:insertChild(glow)
      self.glows[tonumber(string.match(record.id, "%d+$"))] = glow
    end
    for _, record in ipairs(self:getElementConfigs("^bell_%d+$")) do
      local n = tonumber(string.match(record.id, "%d+$"))
      local bell = self:createSprite(tostring(n), record.id)
      bell.number = n
      bell:setPixelPerfect(true)
      bell:setScissorRect(self.mask)
      bell:setAlpha(0)
      bell:setLoc(self:scatterPoint())
      self.slots[n] = { x = record.x, y = record.y }
      self.lGame:insertChild(bell)
      self.bells[#self.bells + 1] = bell
    end
    self.barStep = #self.bells > 0 and 1 / #self.bells or 0
    self.player = kvfTimer(self.startSpan, true, function() self:play() end)
  end

  function game:scatterPoint()
    local s = self.scatter
    return math.random(s.x0, s.x1), math.random(s.y0, s.y1)
  end

  local hanging = { mPressed = "onBellPressed", mReleased = "onBellReleased", mDrag = "onBellDragged",
    mOver = "onBellOver", mOut = "onBellOut" }
  local ringing = { mClick = "onBellClick" }

  local function disarm(self, bell)
    self:armSprite(bell, hanging, false)
    self:armSprite(bell, ringing, false)
  end

  -- Phase one: loose bells are dragged; phase two: bells are rung by clicks.
  local function arm(self, bell)
    disarm(self, bell)
    if self.phase == 2 then
      self:armSprite(bell, ringing, true)
    elseif not self.filled[bell.number] then
      self:armSprite(bell, hanging, true)
    end
  end

  local function armAll(self, on)
    for _, bell in ipairs(self.bells) do
      if on then arm(self, bell) else disarm(self, bell) end
    end
  end

  function game:open()
    if self.isOpened then return end
    local switchedOn = self.firstRun and KVFMiniGameMelody.firstOpening[self.id] or {}
    for _, id in ipairs(switchedOn) do self.send(self, "activate_HST", { id = id }) end
    for _, bell in ipairs(self.bells) do bell:setAlpha(1) end
    armAll(self, true)
    super_open(self)
  end

  function game:hasFirstOpening() return KVFMiniGameMelody.firstOpening[self.id] ~= nil end

  function game:onLockMessage(msg)
    if self.id == "L03_S02_MNG" and (msg.message or {}).result == "correct" then
      self.send(self, "FGD_show_item", { id = "bell", time = 0 })
    end
    super_unlock(self, msg)
  end

  function game:onBellOver(event)
    self.send(self, "csr_change_state", "grab")
    event.target:setScl(1.05, 1.05)
  end

  function game:onBellOut(event)
    self.send(self, "csr_change_state", "")
    event.target:setScl(1, 1)
  end

  function game:onBellPressed(event)
    local bell = event.target
    KVFAudio:playSound("GLB_CSR__itemIntake")
    for _, other in ipairs(self.bells) do
      other:enableMouseOver(false)
      if other ~= bell then other:enableMouse(false) end
    end
    local mx, my = bell:worldToModel(event.x, event.y)
    bell:setPiv(mx, my)
    bell:setLoc(event.x, event.y)
  end

  function game:onBellDragged(event) event.target:setLoc(event.x, event.y) end

  local function centrePivot(bell)
    bell:forceUpdate()
    local cx, cy = bell:modelToWorld(bell:getWidth() / 2, bell:getHeight() / 2)
    bell:setPiv(bell:getWidth() / 2, bell:getHeight() / 2)
    bell:setLoc(cx, cy)
    bell:forceUpdate()
  end

  function game:onBellReleased(event)
    local bell = event.target
    self.send(self, "csr_change_state", "")
    disarm(self, bell)
    bell:setScl(1, 1)
    centrePivot(bell)
    local slot = self.slots[bell.number]
    if not bell:isInside(slot.x, slot.y) then
      KVFAudio:playSound("GLB_GLB__wrongItem")
      return armAll(self, true)
    end
    KVFAudio:playSound("GLB_GLB__matchingItem")
    self.filled[bell.number] = true
    local full = true
    for _, other in ipairs(self.bells) do full = full and self.filled[other.number] == true end
    -- The last bell hung starts the second phase: the pointer is held from
    -- its drop, so no button acts on the first phase while the bell moves.
    if full then self:lockClick() end
    bell:doAction({ x = slot.x, y = slot.y }, 0.3, 0, "SOFT_SMOOTH", true, function()
      if full then self:startPhaseTwo() end
    end)
    if not full then armAll(self, true) end
  end

  function game:startPhaseTwo()
    self:lockClick()
    self.phase = 2
    for _, bell in ipairs(self.bells) do
      local slot = self.slots[bell.number]
      bell:setPiv(bell:getWidth() / 2, 0)
      bell:setLoc(slot.x, slot.y - bell:getHeight() / 2)
      local glow = self.glows[bell.number]
      if glow then
        local gx, gy = glow:getLoc()
        glow:setParent(bell)
        glow:setLoc(gx - slot.x + bell:getWidth() / 2, gy - slot.y + bell:getHeight() / 2)
      end
    end
    for _, bar in ipairs({ self.barBgd, self.bar }) do
      bar:setVisible(true)
      bar:doAction({ alpha = 1 }, 1, 0, "SOFT_SMOOTH")
    end
    performWithDelayTmp(self, 1, function() self:startPlayer() end)
  end

  function game:startPlayer()
    armAll(self, false)
    self:lockClick()
    self.playIndex = 1
    self.player:stop()
    self.player:start()
  end

  -- Glow and swing of a rung bell; done runs when the glow has faded.
  function game:ring(bell, done, clicked)
    local glow = self.glows[bell.number]
    KVFAudio:playSound(self.id .. "__bell_" .. bell.number)
    glow:setVisible(true)
    if glowOnly(self) then
      glow:doAction({ alpha = 1 }, clicked and 0.5 or 0.3, 0, "SOFT_SMOOTH", true, function()
        glow:doAction({ alpha = 0 }, 0.3, clicked and 0 or 0.7, "SOFT_SMOOTH", true, done)
      end)
      return
    end
    glow:doAction({ alpha = 1 }, 0.3, 0, "SOFT_SMOOTH")
    for _, r in ipairs(KVFMiniGameMelody.swing) do bell:queueAction({ r = r }, 0.15, "SOFT_SMOOTH") end
    bell:startActionSequence(0, function()
      bell:setRot(0)
      glow:doAction({ alpha = 0 }, 0.3, 0, "SOFT_SMOOTH", true, done)
    end)
  end

  local function bellOf(self, n)
    for _, bell in ipairs(self.bells) do
      if bell.number == n then return bell end
    end
  end

  function game:play()
    local bell = bellOf(self, self.sequence[self.playIndex])
    armAll(self, false)
    self.playIndex = self.playIndex + 1
    local last = self.playIndex > self.length
    if last then
      self.playIndex = 1
      self.player:stop()
    end
    self:ring(bell, function()
      if last and not self.final then
        armAll(self, true)
        self:unlockClick()
      end
    end)
  end

  function game:onBellClick(event)
    local bell = event.target
    if #self.clicks >= self.length then return end
    disarm(self, bell)
    self.send(self, "csr_change_state", "")
    self.clicks[#self.clicks + 1] = bell.number
    -- The melody's last note played right wins the game at once.
    if #self.clicks >= #self.sequence and KVFMiniGameMelody.isRight(self.clicks, self.sequence) then
      self:lockClick()
      self:complete()
    end
    self:ring(bell, function()
      if self.phase == 2 and not self.final then arm(self, bell) end
      self:check()
    end, true)
  end

  -- A ringing bell ends after a skip may have ended the game: its clicks
  -- no longer count then.
  function game:check()
    if self.final or #self.clicks < self.length or self.checking then return end
    self.checking = true
    armAll(self, false)
    self:lockClick()
    local right = KVFMiniGameMelody.isRight(self.clicks, self.sequence)
    self.clicks = {}
    self.checking = false
    if not right then return self:startPlayer() end
    self.bar:doAction({ sx = self.barStep }, 0.5, 0.2, "SOFT_SMOOTH", true, function()
      if self.length >= #self.sequence then return self:onGameCompleted() end
      self.length = self.length + 1
      self:startPlayer()
    end)
  end

  function game:onGameCompleted(closingTime)
    if self.final then return end
    self.final = true
    self:lockClick()
    armAll(self, false)
    for _, glow in pairs(self.glows) do glow:setVisible(false) end
    self.player:setSpan(self.finalSpan)
    self.length = #self.sequence
    self.playIndex = 1
    self.player:stop()
    self.player:start()
    local delay = (#self.sequence + 3) * self.finalSpan
    self.bar:doAction({ alpha = 0 }, 0.5, delay + 0.1, "SOFT_SMOOTH", true, function() super_completed(self, 0.5) end)
    self.barBgd:doAction({ alpha = 0 }, 0.5, delay, "SOFT_SMOOTH")
  end

  function game:onGameSkip()
    self:lockClick()
    self.send(self, "csr_change_state", "")
    self.send(self, "CPN_hide_info")
    if self.skipSound then KVFAudio:playSound("GLB_MNG__skip") end
    armAll(self, false)
    if self.phase == 2 then return self:onGameCompleted() end
    for _, bell in ipairs(self.bells) do
      local slot = self.slots[bell.number]
      bell:doAction({ x = slot.x, y = slot.y }, 1, 0, "SOFT_EASE_IN")
    end
    performWithDelayTmp(self, 1.5, function()
      self:startPhaseTwo()
      self:onGameCompleted()
    end)
  end

  function game:hide(closingTime)
    self.player:stop()
    super_hide(self, closingTime or 0.5)
  end

  -- Back to loose bells. In game they fly to new places and the pointer is
  -- released when the last of them has arrived, however many bells there are.
  function game:reset(inGame)
    super_reset(self, inGame)
    self.filled, self.playIndex, self.length, self.clicks, self.phase = {}, 1, 1, {}, 1
    self.player:stop()
    self.player:setSpan(self.startSpan)
    self.bar:stopAllActions()
    self.bar:setScl(0, 1)
    for _, glow in pairs(self.glows) do
      glow:stopAllActions()
      glow:setParent(nil)
      glow:setAlpha(0)
      glow:setLoc(glow.home.x, glow.home.y)
    end
    for _, bell in ipairs(self.bells) do
      bell:stopAllActions()
      disarm(self, bell)
      bell:setRot(0)
      bell:setScl(1, 1)
      centrePivot(bell)
    end
    if not inGame then
      for _, bar in ipairs({ self.barBgd, self.bar }) do
        bar:setAlpha(0)
        bar:setVisible(false)
      end
      for _, bell in ipairs(self.bells) do bell:setLoc(self:scatterPoint()) end
      return
    end
    self:lockClick()
    for _, bar in ipairs({ self.barBgd, self.bar }) do
      bar:doAction({ alpha = 0 }, 0.5, 0, "SOFT_SMOOTH", true, function() bar:setVisible(false) end)
    end
    local arriving = #self.bells
    if arriving == 0 then return self:unlockClick() end
    for _, bell in ipairs(self.bells) do
      local x, y = self:scatterPoint()
      bell:doAction({ x = x, y = y }, 0.5, 0, "SOFT_SMOOTH", true, function()
        arm(self, bell)
        arriving = arriving - 1
        if arriving == 0 then self:unlockClick() end
      end)
    end
  end

  function game:destroy(releaseImages)
    if self.player then
      self.player:stop()
      self.player:setListener(KAMOTimer.EVENT_TIMER_END_SPAN, nil)
    end
    super_destroy(self, releaseImages)
  end

  return game
end
