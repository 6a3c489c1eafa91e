-- The diary's cut-scene pages: one page per cut-scene of the story, unlocked
-- as the story reaches it. Browsing shows a page's still picture with a Play
-- button; the story plays a page at once and closes the book at its end.
KVFDiaryCutscenes = {}

function KVFDiaryCutscenes:new()
  local pages = {
    cutscenes = {},
    cutsceneIDs = {},
    cutsceneID = nil,
    lastCscNo = 1,
    items = {},
    subtitles = nil,
    diaryMode = true,
    isPlaying = false,
  }

  function pages:init(diary)
    self.diary = diary
    local cfg = diary.sceneCfg
    self.lBackground = diary:newLayer("Cutscenes_lBackground", 100)
    self.lItems = diary:newLayer("Cutscenes_lItems", 300)
    -- The frame lies under the page's picture, round its edge.
    self.items.frame = KVFDiary.placedSprite(cfg, "DIA_CSC__", "frame")
    self.lBackground:insertChild(self.items.frame)
    local backgrounds = {}
    local function background(name)
      if not backgrounds[name] then
        local sprite = KVFDiary.placedSprite(cfg, "DIA_CSC__", name)
        sprite:setVisible(false)
        self.lBackground:insertChild(sprite)
        backgrounds[name] = sprite
      end
      return backgrounds[name]
    end
    local function item(name)
      local sprite = KVFDiary.placedSprite(cfg, "DIA_CSC__", name)
      sprite:setVisible(false)
      self.lItems:insertChild(sprite)
      return sprite
    end
    for i, record in ipairs(cfg.cutscenes) do
      local id = record.id
      local still = record.type == "info" or record.type == "character"
      local layer = _G["KVFCutscene_" .. record.type].new()
      layer:init(id, diary, record, 200)
      diary:addLayer(layer, nil, false, true, false)
      self.cutscenes[id] = { index = i, layer = layer, type = record.type,
        bg = background(still and "bg_" .. record.bg or "bg_table"), label = item("text_" .. id),
        trailer = item("trailer_" .. id) }
      self.cutsceneIDs[i] = id
    end
    self.subtitles = KVFFactory:createTextBox("subtitles", "", "Leander", 20, 72, nil, nil, 600, 150)
    self.subtitles:setLoc(512, 580)
    self.subtitles:setColor(0, 0, 0, 0)
    self.lItems:insertChild(self.subtitles)
    self:updateUser()
  end

  function pages:parseSavedConfig(saved)
    local n = tonumber(saved)
    if n == nil or n < 1 then n = 1 end
    self.lastCscNo = math.min(math.floor(n), #self.cutsceneIDs)
  end

  function pages:updateUser() self:parseSavedConfig(KVFAssets:getCutscenesSave()) end
  function pages:resetCutscenes() self.lastCscNo = 1 end
  function pages:save() return self.lastCscNo end

  -- Unlocks the pages up to id.
  function pages:update(id)
    local page = self.cutscenes[id]
    if not page then error("KVF: wrong cutscene id: " .. tostring(id)) end
    self.lastCscNo = math.max(self.lastCscNo, page.index)
  end

  function pages:current() return self.cutscenes[self.cutsceneID] end

  -- Whether the diary shows page id (false for an unknown id).
  function pages:isUnlocked(id)
    local page = self.cutscenes[id]
    return page ~= nil and page.index <= self.lastCscNo
  end

  -- Whether the story reaching page id ends the game (the final one).
  function pages:endsGame(id)
    local page = self.cutscenes[id]
    return page ~= nil and page.type == "final"
  end

  -- The page's picture, label and still, and its scene layer. The book
  -- opening fades in all of it, the frame included; a page turn keeps the
  -- frame and a picture the two pages share as they stand.
  function pages:showPage(page, time)
    local opening = not self.lBackground:getVisible()
    self.diary:setPage(self.lBackground, { page.layer, self.lItems })
    if opening then self.items.frame:setVisible(false) end
    for _, other in pairs(self.cutscenes) do
      if other ~= page or opening then
        if other.bg ~= page.bg or opening then other.bg:setVisible(false) end
        other.label:setVisible(false)
        other.trailer:setVisible(false)
      end
    end
    for _, sprite in ipairs({ self.items.frame, page.bg, page.label, page.trailer }) do KVFDiary.fadeIn(sprite, time) end
    page.layer:showAtOnce(page.type == "info")
    self.lBackground:setVisible(true)
    self.lBackground:setAlpha(1)
    self.lItems:setVisible(true)
    self.lItems:setAlpha(1)
  end

  function pages:browseButtons(page)
    local names = { "Close" }
    if page.type ~= "info" then names[#names + 1] = "Play" end
    if page.index > 1 then names[#names + 1] = "L" end
    if page.index < self.lastCscNo then names[#names + 1] = "R" end
    return names
  end

  -- Browsing (no id) shows the last unlocked page; the story (id) plays that
  -- page at once with Skip only (nothing for the final one).
  function pages:showDiary(id, delay)
    self.diaryMode = id == nil
    if id then
      self:update(id)
      self.cutsceneID = id
    else
      self.cutsceneID = self.cutsceneIDs[self.lastCscNo]
    end
    local page = self:current()
    self:showPage(page, 0.25)
    if self.diaryMode then
      self.diary:showButtons(self:browseButtons(page), 0.25)
      unlockClick()
      return
    end
    self.diary:showButtons(page.type == "final" and {} or { "Skip" }, 0.25)
    page.trailer:setVisible(false)
    unlockClick()
    self:startScene(page, delay or 0, 0.25)
  end

  -- The scene layer fades in as the still goes or, as the story opens its
  -- page, with the page (what it shows outside the still would pop).
  function pages:startScene(page, delay, fadeTime)
    self.isPlaying = true
    page.layer:playCutscene(delay, fadeTime)
  end

  function pages:playCutscene()
    local page = self:current()
    if self.isPlaying or page.type == "info" then return end
    KVFDiary.fade(page.trailer, 0, 0.5)
    self.diary:hideButton("Play", 0.45)
    self:startScene(page, 0.5, 0.5)
  end

  -- The scene stops and stays drawn while it fades out over duration.
  function pages:stopCutscene(duration)
    local page = self:current()
    if not self.isPlaying then return end
    self.isPlaying = false
    page.layer:stopCutscene(duration or 0, true)
    self:hideSubtitle(duration or 0)
    if self.diaryMode then self:restoreStill(page, duration or 0) end
  end

  -- The still and the buttons come back as the scene fades out.
  function pages:restoreStill(page, time)
    KVFDiary.fade(page.trailer, 1, time)
    self.diary:showButtons(self:browseButtons(page), time)
    if page.layer:getVisible() then page.layer:fadeOut(time, "SOFT_EASE_IN", nil, nil, true) end
  end

  -- A page's scene has ended by itself.
  function pages:onCutsceneEnd(duration)
    local page = self:current()
    self.isPlaying = false
    self:hideSubtitle(0.5)
    if self.diaryMode then
      self:restoreStill(page, duration or 1)
      unlockClick()
    else
      self:hideDiary(duration or 1, true)
    end
  end

  -- A subtitle still shown fades out within the delay first.
  function pages:showSubtitle(textID, delay)
    local box = self.subtitles
    if box:getVisible() and box:getAlpha() > 0 then self:fadeSubtitle(0, 0.5) end
    self.subtitleTimer = performWithDelayTmp(self, math.max(delay or 0, 0.6), function()
      self.subtitleID = textID
      box:setString(KVFAssets:getText(textID) or "")
      box:setVisible(true)
      self:fadeSubtitle(1, 0.5)
    end)
  end

  function pages:hideSubtitle(time)
    if self.subtitleTimer then self.subtitleTimer:stop() end
    self.subtitleTimer = nil
    self:fadeSubtitle(0, time)
  end

  -- Black text: only its alpha changes.
  function pages:fadeSubtitle(alpha, time)
    local box = self.subtitles
    if box.fade then box.fade:stop() end
    box.fade = nil
    if not time or time <= 0 then
      box:setColor(0, 0, 0, alpha)
      return
    end
    box.fade = box:seekColor(0, 0, 0, alpha, time, alpha > 0 and KAMOEaseType.SOFT_EASE_OUT or KAMOEaseType.SOFT_EASE_IN)
  end

  -- Neighbour pages cross-fade; a scene still running is stopped first and
  -- fades out with its page.
  function pages:changeCutscene(direction)
    local page = self:current()
    local index = page.index + direction
    if index < 1 or index > self.lastCscNo then return end
    if self.isPlaying then
      self.isPlaying = false
      page.layer:stopCutscene(0.25, true)
      self:hideSubtitle(0.25)
    end
    lockClick()
    self.cutsceneID = self.cutsceneIDs[index]
    self:swapCutscenes()
  end

  -- What the old page shows fades out (its picture too, unless the new page
  -- shares it), then the new page fades in.
  function pages:swapCutscenes()
    local page = self:current()
    self.diary:hideButtons(0.25)
    local leaving = {}
    for _, other in pairs(self.cutscenes) do
      if other ~= page then
        leaving[other.label], leaving[other.trailer] = true, true
        if other.bg ~= page.bg then leaving[other.bg] = true end
        if other.layer:getVisible() then other.layer:fadeOut(0.25, "SOFT_EASE_IN", nil, nil, true) end
      end
    end
    for sprite in pairs(leaving) do
      if sprite:getVisible() then KVFDiary.fade(sprite, 0, 0.25) end
    end
    performWithDelayTmp(self, 0.25, function()
      self:showPage(page, 0.25)
      self.diary:showButtons(self:browseButtons(page), 0.25)
      unlockClick()
    end)
  end

  -- The page fades out; with hideScroll the book closes (after the final
  -- cut-scene the game ends), with showRecipes the recipes come instead.
  function pages:hideDiary(duration, hideScroll, showRecipes)
    lockClick()
    local page = self:current()
    if self.isPlaying then
      self.isPlaying = false
      page.layer:stopCutscene(duration, true)
    end
    self:hideSubtitle(duration)
    self.diary:hideButtons(duration)
    for _, layer in ipairs({ self.lBackground, self.lItems, page.layer }) do
      if layer:getVisible() then layer:fadeOut(duration, "SOFT_EASE_IN", nil, nil, true) end
    end
    local gameEnd = self:endsGame(self.cutsceneID) and not self.diaryMode
    performWithDelayTmp(self, duration, function()
      page.trailer:setVisible(false)
      if showRecipes then
        self.diary:showRecipes()
      elseif hideScroll then
        self.diary:closeScroll(gameEnd)
      end
    end)
  end

  function pages:destroy()
    self.cutscenes, self.cutsceneIDs = {}, {}
  end

  return pages
end

---------------------------------------------------------------------------
-- What the four cut-scene layers share: their timers, particle systems and
-- tracks, stopping, and rebuilding their sprites so a page can be replayed.

function KVFDiaryCutscenes.addLayerOperations(interface, superInterface)
  function interface:init(id, diary, record, priority)
    superInterface.init(self, "CSC_" .. id, priority)
    self.cscID, self.diary, self.record = id, diary, record
    self.timers, self.systems, self.tracks, self.pivots = {}, {}, {}, {}
    self.isPlaying = false
    -- Whether the sprites are those of a run stopped or ended.
    self.spent = false
    self:build()
  end

  -- Calls fn(self) after delay unless the scene is stopped before.
  function interface:after(delay, fn)
    if delay <= 0 then return fn(self) end
    local timer
    timer = performWithDelayTmp(self, delay, function()
      self.timers[timer] = nil
      fn(self)
    end)
    self.timers[timer] = true
  end

  function interface:sprite(name, x, y, parent)
    local sprite = KVFSprite.new()
    sprite:init(name, KVFAssets:getImage("DIA_CSC__" .. name), x, y)
    if parent then sprite:setParent(parent) end
    self:insertChild(sprite)
    return sprite
  end

  function interface:pivot(x, y, rot)
    local pivot = KAMOTransform.new()
    pivot:setLoc(x, y, 0)
    pivot:setRot(0, 0, rot or 0)
    self.pivots[#self.pivots + 1] = pivot
    return pivot
  end

  function interface:particles(configID, x, y)
    local id = KVFParticles:createSystem("DIA_CSC__" .. configID, self, x, y)
    self.systems[id] = true
    KVFParticles:startSystem(id)
    return id
  end

  function interface:removeParticles(id)
    if not self.systems[id] then return end
    self.systems[id] = nil
    KVFParticles:destroySystem(id)
  end

  function interface:playTrack(name, volume)
    local id = "DIA_CSC__" .. name
    self.tracks[id] = true
    KVFAudio:playMusicTrack(id, volume or 1)
    return KVFAudio:getAudioLenght(id) or 0
  end

  function interface:subtitle(textID, delay) self.diary.cutscenes:showSubtitle("DIA_CSC__" .. textID, delay) end

  -- The candle with its flame and two flickering lights (cards and final).
  function interface:buildCandle()
    self.candle = self:sprite("candle", 761, 193)
    self.candle:setAlpha(0)
    self.lights = { self:sprite("light", 765, 184), self:sprite("light", 765, 184) }
    for _, light in ipairs(self.lights) do light:setAlpha(0) end
  end

  function interface:lightCandle()
    KVFDiary.fade(self.candle, 1, 0.35)
    self.flame = self:particles("candle_fire", 765, 184)
    for _, light in ipairs(self.lights) do KVFDiary.fade(light, 0.5, 0.35) end
    self.flicker = kvfTimer(0.1, true, function()
      for _, light in ipairs(self.lights) do
        light:seekLoc(765 + math.random(-30, 30), 184 + math.random(-30, 30), 0, 0.1, KAMOEaseType.LINEAR)
      end
    end)
    self.flicker:start()
  end

  function interface:blowCandle()
    KVFAudio:playSound("DIA_CSC__candle_psst")
    self:stopFlicker()
    if self.flame then self:removeParticles(self.flame) end
    for _, light in ipairs(self.lights) do KVFDiary.fade(light, 0, 0.5) end
  end

  function interface:stopFlicker()
    if not self.flicker then return end
    self.flicker:stop()
    self.flicker:setListener(KAMOTimer.EVENT_TIMER_END_SPAN, nil)
    self.flicker = nil
  end

  -- Timers and tracks stop (the tracks fade out over time); what is drawn,
  -- sprites and particles, stays while the page fades the scene out. A play
  -- waiting for that fade is called off.
  function interface:halt(time)
    for timer in pairs(self.timers) do timer:stop() end
    self.timers = {}
    self:stopFlicker()
    for id in pairs(self.tracks) do KVFAudio:stopMusicTrack(id, time) end
    self.tracks = {}
    self.isPlaying = false
    self.waitingPlay = nil
  end

  -- The particles go and the sprites are built anew for the next play.
  function interface:rebuild()
    for id in pairs(self.systems) do KVFParticles:destroySystem(id) end
    self.systems = {}
    for _, child in ipairs(self.children) do
      child:stopAllActions()
      child:destroy(false)
    end
    self:removeAllChildren()
    self.pivots = {}
    self:build()
    self.spent = false
  end

  function interface:rebuildIfSpent()
    if self.spent then self:rebuild() end
  end

  -- A run stopped or ended keeps its sprites where it left them while the
  -- page fades the scene out; they are built anew once nothing of them is
  -- drawn: at once when the scene is hidden, else when that fade ends.
  function interface:markSpent()
    self.spent = true
    if not self:getVisible() then self:rebuild() end
  end

  -- A fade out that ends with the scene gone rebuilds a spent run, and
  -- starts the play that waited for it (one turned back by a newer fade
  -- leaves both to that fade).
  function interface:fadeOut(time, easing, owner, callback, onlyAlpha)
    superInterface.fadeOut(self, time, easing, self, function()
      if not self:wasActionStopped() then
        if self.waitingPlay then self:startWaitingPlay() else self:rebuildIfSpent() end
      end
      if owner and callback then callback(owner) end
    end, onlyAlpha)
  end

  -- Shown whole or hidden at once, whatever fade it stood in (a layer's
  -- alpha keeps the colour a fade left, so the colour is reset first).
  function interface:showAtOnce(visible)
    self:stopAllActions()
    self:rebuildIfSpent()
    self:setColor(1, 1, 1, 1)
    self:setAlpha(1)
    self:setVisible(visible)
  end

  -- The scene fades in over fadeTime and plays after delay. A run still
  -- fading out fades on; the new one is built and starts once it has gone,
  -- so nothing drawn vanishes or jumps back to its start.
  function interface:playCutscene(delay, fadeTime)
    self:halt(0)
    self.isPlaying = true
    self.waitingPlay = { delay = delay or 0, fadeTime = fadeTime or 0 }
    if not (self.spent and self:getVisible()) then self:startWaitingPlay() end
  end

  function interface:startWaitingPlay()
    local play = self.waitingPlay
    self.waitingPlay = nil
    self:rebuildIfSpent()
    self:fadeIn(play.fadeTime, "SOFT_EASE_OUT", nil, nil, true)
    self:after(play.delay, self.play)
  end

  function interface:stopCutscene(time, forceStop)
    if not self.isPlaying and not forceStop then return end
    self:halt(time)
    self:markSpent()
  end

  -- The scene ended by itself: the page takes over and fades it out.
  function interface:onCutsceneEnd()
    self:halt(1)
    self:markSpent()
    self.diary.cutscenes:onCutsceneEnd(1)
  end

  function interface:destroy(releaseImages)
    self:halt(0)
    for id in pairs(self.systems) do KVFParticles:destroySystem(id) end
    self.systems = {}
    superInterface.destroy(self, releaseImages)
  end
end
