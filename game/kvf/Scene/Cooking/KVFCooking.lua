-- The cooking board: twelve slots of ingredients, six tools that prepare
-- them and the kettle. Each ingredient is prepared with its own tool (an
-- animation in the board's frame); once all are prepared the kettle takes
-- them in the recipe's order. Closing keeps the progress for the scene's
-- life; the save keeps only `savePhase`.
KVFCooking = {}

KVFCooking.tools = { "mortar", "knife", "spoon", "water", "nutcracker", "grater", "kettle" }
KVFCooking.kettlePfx = { { "CKG_ANI__kettle_bubbles", 280, 480 }, { "CKG_ANI__kettle_cooking", 280, 530 },
  { "CKG_ANI__kettle_inside", 280, 560 } }

-- Where slot n (1 to 12) stands once slid out, and the x it slides from:
-- six on the left, six mirrored on the right.
function KVFCooking.slotPlace(n, slotX, slotY)
  if n <= 6 then return slotX, slotY + (n - 1) * 80, slotX + 110 end
  local x = slotX + 2 * (512 - slotX)
  return x, slotY + (n - 7) * 80, x - 110
end

function KVFCooking:new()
  local board = KVFLayout:new()
  local layout_init, layout_destroy = board.init, board.destroy
  KVFLayout.addPieceOperations(board)
  board.slots, board.slotsL, board.slotsR = {}, {}, {}
  board.mapIngToSlot, board.mapIngToTool, board.mapIngToResult = {}, {}, {}
  board.ingredients, board.ingScale = {}, {}
  board.tools, board.toolsHL = {}, {}
  board.interface, board.animations, board.animIDs = {}, {}, {}
  board.animSounds = { grater = "GLB_CKG__grater", kettle = "GLB_CKG__kettle", knife = "GLB_CKG__knife",
    water = "GLB_CKG__water", spoon = "GLB_CKG__spoon", nutcracker = "GLB_CKG__nutcracker",
    mortar = "GLB_CKG__mortar", mismatch = "GLB_CKG__kettleMismatch" }
  board.maxIng, board.ingLeft, board.ingLeftPh2 = 0, 0, 0
  board.selectedIngID, board.selectedToolID = nil, nil
  board.cookingPhase, board.cookingStep = false, 0
  board.ingsInKettle = {}
  board.cookingFxLoc = KVFPoint:new(280, 480)
  board.particles = {}
  board.slideXoff = 110
  board.timer = nil
  board.isOpened, board.isOpening, board.isFinished, board.isDestroyed = false, false, false, false

  function board:save() return { savePhase = self.sceneCfg.savePhase or 0 } end
  function board:getHintLoc() return {} end

  local function image(prefix, id) return KVFAssets:getImage("CKG_" .. prefix .. "__" .. id) end

  local function sprite(layer, id, texture, x, y, priority)
    local s = KVFSprite.new()
    s:init(id, texture, x, y)
    s:enableMouse(false)
    if priority then s:setPriority(priority) end
    layer:insertChild(s)
    return s
  end

  local function recordsByID(actor)
    local records = {}
    for _, record in ipairs(actor.images) do records[record.id] = record end
    return records
  end

  function board:init(sceneID, priority, cfg)
    layout_init(self, sceneID .. "_CKG", priority, cfg)
    self:setType("<KVFCooking>")
    self.sceneID = sceneID
    local zaz = KVFAssets:getCookingZAZConfig().actors
    self.zaz = recordsByID(zaz.ZAZ)
    self.lInterface = self:addHiddenLayer("_InterfaceLayer")
    self.lIngredients = self:addHiddenLayer("_IngredientsLayer")
    self.lTools = self:addHiddenLayer("_ToolsLayer")
    self.lAnimations = self:addHiddenLayer("_AnimationsLayer")
    local bg = self.zaz.Background
    self.mask = KAMOScissorRect.new()
    self.mask:setRect(0, 0, bg.w, bg.h)
    self.mask:setLoc(bg.x - bg.w / 2, bg.y - bg.h / 2, 0)
    self.aniMask = KAMOScissorRect.new()
    self.aniMask:setRect(0, 0, 550, 410)
    self.aniMask:setLoc(237, 105, 0)
    self:createInterface()
    self:createSlots()
    self:createIngredients()
    self:createTools(recordsByID(zaz.TLS))
    self:createAnimations()
    self:guardOpening()
  end

  local function button(self, id, record)
    local b = KVFFactory:createButton(id, "CKG_ZAZ__" .. id .. "_mOut", "CKG_ZAZ__" .. id .. "_mOver",
      "CKG_ZAZ__" .. id .. "_mClick", record.x, record.y, false)
    self.lInterface:insertChild(b)
    return b
  end

  function board:createInterface()
    local z = self.zaz
    local ui = self.interface
    ui.bg = sprite(self.lInterface, "Background", image("ZAZ", "Background"), z.Background.x, z.Background.y, 1)
    ui.frame = sprite(self.lInterface, "frame", image("ZAZ", "frame"), z.frame.x, z.frame.y, 2)
    ui.close = button(self, "close", z.close_mOut)
    ui.skip = button(self, "skip", z.skip_mOut)
    ui.close:setPriority(3)
    ui.skip:setPriority(3)
    local card = z[self.sceneCfg.recipeID .. "_hint"]
    self.recipeStartLoc = KVFPoint:new(card.x, 750)
    self.recipeDstLoc = KVFPoint:new(card.x, card.y)
    self.recipe = sprite(self.lAnimations, "recipe", image("ZAZ", self.sceneCfg.recipeID .. "_hint"), card.x, 750, 50)
    self.recipe:setScissorRect(self.mask)
    self.recipeHst = sprite(self.lInterface, "recipe_hst", image("ZAZ", "recipe_hst"), 516, 540, 4)
    self.recipeHst:setAlpha(0)
  end

  function board:createSlots()
    local slot = self.zaz.slot
    self.slotDims = KVFRect:new(slot.x, slot.y, slot.w, slot.h)
    for n = 1, 12 do
      local x, y, startX = KVFCooking.slotPlace(n, slot.x, slot.y)
      local entry = {
        slot = sprite(self.lIngredients, "slot_" .. n, image("ZAZ", "slot"), startX, y, 1),
        hl = sprite(self.lIngredients, "slot_selected_" .. n, image("ZAZ", "slot_selected"), x, y, 2),
      }
      entry.hl:setVisible(false)
      if n > 6 then
        entry.slot:setScl(-1, 1)
        entry.hl:setScl(-1, 1)
      end
      self.slots[n] = entry
      table.insert(n <= 6 and self.slotsL or self.slotsR, entry)
    end
  end

  -- An ingredient (raw or prepared) at its slot's centre, scaled to fit it.
  function board:placeIngredient(name, n)
    local texture = image("ING", name)
    local w, h = texture:getSize()
    local scale = KVFGameHOBase.fitScale(78, 64, w, h)
    local x, y = self.slots[n].slot:getLoc()
    local ing = sprite(self.lIngredients, name, texture, x, y, 3)
    ing:setScl(scale, scale)
    ing:setPixelPerfect(true)
    ing:setConsumesEvent(true)
    self.ingredients[name] = ing
    self.ingScale[name] = scale
    self.mapIngToSlot[name] = n
    return ing
  end

  function board:createIngredients()
    for n, name in ipairs(sortedKeys(self.sceneCfg.ingredients)) do
      local record = self.sceneCfg.ingredients[name]
      self.mapIngToTool[name] = record.tool
      self.mapIngToResult[name] = record.result
      self.mapIngToSlot[record.result] = n
      self:placeIngredient(name, n)
    end
    self.maxIng = #sortedKeys(self.sceneCfg.ingredients)
    self.ingLeft = self.maxIng
    self.ingLeftPh2 = #self.sceneCfg.kettleQueue
  end

  function board:createTools(records)
    for _, tool in ipairs(KVFCooking.tools) do
      local record = records[tool]
      local t = sprite(self.lTools, tool, image("TLS", tool), record.x, record.y, 2)
      t:setPixelPerfect(true)
      t:setConsumesEvent(true)
      local hl = sprite(self.lTools, tool .. "_hl", image("TLS", tool .. "_hl"), record.x, record.y, 1)
      hl:setVisible(false)
      self.tools[tool], self.toolsHL[tool] = t, hl
    end
  end

  function board:createAnimations()
    self.animations.bg = sprite(self.lAnimations, "Background", image("ANI", "Background"), 512, 310, 1)
    self.animations.bg:setVisible(false)
    for _, tool in ipairs(KVFCooking.tools) do
      local id = KVFAnimations:createAnimation("CKG_ANI__" .. tool, self.lAnimations, false, false, 512, 320)
      KVFAnimations:setMaskOnAnimation(id, self.aniMask)
      self.animIDs[tool] = id
    end
  end

  function board:onEnter() end

  function board:onExit()
    if self.isDestroyed then return end
    for _, layer in ipairs(self.layers) do
      layer:enableMouse(false)
      layer:hide()
    end
  end

  ---------------------------------------------------------------------------
  -- Arming: what takes the pointer.

  local PICK = { mClick = "onIngredientClick", mOver = "onIngredientOver", mOut = "onIngredientOut" }
  local TOOL = { mClick = "onToolClick", mOver = "onToolOver", mOut = "onToolOut" }
  local CARD = { mOver = "onRecipeOver", mOut = "onRecipeOut" }

  function board:armTools(on)
    for tool, t in pairs(self.tools) do
      self:armSprite(t, TOOL, on and (not self.cookingPhase or tool == "kettle"))
    end
  end

  function board:armIngredients(on)
    for _, ing in pairs(self.ingredients) do self:armSprite(ing, PICK, on) end
  end

  function board:armButtons(on)
    local ui = self.interface
    if on then
      ui.close:enable()
      ui.close:addEventListener("mClick", self, self.onCloseClick)
      ui.close:addEventListener("mOver", self, self.onButtonOver)
      ui.skip:addEventListener("mClick", self, self.onSkipClick)
      ui.skip:addEventListener("mOver", self, self.onButtonOver)
    else
      for _, b in ipairs({ ui.close, ui.skip }) do
        for _, eventType in ipairs({ "mClick", "mOver" }) do b:removeEventListener(eventType, self) end
      end
      ui.close:disable()
    end
  end

  function board:armAll(on)
    self:armButtons(on)
    self:armTools(on)
    self:armSprite(self.recipeHst, CARD, on)
    self:armIngredients(on)
  end

  function board:onButtonOver() self:send("csr_change_state", "") end

  ---------------------------------------------------------------------------
  -- Opening and closing.

  function board:startKettle()
    KVFAudio:playSound("GLB_CKG__boiling", true)
    for _, pfx in ipairs(KVFCooking.kettlePfx) do
      if not self.particles[pfx[1]] then
        local id = KVFParticles:createSystem(pfx[1], self.lTools, pfx[2], pfx[3])
        KVFParticles:startSystem(id)
        self.particles[pfx[1]] = id
      end
    end
  end

  function board:stopKettle()
    KVFAudio:stopSound("GLB_CKG__boiling")
    for name, id in pairs(self.particles) do
      KVFParticles:destroySystem(id)
      self.particles[name] = nil
    end
  end

  -- Opening slides the slots (and what lies in them) out to the board's
  -- edges; closing slides them back in.
  local function slide(self, inward)
    local offset = inward and self.slideXoff or -self.slideXoff
    local ease = inward and "SOFT_EASE_IN" or "SOFT_EASE_OUT"
    local function dx(n) return n <= 6 and offset or -offset end
    for n, entry in ipairs(self.slots) do entry.slot:doAction({ mx = dx(n) }, 0.8, 0, ease) end
    for name, ing in pairs(self.ingredients) do ing:doAction({ mx = dx(self.mapIngToSlot[name]) }, 0.8, 0, ease) end
  end

  -- Opened through guardOpening: never twice at a time, never finished.
  -- The board holds the pointer through its opening and its closing (from
  -- the recipe cooked on): what else frees the pointer meanwhile leaves it
  -- locked.
  function board:open()
    self:setOpened(true)
    self:holdPointer()
    Cursor.sthIsOpened = true
    KVFAudio:turnDownMusicVolume(0.8, 0.3)
    self:send("HST_full_lock", "")
    self:send("CPN_lock_buttons", "")
    self:send("show_curtain", { alpha = 0.95, time = 0.3 })
    self:after(0.3, self.onOpening)
  end

  function board:onOpening()
    self:send("FGD_pause_anims", { pause = true })
    if self.sceneCfg.info then self:send("CPN_show_info", self.id .. "__info") end
    for _, layer in ipairs(self.layers) do
      layer:setActive(true)
      layer:enableMouse(true)
      layer:fadeIn(0.3, "SOFT_EASE_OUT")
    end
    SkipTimer:add(self.lInterface, self.interface.skip, true)
    if self.cookingPhase then self:startKettle() end
    self:armAll(true)
    self:after(0.4, function()
      KVFAudio:playSound("GLB_COL__opening")
      slide(self, false)
      self:after(0.8, function()
        -- The tutorial's cooking sequence frees the pointer (the hold
        -- passes to the plain lock it frees), but it plays only until the
        -- cooking phase is done; after that the board lets the pointer go
        -- itself.
        if self:tutorialRuns() and not self:tutorialPhase("cooking") then
          self:lockClick()
          self:releasePointer()
          self:send("show_TUT_CKG", "")
        else
          self:after(1, self.releasePointer)
        end
      end)
    end)
  end

  -- Closes the board, its layers fading over aTime; with the result the
  -- board is finished.
  function board:hide(closingTime, withResult)
    local aTime = 0.3
    self:stopKettleSound()
    self:holdPointer()
    Cursor.sthIsOpened = false
    KVFAudio:revertMusicVolume(0.3)
    for _, layer in ipairs(self.layers) do layer:enableMouse(false) end
    self:deselect()
    self:armAll(false)
    KVFAudio:playSound("GLB_COL__closing")
    slide(self, true)
    self:after(1, function()
      self:send("CPN_hide_info", "")
      for _, layer in ipairs(self.layers) do layer:fadeOut(aTime, nil, nil, nil, true) end
      self:after(0.4, function()
        for _, layer in ipairs(self.layers) do layer:hide() end
        self.recipe:setLoc(self.recipeStartLoc.x, self.recipeStartLoc.y)
        self:stopKettle()
        self:onExit()
        SkipTimer:remove()
        self:setOpened(false)
        self:send("HST_full_unlock", "")
        self:send("CPN_unlock_buttons", "")
        if withResult then
          self:showResult()
        else
          self:send("hide_curtain", { time = aTime })
        end
        -- The close's hold ends, and the plain lock of the last move or the
        -- skip.
        self:releasePointer()
        self:unlockClick()
      end)
    end)
  end

  function board:stopKettleSound() KVFAudio:stopSound("GLB_CKG__boiling") end

  function board:onCloseClick()
    KVFAudio:playSound("GLB_CSR__click")
    self:hide(0.6, false)
  end

  ---------------------------------------------------------------------------
  -- Hover.

  function board:onRecipeOver()
    self:send("csr_change_state", "")
    KVFAudio:playSound("GLB_CKG__recipe_open")
    self.recipe:doAction({ x = self.recipeDstLoc.x, y = self.recipeDstLoc.y }, 0.6, 0, "SOFT_EASE_OUT")
    if self:tutorialRuns() and not self.shownCardBubble then
      self.shownCardBubble = true
      self:send("show_TUT_bubble", { id = "Ckg_F", autohide = true })
      self:lockClick()
      self:after(3, self.unlockClick)
    end
  end

  function board:onRecipeOut()
    KVFAudio:playSound("GLB_CKG__recipe_close")
    self.recipe:doAction({ x = self.recipeStartLoc.x, y = self.recipeStartLoc.y }, 0.5, 0, "SOFT_EASE_IN")
  end

  function board:onToolOver(event)
    event.target:setColor(0.75, 1, 0.75, 1)
    self:send("csr_change_state", "grab")
  end

  function board:onToolOut(event)
    event.target:setColor(1, 1, 1, 1)
    self:send("csr_change_state", "")
  end

  function board:onIngredientOver(event)
    local ing = event.target
    ing:setScl(self.ingScale[ing.id] + 0.05, self.ingScale[ing.id] + 0.05)
    self:send("csr_change_state", "grab")
  end

  function board:onIngredientOut(event)
    local ing = event.target
    ing:setScl(self.ingScale[ing.id], self.ingScale[ing.id])
    self:send("csr_change_state", "")
  end

  ---------------------------------------------------------------------------
  -- Selecting.

  local function slotHL(self, name) return self.slots[self.mapIngToSlot[name]].hl end

  function board:selectIngredient(name)
    if self.selectedIngID then slotHL(self, self.selectedIngID):setVisible(false) end
    self.selectedIngID = name
    if name then slotHL(self, name):setVisible(true) end
  end

  function board:selectTool(tool)
    if self.selectedToolID then self.toolsHL[self.selectedToolID]:setVisible(false) end
    self.selectedToolID = tool
    if tool then self.toolsHL[tool]:setVisible(true) end
  end

  function board:deselect()
    self:selectIngredient(nil)
    self:selectTool(nil)
  end

  function board:onIngredientClick(event)
    KVFAudio:playSound("GLB_CSR__click")
    self:send("csr_change_state", "")
    self:send("show_TUT_bubble", { id = self.cookingPhase and "Ckg_I" or "Ckg_G", autohide = true })
    local name = event.target.id
    self:selectIngredient(self.selectedIngID ~= name and name or nil)
    self:checkSelection()
  end

  function board:onToolClick(event)
    KVFAudio:playSound("GLB_CSR__click")
    self:send("csr_change_state", "")
    self:send("hide_TUT_bubble", "")
    local tool = event.target.id
    self:selectTool(self.selectedToolID ~= tool and tool or nil)
    self:checkSelection()
  end

  function board:refuse(delay)
    self:after(delay, function()
      KVFAudio:playSound("GLB_GLB__wrongItem")
      self:deselect()
      self:unlockClick()
    end)
  end

  function board:checkSelection()
    local name, tool = self.selectedIngID, self.selectedToolID
    if not (name and tool) then return end
    self:lockClick()
    if not self.cookingPhase then
      if self.mapIngToTool[name] == tool then self:prepare(name, tool) else self:refuse(0.5) end
      return
    end
    self.cookingStep = self.cookingStep + 1
    if self.sceneCfg.kettleQueue[self.cookingStep] == name and tool == "kettle" then
      self:intoKettle(name)
      return
    end
    local burst = KVFParticles:createSystem("CKG_ANI__kettle_explosion", self.lTools, 280, 480)
    KVFParticles:startSystem(burst, true, 0.9)
    KVFAudio:playSound(self.animSounds.mismatch)
    self.cookingStep = self.cookingStep - 1
    self:refuse(1)
  end

  ---------------------------------------------------------------------------
  -- Preparing one ingredient.

  function board:prepare(name, tool)
    local record = self.sceneCfg.ingredients[name]
    local ing = self.ingredients[name]
    local frame = self.animations.bg
    self:armSprite(ing, PICK, false)
    frame:setVisible(true)
    frame:setScl(0.1, 0.1)
    frame:setAlpha(0)
    frame:doAction({ s = 1, alpha = 1 }, 0.5, 0, "SOFT_EASE_OUT")
    slotHL(self, name):setVisible(false)
    self.selectedIngID = nil
    ing:doAction({ s = 0, alpha = 0 }, 0.5, 0, "SOFT_EASE_IN", true, function()
      self.lIngredients:removeChild(ing)
      self.lAnimations:insertChild(ing)
      ing:setLoc(record.ax or 512, record.ay or 320)
      ing:setPriority(record.foregroundAnim and 10 or 20)
      local anim = self.animIDs[tool]
      KVFAnimations:setAnimationPriority(anim, record.foregroundAnim and 20 or 10)
      KVFAnimations:showAnimation(anim, 0.5)
      KVFAudio:playSound(self.animSounds[tool])
      ing:doAction({ s = self.ingScale[name], alpha = 1 }, 0.6, 0, "SOFT_EASE_OUT")
      KVFAnimations:playAnimation(anim, false, self, self.onPrepared, name, tool)
    end)
  end

  function board:onPrepared(name, tool)
    if self.cookingPhase then self:send("show_TUT_bubble", { id = "Ckg_H", autohide = true }) end
    KVFAnimations:hideAnimation(self.animIDs[tool], 0.7)
    local ing = self.ingredients[name]
    self.ingredients[name] = nil
    local fromX, fromY = ing:getLoc()
    ing:doAction({ alpha = 0 }, 0.75, 0, "SOFT_SMOOTH", true, function()
      self.lAnimations:removeChild(ing)
      ing:destroy()
    end)
    local n = self.mapIngToSlot[name]
    local result = self.mapIngToResult[name]
    local prepared = self:placeIngredient(result, n)
    prepared:setScl(0, 0)
    prepared:setAlpha(0)
    local toX, toY = prepared:getLoc()
    local trail = KVFParticles:createSystem("CKG_ANI__trail", self.lAnimations, fromX, fromY)
    KVFParticles:startSystem(trail, true, 2.1)
    KVFParticles:moveTo(trail, toX, toY, 2)
    KVFAudio:playSound("GLB_GLB__sparkles")
    self:selectTool(nil)
    self.ingLeft = self.ingLeft - 1
    self:after(1.6, function()
      KVFAudio:playSound("GLB_GLB__itemTOinv")
      self:armSprite(prepared, PICK, true)
      prepared:doAction({ s = self.ingScale[result], alpha = 1 }, 0.6, 0, "SOFT_EASE_OUT")
      self.animations.bg:doAction({ s = 0.1, alpha = 0 }, 0.5, 0, "SOFT_EASE_IN")
      for _, part in ipairs({ "slot", "hl" }) do self.slots[n][part]:setColor(0, 0.96, 1, 1) end
      if self.ingLeft == 0 then self:startKettlePhase() end
      self:unlockClick()
    end)
  end

  function board:startKettlePhase()
    self.cookingPhase = true
    self.cookingStep = 0
    self:armTools(true)
    self:startKettle()
    self.animations.bg:setVisible(false)
  end

  ---------------------------------------------------------------------------
  -- The kettle.

  function board:intoKettle(name)
    if self.ingLeftPh2 == 1 then self:finishRecipe() end
    local ing = self.ingredients[name]
    self.ingredients[name] = nil
    self:armSprite(ing, PICK, false)
    slotHL(self, name):setVisible(false)
    self.selectedIngID = nil
    local x, y = ing:getLoc()
    self.lIngredients:removeChild(ing)
    self.lTools:insertChild(ing)
    ing:setPriority(5)
    KVFAudio:playSound("GLB_GLB__sparkles")
    local kettle = self.cookingFxLoc
    local trail = KVFParticles:createSystem("CKG_ANI__trail", self.lTools, x, y)
    KVFParticles:startSystem(trail, true, 2)
    KVFParticles:moveTo(trail, kettle.x, kettle.y, 1.9)
    ing:doAction({ x = kettle.x, y = kettle.y, r = 360, alpha = 0 }, 1.5, 0, "SOFT_EASE_OUT", true, function()
      self.lTools:removeChild(ing)
      ing:destroy()
      self:selectTool(nil)
      self.ingLeftPh2 = self.ingLeftPh2 - 1
      self.ingsInKettle[#self.ingsInKettle + 1] = name
      if self.ingLeftPh2 == 0 then
        self:complete()
        return
      end
      local burst = KVFParticles:createSystem("CKG_ANI__kettle_bubbles_phaseB", self.lTools, kettle.x, kettle.y)
      KVFParticles:startSystem(burst, true, 1)
      KVFAudio:playSound("GLB_CKG__kettle")
      self:unlockClick()
    end)
  end

  -- The last ingredient into the kettle (or the skip) cooks the recipe at
  -- once: the kettle's hotspot goes and the results wait as pending
  -- outcomes while the kettle boils and the board closes.
  function board:finishRecipe()
    return self:finish(self.sceneCfg.result and self.sceneCfg.result.messages, "open_CKG")
  end

  function board:complete()
    if self.isClosingDone then return end
    self.isClosingDone = true
    self:finishRecipe()
    Cursor.sthIsOpened = false
    self.recipe:doAction({ x = self.recipeStartLoc.x, y = self.recipeStartLoc.y }, 0.5, 0, "SOFT_EASE_IN")
    self:holdPointer()
    local fx = KVFParticles:createSystem("CKG_ANI__kettle_cooking", self.lTools, 280, 480)
    KVFParticles:startSystem(fx, true, 6)
    self:send("CPN_hide_info", "")
    KVFAudio:playSound("GLB_CKG__final")
    self:performWithDelay(6, function()
      KVFAudio:playSound("GLB_ZOM__success")
      self:hide(0.6, true)
    end)
  end

  -- The skip button: everything stops and the board completes.
  function board:onSkipClick()
    self:finishRecipe()
    self:lockClick()
    KVFAudio:playSound("GLB_MNG__skip")
    self:stopKettle()
    for _, tool in ipairs(KVFCooking.tools) do KVFAnimations:hideAnimation(self.animIDs[tool]) end
    self:armAll(false)
    self:complete()
  end

  function board:showResult()
    local result = KVFSprite.new()
    result:init(self.id .. "__result", KVFAssets:getImage(self.id .. "__result"), 0, 0)
    self:runResults("CKG", result, 0.3)
  end

  function board:destroy()
    if self.isDestroyed then return end
    self:stopDelays()
    -- Destroyed while its opening or its close still held the pointer.
    self:releasePointer()
    self:stopKettle()
    for _, id in pairs(self.animIDs) do KVFAnimations:removeAnimation(id) end
    layout_destroy(self)
  end

  return board
end
