-- The tutorial of the first location: it asks once whether the player
-- wants it, explains the cursor shapes, then shows speech bubbles at fixed
-- moments, some in fixed sequences. Each bubble is shown at most once.
KVFTutorial = {}

KVFTutorial.msgTypes = { "show_TUT_MNG", "show_TUT_ZOM", "show_TUT_CKG", "show_TUT_bubble", "hide_TUT_bubble",
  "swap_TUT_bubbles" }
KVFTutorial.fadeTime = 0.35
KVFTutorial.textColor = { 0.15, 0.09, 0, 1 }
KVFTutorial.textHlColor = { 1, 0.96, 0.85, 1 }
KVFTutorial.cursorTexts = { tbA = 156, tbB = 253, tbC = 350, tbD = 446 }

-- Whether the player took the tutorial and it still runs: the one question
-- every part of the game asks of it.
function KVFTutorial.runs() return Tutorial ~= nil and Tutorial.isTutorial == true and not Tutorial.isDestroyed end

local function freshPhases()
  return { cooking = false, collector = false, collOpen = false, ladder = false, panel = false, mng = false }
end

local function send(messageType, sender, payload) KVFMessages:sendMessage(messageType, sender, payload, true) end

-- The scene darkened and locked under the question and the cursor page.
local function coverScene(sender)
  lockClick()
  send("show_curtain", sender, { alpha = 0.9, time = 0.5 })
  CPN:dimPanel(0.5)
  send("HST_full_lock", sender)
  send("CPN_lock_buttons", sender)
end

-- The tour's position kept in a save: a whole number from 0 to count (0
-- while the tour waits for the bubble on screen to go), else the start.
local function savedPosition(position, count)
  if type(position) == "number" and position >= 0 and position <= count and position == math.floor(position) then
    return position
  end
  return 1
end

-- A text box of the tutorial's colours holding the text of textID.
local function textBox(id, textID, w, h, color, hlColor)
  local box = KVFFactory:createTextBox(id, "", nil, 18, nil, nil, nil, w, h)
  color = color or KVFTutorial.textColor
  hlColor = hlColor or KVFTutorial.textHlColor
  box:getStyle():setColor(color[1], color[2], color[3], color[4])
  box:setMarkedString(KVFAssets:getText(textID) or "", hlColor[1], hlColor[2], hlColor[3], hlColor[4])
  return box
end

local function destroyAll(layer, items)
  for _, item in pairs(items or {}) do
    for _, child in ipairs(layer.children) do
      if child == item then
        layer:removeChild(item)
        break
      end
    end
    item:destroy(false)
  end
end

