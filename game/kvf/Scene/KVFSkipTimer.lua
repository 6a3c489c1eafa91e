-- The skip timer: keeps a puzzle's skip button disabled for 150 seconds of
-- game time while a mask over the button shrinks.
KVFSkipTimer = {}

function KVFSkipTimer:new()
  self.host = nil
  self.hostSkipBtn = nil
  self.gfx = nil
  self.timer = nil
  self.mask = nil
  self.maskOffset = KVFPoint:new(-15, -12)
  self.maskHeight = 24
  self.startTime = 0
  self.maxTime = 150
  self.elapsedTime = 0
  self.sclDelta = 0
  self.isAdded = false
  self.isBusy = false
  self.isInitialised = false
  self.isDestroyed = false
  return self
end

function KVFSkipTimer:init()
  if self.isInitialised then return end
  self.isInitialised = true
  self.gfx = KVFSprite.new()
  self.gfx:init("SkipTimerBtnMask", KVFAssets:getImage("MNG_ZAZ__skip_mask"), 0, 0)
  self.gfx:setConsumesEvent(true)
  self.mask = KAMOScissorRect.new()
  self.mask:setRect(0, 0, 30, self.maskHeight)
  self.mask:setPiv(0, 0, 0)
  self.gfx:setScissorRect(self.mask)
end

local function now() return KAMOSim.getElapsedTime() end

function KVFSkipTimer:add(hostLayer, hostSkipButton, autostart)
  if self.isBusy or not hostLayer or not hostSkipButton then return end
  self.host, self.hostSkipBtn = hostLayer, hostSkipButton
  hostLayer:insertChild(self.gfx)
  hostSkipButton:disable()
  local x, y = hostSkipButton:getLoc()
  self.gfx:setLoc(x, y)
  self.mask:setLoc(x + self.maskOffset.x, y + self.maskOffset.y, 0)
  self.mask:setScl(1, 1, 1)
  self.startTime = now()
  self.sclDelta = roundNP((1 / 60) / self.maxTime, 4)
  self:destroyTimer()
  self.timer = kvfTimer(1 / 60, true, function() self:onUpdate() end)
  self.isAdded = true
  if autostart then
    self.isBusy = true
    self.timer:start()
  end
end

function KVFSkipTimer:run()
  if self.isBusy or not self.host or not self.hostSkipBtn then return end
  self.startTime = now()
  self.isBusy = true
  self.timer:start()
end

function KVFSkipTimer:onUpdate()
  self.elapsedTime = now() - self.startTime
  if self.elapsedTime < self.maxTime then
    local _, sy = self.mask:getScl()
    self.mask:setScl(1, math.max(0, sy - self.sclDelta), 1)
    return
  end
  self:destroyTimer()
  self.mask:setScl(1, 1, 1)
  self.elapsedTime = 0
  self:remove()
end

function KVFSkipTimer:remove()
  if not self.isBusy or not self.host or not self.hostSkipBtn then return end
  self:destroyTimer()
  self.hostSkipBtn:enable()
  self.host:removeChild(self.gfx)
  self.host, self.hostSkipBtn = nil, nil
  self.isBusy, self.isAdded = false, false
end

function KVFSkipTimer:destroyTimer()
  if not self.timer then return end
  self.timer:stop()
  self.timer:setListener(KAMOTimer.EVENT_TIMER_END_SPAN, nil)
  self.timer = nil
end

function KVFSkipTimer:destroy()
  if self.isDestroyed then return end
  self.isDestroyed = true
  self:remove()
  self:destroyTimer()
  if self.gfx then
    self.gfx:setScissorRect(nil)
    self.gfx:destroy(true)
    self.gfx = nil
  end
end
