-- The tavern's matches puzzle: three matches taken away must be the three
-- marked ones; then the hidden symbols appear.
KVFZoom__matches = {}

local RINGS = { { 404, 256 }, { 472, 358 }, { 608, 372 } }
local DROPS = 3

function KVFZoom__matches:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__matches>")
    self.matchNames = {}
    self:createItem("symbols")
    self:createItem("symbols_hl")
    for _, record in ipairs(cfg.images) do
      if string.find(record.id, "match", 1, true) then
        self:createItem(record.id):setPixelPerfect(true)
        self.matchNames[#self.matchNames + 1] = record.id
      end
    end
  end

  function zoom:armStep()
    self.dropped = {}
    self:showOnly(unpack(self.matchNames))
    for _, name in ipairs(self.matchNames) do
      local item, record = self.items[name], self:getElementConfig(name)
      item:setLoc(record.x, record.y)
      item:setRot(0)
      self:arm(item, self.onMatchClick)
    end
  end

  local function fall(item, turn, time, ease)
    item:doAction({ mx = 100, my = 360, mr = turn }, time, 0, ease)
  end

  function zoom:onMatchClick(event)
    local item = event.target
    self:disarm(item)
    KVFAudio:playSound("GLB_HOG__remover")
    fall(item, 360, 1, "SOFT_EASE_IN")
    self.dropped[#self.dropped + 1] = item.name
    if #self.dropped < DROPS then return end
    self:lockClick()
    self:disarmAll()
    local solved = true
    for _, name in ipairs(self.dropped) do solved = solved and string.find(name, "_x", 1, true) ~= nil end
    if solved then
      self:complete()
      return self:performWithDelay(0.5, self.showSymbols)
    end
    self:dropRest()
    self:performWithDelay(2, self.putBack)
  end

  function zoom:dropRest()
    KVFAudio:playSound("GLB_ZOM__fallingMatches")
    local gone = {}
    for _, name in ipairs(self.dropped) do gone[name] = true end
    for _, name in ipairs(self.matchNames) do
      if not gone[name] then fall(self.items[name], 720, 1.5, "SOFT_EASE_OUT") end
    end
  end

  function zoom:putBack()
    for _, name in ipairs(self.matchNames) do
      local record = self.items[name] and self:getElementConfig(name)
      self.items[name]:doAction({ x = record.x, y = record.y, mr = -360 }, 1.5)
    end
    self:performWithDelay(1.8, function() self:setStep(0) end)
  end

  function zoom:showSymbols()
    KVFMessages:sendMessage("CPN_hide_info", self, nil, true)
    self:dropRest()
    self:performWithDelay(2, function()
      self.items.symbols:doAction({ alpha = 1 }, 2)
      self.items.symbols_hl:doAction({ alpha = 1 }, 2, 2)
      for _, at in ipairs(RINGS) do self:runParticles(self.id .. "__ring", at[1], at[2], 6) end
      KVFAudio:playSound("GLB_GLB__sparkles", true)
      self:performWithDelay(6.1, function()
        KVFAudio:stopSound("GLB_GLB__sparkles")
        self:onGameCompleted(1)
      end)
    end)
  end

  return zoom
end
