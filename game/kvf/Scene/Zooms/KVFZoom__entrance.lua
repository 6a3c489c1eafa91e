-- The sealed entrance: the kettle's steam sets the stone circle spinning;
-- turned back upright by hand, it opens the way.
KVFZoom__entrance = {}

function KVFZoom__entrance:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init
  zoom.musicReduction = 0.3

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__entrance>")
    self:createAnimation("anim_final", false, true)
    self:createItem("circle")
    self:createItem("kettle")
  end

  function zoom:armStep(step, opening)
    local circle = self.items.circle
    self:showOnly("circle")
    if step == 0 then
      circle:setRot(0)
      return self:armBackground(self.onKettleUse)
    end
    if opening then circle:setRot(math.random(30, 330)) end
    self:armDrag(circle, self.onCircleGrab, self.onCircleDrag, self.onCircleRelease)
  end

  function zoom:onKettleUse() self:checkItem("CPN_INV__kettle", self.putKettle) end

  function zoom:putKettle()
    self:commitStep(1)
    local kettle = self.items.kettle
    KVFAudio:playSound("GLB_GLB__itemTOinv")
    kettle:queueAction({ alpha = 1 }, 1)
    for _, ds in ipairs({ 0.1, -0.2, 0.15, -0.1, 0.05 }) do kettle:queueAction({ ms = ds }, 0.15) end
    kettle:queueAction({ alpha = 1 }, 1)
    kettle:startActionSequence(0.5, function()
      KVFAudio:playSound("GLB_CKG__kettleMismatch", true)
      self:runParticles(self.id .. "__kettle", kettle:getX(), kettle:getY(), 21)
      self:performWithDelay(6, self.spinCircle)
    end)
  end

  function zoom:spinCircle()
    local circle = self.items.circle
    KVFAudio:playSound("GLB_GLB__sparkles", true)
    KVFAudio:playSound("GLB_ZOM__sand")
    self:runParticles(self.id .. "__circle", circle:getX(), circle:getY(), 15)
    circle:queueAction({ mr = math.random(0, 1500) }, 8, "SHARP_EASE_OUT")
    circle:queueAction({ mr = 500 }, 4, "SHARP_EASE_IN")
    circle:startActionSequence(0, function()
      KVFAudio:stopSound("GLB_GLB__sparkles")
      circle:setRot(circle:getRot() % 360)
      self.items.kettle:doAction({ alpha = 0 }, 3, 2.5, "SOFT_SMOOTH", true, function()
        KVFAudio:stopSound("GLB_CKG__kettleMismatch")
        KVFMessages:sendMessage("CPN_show_info", self, self.id .. "__info2", true)
        self:setStep(1)
      end)
    end)
  end

  function zoom:onCircleGrab(event)
    self:startTurn(self.items.circle, event.x, event.y)
    KVFAudio:playSound("GLB_CKG__mortar")
  end

  function zoom:onCircleDrag(event)
    if not self.turning then return end
    local circle = self.items.circle
    circle:setRot((circle:getRot() + self:turnBy(event.x, event.y)) % 360)
  end

  -- Released within 4 degrees of upright it snaps there and the way opens.
  function zoom:onCircleRelease()
    if not self.turning then return end
    self.turning = nil
    local circle = self.items.circle
    local angle = circle:getRot()
    if angle <= 356 and angle >= 6 then return end
    self:lockClick()
    self:complete()
    self:disarmAll()
    KVFAudio:playSound("GLB_ZOM__earthquake")
    circle:doAction({ r = angle > 356 and 360 or 0, alpha = 0 }, 1)
    self:showAnim("anim_final")
    self:playAnim("anim_final", false, function() self:performWithDelay(4, self.onGameCompleted) end)
  end

  return zoom
end
