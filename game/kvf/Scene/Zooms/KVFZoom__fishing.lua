-- The cave pool: the fishing rod set up, the hook tied on, then sunk by
-- seven pulls until the ripples close over it.
KVFZoom__fishing = {}

local HOOK_REST = { 540, 315 }
local SUNK_Y = 580
-- A pull: eight moves down by PULL_STEP, swaying by PULL_X; it sinks the
-- hook by their sum.
local PULL_X = { 3, -3, -3, 3, 2, -2, -2, 2 }
local PULL_STEP = 5
local PULL_DEPTH = #PULL_X * PULL_STEP

function KVFZoom__fishing:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__fishing>")
    self:createAnimation("anim_water", false)
    for _, name in ipairs({ "twine", "rod", "rodHST", "twineHST" }) do self:createItem(name) end
    self:createItem("hook")
    local ripples = self:createItem("ripples")
    ripples:setBlendMode(KAMOProp.GL_SRC_ALPHA, KAMOProp.GL_ONE)
  end

  function zoom:armStep(step)
    local hook = self.items.hook
    if step == 0 then
      self:showOnly()
      return self:arm(self.items.rodHST, self.onRodUse)
    end
    self:showOnly("twine", "rod", step == 2 and "hook" or nil)
    self:showAnim("anim_water")
    if step == 1 then
      self:arm(self.items.rodHST, self.onRodWrong)
      self:arm(self.items.twineHST, self.onHookUse)
    else
      hook:setLoc(HOOK_REST[1], HOOK_REST[2])
      hook:setScl(0.6, 0.6)
      self:arm(self.items.rodHST, self.onRodPull)
    end
  end

  function zoom:onRodUse() self:checkItem("CPN_INV__fishing rod", self.setRod) end

  function zoom:setRod()
    self:commitStep(1)
    KVFMessages:sendMessage("FGD_show_item", self, { id = "rod" }, true)
    KVFAudio:playSound("GLB_GLB__itemTOinv")
    self:showAnim("anim_water", 1.5)
    self.items.twine:doAction({ alpha = 1 }, 1.5)
    self.items.rod:doAction({ alpha = 1 }, 1.5)
    self:performWithDelay(1.6, function()
      KVFMessages:sendMessage("CPN_show_info", self, self.id .. "__info2", true)
      self:setStep(1)
    end)
  end

  function zoom:onRodWrong() KVFAudio:playSound("GLB_GLB__wrongItem") end

  function zoom:onHookUse() self:checkItem("CPN_INV__fishhook", self.tieHook) end

  function zoom:tieHook()
    self:commitStep(2)
    local hook = self.items.hook
    local record = self:getElementConfig("hook")
    hook:setLoc(record.x, record.y)
    hook:setScl(1, 1)
    hook:queueAction({ alpha = 1 }, 1)
    hook:queueAction({ x = HOOK_REST[1], y = HOOK_REST[2], s = 0.6 }, 0.75, "SHARP_EASE_OUT")
    for i, dx in ipairs({ 20, 15, 10, 5 }) do
      local dy = -({ 5, 4, 3, 2 })[i]
      hook:queueAction({ mx = dx, my = dy }, 0.2)
      hook:queueAction({ mx = -dx, my = -dy }, 0.2)
    end
    hook:queueAction({ mx = 1 }, 0.1)
    hook:queueAction({ mx = -1 }, 0.1)
    hook:startActionSequence(0, function() self:setStep(2) end)
  end

  function zoom:onRodPull()
    local hook = self.items.hook
    local sunk = hook:getY() + PULL_DEPTH > SUNK_Y
    self:lockClick()
    if sunk then self:complete() end
    KVFAudio:playSound("GLB_ZOM__fishing")
    self:playAnim("anim_water")
    for i, dx in ipairs(PULL_X) do
      hook:queueAction({ mx = dx, my = PULL_STEP }, 0.15, i % 2 == 1 and "EASE_IN" or "EASE_OUT")
    end
    for i = 1, 4 do hook:queueAction({ mx = i % 2 == 1 and 1 or -1 }, 0.1) end
    hook:startActionSequence(0, function()
      if not sunk then return self:unlockClick() end
      self:disarmAll()
      self:ripple()
    end)
  end

  function zoom:ripple()
    local ripples, hook = self.items.ripples, self.items.hook
    ripples:setLoc(hook:getLoc())
    ripples:setScl(0.01, 0.01)
    ripples:setAlpha(0.5)
    hook:doAction({ alpha = 0 }, 1)
    ripples:doAction({ s = 3, alpha = 0 }, 6, 0, "SOFT_SMOOTH", true, function() self:onGameCompleted(0.5) end)
  end

  return zoom
end
