-- The diary: the book the panel's diary button opens. One part shows the
-- story's cut-scenes as pages to replay, the other the recipes with the
-- ingredients found so far. The same book plays a cut-scene when the story
-- reaches one, then runs the route it was given once it has closed.
KVFDiary = {}

KVFDiary.buttonNames = { "L", "R", "Close", "Play", "Skip" }
KVFDiary.bookmarkNames = { "Diary", "Recipes" }
KVFDiary.bookmarkStates = { "ds", "hl", "sl" }

-- The place of the image record name of cfg.images.
function KVFDiary.place(cfg, name)
  for _, record in ipairs(cfg.images) do
    if record.id == name then return record.x, record.y end
  end
  return 512, 384
end

-- A sprite of the image prefix .. name, at the place of its record.
function KVFDiary.placedSprite(cfg, prefix, name, spriteID)
  local x, y = KVFDiary.place(cfg, name)
  local sprite = KVFSprite.new()
  sprite:init(spriteID or name, KVFAssets:getImage(prefix .. name), x, y)
  return sprite
end

-- Fades a sprite or layer to alpha (shown first when fading in; hidden at
-- the end when fading out, unless a newer fade has taken it over).
function KVFDiary.fade(target, alpha, time, delay, onFinish)
  if alpha > 0 then target:setVisible(true) end
  target.fadeAction = target:doAction({ alpha = alpha }, time, delay or 0,
    alpha > 0 and "SOFT_EASE_OUT" or "SOFT_EASE_IN", true, function(host)
      if alpha == 0 and not host:wasActionStopped() then host:setVisible(false) end
      if onFinish then onFinish(host) end
    end)
end

-- Fades a sprite or layer in: from transparent when hidden, else from where
-- it stands (a button shown throughout stays as it is; one still fading out
-- turns back).
function KVFDiary.fadeIn(target, time, delay)
  if not target:getVisible() then target:setAlpha(0) end
  KVFDiary.fade(target, 1, time, delay)
end

