-- The kitchen chimney: the tuning key wound three times frees the lever;
-- the lever pulled down to 325 degrees or less lets the smoke rise; the
-- handle pulled down opens the flap.
KVFZoom__chimney_smoke = {}

local LEVER_MIN, LEVER_SET = 320, 325
local HANDLE_TOP, HANDLE_STUCK, HANDLE_LOW, HANDLE_OPENS = 420, 430, 480, 470
local SMOKES = { "smokeA", "smokeB", "smokeC" }

function KVFZoom__chimney_smoke:new()
  local zoom = KVFZoomBase:new()
  local super_init, super_hide = zoom.init, zoom.hide

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__chimney_smoke>")
    self:createItem("flap")
    self.flapY = self.items.flap:getY()
    self.flapTravel = self.items.flap:getHeight() / 2 + 80
    for _, name in ipairs({ "lock", "key_1", "key_2", "key_3", "keyHST", "handle" }) do self:createItem(name) end
    local lever = self:createItem("lever")
    local x, y = lever:getLoc()
    lever:setPiv(lever:getWidth() / 2, 15)
    lever:setLoc(x, y - lever:getHeight() / 2 + 15)
    self.items.handle:setY(HANDLE_TOP)
  end

  -- The lever's angle for the pointer, kept between 320 and 360 degrees.
  function zoom:leverAngle(x, y)
    local x0, y0 = self.items.lever:getLoc()
    local angle = 180 - math.deg(math.atan2(x - x0, y - y0))
    if angle < 0 then angle = angle + 360 end
    if angle < 180 then return 360 end
    return math.max(LEVER_MIN, angle)
  end

  function zoom:armStep(step)
    self:showOnly("flap", "lock", "lever", "handle", step == 1 and "key_1" or nil)
    local lever, handle = self.items.lever, self.items.handle
    self.items.flap:setY(self.flapY)
    handle:setY(HANDLE_TOP)
    lever:setRot(step >= 3 and LEVER_MIN or 360)
    self.keyTurns = 1
    if step == 0 then self:arm(self.items.lock, self.onLockClick) end
    if step == 1 then self:arm(self.items.keyHST, self.onKeyClick) end
    if step < 3 then self:armDrag(lever, self.onLeverPress, self.onLeverDrag, self.onLeverRelease) end
    self:armDrag(handle, self.onHandlePress, self.onHandleDrag, self.onHandleRelease)
    if step == 3 and not self.smokes then self:startSmoke() end
  end

  function zoom:startSmoke()
    self.smokes = {}
    for n, name in ipairs(SMOKES) do
      local id = KVFParticles:createSystem(self.id .. "__" .. name, self.lGame, 350 + 80 * (n - 1), 600)
      KVFParticles:getSystem(id):setScissorRect(self.mask)
      KVFParticles:startSystem(id)
      self.smokes[n] = id
    end
  end

  function zoom:stopSmoke()
    for _, id in ipairs(self.smokes or {}) do KVFParticles:destroySystem(id) end
    self.smokes = nil
  end

  function zoom:hide(closingTime)
    if not self.isOpened then return end
    self:stopSmoke()
    super_hide(self, closingTime)
  end

  function zoom:onLockClick() self:checkItem("CPN_INV__tuning key", self.insertKey) end

  function zoom:insertKey()
    self:commitStep(1)
    KVFAudio:playSound("GLB_ZOM__key")
    self.items.key_1:doAction({ alpha = 1 }, 0.75, 0, "SOFT_SMOOTH", true, function() self:setStep(1) end)
  end

  function zoom:onKeyClick()
    local n = self.keyTurns
    local key = self.items["key_" .. n]
    self:lockClick()
    if n == 3 then
      self:commitStep(2)
      KVFAudio:playSound("GLB_CSR__itemReturn")
      key:doAction({ alpha = 0 }, 1, 0, "SOFT_SMOOTH", true, function() self:setStep(2) end)
      return
    end
    KVFAudio:playSound("GLB_ZOM__key")
    self.keyTurns = n + 1
    key:doAction({ alpha = 0 }, 1)
    self.items["key_" .. n + 1]:doAction({ alpha = 1 }, 1.1, 0, "SOFT_SMOOTH", true, function() self:unlockClick() end)
  end

  function zoom:onLeverPress()
    self.leverHeld = self.savePhase == 2
    KVFAudio:playSound(self.leverHeld and "GLB_MNG__stitch" or "GLB_MNG__stuck")
  end

  function zoom:onLeverDrag(event)
    if self.leverHeld then self.items.lever:setRot(self:leverAngle(event.x, event.y)) end
  end

  function zoom:onLeverRelease()
    if not self.leverHeld then return end
    self.leverHeld = false
    if self.items.lever:getRot() > LEVER_SET then return end
    KVFAudio:playSound("GLB_ZOM__key")
    self:setStep(3)
  end

  function zoom:handleBottom() return self.savePhase >= 3 and HANDLE_LOW or HANDLE_STUCK end

  function zoom:onHandlePress()
    self.handleHeld = true
    if self.savePhase >= 3 then
      KVFAudio:playSound("GLB_ZOM__key", true)
    else
      KVFAudio:playSound("GLB_MNG__stuck")
    end
  end

  function zoom:placeHandle(y)
    y = math.clamp(HANDLE_TOP, y, self:handleBottom())
    self.items.handle:setY(y)
    self.items.flap:setY(self.flapY - (y - HANDLE_TOP) / (HANDLE_LOW - HANDLE_TOP) * self.flapTravel)
  end

  function zoom:onHandleDrag(event)
    if self.handleHeld then self:placeHandle(event.y) end
  end

  function zoom:onHandleRelease()
    if not self.handleHeld then return end
    self.handleHeld = false
    KVFAudio:stopSound("GLB_ZOM__key")
    if self.items.handle:getY() < HANDLE_OPENS then return self:placeHandle(HANDLE_TOP) end
    self:lockClick()
    self:disarmAll()
    self:complete()
    KVFMessages:sendMessage("FGD_hide_item", self, { id = "flap" }, true)
    -- The scene's smoke is gone from now on; it stops with the close-up's.
    KVFMessages:sendMessage("PFX_hide", self, { id = "dym", remove = true, delay = 1.6 }, true)
    KVFAudio:playSound("GLB_MNG__up")
    self.lGame:doAction({ red = 0, green = 0, blue = 0 }, 1.5)
    self:performWithDelay(1.6, function()
      self:stopSmoke()
      self.lGame:doAction({ red = 1, green = 1, blue = 1 }, 1.5)
      self:performWithDelay(3, self.onGameCompleted, 2)
    end)
  end

  return zoom
end
