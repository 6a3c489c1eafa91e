-- The well's tap: lift the lid, turn the cock three times, take the bucket.
KVFZoom__tap = {}

function KVFZoom__tap:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init
  zoom.successSound = false
  zoom.turns = 0

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__tap>")
    for _, name in ipairs({ "tap", "turncock1", "turncock2", "hst_lid", "hst_bucket" }) do self:createItem(name) end
    self:createAnimation("anim_water", false, true)
    self:createAnimation("anim_waterMirror", false)
    self:createAnimation("anim_lid", false, false)
    self:createItem("overlay"):setPixelPerfect(true)
  end

  function zoom:armStep(step, opening)
    self:showOnly("tap", "turncock1", "overlay")
    self.turns = 0
    if step == 0 then
      self:showAnim("anim_lid")
      self:arm(self.items.hst_lid, self.onLidClick)
    elseif step == 1 then
      self:arm(self.items.turncock1, self.onTurncockClick)
    else
      if opening then
        self:showAnim("anim_waterMirror")
        self:playAnim("anim_waterMirror")
      end
      self:arm(self.items.hst_bucket, self.onBucketClick)
    end
  end

  function zoom:onLidClick()
    self:lockClick()
    self:commitStep(1)
    self:disarm(self.items.hst_lid)
    KVFAudio:playSound("GLB_ZOM__lid")
    KVFMessages:sendMessage("FGD_hide_item", self, { id = "lid" }, true)
    self:playAnim("anim_lid", false, function() self:setStep(1) end)
  end

  function zoom:onTurncockClick()
    local cock = self.items.turncock2
    KVFAudio:playSound("GLB_ZOM__wheel")
    cock:doAction({ alpha = 1 - cock:getAlpha() }, 0.5)
    self.turns = self.turns + 1
    if self.turns < 3 then return end
    self:lockClick()
    self:commitStep(2)
    self:disarm(self.items.turncock1)
    KVFAudio:playSound("GLB_ZOM__water", true)
    self:playAnim("anim_water", true)
    self:playAnim("anim_waterMirror", false, self.onMirrorEnd)
  end

  function zoom:onMirrorEnd()
    self:hideAnim("anim_water", 0.5)
    self:performWithDelay(1, function()
      KVFAudio:stopSound("GLB_ZOM__water")
      self:setStep(2)
    end)
  end

  function zoom:onBucketClick()
    self:lockClick()
    self:complete()
    self:disarm(self.items.hst_bucket)
    KVFAudio:playSound("GLB_ZOM__success")
    KVFMessages:sendMessage("FGD_hide_item", self, { id = "bucket" }, true)
    self:performWithDelay(0.5, self.onGameCompleted, 0.5)
  end

  return zoom
end
