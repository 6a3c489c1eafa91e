-- The diary's recipe pages: a page per recipe, unlocked when the story finds
-- it. A page's background is hidden, half or fully written, or shows the
-- cooked dish; the ingredients found so far are drawn on it.
KVFDiaryRecipes = {}

-- Recipes whose page is always fully written.
KVFDiaryRecipes.alwaysFull = { NightBloom = true, GayasRagout = true }
KVFDiaryRecipes.backgrounds = { "half", "full", "cooked" }

function KVFDiaryRecipes:new()
  local pages = {
    recipes = {},
    recipeIDs = {},
    recipeID = nil,
    lastRecipeNo = 0,
    lastUpdateID = nil,
  }

  function pages:init(diary)
    self.diary = diary
    local cfg = KVFAssets:getRecipesConfig()
    self.lBackground = diary:newLayer("Recipes_lBackground", 100)
    for i, id in ipairs(cfg.recipes) do
      local layer = diary:newLayer("Recipes_" .. id, 200)
      local recipe = { index = i, layer = layer, bgd = { visible = false }, items = {}, shown = {} }
      for _, kind in ipairs(KVFDiaryRecipes.backgrounds) do
        local name = id .. "_Bg_" .. kind
        local sprite = KVFDiary.placedSprite(cfg, "DIA_REC__", name)
        sprite:setVisible(false)
        layer:insertChild(sprite)
        recipe.bgd[kind] = sprite
      end
      local prefix = id .. "_"
      for _, record in ipairs(cfg.images) do
        local ingredient = record.id:sub(#prefix + 1)
        if record.id:sub(1, #prefix) == prefix and ingredient:sub(1, 3) ~= "Bg_" then
          local sprite = KVFDiary.placedSprite(cfg, "DIA_REC__", record.id)
          sprite:setVisible(false)
          layer:insertChild(sprite)
          recipe.items[ingredient] = sprite
        end
      end
      self.recipes[id] = recipe
      self.recipeIDs[i] = id
    end
    self:updateUser()
  end

  ---------------------------------------------------------------------------
  -- Saved state: {lastRecipeNo, recipe id -> {visibleBgd, items}}.

  function pages:save()
    local saved = { lastRecipeNo = self.lastRecipeNo }
    for id, recipe in pairs(self.recipes) do
      saved[id] = { visibleBgd = recipe.bgd.visible, items = tableDeepCopy(recipe.shown) }
    end
    return saved
  end

  function pages:parseSavedConfig(saved)
    self:resetRecipes()
    if type(saved) ~= "table" then return end
    self.lastRecipeNo = math.min(math.max(tonumber(saved.lastRecipeNo) or 0, 0), #self.recipeIDs)
    for id, recipe in pairs(self.recipes) do
      local record = type(saved[id]) == "table" and saved[id] or {}
      local visible = record.visibleBgd
      if visible ~= false and not recipe.bgd[visible] then visible = false end
      recipe.bgd.visible = visible
      for ingredient, shown in pairs(type(record.items) == "table" and record.items or {}) do
        if recipe.items[ingredient] and shown == true then recipe.shown[ingredient] = true end
      end
      self:refresh(recipe)
    end
  end

  function pages:updateUser() self:parseSavedConfig(KVFAssets:getRecipesSave()) end

  function pages:resetRecipes()
    self.lastRecipeNo, self.lastUpdateID, self.recipeID = 0, nil, nil
    for _, recipe in pairs(self.recipes) do
      recipe.bgd.visible = false
      recipe.shown = {}
      self:refresh(recipe)
    end
  end

  -- The sprites follow the recipe's state.
  function pages:refresh(recipe)
    for _, kind in ipairs(KVFDiaryRecipes.backgrounds) do recipe.bgd[kind]:setVisible(recipe.bgd.visible == kind) end
    for ingredient, sprite in pairs(recipe.items) do sprite:setVisible(recipe.shown[ingredient] == true) end
  end

  function pages:get(id)
    local recipe = self.recipes[id]
    if not recipe then error("KVF: Wrong recipe id") end
    return recipe
  end

  ---------------------------------------------------------------------------
  -- Story changes.

  function pages:updateRecipe(id, items)
    local recipe = self:get(id)
    self.lastRecipeNo = math.max(self.lastRecipeNo, recipe.index)
    self.lastUpdateID = id
    for _, ingredient in ipairs(type(items) == "table" and items or {}) do
      if not recipe.items[ingredient] then error("KVF: wrong item id: " .. id .. " - " .. tostring(ingredient)) end
      recipe.shown[ingredient] = true
    end
    local bgd = recipe.bgd
    if KVFDiaryRecipes.alwaysFull[id] then
      bgd.visible = "full"
    elseif bgd.visible == false then
      bgd.visible = "half"
    elseif bgd.visible == "half" then
      bgd.visible = "full"
    end
    self:refresh(recipe)
  end

  -- The page shows only its background of that kind.
  function pages:clearRecipe(id, kind)
    local recipe = self:get(id)
    recipe.bgd.visible = kind
    recipe.shown = {}
    self:refresh(recipe)
  end

  function pages:setCooked(id) self:clearRecipe(id, "cooked") end
  function pages:renewRecipe(id) self:clearRecipe(id, "full") end

  ---------------------------------------------------------------------------
  -- Browsing.

  function pages:buttons(recipe)
    local names = { "Close" }
    if recipe and recipe.index > 1 then names[#names + 1] = "L" end
    if recipe and recipe.index < self.lastRecipeNo then names[#names + 1] = "R" end
    return names
  end

  -- The page last changed, else the last unlocked one.
  function pages:show(delay)
    self.diary.currentMode = "REC"
    self.recipeID = self.lastUpdateID or self.recipeIDs[math.max(self.lastRecipeNo, 1)]
    self.lastUpdateID = nil
    local recipe = self.recipes[self.recipeID]
    local unlocked = recipe.index <= self.lastRecipeNo
    for _, other in pairs(self.recipes) do
      if other ~= recipe or not unlocked then other.layer:setVisible(false) end
    end
    self.diary:setPage(self.lBackground, { recipe.layer })
    self.lBackground:setVisible(true)
    self.lBackground:setAlpha(1)
    if unlocked then KVFDiary.fadeIn(recipe.layer, 0.3, delay) end
    self.diary:showButtons(self:buttons(recipe), 0.3)
    unlockClick()
  end

  function pages:hide(duration, hideScroll, showDiary)
    lockClick()
    self.diary:hideButtons(duration)
    local recipe = self.recipes[self.recipeID]
    if recipe.layer:getVisible() then KVFDiary.fade(recipe.layer, 0, duration) end
    performWithDelayTmp(self, duration, function()
      if showDiary then
        self.diary.currentMode = "DIA"
        self.diary.cutscenes:showDiary(nil, 0)
      elseif hideScroll then
        self.diary:closeScroll(false)
      end
    end)
  end

  function pages:changeRecipe(direction)
    local index = self.recipes[self.recipeID].index + direction
    if index < 1 or index > self.lastRecipeNo then return end
    lockClick()
    self.swapFrom = self.recipes[self.recipeID]
    self.recipeID = self.recipeIDs[index]
    self:swapRecipes(0.3)
  end

  function pages:swapRecipes(time)
    local old, recipe = self.swapFrom, self.recipes[self.recipeID]
    self.diary:hideButtons(time)
    KVFDiary.fade(old.layer, 0, time)
    performWithDelayTmp(self, time, function()
      self.diary:setPage(self.lBackground, { recipe.layer })
      KVFDiary.fadeIn(recipe.layer, time)
      self.diary:showButtons(self:buttons(recipe), time)
      unlockClick()
    end)
  end

  function pages:destroy()
    self.recipes, self.recipeIDs = {}, {}
  end

  return pages
end
