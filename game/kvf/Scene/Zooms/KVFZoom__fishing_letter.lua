-- A letter caught on a fishing line: each pull on the rod lifts it, until it
-- is high enough to take.
KVFZoom__fishing_letter = {}

-- A pull: eight moves up by PULL_STEP, swaying by PULL_X; it lifts the
-- letter by their sum.
local PULL_X = { -3, 3, 3, -3, -2, 2, 2, -2 }
local PULL_STEP = 5
local PULL_HEIGHT = #PULL_X * PULL_STEP
local TAKEN_Y = 310
local REST = { 544, 270 }

function KVFZoom__fishing_letter:new()
  local zoom = KVFZoomBase:new()
  local super_init, super_open, super_hide, super_completed = zoom.init, zoom.open, zoom.hide, zoom.onGameCompleted
  zoom.successSound = false

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__fishing_letter>")
    self:createAnimation("anim_water", true)
    self:createAnimation("anim_rod", true, true)
    self:createItem("twine")
    self:createItem("letter")
    self:createItem("rod"):setPixelPerfect(true)
  end

  -- The pointer waits for the line to settle: 2 s on the first opening.
  function zoom:open(duration)
    if self.isOpened then return end
    local wait = self.firstRun and 2 or 0.6
    super_open(self, duration)
    self:lockClick()
    self:after(wait, function()
      if self.savePhase == 0 then self:pullAnimations() end
      self:unlockClick()
    end)
  end

  function zoom:hide() super_hide(self, 0.3) end

  function zoom:pullAnimations()
    KVFAudio:playSound("GLB_ZOM__fishing")
    self:playAnim("anim_rod")
    self:playAnim("anim_water")
  end

  function zoom:armStep(step)
    local letter = self.items.letter
    self:showOnly("twine", "letter")
    if step == 0 then
      local record = self:getElementConfig("letter")
      letter:setLoc(record.x, record.y)
      self:arm(self.items.rod, self.onRodClick)
    else
      letter:setLoc(REST[1], REST[2])
      self:arm(letter, self.onLetterClick)
    end
  end

  function zoom:onRodClick()
    local letter = self.items.letter
    local lifted = letter:getY() - PULL_HEIGHT < TAKEN_Y
    self:lockClick()
    if lifted then self:commitStep(1) end
    self:pullAnimations()
    for i, dx in ipairs(PULL_X) do
      letter:queueAction({ mx = dx, my = -PULL_STEP }, 0.15, i % 2 == 1 and "EASE_IN" or "EASE_OUT")
    end
    for i = 1, 4 do letter:queueAction({ my = i % 2 == 1 and 1 or -1 }, 0.1) end
    letter:startActionSequence(0, function()
      if not lifted then return self:unlockClick() end
      self:disarm(self.items.rod)
      self:setStep(1)
    end)
  end

  function zoom:onLetterClick()
    local letter = self.items.letter
    self:lockClick()
    self:complete()
    self:disarm(letter)
    KVFAudio:playSound("GLB_ZOM__success")
    for i, ds in ipairs({ 0.1, -0.2, 0.15, -0.1, 0.05 }) do letter:queueAction({ my = i % 2 == 1 and -1 or 1, ms = ds }, 0.15) end
    letter:queueAction({ alpha = 0 }, 1.5)
    letter:startActionSequence(0, function() self:onGameCompleted() end)
  end

  function zoom:onGameCompleted(closingTime)
    self:hideAnim("anim_rod")
    self:hideAnim("anim_water")
    self.items.twine:doAction({ alpha = 0 }, 0.3)
    self.items.rod:doAction({ alpha = 0 }, 0.3)
    super_completed(self, closingTime)
  end

  return zoom
end
