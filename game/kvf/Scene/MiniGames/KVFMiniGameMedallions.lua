-- Medallion tiles: a click flips a tile and its four neighbours; solved when
-- every tile shows its good face.
KVFMiniGameMedallions = {}

-- The tiles a click on tile n flips, in order, on a board of count tiles.
function KVFMiniGameMedallions.flipsOf(n, columns, count)
  local list = { n }
  if n - columns > 0 then list[#list + 1] = n - columns end
  if n + columns <= count then list[#list + 1] = n + columns end
  if not (n % columns == 0 or n + 1 > count) then list[#list + 1] = n + 1 end
  if not (n % columns == 1 or n - 1 < 1) then list[#list + 1] = n - 1 end
  return list
end

function KVFMiniGameMedallions:new()
  local game = KVFMiniGameBase:new()
  local super_init, super_open, super_reset, super_completed, super_skip =
    game.init, game.open, game.reset, game.onGameCompleted, game.onGameSkip
  game.gameID = "medallions"
  game.columns, game.rows, game.pattern = 0, 0, {}
  game.tiles, game.states = {}, {}

  function game:init(sceneID, priority, cfg)
    super_init(self, sceneID, priority, cfg)
    self:setType("<KVFMiniGameMedallions>")
    local settings = self:getGameCfg()
    self.columns, self.rows, self.pattern = settings.columns, settings.rows, settings.pattern
    local good, evil = self:getElementConfig("tile_good"), self:getElementConfig("tile_evil")
    for n = 1, self.columns * self.rows do
      local r, c = math.floor((n - 1) / self.columns) + 1, (n - 1) % self.columns + 1
      local faces = {}
      for _, face in ipairs({ { "good", good }, { "evil", evil } }) do
        local sprite = self:createSprite("tile_" .. face[1] .. "__" .. n, "tile_" .. face[1], face[2])
        local w, h = sprite:getSize()
        sprite:setLoc(good.x + (c - 1) * w, good.y + (r - 1) * h)
        sprite.tile = n
        self.lGame:insertChild(sprite)
        faces[face[1]] = sprite
      end
      self.tiles[n] = faces
    end
    self:showPattern()
  end

  local function shownFace(self, n) return self.tiles[n][self.states[n] == 1 and "good" or "evil"] end

  local function armFace(self, face, arm) self:armSprite(face, { mClick = "onTileClick" }, arm) end

  function game:showPattern()
    for n, faces in ipairs(self.tiles) do
      self.states[n] = self.pattern[n]
      for _, face in pairs(faces) do
        face:stopAllActions()
        face:setScl(1, 1)
        face:setAlpha(1)
        face:setVisible(false)
        armFace(self, face, false)
      end
      shownFace(self, n):setVisible(true)
    end
  end

  function game:open()
    if self.isOpened then return end
    for n in ipairs(self.tiles) do armFace(self, shownFace(self, n), true) end
    super_open(self)
  end

  function game:flip(n)
    KVFAudio:playSound("GLB_ZOM__key")
    local old = shownFace(self, n)
    self.states[n] = 1 - self.states[n]
    local new = shownFace(self, n)
    armFace(self, old, false)
    armFace(self, new, false)
    old:stopAllActions()
    old:doAction({ alpha = 0.5, sx = -1, sy = -0.25 }, 0.15, 0, "SOFT_EASE_IN", true, function()
      old:setVisible(false)
      old:setScl(1, 1)
    end)
    new:stopAllActions()
    new:setScl(0, 0.75)
    new:setAlpha(0)
    new:setVisible(true)
    new:doAction({ alpha = 1, sx = 1, sy = 0.25 }, 0.15, 0, "SOFT_EASE_OUT", true, function()
      if not self.isSolving then armFace(self, new, true) end
    end)
  end

  function game:isSolved()
    for n in ipairs(self.tiles) do
      if self.states[n] ~= 1 then return false end
    end
    return true
  end

  function game:onTileClick(event)
    local count = #self.tiles
    for _, n in ipairs(KVFMiniGameMedallions.flipsOf(event.target.tile, self.columns, count)) do self:flip(n) end
    if self:isSolved() then self:onGameCompleted() end
  end

  function game:reset(inGame)
    super_reset(self, inGame)
    if not inGame then return self:showPattern() end
    for n in ipairs(self.tiles) do
      if self.states[n] ~= self.pattern[n] then self:flip(n) end
    end
  end

  function game:onGameCompleted(closingTime)
    if self.isSolving then return end
    self.isSolving = true
    self:lockClick()
    local count = #self.tiles
    for n in ipairs(self.tiles) do
      local face = self.tiles[n].good
      armFace(self, face, false)
      local delay = 0.5 + 0.3 * (n - 1)
      performWithDelayTmp(self, delay, function() KVFAudio:playSound("GLB_ZOM__key") end)
      face:queueAction({ ms = 0.1 }, 0.1, "SOFT_EASE_OUT")
      face:queueAction({ ms = -0.2 }, 0.1, "SOFT_EASE_IN")
      face:queueAction({ ms = 0.2 }, 0.1, "SOFT_EASE_OUT")
      face:queueAction({ alpha = 0, ms = -0.6 }, 0.3, "SOFT_EASE_IN")
      face:startActionSequence(delay, n == count and function()
        self:performWithDelay(1, function() super_completed(self) end)
      end or nil)
    end
  end

  function game:onGameSkip()
    self:lockClick()
    for n, faces in ipairs(self.tiles) do
      for _, face in pairs(faces) do armFace(self, face, false) end
      if self.states[n] ~= 1 then self:flip(n) end
    end
    performWithDelayTmp(self, 0.5, super_skip)
  end

  return game
end
