-- The end of the story: all twenty-one story cards on a wide arc pass under
-- the fortune-teller's sweeping hand by candle light. Closing the book
-- afterwards starts the game anew.
KVFSceneLayer.extend("KVFCutscene_final", function(interface, class, superInterface, superClass)
  KVFDiaryCutscenes.addLayerOperations(interface, superInterface)

  class.cards = { "bells", "children", "cage", "dragon", "dragons", "elixir", "eyedrop", "fish", "fishing", "Gaya",
    "GayaP", "guard", "Herera", "islands", "ivy", "pirateL", "pirateR", "Shaman", "ship", "TheFool", "wand" }
  class.pivot = { 512, 1730 }
  class.card = { 512, 345 }
  class.handStart = { 410, 20 }
  -- The downward steps between sweeps, chosen at random from one range.
  class.steps = { { 20, 40 }, { 10, 20 }, { 5, 10 }, { 1, 5 } }

  function interface:build()
    self.fan = self:pivot(class.pivot[1], class.pivot[2], 13)
    local radius = class.pivot[2] - class.card[2]
    for i, name in ipairs(class.cards) do
      local angle = math.rad(i * 7)
      local card = self:sprite("card_" .. name, radius * math.sin(angle), -radius * math.cos(angle), self.fan)
      card:setRot(0, 0, i * 7)
    end
    self:buildCandle()
    self.hand = self:sprite("hand", class.handStart[1], class.handStart[2])
    local w, h = self.hand:getSize()
    self.hand:setPiv(w / 2 + 133, h / 2 + 130, 0)
  end

  function interface:play()
    local length = self:playTrack("final_ambient", 0.6)
    local turnTime = math.max(length - 3, 1)
    self:lightCandle()
    self:after(0.6, function() self.fan:moveRot(0, 0, -152, turnTime, KAMOEaseType.SOFT_SMOOTH) end)
    self:subtitle("final", 14)
    self:sweep(math.max(length - 7.5, 1) / 13)
    self:after(turnTime, function()
      self.hand:stopAllActions()
      self.hand:clearActionSequence()
      self.hand:doAction({ x = class.handStart[1], y = class.handStart[2] }, 1.5, 0, "SOFT_SMOOTH")
      self:blowCandle()
    end)
    self:after(turnTime + 1.5, self.onCutsceneEnd)
  end

  -- Down 150, then thirteen sweeps from side to side, each a little lower.
  function interface:sweep(sweepTime)
    local x, y = class.handStart[1], class.handStart[2] + 150
    self.hand:queueAction({ x = x, y = y }, 2, "SOFT_SMOOTH")
    for i = 1, 13 do
      local range = class.steps[math.random(1, #class.steps)]
      y = y + math.random(range[1], range[2])
      self.hand:queueAction({ x = class.handStart[1] + (i % 2 == 1 and 200 or -200), y = y }, sweepTime, "SOFT_SMOOTH")
    end
    self.hand:startActionSequence(0)
  end
end)
