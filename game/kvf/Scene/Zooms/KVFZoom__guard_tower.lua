-- The guard's money box: the pouch's coins buy the chain off the tower.
KVFZoom__guard_tower = {}

function KVFZoom__guard_tower:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__guard_tower>")
    self:createItem("box")
    self:createAnimation("anim_coins", true, true)
  end

  function zoom:armStep()
    self:showOnly("box")
    self:arm(self.items.box, self.onBoxClick)
  end

  function zoom:onBoxClick() self:checkItem("CPN_INV__pouch", self.payCoins) end

  -- The coins fall with the animation; the chain is heard going at 7.5 s
  -- (it left the scene behind with the coins). Both are over before the
  -- completion.
  function zoom:payCoins()
    self:complete()
    KVFMessages:sendMessage("FGD_hide_item", self, { id = "chain", remove = true, time = 0 }, true)
    self:disarm(self.items.box)
    local done = self:joined(2, self.onGameCompleted)
    self:playAnim("anim_coins", false, function() self:after(2, done) end)
    for _, t in ipairs({ 3.15, 5.15, 7.15 }) do self:after(t, function() KVFAudio:playSound("GLB_MNG__coin") end) end
    self:performWithDelay(7.5, function()
      KVFAudio:playSound("GLB_ZOM__chain")
      done()
    end)
  end

  return zoom
end
