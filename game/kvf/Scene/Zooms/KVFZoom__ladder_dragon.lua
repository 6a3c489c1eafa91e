-- The little dragon holds the ladder: the dragon charmer sends it away in a
-- puff of magic, then the ladder can be taken.
KVFZoom__ladder_dragon = {}

local PARTICLES = { "magic_smoke", "magic_fire", "magic_dragons" }

function KVFZoom__ladder_dragon:new()
  local zoom = KVFZoomBase:new()
  local super_init, super_open, super_hide = zoom.init, zoom.open, zoom.hide
  zoom.dummyClick = true
  zoom.firstRunMessages = { { "activate_HST", { id = "open_COL__1" } }, { "hide_TUT_bubble" } }

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__ladder_dragon>")
    self:createItem("ladder")
    self:createItem("dragon_shadow")
    self:createItem("dragon")
  end

  function zoom:open(duration)
    if self.isOpened then return end
    if not self.firstRun and self:tutorialPhase("collector") then self:bubble("Dragon_B", 0.5) end
    super_open(self, duration)
  end

  function zoom:hide(closingTime)
    if self.isOpened and self.savePhase == 0 and self:tutorialRuns()
      and not self:tutorialPhase("collOpen") then
      self:bubble("Collector_A", 0.35)
    end
    super_hide(self, closingTime)
  end

  function zoom:armStep(step)
    self.showInfoFromCfg = step == 0
    if step == 0 then
      self:showOnly("ladder", "dragon_shadow", "dragon")
      self:arm(self.items.dragon, self.onDragonClick)
    else
      self:showOnly("ladder")
      self:arm(self.items.ladder, self.onLadderClick)
    end
  end

  function zoom:onDragonClick() self:checkItem("CPN_INV__dragon charmer", self.charmDragon) end

  function zoom:charmDragon()
    self:commitStep(1)
    self:disarm(self.items.dragon)
    KVFMessages:sendMessage("CPN_hide_info", self, nil, true)
    if self:tutorialRuns() then Tutorial.phases.collector = false end
    self.items.dragon_shadow:doAction({ alpha = 0 }, 1)
    KVFAudio:playSound("GLB_GLB__dragon", true)
    KVFMessages:sendMessage("FGD_hide_item", self, { id = "dragon", remove = true, time = 0 }, true)
    local dragon = self.items.dragon
    dragon:doAction({ s = 2, x = 512 }, 0.28, 0, "SOFT_EASE_IN", true, function()
      dragon:doAction({ s = 0, alpha = 0, mx = 60, my = 20 }, 0.32, 0, "SOFT_EASE_OUT")
    end)
    for _, name in ipairs(PARTICLES) do self:runParticles(self.id .. "__" .. name, 690, 330, 5, true) end
    self:performWithDelay(4, self.afterMagic)
  end

  -- The dragon is gone: the view goes dark and comes back with the ladder.
  function zoom:afterMagic()
    self:destroyItem("dragon")
    KVFAudio:stopSound("GLB_GLB__dragon")
    self.lGame:doAction({ red = 0, green = 0, blue = 0 }, 1)
    self:performWithDelay(1.1, function()
      self.lGame:doAction({ red = 1, green = 1, blue = 1 }, 1, 0, "SOFT_SMOOTH", true, function()
        self:bubble("Dragon_D", 0.35)
        self:setStep(1)
      end)
    end)
  end

  function zoom:onLadderClick()
    local ladder = self.items.ladder
    self:lockClick()
    self:disarm(ladder)
    KVFAudio:playSound("GLB_CSR__click")
    KVFMessages:sendMessage("FGD_hide_item", self, { id = "ladder" }, true)
    KVFMessages:sendMessage("hide_TUT_bubble", self, nil, true)
    self:pulseAway(ladder, 1, 0)
  end

  return zoom
end
