-- The spider's web: every segment removed, each step to a neighbour of the
-- last. Segment n = spoke + 8 x (ring - 1), 8 spokes by 4 rings.
KVFMiniGameSteps = {}

KVFMiniGameSteps.spokes, KVFMiniGameSteps.rings = 8, 4
KVFMiniGameSteps.fadingScenes = { L02_S01_MNG = true, L03_S03_MNG = true }

-- The four neighbours of segment c; spokes 1 and 8 are next to each other.
function KVFMiniGameSteps.neighbours(c)
  local spoke = (c - 1) % 8 + 1
  if spoke == 1 then return { c + 1, c - 8, c + 7, c + 8 } end
  if spoke == 8 then return { c - 7, c - 8, c - 1, c + 8 } end
  return { c + 1, c - 8, c - 1, c + 8 }
end

-- The segments a step may take: any of ring 1 first, then the neighbours.
function KVFMiniGameSteps.isAllowed(current, n)
  if not current then return n >= 1 and n <= KVFMiniGameSteps.spokes end
  for _, m in ipairs(KVFMiniGameSteps.neighbours(current)) do
    if m == n then return true end
  end
  return false
end

function KVFMiniGameSteps:new()
  local game = KVFMiniGameBase:new()
  local super_init, super_open, super_reset, super_completed, super_destroy =
    game.init, game.open, game.reset, game.onGameCompleted, game.destroy
  game.gameID = "steps"
  game.successSound, game.skipSound = false, false
  game.dummyClick = true
  game.net, game.spider, game.exit = nil, nil, nil
  game.spokes, game.segments, game.barriers, game.highlights = {}, {}, {}, {}
  game.current, game.allowed, game.highlight, game.moves, game.toRemove = nil, nil, nil, 0, 0

  local function prioritised(self, sprite, offset)
    sprite:setPriority(self.priority + offset)
    self.lGame:insertChild(sprite)
    return sprite
  end

  function game:init(sceneID, priority, cfg)
    super_init(self, sceneID, priority, cfg)
    self:setType("<KVFMiniGameSteps>")
    self.net = prioritised(self, self:createSprite("net", "net"), 10)
    local nx, ny = self.net:getLoc()
    for spoke = 1, KVFMiniGameSteps.spokes do
      local transform = KAMOTransform2D.new()
      transform:setLoc(nx, ny)
      transform:setRot((spoke - 1) * 45)
      self.spokes[spoke] = transform
    end
    for _, record in ipairs(self:getElementConfigs("^barrier_%d+$")) do
      self.barriers[tonumber(string.match(record.id, "%d+$"))] = prioritised(self, self:createSprite(record.id, record.id), 11)
    end
    for ring = 1, KVFMiniGameSteps.rings do
      local record = self:getElementConfig("segment_" .. ring)
      for spoke = 1, KVFMiniGameSteps.spokes do
        local n = spoke + KVFMiniGameSteps.spokes * (ring - 1)
        if not self.barriers[n] then
          local segment = self:createSprite("segment_" .. n, "segment_" .. ring, record)
          segment:setParent(self.spokes[spoke])
          segment:setLoc(record.x - nx, record.y - ny)
          segment:setPixelPerfect(true)
          segment.number = n
          self.segments[n] = prioritised(self, segment, 5)
          self.toRemove = self.toRemove + 1
        end
      end
    end
    for _, record in ipairs(self.mngCfg.images) do
      if string.find(record.id, "exit", 1, true) and not self.exit then
        self.exit = prioritised(self, self:createSprite(record.id, record.id), 11)
      end
    end
    self.spider = prioritised(self, self:createSprite("spider", "spider"), 12)
    self.remaining = self.toRemove
  end

  local function present(self, n) return self.segments[n] ~= nil and self.segments[n]:getVisible() end

  -- A hover that began on another segment goes on as a roll-over here.
  local segmentHandlers = { mClick = "onSegmentClick", mOver = "onSegmentOver", mRollOver = "onSegmentOver",
    mOut = "onSegmentOut" }
  local function armSegment(self, segment, arm) self:armSprite(segment, segmentHandlers, arm) end

  local function everyPiece(self)
    local list = { self.net, self.spider, self.exit }
    for _, sprite in pairs(self.barriers) do list[#list + 1] = sprite end
    for _, sprite in pairs(self.segments) do list[#list + 1] = sprite end
    return list
  end

  -- The rigging's web switches its collectors on when first opened.
  function game:hasFirstOpening() return self.id == "L02_S01_MNG" end

  function game:open()
    if self.isOpened then return end
    if self:hasFirstOpening() and self.firstRun then
      self.send(self, "activate_HST", { id = "open_COL__1" })
      self.send(self, "activate_HST", { id = "open_COL__2" })
    end
    for _, sprite in ipairs(everyPiece(self)) do sprite:setAlpha(1) end
    for _, segment in pairs(self.segments) do
      if segment:getVisible() then armSegment(self, segment, true) end
    end
    super_open(self)
  end

  local function dimOnly(self, n)
    for m, segment in pairs(self.segments) do segment:setAlpha(m == n and 0.4 or 1) end
  end

  function game:onSegmentOver(event)
    local n = event.target.number
    if not self.current then
      self.allowed = (n <= KVFMiniGameSteps.spokes) and { n } or {}
    else
      self.allowed = KVFMiniGameSteps.neighbours(self.current)
    end
    dimOnly(self, KVFMiniGameSteps.isAllowed(self.current, n) and present(self, n) and n or nil)
  end

  function game:onSegmentOut()
    self.allowed = nil
    dimOnly(self, nil)
  end

  function game:onSegmentClick(event)
    local segment = event.target
    local n = segment.number
    if not self.allowed or not present(self, n) then return end
    if not KVFMiniGameSteps.isAllowed(self.current, n) then
      KVFAudio:playSound("GLB_GLB__wrongItem")
      return
    end
    self.current = n
    self.moves = self.moves + 1
    KVFAudio:playSound(self.id == "L03_S03_MNG" and "GLB_MNG__glue" or "GLB_CSR__click")
    segment:setVisible(false)
    armSegment(self, segment, false)
    if self.moves > 1 then self:showHighlight(n) end
    self.remaining = self.remaining - 1
    if self.remaining == 0 then self:onGameCompleted() end
  end

  function game:showHighlight(n)
    self:dropHighlight()
    local ring = math.floor((n - 1) / KVFMiniGameSteps.spokes) + 1
    local segment = self.segments[n]
    local record = self:getElementConfig("segment_" .. ring .. "__hl")
    local highlight = self:createSprite("highlight", "segment_" .. ring .. "__hl", record)
    highlight:setParent(self.spokes[(n - 1) % KVFMiniGameSteps.spokes + 1])
    highlight:setLoc(segment:getLoc())
    self.highlight = prioritised(self, highlight, 6)
  end

  function game:dropHighlight()
    if not self.highlight then return end
    self.lGame:removeChild(self.highlight)
    self.highlight:destroy(false)
    self.highlight = nil
  end

  function game:reset(inGame)
    super_reset(self, inGame)
    self:dropHighlight()
    self.current, self.allowed, self.moves, self.remaining = nil, nil, 0, self.toRemove
    for _, sprite in ipairs(everyPiece(self)) do
      sprite:stopAllActions()
      sprite:setVisible(true)
      sprite:setAlpha(inGame and 1 or 0)
    end
    for _, segment in pairs(self.segments) do armSegment(self, segment, inGame) end
  end

  local function fadeRest(self, time, ease, done)
    local list = { self.net, self.exit }
    for _, sprite in pairs(self.barriers) do list[#list + 1] = sprite end
    for _, sprite in pairs(self.segments) do
      if sprite:getVisible() then list[#list + 1] = sprite end
    end
    for _, sprite in ipairs(list) do
      sprite:doAction({ alpha = 0 }, time, 0, ease, true, sprite == self.net and done or nil)
    end
  end

  function game:onGameCompleted(closingTime)
    if self.isSolving then return end
    self.isSolving = true
    self:lockClick()
    if self.highlight then self.highlight:doAction({ alpha = 0 }, 0.3, 0, "SOFT_SMOOTH") end
    local function finish() self:performWithDelay(3, function() super_completed(self) end) end
    if KVFMiniGameSteps.fadingScenes[self.id] then
      KVFAudio:playSound("GLB_MNG__success")
      self.spider:doAction({ alpha = 0 }, 3, 0, "SOFT_SMOOTH")
      fadeRest(self, 3, "SOFT_SMOOTH", finish)
      return
    end
    local spider = self.spider
    spider:setScissorRect(self.mask)
    if self.id == "L01_S02_MNG" then
      KVFAudio:playSound("GLB_MNG__spider")
      self.successSound = true
    else
      KVFAudio:playSound("GLB_MNG__success")
    end
    spider:queueAction({ ms = 1 }, 0.2, "SOFT_EASE_OUT")
    spider:queueAction({ ms = -1.2 }, 0.2, "SOFT_EASE_IN")
    spider:queueAction({ ms = 0.7 }, 0.15, "SOFT_EASE_OUT")
    spider:queueAction({ ms = -0.5 }, 0.15, "SOFT_EASE_IN")
    spider:queueAction({ alpha = 0, r = 90, x = 512, y = 1000 }, 1.2, "SOFT_EASE_OUT")
    spider:startActionSequence(0.15, function() fadeRest(self, 3, "SOFT_SMOOTH", finish) end)
  end

  function game:destroy(releaseImages)
    self:dropHighlight()
    super_destroy(self, releaseImages)
  end

  return game
end