function KVFTutorial:new()
  local tutorial = KVFLayout:new()
  local super_init, super_destroy = tutorial.init, tutorial.destroy
  tutorial.isTutorial = false
  tutorial.isPopup = false
  tutorial.phases = freshPhases()
  tutorial.bubbles = {}
  tutorial.popup = nil
  tutorial.cursors = nil
  tutorial.lBubbles = nil
  tutorial.currentID = nil
  tutorial.panelSequence = { "Menu", "Inventory", "Diary", "Hint" }
  tutorial.mngSequence = { "Reset", "Skip" }
  tutorial.ckgSequence = { "Ckg_C", "Ckg_D" }
  tutorial.isPanelSequence, tutorial.isMngSequence, tutorial.isCkgSequence = false, false, false
  tutorial.panelSequenceNo, tutorial.mngSequenceNo, tutorial.ckgSequenceNo = 1, 1, 1
  tutorial.msgTypes = KVFTutorial.msgTypes
  tutorial.timer = nil
  tutorial.swapRequests = nil
  -- The step that waits for the player's answer ("question", then "cursors"
  -- after Yes until the tour begins), saved so that a quit does not lose it;
  -- a step restored from the save, or the tour, is taken up again once the
  -- scene has settled.
  tutorial.step = nil
  tutorial.isResuming = false

  function tutorial:init(priority)
    super_init(self, "TutorialLayout", priority, nil)
    self:setType("<KVFTutorial>")
    self.lBubbles = KVFSceneLayer.new()
    self.lBubbles:init("lBubbles")
    self:addLayer(self.lBubbles, nil, false, true, true)
    local saved = KVFAssets:getTutorialSave() or {}
    if not saved.save then
      self:preparePopup()
      -- Asked and left unanswered: asked again (on a first run the opening
      -- asks it when it ends).
      if saved.step == "question" and not KVFDirector:isFirstRun() then
        self.step, self.isResuming = "question", true
      end
      return
    end
    self.isTutorial = true
    for name, value in pairs(type(saved.phases) == "table" and saved.phases or {}) do
      if self.phases[name] ~= nil then self.phases[name] = value == true end
    end
    self.isPanelSequence = saved.isPanelSequence == true
    -- The mini-game's and the cooking's sequences belong to their piece,
    -- which a load leaves closed: they start again when it next opens.
    self:createBubbles()
    if saved.step == "cursors" then
      self.step, self.isResuming = "cursors", true
    elseif self.isPanelSequence then
      self.panelSequenceNo = savedPosition(saved.panelSequenceNo, #self.panelSequence)
      self.isResuming = true
    end
  end

  function tutorial:save()
    if self.isDestroyed then return {} end
    -- Undecided, the save keeps no decision, only a question left open.
    if not self.isTutorial then return { step = self.step } end
    return { save = true, phases = tableDeepCopy(self.phases), isPanelSequence = self.isPanelSequence,
      isMngSequence = self.isMngSequence, isCkgSequence = self.isCkgSequence, step = self.step,
      panelSequenceNo = self.isPanelSequence and self.panelSequenceNo or nil }
  end

  -- The step restored from the save, once the scene is settled (its curtain
  -- gone, the pointer free): the question, the cursor page or the tour from
  -- the bubble it had reached.
  function tutorial:update()
    if not self.isResuming or self.isDestroyed or KVFDirector.isSceneChange or KVFDirector.pointerLock then return end
    self.isResuming = false
    if self.step == "question" then
      self:showPopup()
    elseif self.step == "cursors" then
      -- The page comes over the darkened scene, as after the question.
      coverScene(self)
      self:createCursors()
      self.timer = performWithDelayTmp(self, 0.5, function()
        self.timer = nil
        self:showCursors()
      end)
    elseif self.isPanelSequence then
      self:showPanelStep(math.max(self.panelSequenceNo, 1))
    end
  end

  ---------------------------------------------------------------------------
  -- The choice: "Would you like me to show you around?"

  function tutorial:preparePopup()
    local cfg = KVFAssets:getTutPopConfig()
    local record = KVFCpnBackground.recordOf(cfg, "ChoiceBgd")
    local popup = { bg = KVFCpnBackground.picture(nil, cfg, "TUT_POP__", "ChoiceBgd", 1) }
    popup.tb = textBox("choice", "TUT_POP__choice", record.w - 60, record.h / 2, { 1, 0.77, 0.44, 1 },
      { 0.7, 0.25, 0.53, 1 })
    popup.tb:setLoc(record.tx or record.x, record.ty or record.y)
    popup.tb:setPriority(2)
    for _, name in ipairs({ "btnNo", "btnYes" }) do
      local prefix = "TUT_POP__" .. name .. "_"
      local place = KVFCpnBackground.recordOf(cfg, name .. "_mOut")
      popup[name] = KVFFactory:createButton(name, prefix .. "mOut", prefix .. "mOver", prefix .. "mClick", place.x,
        place.y)
      popup[name]:setPriority(3)
    end
    self.popup = popup
    self.isPopup = true
  end

  -- Called by the diary when the opening cut-scene of a first run ends.
  function tutorial:showPopup()
    if not self.isPopup or self.isDestroyed then return end
    self.step = "question"
    for _, item in pairs(self.popup) do self.lBubbles:insertChild(item) end
    coverScene(self)
    self.timer = performWithDelayTmp(self, 1.5, function()
      self.timer = nil
      self.lBubbles:fadeIn(0.5, "SOFT_EASE_OUT", self, function()
        -- Closed while it faded in, the question takes no answer.
        if self.lBubbles:wasActionStopped() then return end
        for _, name in ipairs({ "btnNo", "btnYes" }) do
          self.popup[name]:enable()
          self.popup[name]:addEventListener("mClick", self, self.onChoice)
        end
        unlockClick()
      end)
    end)
  end

  function tutorial:onChoice(event)
    KVFAudio:playSound("GLB_CSR__click")
    self.isTutorial = event.target.id == "btnYes"
    self.step = self.isTutorial and "cursors" or nil
    if self.isTutorial then
      self:createCursors()
      self:createBubbles()
      self:addListeners()
    end
    self:closePopup()
  end

  function tutorial:closePopup()
    lockClick()
    -- Answered before it has come, the question does not come after.
    if self.timer then
      self.timer:stop()
      self.timer = nil
    end
    for _, name in ipairs({ "btnNo", "btnYes" }) do
      self.popup[name]:removeEventListener("mClick", self)
      self.popup[name]:disable()
    end
    self.lBubbles:fadeOut(0.3, "SOFT_EASE_OUT", nil, nil, true)
    performWithDelayTmp(self, 0.3, function()
      destroyAll(self.lBubbles, self.popup)
      self.popup, self.isPopup = nil, false
      if self.isTutorial then return self:showCursors() end
      self.lBubbles:hide()
      send("hide_curtain", self, { time = 0.3 })
      CPN:undimPanel(0.3)
      performWithDelayTmp(self, 0.3, function()
        send("HST_full_unlock", self)
        send("CPN_unlock_buttons", self)
        self:destroy()
        unlockClick()
      end)
    end)
  end

  ---------------------------------------------------------------------------
  -- The cursor explanation.

  function tutorial:createCursors()
    local cfg = KVFAssets:getTutCsrConfig()
    local cursors = { bg = KVFCpnBackground.picture(nil, cfg, "TUT_CSR__", "CursorsBgd", 1) }
    for name, y in pairs(KVFTutorial.cursorTexts) do
      cursors[name] = textBox(name, "TUT_CSR__" .. name, 400, 60)
      cursors[name]:setLoc(590, y)
      cursors[name]:setPriority(2)
    end
    cursors.btnClose = KVFFactory:createButton("btnClose", "POP_BTN__mOut", "POP_BTN__mOver", "POP_BTN__mClick", 512,
      578)
    cursors.btnClose:setPriority(3)
    self.cursors = cursors
  end

  function tutorial:showCursors()
    for _, item in pairs(self.cursors) do self.lBubbles:insertChild(item) end
    self.lBubbles:fadeIn(0.3, "SOFT_EASE_OUT", self, function()
      if self.lBubbles:wasActionStopped() then return end
      self.cursors.btnClose:enable()
      self.cursors.btnClose:addEventListener("mClick", self, self.closeCursors)
      unlockClick()
    end, true)
  end

  function tutorial:closeCursors()
    KVFAudio:playSound("GLB_CSR__click")
    lockClick()
    self.cursors.btnClose:removeEventListener("mClick", self)
    self.cursors.btnClose:disable()
    self.lBubbles:fadeOut(0.3, "SOFT_EASE_OUT", nil, nil, true)
    performWithDelayTmp(self, 0.3, function()
      destroyAll(self.lBubbles, self.cursors)
      self.cursors = nil
      self.lBubbles:fadeIn(0.3, "SOFT_EASE_OUT", nil, nil, true)
      send("hide_curtain", self, { time = 0.3 })
      CPN:undimPanel(0.3)
      performWithDelayTmp(self, 0.3, function()
        send("HST_full_unlock", self)
        send("CPN_unlock_buttons", self)
        self:showPanelSequence()
      end)
    end)
  end

  ---------------------------------------------------------------------------
  -- Bubbles.

  function tutorial:createBubbles()
    for _, record in ipairs(KVFAssets:getTutTutConfig().images) do
      local id = record.id
      local sprite = KVFSprite.new()
      sprite:init("TUT_TUT__" .. id, KVFAssets:getImage("TUT_TUT__" .. id), record.x, record.y)
      sprite:setPriority(1)
      local tb = textBox("tb_" .. id, "TUT_TUT__" .. id, record.iw, record.ih)
      tb:setLoc(record.ix, record.iy)
      tb:setPriority(2)
      local text = KVFAssets:getText("TUT_TUT__" .. id) or ""
      self.bubbles[id] = { bubble = sprite, info = tb, time = math.max(5, #text * 0.05) }
    end
  end

  local function stopTimer(self)
    if not self.timer then return false end
    self.timer:stop()
    self.timer = nil
    return true
  end

  -- A running delay timer cancelled takes the current bubble with it.
  function tutorial:cancelTimer()
    if stopTimer(self) then self:hideBubble(true) end
  end

  local function running(self) return self.isTutorial and not self.isDestroyed end

  -- While a swap fades the last bubble out, the bubbles asked for meanwhile
  -- wait their turn; the newest of them still unseen follows.
  local function keepForSwap(self, id, autohide, delay)
    self.swapRequests[#self.swapRequests + 1] = { id = id, autohide = autohide, delay = delay }
  end

  function tutorial:showBubble(id, autohide, delay)
    if not running(self) or not self.bubbles[id] then return end
    if self.swapRequests then return keepForSwap(self, id, autohide, delay) end
    if self.currentID then return self:swapBubbles(id, autohide, delay) end
    local entry = self.bubbles[id]
    self.currentID = id
    for _, item in ipairs({ entry.bubble, entry.info }) do
      item:setAlpha(0)
      self.lBubbles:insertChild(item)
      item:doAction({ alpha = 1 }, KVFTutorial.fadeTime, delay or 0, "SOFT_EASE_OUT", true, item == entry.bubble
        and autohide and function()
          stopTimer(self)
          self.timer = performWithDelayTmp(self, entry.time, function()
            self.timer = nil
            self:hideBubble(false)
          end)
        end or nil)
    end
  end

  local function dropBubble(self, id)
    local entry = self.bubbles[id]
    if not entry then return end
    self.bubbles[id] = nil
    destroyAll(self.lBubbles, { entry.bubble, entry.info })
  end

  -- A hidden bubble is destroyed; then the running sequence goes on.
  function tutorial:hideBubble(fast)
    local id = self.currentID
    if not id then return end
    stopTimer(self)
    local entry = self.bubbles[id]
    entry.bubble:stopAllActions()
    entry.info:stopAllActions()
    local function gone()
      dropBubble(self, id)
      if self.currentID == id then self.currentID = nil end
      self:showNextBubble()
    end
    if fast then return gone() end
    entry.info:doAction({ alpha = 0 }, KVFTutorial.fadeTime, 0, "SOFT_EASE_OUT")
    entry.bubble:doAction({ alpha = 0 }, KVFTutorial.fadeTime, 0, "SOFT_EASE_OUT", true, gone)
  end

  function tutorial:swapBubbles(id, autohide, delay)
    if not running(self) then return end
    if self.swapRequests then return keepForSwap(self, id, autohide, delay) end
    stopTimer(self)
    for _, entry in pairs(self.bubbles) do
      entry.bubble:stopAllActions()
      entry.info:stopAllActions()
    end
    local current = self.currentID
    if not current then return self:showBubble(id, autohide, delay) end
    self.currentID = nil
    self.swapRequests = { { id = id, autohide = autohide, delay = delay } }
    local entry = self.bubbles[current]
    entry.info:doAction({ alpha = 0 }, KVFTutorial.fadeTime, 0, "SOFT_EASE_IN")
    entry.bubble:doAction({ alpha = 0 }, KVFTutorial.fadeTime, 0, "SOFT_EASE_IN", true, function()
      dropBubble(self, current)
      local requests = self.swapRequests or {}
      self.swapRequests = nil
      for n = #requests, 1, -1 do
        local request = requests[n]
        if self.bubbles[request.id] then return self:showBubble(request.id, request.autohide, request.delay) end
      end
    end)
  end

  ---------------------------------------------------------------------------
  -- Sequences.

  -- Starts a sequence: its first bubble, or, with a bubble on screen, that
  -- one hidden at once so that the first follows.
  local function startSequence(self, flag, position, first, delay)
    self[flag] = true
    if self.currentID then
      self[position] = 0
      stopTimer(self)
      self:hideBubble(true)
    else
      self[position] = 1
      self:showBubble(first, true, delay)
    end
  end

  function tutorial:showPanelSequence()
    self.step = nil
    startSequence(self, "isPanelSequence", "panelSequenceNo", self.panelSequence[1], 0.5)
  end

  function tutorial:showMiniGameSequence()
    if self.phases.mng then return end
    lockClick()
    startSequence(self, "isMngSequence", "mngSequenceNo", self.mngSequence[1], 1)
  end

  function tutorial:showCkgSequence()
    lockClick()
    startSequence(self, "isCkgSequence", "ckgSequenceNo", self.ckgSequence[1], 1)
  end

  function tutorial:showZoomSequence() end

  -- The tour's bubble at position: the pointer is held while it shows,
  -- but for the last, which stays until the hint is used. That one finds
  -- the hint charged: a first run charges it in seconds, but a game started
  -- again over a tour left midway charges it from empty for minutes.
  function tutorial:showPanelStep(position)
    self.panelSequenceNo = position
    local id = self.panelSequence[position]
    if position == #self.panelSequence then
      CPN:finishHintCharging()
      self:showBubble(id, false, 0.5)
      unlockClick()
    else
      lockClick()
      self:showBubble(id, true, 0.5)
    end
  end

  local function nextPanel(self)
    if self.panelSequenceNo >= #self.panelSequence then
      self.phases.panel = true
      self.isPanelSequence = false
      CPN:runSparkleHint()
      unlockClick()
      return
    end
    self:showPanelStep(self.panelSequenceNo + 1)
  end

  -- The mini-game and cooking sequences: their bubbles with autohide, then
  -- the phase is done and a last bubble shows; the pointer comes free later.
  local closingSequences = {
    mng = { flag = "isMngSequence", position = "mngSequenceNo", list = "mngSequence", phase = "mng",
      last = "Locked", lastAutohide = true, unlockAfter = 6, delays = { 1, 0.5 } },
    ckg = { flag = "isCkgSequence", position = "ckgSequenceNo", list = "ckgSequence", phase = "cooking",
      last = "Ckg_E", lastAutohide = false, unlockAfter = 2, delays = { 1, 0.3 } },
  }

  local function nextInSequence(self, sequence)
    local position, list = self[sequence.position], self[sequence.list]
    if position >= #list then
      self[sequence.flag] = false
      self.phases[sequence.phase] = true
      self:showBubble(sequence.last, sequence.lastAutohide, 0.5)
      performWithDelayTmp(self, sequence.unlockAfter, unlockClick)
      return
    end
    position = position + 1
    self[sequence.position] = position
    self:showBubble(list[position], true, sequence.delays[position])
  end

  function tutorial:showNextBubble()
    if self.isPanelSequence then
      nextPanel(self)
    elseif self.isMngSequence then
      nextInSequence(self, closingSequences.mng)
    elseif self.isCkgSequence then
      nextInSequence(self, closingSequences.ckg)
    end
  end

  ---------------------------------------------------------------------------
  -- Messages, enter and exit.

  function tutorial:addListeners()
    KVFMessages:addListeners(self.msgTypes, self, self.onMessage, false)
  end

  function tutorial:removeListeners()
    KVFMessages:removeListeners(self.msgTypes, self)
  end

  function tutorial:onMessage(msg)
    local kind = msg.type
    local p = type(msg.message) == "table" and msg.message or {}
    if kind == "show_TUT_MNG" then
      self:showMiniGameSequence()
    elseif kind == "show_TUT_ZOM" then
      self:showZoomSequence()
    elseif kind == "show_TUT_CKG" then
      self:showCkgSequence()
    elseif kind == "show_TUT_bubble" then
      self:showBubble(p.id, p.autohide, p.delay)
    elseif kind == "hide_TUT_bubble" then
      self:hideBubble(false)
    elseif kind == "swap_TUT_bubbles" then
      self:swapBubbles(p.id, p.autohide, p.delay)
    end
  end

  function tutorial:onEnter()
    if not running(self) then return end
    self:addListeners()
    self.lBubbles:show()
  end

  -- The sequences end with the scene; the bubble on screen goes for good.
  function tutorial:onExit()
    if self.isDestroyed then return end
    self:removeListeners()
    self.isPanelSequence, self.isMngSequence, self.isCkgSequence = false, false, false
    self.panelSequenceNo, self.mngSequenceNo, self.ckgSequenceNo = 1, 1, 1
    stopTimer(self)
    self:hideBubble(true)
    self.lBubbles:hide()
  end

  function tutorial:destroy()
    if self.isDestroyed then return end
    self:removeListeners()
    stopTimer(self)
    for id in pairs(self.bubbles) do dropBubble(self, id) end
    destroyAll(self.lBubbles, self.popup)
    destroyAll(self.lBubbles, self.cursors)
    self.bubbles, self.popup, self.cursors, self.currentID, self.swapRequests = {}, nil, nil, nil, nil
    self.phases = freshPhases()
    self.isTutorial, self.isPopup = false, false
    self.step, self.isResuming = nil, false
    self.isPanelSequence, self.isMngSequence, self.isCkgSequence = false, false, false
    super_destroy(self, false)
  end

  return tutorial
end
