-- One figure of the story inside the page's frame: it fades in with its
-- glow while four sparks with trails spiral out around it, and speaks.
KVFSceneLayer.extend("KVFCutscene_character", function(interface, class, superInterface, superClass)
  KVFDiaryCutscenes.addLayerOperations(interface, superInterface)

  class.mask = { 517, 311, 600, 378 }
  class.maxSpeed, class.maxRadius = 1, 250

  function interface:clip(prop)
    local x, y, w, h = unpack(class.mask)
    local scissor = KAMOScissorRect.new()
    scissor:setRect(x - w / 2, y - h / 2, x + w / 2, y + h / 2)
    prop:setScissorRect(scissor)
    self.scissors[#self.scissors + 1] = scissor
  end

  function interface:build()
    local record = self.record
    self.scissors = {}
    self.glow = self:sprite(record.gl.id, record.gl.x, record.gl.y)
    self.glow:setBlendMode(KAMOProp.GL_ONE, KAMOProp.GL_ONE)
    self.character = self:sprite(record.ch.id, record.ch.x, record.ch.y)
    for _, sprite in ipairs({ self.glow, self.character }) do
      sprite:setAlpha(0)
      self:clip(sprite)
    end
    self.orbits = {}
    for i = 1, 4 do
      local pivot = self:pivot(record.ch.x, record.ch.y, (i - 1) * 90)
      local spark = self:sprite(record.px.id, 0, 0, pivot)
      self:clip(spark)
      self.orbits[i] = { pivot = pivot, spark = spark, speed = 0, radius = 0 }
    end
  end

  function interface:play()
    for i, orbit in ipairs(self.orbits) do
      local trail = self:particles("trail_" .. self.record.nature, self.record.ch.x, self.record.ch.y)
      self:clip(KVFParticles:getSystem(trail))
      local emitter = KVFParticles:getEmitter(trail)
      emitter:setParent(orbit.spark)
      emitter:setLoc(0, 0, 0)
      orbit.trail = trail
      self.orbits[i] = orbit
    end
    KVFDiary.fade(self.character, 1, 1.5)
    KVFDiary.fade(self.glow, 1, 2)
    local length = self:playTrack(self.cscID, 1)
    self:subtitle(self.cscID, 3)
    self.spin = kvfTimer(1 / 60, true, function() self:turn() end)
    self.spin:start()
    self:after(length, self.onCutsceneEnd)
  end

  -- One tick: every spark speeds up and moves out, to a limit.
  function interface:turn()
    for _, orbit in ipairs(self.orbits) do
      orbit.speed = math.min(orbit.speed + 0.01, class.maxSpeed)
      orbit.radius = math.min(orbit.radius + 1, class.maxRadius)
      orbit.pivot:addRot(0, 0, orbit.speed)
      orbit.spark:setLoc(orbit.radius, 0, 0)
      orbit.spark:addRot(0, 0, 2 * orbit.speed)
    end
  end

  local super_halt = interface.halt
  function interface:halt(time)
    if self.spin then
      self.spin:stop()
      self.spin:setListener(KAMOTimer.EVENT_TIMER_END_SPAN, nil)
      self.spin = nil
    end
    super_halt(self, time)
  end
end)