function KVFDiary:new()
  local diary = KVFLayout:new()
  local super_init, super_destroy = diary.init, diary.destroy
  diary.routeMessages = nil
  diary.msgTypes = { "update_DIA", "update_REC", "found_REC", "recipe_cooked", "recipe_renew" }
  diary.modes = { Recipes = "REC", Diary = "DIA", Cutscenes = "CSC" }
  diary.currentMode = "DIA"
  diary.isOpened = false
  diary.cscID = nil
  diary.lBackground = nil
  diary.lContent = {}

  function diary:newLayer(id, priority)
    local layer = KVFSceneLayer.new()
    layer:init(id, priority)
    self:addLayer(layer, nil, false, true, false)
    return layer
  end

  function diary:init(priority)
    super_init(self, "Diary", priority, KVFAssets:getDiaryConfig())
    self:setType("<KVFCutscenes>")
    local cfg = self.sceneCfg
    self.lButtons = self:newLayer("Diary_lButtons", 1000)
    self.buttons = {}
    for _, name in ipairs(KVFDiary.buttonNames) do
      local base = "DIA_CSC__btn_" .. name
      local x, y = KVFDiary.place(cfg, "btn_" .. name .. "_mOut")
      local button = KVFFactory:createButton(name, base .. "_mOut", base .. "_mOver", base .. "_mClick", x, y, true)
      button:setConsumesEvent(true)
      button:setVisible(false)
      self.lButtons:insertChild(button)
      self.buttons[name] = button
    end
    self.lBookmarks = self:newLayer("Diary_lBookmarks", 1100)
    self.bookmarks = {}
    for _, name in ipairs(KVFDiary.bookmarkNames) do
      local states = {}
      for _, state in ipairs(KVFDiary.bookmarkStates) do
        local sprite = KVFDiary.placedSprite(cfg, "DIA_CSC__", "bm_" .. name .. "_" .. state, name)
        sprite:setVisible(state == "ds")
        sprite:setConsumesEvent(true)
        sprite.bookmark = name
        self.lBookmarks:insertChild(sprite)
        states[state] = sprite
      end
      self.bookmarks[name] = { states = states, state = "ds" }
    end
    self.cutscenes = KVFDiaryCutscenes:new()
    self.cutscenes:init(self)
    self.recipes = KVFDiaryRecipes:new()
    self.recipes:init(self)
    self:onEnter()
  end

  ---------------------------------------------------------------------------
  -- Saved state.

  function diary:save() return { cutscenes = self.cutscenes:save(), recipes = self.recipes:save() } end

  function diary:updateAll()
    self.cutscenes:updateUser()
    self.recipes:updateUser()
  end

  function diary:resetAll()
    self.cutscenes:resetCutscenes()
    self.recipes:resetRecipes()
    self.currentMode = "DIA"
    self.cscID, self.routeMessages = nil, nil
  end

  ---------------------------------------------------------------------------
  -- Opening and closing.

  function diary:showDiary(id, route)
    lockClick()
    self.routeMessages = route
    self.cscID = id
    self.isOpened = true
    KVFMessages:sendMessage("BGD_turn_off_music", self, nil, true)
    KVFMessages:sendMessage("HST_full_lock", self, nil, true)
    KVFMessages:sendMessage("CPN_lock_buttons", self, nil, true)
    if id then
      self.currentMode = "CSC"
    elseif self.currentMode == "CSC" then
      self.currentMode = "DIA"
    end
    KVFMessages:sendMessage("CPN_show_scroll", self, nil, true)
    if self.currentMode ~= "CSC" then
      self:selectBookmark(self.currentMode == "REC" and "Recipes" or "Diary")
      performWithDelayTmp(self, 2.5, function() self:showBookmarks() end)
    end
    performWithDelayTmp(self, 2, function()
      if self.currentMode == "REC" then
        self.recipes:show(0)
      else
        self.cutscenes:showDiary(id, 0)
      end
    end)
  end

  function diary:showRecipes()
    self.currentMode = "REC"
    self:selectBookmark("Recipes")
    self.recipes:show(0)
  end

  -- The book closes; after a game's last cut-scene the game restarts.
  function diary:closeScroll(gameEnd)
    self:hideBookmarks(0.5)
    KVFMessages:sendMessage("CPN_hide_scroll", self, nil, true)
    lockClick()
    self.isOpened = false
    if gameEnd then
      performWithDelayTmp(self, 1.5, function()
        self.routeMessages = nil
        KVFDirector:restartGame()
      end)
      return
    end
    performWithDelayTmp(self, 1, function() self:afterClosing() end)
  end

  function diary:afterClosing()
    KVFDirector:refreshRenderTable()
    KVFMessages:sendMessage("CPN_unlock_click", self, nil, true)
    KVFMessages:sendMessage("CPN_unlock_buttons", self, nil, true)
    KVFMessages:sendMessage("HST_full_unlock", self, nil, true)
    KVFMessages:sendMessage("BGD_turn_on_music", self, nil, true)
    unlockClick()
    local route = self.routeMessages or {}
    self.routeMessages = nil
    local hideCurtain = #route == 0
    for _, step in ipairs(route) do
      hideCurtain = hideCurtain or string.find(step.action, "^FGD_") ~= nil or step.action == "petrificate"
      self:runRouteStep(step)
    end
    -- After a first run's opening the tutorial's choice comes in place of the
    -- curtain's hiding.
    if self.cscID == "intro" and KVFDirector:isFirstRun() then
      KVFDirector:setFirstRun(false)
      Tutorial:showPopup()
    elseif hideCurtain then
      KVFMessages:sendMessage("hide_curtain", self, { time = 0.3 }, true)
    end
    self.cscID = nil
  end

  -- One step of the route; the stone comes half a second after the book.
  function diary:runRouteStep(step)
    KVFMessages:checkResultAction("CSC", self, step)
    if step.action == "petrificate" then
      KVFPetrification.isPending = true
      performWithDelayTmp(self, 0.5, function() KVFMessages:carryOutResult(self, step) end)
    else
      KVFMessages:carryOutResult(self, step)
    end
  end

  -- The story cut-scene the book holds, to be played again when the save is
  -- loaded: one with a route until the route has run; one without, from the
  -- moment it is handed on until its page is unlocked (the page opens 2 s
  -- after the book), so it is either seen or found in the diary. The game's
  -- last one stays to come until the new game begins, since closing it is
  -- what starts that game. A page unlocked before (the opening's is from the
  -- start) keeps nothing. Nil when the book holds none of these.
  function diary:pendingOutcome()
    local id, route = self.cscID, self.routeMessages
    if not id then return nil end
    if self.cutscenes:endsGame(id) then return { action = "show_CSC", id = id } end
    if type(route) == "table" and #route > 0 then
      return { action = "show_CSC", id = id, route = tableDeepCopy(route) }
    end
    if self.cutscenes:isUnlocked(id) then return nil end
    return { action = "show_CSC", id = id }
  end

  ---------------------------------------------------------------------------
  -- What is drawn while the book is open: the scroll, the page, the buttons,
  -- the bookmarks and the cursor.

  function diary:setPage(background, content)
    self.lBackground = background
    self.lContent = content
    self:updateRenderTable()
  end

  function diary:updateRenderTable()
    local list = {}
    local scroll = CPN:findLayer("CPN_SCR")
    if scroll then list[#list + 1] = scroll end
    if self.lBackground then list[#list + 1] = self.lBackground end
    for _, layer in ipairs(self.lContent) do list[#list + 1] = layer end
    list[#list + 1] = self.lButtons
    list[#list + 1] = self.lBookmarks
    list[#list + 1] = Cursor:getLayer()
    KVFDirector:setRenderTable(list)
  end

  ---------------------------------------------------------------------------
  -- Buttons and bookmarks.

  function diary:showButtons(names, time)
    local wanted = {}
    for _, name in ipairs(names) do wanted[name] = true end
    self.lButtons:setVisible(true)
    self.lButtons:enableMouse(true)
    for _, name in ipairs(KVFDiary.buttonNames) do
      local button = self.buttons[name]
      button:removeEventListener("mClick", self)
      if wanted[name] then
        KVFDiary.fadeIn(button, time)
        button:enable()
        button:addEventListener("mClick", self, self.onClick)
      elseif button:getVisible() then
        button:disable()
        KVFDiary.fade(button, 0, time)
      end
    end
  end

  function diary:hideButtons(time)
    for _, name in ipairs(KVFDiary.buttonNames) do
      local button = self.buttons[name]
      button:removeEventListener("mClick", self)
      button:disable()
      if button:getVisible() then KVFDiary.fade(button, 0, time or 0) end
    end
  end

  function diary:hideButton(name, time)
    local button = self.buttons[name]
    button:removeEventListener("mClick", self)
    button:disable()
    KVFDiary.fade(button, 0, time)
  end

  function diary:setBookmarkState(name, state)
    local bookmark = self.bookmarks[name]
    bookmark.state = state
    for key, sprite in pairs(bookmark.states) do sprite:setVisible(key == state) end
  end

  function diary:showBookmarks()
    if not self.isOpened then return end
    self.lBookmarks:enableMouse(true)
    for _, bookmark in pairs(self.bookmarks) do
      for _, sprite in pairs(bookmark.states) do
        sprite:enableMouse(true)
        sprite:enableMouseOver(true)
        sprite:addEventListener("mClick", self, self.onBookmarkClick)
        sprite:addEventListener("mOver", self, self.onBookmarkOver)
        sprite:addEventListener("mOut", self, self.onBookmarkOut)
      end
    end
    self.lBookmarks:fadeIn(0.5, "SOFT_EASE_OUT", nil, nil, true)
  end

  function diary:hideBookmarks(time)
    self.lBookmarks:enableMouse(false)
    for _, bookmark in pairs(self.bookmarks) do
      for _, sprite in pairs(bookmark.states) do
        sprite:removeAllListeners()
        sprite:enableMouse(false)
      end
    end
    if self.lBookmarks:getVisible() then self.lBookmarks:fadeOut(time or 0, "SOFT_EASE_IN", nil, nil, true) end
  end

  function diary:selectBookmark(name)
    for _, other in ipairs(KVFDiary.bookmarkNames) do self:setBookmarkState(other, other == name and "sl" or "ds") end
  end

  function diary:deselectBookmarks()
    for _, name in ipairs(KVFDiary.bookmarkNames) do self:setBookmarkState(name, "ds") end
  end

  function diary:onClick(event)
    local name = event.target:getID()
    if self.currentMode == "REC" then
      if name == "L" or name == "R" then
        self.recipes:changeRecipe(name == "L" and -1 or 1)
      elseif name == "Close" then
        self.recipes:hide(0.3, true)
      end
      return
    end
    if name == "L" or name == "R" then
      self.cutscenes:changeCutscene(name == "L" and -1 or 1)
    elseif name == "Close" then
      self.cutscenes:hideDiary(0.5, true)
    elseif name == "Play" then
      self.cutscenes:playCutscene()
    elseif name == "Skip" then
      self.cutscenes:hideDiary(0.25, true)
    end
  end

  function diary:onBtnOver() end

  -- While a cut-scene plays, a bookmark only stops it.
  function diary:onBookmarkClick(event)
    local name = event.target.bookmark
    if self.cutscenes.isPlaying then
      self.cutscenes:stopCutscene(0.5)
      return
    end
    if name == "Recipes" and self.currentMode ~= "REC" then
      self:selectBookmark("Recipes")
      self.cutscenes:hideDiary(0.25, false, true)
    elseif name == "Diary" and self.currentMode == "REC" then
      self:selectBookmark("Diary")
      self.recipes:hide(0.3, false, true)
    end
  end

  function diary:onBookmarkOver(event)
    local name = event.target.bookmark
    if self.bookmarks[name].state == "ds" then self:setBookmarkState(name, "hl") end
  end

  function diary:onBookmarkOut(event)
    local name = event.target.bookmark
    if self.bookmarks[name].state == "hl" then self:setBookmarkState(name, "ds") end
  end

  ---------------------------------------------------------------------------
  -- Story messages.

  function diary:onMessage(msg)
    local payload = msg.message or {}
    if msg.type == "update_DIA" then
      self.cutscenes:update(payload.id)
    elseif msg.type == "update_REC" or msg.type == "found_REC" then
      self.recipes:updateRecipe(payload.id, payload.items)
    elseif msg.type == "recipe_cooked" then
      self.recipes:setCooked(payload.id)
    elseif msg.type == "recipe_renew" then
      self.recipes:renewRecipe(payload.id)
    end
    KVFAudio:playSound("GLB_GLB__diaryNew")
  end

  function diary:onEnter()
    KVFMessages:addListeners(self.msgTypes, self, self.onMessage, false)
  end

  function diary:onExit()
    KVFMessages:removeListeners(self.msgTypes, self)
  end

  function diary:activate() self.lButtons:activate() end
  function diary:deactivate() self.lButtons:deactivate() end

  function diary:destroy()
    if self.isDestroyed then return end
    self:onExit()
    self.cutscenes:destroy()
    self.recipes:destroy()
    super_destroy(self)
  end

  return diary
end
