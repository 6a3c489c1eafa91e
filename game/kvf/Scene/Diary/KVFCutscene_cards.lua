-- A fortune-teller's table: six cards face down on a fan, a candle and a
-- hand that turns three of them one after another while a voice tells what
-- each card means.
KVFSceneLayer.extend("KVFCutscene_cards", function(interface, class, superInterface, superClass)
  KVFDiaryCutscenes.addLayerOperations(interface, superInterface)

  class.fanPivot = { 518, 1730 }
  class.places = { { -15, 464 }, { 160, 411 }, { 340, 366 }, { 518, 345 }, { 696, 364 }, { 875, 406 } }
  class.handStart = { 410, 20 }

  function interface:build()
    self.hint = nil
    self.fan = self:pivot(class.fanPivot[1], class.fanPivot[2], 50)
    self.cards = {}
    for i, place in ipairs(class.places) do
      local card = self:sprite("card_back", place[1] - class.fanPivot[1], place[2] - class.fanPivot[2], self.fan)
      -- Face down, some upside down.
      card.flipped = math.random(1, 11) <= 5
      card:setRot(0, 0, card.flipped and 180 or 0)
      self.cards[i] = card
    end
    self:buildCandle()
    if self.record.startDelay then self.dark = self:sprite("table_dark", 517, 311) end
    self.shadow = self:sprite("hand_shadow", class.handStart[1] + 10, class.handStart[2] + 20)
    self.hand = self:sprite("hand", class.handStart[1], class.handStart[2])
    for _, sprite in ipairs({ self.hand, self.shadow }) do
      local w, h = sprite:getSize()
      sprite:setPiv(w / 2 + 133, h / 2 + 130, 0)
    end
  end

  function interface:moveHand(x, y, time)
    self.hand:doAction({ x = x, y = y }, time, 0, "SOFT_SMOOTH")
    self.shadow:doAction({ x = x + 10, y = y + 20 }, time, 0, "SOFT_SMOOTH")
  end

  function interface:play()
    local intro = self.record.startDelay ~= nil
    self.startTime = KAMOSim.getElapsedTime()
    self.ambientLength = self:playTrack(self.cscID .. "_ambient", 0.6)
    self:lightCandle()
    if intro then KVFDiary.fade(self.dark, 0, 1, self.record.startDelay) end
    self:after(intro and 6 or 3, function()
      KVFAudio:playSound("DIA_CSC__cards")
      self.fan:seekRot(0, 0, 0, 2.5, KAMOEaseType.SOFT_SMOOTH)
      self:after(2.5 + (intro and 3 or 0), function() self:phase(1, 3) end)
    end)
  end

  -- The world place of fan card n once the fan has turned upright.
  function interface:cardPlace(n) return class.places[n][1], class.places[n][2] end

  function interface:phase(n, delay)
    local record = self.record.phases[n]
    local x, y = self:cardPlace(record.card + 2)
    self:after(delay, function()
      if self.hint then self:removeParticles(self.hint) end
      self.hint = nil
      self:moveHand(x, y - 10, 1.5)
      self:after(1.5, function() self:turnCard(n, record, x, y) end)
    end)
  end

  function interface:turnCard(n, record, x, y)
    local voice = self:playTrack(self.cscID .. "_voc_" .. n, 1)
    self:subtitle(self.cscID .. "_" .. n, 13.5)
    local pilot = self:pivot(x, y, 0)
    local trail = self:particles("trail_" .. record.nature, x, y)
    local emitter = KVFParticles:getEmitter(trail)
    emitter:setParent(pilot)
    emitter:setLoc(120, 0, 0)
    pilot:seekRot(0, 0, 2070, 12, KAMOEaseType.LINEAR)
    self:after(12.2, function() self:removeParticles(trail) end)
    local glow = self:sprite("card_glow", x, y)
    glow:setScl(0.8, 0.8)
    glow:setAlpha(0)
    glow:doAction({ alpha = 1, ms = 0.25 }, 5, 0, "SOFT_EASE_OUT", true, function()
      glow:doAction({ alpha = 0, ms = -0.4 }, 5, 0, "SOFT_EASE_IN")
    end)
    local back = self.cards[record.card + 2]
    self:after(4.7, function()
      KVFDiary.fade(back, 0, 0.5)
      local face = self:sprite("card_" .. record.cardID, x, y)
      face:setRot(0, 0, back.flipped and 180 or 0)
      face:setAlpha(0)
      KVFDiary.fade(face, 1, 0.5)
    end)
    self:after(10, function()
      local hx, hy = self.hand:getLoc()
      self:moveHand(hx - 100, hy - 170, 0.75)
      self.hint = self:particles("card_hint_" .. record.nature, x, y - 118)
      if n < #self.record.phases then
        self:phase(n + 1, math.max(voice - 8, 0))
      else
        self:finish()
      end
    end)
  end

  -- When the ambient track ends the hand goes back and the candle goes out.
  function interface:finish()
    local left = self.ambientLength - (KAMOSim.getElapsedTime() - self.startTime)
    self:after(left < 0 and 5 or math.max(left, 0.2), function()
      self:moveHand(class.handStart[1], class.handStart[2], 1.5)
      self:blowCandle()
      if self.hint then self:removeParticles(self.hint) end
      self:after(1.5, self.onCutsceneEnd)
    end)
  end
end)
