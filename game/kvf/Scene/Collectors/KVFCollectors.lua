-- A scene's collectors (records COL1 to COL5): the parts lying in the
-- scene in one layer, then one board layer per collector. A finished board
-- leaves the save, so it is not created again.
KVFCollectors = {}

KVFCollectors.maxCollectors = 5
-- Image records that are not parts lying in the scene.
KVFCollectors.boardImages = { AP = true, result = true }

-- The items layer's records: every part, shadow and overlay of every
-- collector, except those of parts already found.
function KVFCollectors.itemRecords(records)
  local items = {}
  for n = 1, KVFCollectors.maxCollectors do
    local cfg = records[n]
    if cfg then
      local found = cfg.foundIDs or {}
      for _, image in ipairs(cfg.images) do
        local number = KVFCollectorItems.parsePart(image.id)
        if not KVFCollectors.boardImages[image.id] and not found[number] then
          items[#items + 1] = { collector = n, id = image.id, x = image.x, y = image.y, visible = cfg.itemsVisible }
        end
      end
    end
  end
  return items
end

function KVFCollectors:new()
  local layout = KVFLayout:new()
  local super_init = layout.init
  layout.collectors = {}
  layout.records = {}

  -- actors: the scene's whole actor table.
  function layout:init(sceneID, priority, actors)
    super_init(self, sceneID .. "_COL", priority, actors)
    for n = 1, KVFCollectors.maxCollectors do
      local cfg = actors["COL" .. n]
      if cfg then
        -- Slot numbers as text, however the save wrote them.
        local found = {}
        for key, value in pairs(cfg.foundIDs or {}) do found[tostring(key)] = value == true or nil end
        cfg.foundIDs = found
        self.records[n] = cfg
      end
    end
    self.items = KVFCollectorItems.new()
    self.items:init(self.id .. "_items", self, KVFCollectors.itemRecords(self.records))
    self:addLayer(self.items, nil, true, true, true)
    for n = 1, KVFCollectors.maxCollectors do
      local cfg = self.records[n]
      if cfg then
        local board = KVFCollector.new()
        board:init(self.id, n, cfg, self)
        self:addLayer(board, nil, cfg.itemsVisible, cfg.active ~= false, false)
        self.items:enableCollector(n, cfg.active ~= false)
        self.collectors[n] = board
      end
    end
  end

  function layout:openedCollector()
    for _, board in pairs(self.collectors) do
      if board.isOpened then return board end
    end
    return nil
  end

  function layout:isBusy()
    for _, board in pairs(self.collectors) do
      if board:isBusy() then return true end
    end
    return false
  end

  function layout:closeOpened()
    local board = self:openedCollector()
    if board then board:close() end
  end

  -- Activates board n (its parts take clicks) and opens it, closing
  -- another open board first. Returns the board.
  function layout:openCollectorByIndex(n)
    local board = self.collectors[n]
    if not board then return nil end
    board:activate()
    board.tgActive = true
    self.items:enableCollector(n, true)
    local open = self:openedCollector()
    if open and open ~= board then open:close(true) end
    board:open()
    if board.id == "L01_S01_COL1" then KVFMessages:sendMessage("hide_TUT_bubble", self, nil, true) end
    return board
  end

  function layout:showCollectorItems(n, duration)
    local cfg, board = self.records[n], self.collectors[n]
    if not cfg then return end
    cfg.itemsVisible = true
    board:show()
    self.items:showItems(n, duration)
    self.items:enableCollector(n, board.tgActive)
  end

  function layout:getHintLoc() return self.items:getHintLoc() end

  -- Unfinished boards only: a finished one is absent from the save.
  function layout:save()
    local state = {}
    for n, board in pairs(self.collectors) do
      if not board.isFinished then state["COL" .. n] = board:save(self.records[n].itemsVisible) end
    end
    return state
  end

  return layout
end
