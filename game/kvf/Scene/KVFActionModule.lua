-- Tweened actions for a sprite, button, text box or layer: doAction builds
-- one engine action from a table of attribute goals, queueAction and
-- startActionSequence run prepared actions one after the other.
KVFActionModule = {}

local function easeOf(name)
  return AnimEaseTypes[name or "SOFT_SMOOTH"]
end

-- The child actions for a table of goals; nil children (a zero duration
-- sets the value at once) are left out.
local function buildChildren(host, attrs, duration, ease)
  local children = {}
  local function add(action)
    if action then children[#children + 1] = action end
  end
  local x0, y0 = host:getLoc()
  if attrs.x or attrs.y then add(host:seekLoc(attrs.x or x0, attrs.y or y0, duration, ease)) end
  if attrs.mx or attrs.my then add(host:moveLoc(attrs.mx or 0, attrs.my or 0, duration, ease)) end
  if attrs.sx or attrs.sy then add(host:moveScl(attrs.sx or 0, attrs.sy or 0, duration, ease)) end
  if attrs.s then add(host:seekScl(attrs.s, attrs.s, duration, ease)) end
  if attrs.ms then add(host:moveScl(attrs.ms, attrs.ms, duration, ease)) end
  if attrs.px or attrs.py then
    local px, py = host:getPiv()
    add(host:seekPiv(attrs.px or px, attrs.py or py, duration, ease))
  end
  if attrs.r then add(host:seekRot(attrs.r, duration, ease)) end
  if attrs.mr then add(host:moveRot(attrs.mr, duration, ease)) end
  local r, g, b, a = host:getAttr(KAMOColor.ATTR_R_COL), host:getAttr(KAMOColor.ATTR_G_COL),
    host:getAttr(KAMOColor.ATTR_B_COL), host:getAttr(KAMOColor.ATTR_A_COL)
  if attrs.red or attrs.green or attrs.blue then
    add(host:seekColor(attrs.red or r, attrs.green or g, attrs.blue or b, math.min(a, 1), duration, ease))
  end
  if attrs.mvRed or attrs.mvGreen or attrs.mvBlue then
    add(host:moveColor(attrs.mvRed or 0, attrs.mvGreen or 0, attrs.mvBlue or 0, 0, duration, ease))
  end
  if attrs.alpha then
    local alpha = math.clamp(0, attrs.alpha, 1)
    add(host:seekColor(alpha, alpha, alpha, alpha, duration, ease))
  end
  if attrs.mvAlpha then
    local d = attrs.mvAlpha
    add(host:moveColor(d, d, d, d, duration, ease))
  end
  return children
end

-- Stops the host's running action and returns its finish callback, to be
-- run by the caller (nil when quiet or when it has none).
local function stopRunning(module, quiet)
  local running = module.actionsRoot
  module.actionsRoot = nil
  if module.actionTimer then
    module.actionTimer:stop()
    module.actionTimer = nil
  end
  if not running then return nil end
  if quiet then running:setListener(KAMOAction.EVENT_STOP, nil) end
  -- The stop event hands the callback over instead of calling it.
  module.stoppedFinishes = {}
  running:stop()
  running:clear()
  local finish = module.stoppedFinishes[1]
  module.stoppedFinishes = nil
  return finish
end

-- While a stopped action's finish callback runs, what it starts on its own
-- host gives way to whatever newer runs there.
local function superseded(module)
  return module.finishingStopped > 0
    and (module.actionsRoot or module.actionTimer or module.actionSeqCo or module.seqTimer) ~= nil
end

local function runStoppedFinish(module, finish)
  module.finishingStopped = module.finishingStopped + 1
  finish()
  module.finishingStopped = module.finishingStopped - 1
end

-- A stopped action's finish callback never runs inside the game code that
-- stopped it, which may be walking a list the callback changes: it runs
-- once the engine's callback into the game now running (input, timer,
-- finished action, message, the step's update) has returned. With none
-- running (a script driving the host itself) it runs at once, and doAction
-- runs it before its own action starts.
local function finishStopped(module, finish)
  if not finish then return end
  if not kvfAfterCallback(function() runStoppedFinish(module, finish) end) then runStoppedFinish(module, finish) end
end

-- onFinish(host, ...) as the engine calls the game back, ready to be run
-- (nil without onFinish).
local function finishCall(host, onFinish, ...)
  if not onFinish then return nil end
  local args = { n = select("#", ...), ... }
  return function() kvfCall(onFinish, host, unpack(args, 1, args.n)) end
end

function KVFActionModule:new()
  local module = {
    id = nil,
    actionHost = nil,
    actionsRoot = nil,
    actionSequence = nil,
    actionSeqCo = nil,
    actionTimer = nil,
    seqTimer = nil,
    -- How many finish callbacks of stopped actions run now (nested).
    finishingStopped = 0,
    stoppedFinishes = nil,
  }

  function module:init(host)
    self.actionHost = host
    self.id = tostring(host.id) .. "_ActionModule"

    function host:doAction(attrs, duration, delay, easing, autostart, onFinish, ...)
      local actions = self.actions
      delay = delay or 0
      if autostart == nil then autostart = true end
      local dropped = superseded(actions)
      local finish = not dropped and stopRunning(actions, false) or nil
      local action = KAMOAction.new()
      for _, child in ipairs(buildChildren(self, attrs, duration, easeOf(easing))) do action:addChild(child) end
      local callOnFinish = finishCall(self, onFinish, ...)
      -- A fade of the colour channels (to black and back) ends at the colour
      -- it sought, whatever the alpha.
      local seeksColour = attrs.red or attrs.green or attrs.blue or attrs.mvRed or attrs.mvGreen or attrs.mvBlue
      if callOnFinish then
        action:setListener(KAMOAction.EVENT_STOP, function()
          -- A finish callback that starts the host's next action finds this one gone.
          if actions.actionsRoot == action then actions.actionsRoot = nil end
          -- Stopped by a newer action, the host stays where it stands, which
          -- is where the newer one starts from (a fade to black at alpha 1
          -- would otherwise jump to full colour).
          if actions.stoppedFinishes then
            actions.stoppedFinishes[#actions.stoppedFinishes + 1] = callOnFinish
            return
          end
          local alpha = self:getAttr(KAMOColor.ATTR_A_COL)
          if not seeksColour and (alpha == 0 or alpha == 1) then
            self:setBlendMode(KAMOProp.BLEND_NORMAL)
            self:setColor(alpha, alpha, alpha, alpha)
          end
          callOnFinish()
        end)
      end
      -- Started from a stopped action's finish callback while a newer action
      -- runs: the newer one holds, and this one is stopped before it starts
      -- (its own callback still comes, so what waits for it goes on).
      if dropped then
        if autostart then finishStopped(actions, callOnFinish) end
        return action
      end
      if autostart then actions.actionsRoot = action end
      finishStopped(actions, finish)
      -- A callback run just now may have stopped or replaced it.
      if not autostart or actions.actionsRoot ~= action then return action end
      if delay > 0 then
        local timer
        timer = kvfTimer(delay, false, function()
          timer:stop()
          if actions.actionTimer == timer then actions.actionTimer = nil end
          if actions.actionsRoot == action then action:start() end
        end)
        actions.actionTimer = timer
        timer:start()
      else
        action:start()
      end
      return action
    end

    function host:queueAction(attrs, duration, easing)
      local actions = self.actions
      local action = self:doAction(attrs, duration, 0, easing, false)
      if superseded(actions) then return action end
      actions.actionSequence = actions.actionSequence or {}
      actions.actionSequence[#actions.actionSequence + 1] = action
      return action
    end

    function host:startActionSequence(delay, onFinish, ...)
      local actions = self.actions
      local callOnFinish = finishCall(self, onFinish, ...)
      if superseded(actions) then
        -- As doAction's: the newer action holds; the callback still comes.
        finishStopped(actions, callOnFinish)
        return
      end
      local sequence = actions.actionSequence
      if not sequence then return end
      local finish = stopRunning(actions, false)
      local function run()
        actions.seqTimer = nil
        local co = KAMOCoroutine.new()
        actions.actionSeqCo = co
        co:run(function()
          for _, action in ipairs(sequence) do
            action:start()
            while action:isBusy() do coroutine.yield() end
            action:detach()
            action:stop()
            action:clear()
          end
          if actions.actionSequence == sequence then actions.actionSequence = nil end
          actions.actionSeqCo = nil
          if callOnFinish then callOnFinish() end
        end)
      end
      if delay and delay > 0 then
        actions.seqTimer = performWithDelayTmp(self, delay, run)
      else
        run()
      end
      finishStopped(actions, finish)
    end

    function host:clearActionSequence()
      local actions = self.actions
      if actions.seqTimer then
        actions.seqTimer:stop()
        actions.seqTimer = nil
      end
      if actions.actionSeqCo then
        actions.actionSeqCo:stop()
        actions.actionSeqCo = nil
      end
      for _, action in ipairs(actions.actionSequence or {}) do
        action:detach()
        action:stop()
        action:clear()
      end
      actions.actionSequence = nil
    end

    -- Whether the finish callback running now is that of an action a newer
    -- one stopped before it reached its goals (or that gave way to a newer
    -- one unstarted): such a callback still tells what waits for it, but
    -- leaves the host as the newer action makes it.
    function host:wasActionStopped() return self.actions.finishingStopped > 0 end

    -- The sequence is cleared and the running action stopped without its
    -- finish callback.
    function host:stopAllActions()
      self:clearActionSequence()
      stopRunning(self.actions, true)
    end
  end

  return module
end
