-- The travel map shown while a new location loads: a pointer sails along
-- the route to the new island, leaving dots, as the progress grows.
KVFLocationLoader = {
  id = "KVFLocationLoader",
  isInitialised = false,
  isDestroyed = false,
  routeLenght = 119,
}
KVFLocationLoader.__index = KVFLocationLoader

local PREFIX = "LDR_LOC__"

local function priorityOf(id)
  if id == "Bg" then return 1 end
  if string.find(id, "_s", 1, true) then return 2 end
  if id == "Pointer" then return 4 end
  return 5
end

function KVFLocationLoader:init()
  if self.isInitialised then return end
  self.isInitialised = true
  self.config = KVFAssets:getLocationLdrCfg()
  self.layer = KVFSplashLoader.makeProgressLayer()
  self.sprites = {}
  self.dots = {}
  for _, rec in ipairs(self.config.images) do
    if rec.id ~= "Dot" then
      local sprite = KVFSprite.new()
      sprite:init(PREFIX .. rec.id, KVFAssets:getImage(PREFIX .. rec.id), rec.x, rec.y)
      sprite:setPriority(priorityOf(rec.id))
      sprite:setVisible(rec.id == "Bg" or rec.id == "Pointer")
      self.layer:insertChild(sprite)
      self.sprites[rec.id] = sprite
    end
  end
end

-- The pictures of an island and its shadow, when the map has them.
function KVFLocationLoader:islandSprites(locationID)
  return self.sprites[locationID], self.sprites[locationID .. "_s"]
end

-- The route to the location being loaded, with the pointer at its start.
-- The way back to the first location, after the last, has no route: the
-- map then shows no pointer.
function KVFLocationLoader:placePointer()
  self.destination = KVFAssets.locationID
  self.route = self.config.routes[self.destination]
  if not self.route then
    self.sprites.Pointer:setVisible(false)
    return
  end
  self.startX, self.startY = self.route[1][2], self.route[1][3]
  self.prevIndex = 1
  local pointer = self.sprites.Pointer
  pointer:setLoc(self.startX, self.startY)
  pointer:setAlpha(1)
  pointer:setVisible(true)
end

function KVFLocationLoader:start()
  self:placePointer()
  local number = tonumber(string.match(self.destination, "%d+"))
  if self.destination ~= "L02" then
    for n = 2, number - 1 do
      local k = n == 4 and 2 or n
      local island, shadow = self:islandSprites("L0" .. k)
      for _, sprite in ipairs({ island, shadow }) do
        sprite:setAlpha(1)
        sprite:setVisible(true)
      end
    end
  end
  KVFAssets:addNewGroupToLoad(self.destination)
  KAMORenderMgr.clearRenderStack()
  KAMORenderMgr.setRenderTable({ self.layer })
  self.layer:fadeIn(1, "SOFT_EASE_OUT", self, function()
    if self.isDestroyed then return end
    self:startProgress()
    KVFAssets:loadAssets()
  end)
end

function KVFLocationLoader:startProgress() KVFSplashLoader.runProgress(self) end

-- The route index of a progress: 1 at the start, 120 at the end.
function KVFLocationLoader:routeIndex(p)
  return 1 + math.floor(self.routeLenght * p)
end

-- Moves the pointer along the route and drops a dot where it arrives.
function KVFLocationLoader:update()
  local p = KVFAssets:getProgress()
  if not self.route or type(p) ~= "number" or p <= 0 then return end
  local index = self:routeIndex(p)
  if index > self.prevIndex then
    local step = self.route[index]
    local x, y = self.startX + step[1], self.startY + step[2]
    self.sprites.Pointer:setLoc(x, y)
    local dot = KVFSprite.new()
    dot:init(PREFIX .. "Dot", KVFAssets:getImage(PREFIX .. "Dot"), x, y)
    dot:setPriority(3)
    self.layer:insertChild(dot)
    self.dots[#self.dots + 1] = dot
  end
  self.prevIndex = index
end

function KVFLocationLoader:onLoadingEnd()
  self.sprites.Pointer:doAction({ alpha = 0 }, 0.5, 0, "SOFT_SMOOTH")
  local function leave()
    performWithDelayTmp(self, 2, function()
      if self.isDestroyed then return end
      self.layer:fadeOut(1.5, "SOFT_EASE_IN", self, function() self:finish() end)
    end)
  end
  local island, shadow = self:islandSprites(self.destination)
  -- No picture for L04 and L07, nor for the first island on the way back.
  if not island or self.destination == "L04" or self.destination == "L07" then
    leave()
    return
  end
  for _, entry in ipairs({ { island, 2 }, { shadow, 1.9 } }) do
    entry[1]:setAlpha(0)
    entry[1]:setVisible(true)
    entry[1]:doAction({ alpha = 1 }, entry[2], 0, "SOFT_EASE_OUT")
  end
  leave()
end

function KVFLocationLoader:finish()
  KAMORenderMgr.clearRenderStack()
  KAMORenderMgr.setRenderTable({})
  for _, dot in ipairs(self.dots) do
    self.layer:removeChild(dot)
    dot:destroy(false)
  end
  self.dots = {}
  KVFDirector:onLocationAssetsLoaded()
end

-- The progress stops first, as the other loaders' does: a window closed
-- while the map loads tears it down, and the next step would move a pointer
-- that is gone. Its pictures are the interface's, released with the catalogue.
function KVFLocationLoader:destroy()
  if self.isDestroyed or not self.isInitialised then return end
  self.isDestroyed = true
  if self.progressCoroutine then
    self.progressCoroutine:stop()
    self.progressCoroutine = nil
  end
  self.layer:destroy(false)
  self.sprites, self.dots, self.layer = nil, nil, nil
end
