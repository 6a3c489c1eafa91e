-- The toy harlequin: under its cover it swings its arms at each poke; with
-- both arms straight down it falls apart and lets the matches go.
KVFZoom__harlequin = {}

local LEFT_ANGLES = { 15, 50, 90 }
local RIGHT_ANGLES = { 15, 40, 90 }
local FALL_CLIP = { x = 370, y = 146, w = 288, h = 286 }

function KVFZoom__harlequin:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init
  zoom.successSound = false

  -- A hand hangs on its arm pivot: placed in the pivot's own space.
  local function attach(hand, pivot)
    local hx, hy = hand:getLoc()
    local px, py = pivot:getLoc()
    local w, h = pivot:getSize()
    hand:setParent(pivot)
    hand:setLoc(hx - px + w / 2, hy - py + h / 2)
  end

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__harlequin>")
    self:createItem("matches")
    self:createItem("body")
    for _, side in ipairs({ "L", "R" }) do
      self:createItem("ap" .. side)
      attach(self:createItem("hand" .. side), self.items["ap" .. side])
    end
    self:createItem("cover")
  end

  function zoom:armStep(step)
    if step == 2 then
      self:showOnly("matches")
      return self:arm(self.items.matches, self.onMatchesClick)
    end
    self:showOnly("body", "apL", "apR", "handL", "handR", step == 0 and "cover" or nil)
    if step == 0 then
      self:arm(self.items.cover, self.onCoverClick)
    else
      self:arm(self.items.body, self.onBodyClick)
    end
  end

  function zoom:onCoverClick()
    self:lockClick()
    self:commitStep(1)
    self:disarm(self.items.cover)
    KVFAudio:playSound("GLB_ZOM__opening")
    KVFMessages:sendMessage("FGD_hide_item", self, { id = "cover", time = 0.7 }, true)
    self.items.cover:doAction({ alpha = 0 }, 0.75, 0, "SOFT_SMOOTH", true, function() self:setStep(1) end)
  end

  function zoom:onBodyClick()
    self:lockClick()
    KVFAudio:playSound("GLB_ZOM__key")
    local left = LEFT_ANGLES[math.random(#LEFT_ANGLES)]
    local right = 360 - RIGHT_ANGLES[math.random(#RIGHT_ANGLES)]
    -- The click that sets both arms right reaches the next step at once:
    -- the arms' turn and the fall only show it.
    local falls = math.abs(left - 90) <= 5 and math.abs(right - 270) <= 5
    if falls then
      self:commitStep(2)
      self:disarm(self.items.body)
    end
    self.items.apL:doAction({ r = left }, 0.5)
    self.items.apR:doAction({ r = right }, 0.6, 0, "SOFT_SMOOTH", true, function()
      if falls then return self:fall() end
      self:unlockClick()
    end)
  end

  -- The arms shake, then body and arms drop out of the clipped box.
  function zoom:fall()
    self.items.matches:setAlpha(1)
    KVFAudio:playSound("GLB_GLB__itemTOinv")
    local clip = KAMOScissorRect.new()
    clip:setRect(0, 0, FALL_CLIP.w, FALL_CLIP.h)
    clip:setLoc(FALL_CLIP.x, FALL_CLIP.y, 0)
    for side, sign in pairs({ L = 1, R = -1 }) do
      local arm = self.items["ap" .. side]
      for _, turn in ipairs({ 15, -15, 20, -20, 25, -25 }) do arm:queueAction({ mr = sign * turn }, 0.1) end
      arm:queueAction({ mr = sign * 40 }, 0.15)
      arm:startActionSequence(0)
    end
    for _, name in ipairs({ "body", "apL", "apR", "handL", "handR" }) do self.items[name]:setScissorRect(clip) end
    self:performWithDelay(0.8, function()
      for _, name in ipairs({ "body", "apL", "apR" }) do self.items[name]:doAction({ my = 500 }, 1, 0, "SOFT_EASE_OUT") end
      self:performWithDelay(1, function()
        for _, name in ipairs({ "body", "apL", "apR", "handL", "handR" }) do
          self.items[name]:setScissorRect(self.mask)
          self.items[name]:setAlpha(0)
        end
        self:setStep(2)
      end)
    end)
  end

  function zoom:onMatchesClick()
    local matches = self.items.matches
    self:lockClick()
    self:complete()
    self:disarm(matches)
    KVFAudio:playSound("GLB_CSR__click")
    matches:doAction({ x = 512, y = 300, r = 360, s = 1 }, 0.25, 0, "SOFT_SMOOTH", true, function()
      KVFAudio:playSound("GLB_ZOM__success")
      self:pulseAway(matches, 0.75, 0.5, 0.5)
    end)
  end

  return zoom
end
