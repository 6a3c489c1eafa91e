-- The story scroll the diary opens on: the screen darkens, the scroll
-- unrolls, and while it is open the engine draws this layer alone (the
-- diary then puts its pages over it).
KVFSceneLayer.extend("KVFScroll", function(interface, class, superInterface, superClass)
  function interface:init(id, priority, cfg)
    superInterface.init(self, id, priority)
    self.isBusy, self.isOpened = false, false
    self.curtain = KVFSprite.new()
    self.curtain:init(id .. "__Curtain", KVFAssets:getImage("POP_BGD__Curtain"), 512, 384)
    self.curtain:setPriority(1)
    self.curtain:setAlpha(0)
    self:insertChild(self.curtain)
    self.centre = KVFCpnBackground.picture(self, cfg, "CPN_SCR__", "scroll_centre", 2)
    self.centre:setVisible(false)
    local function anim(name)
      local record = KVFCpnBackground.recordOf(cfg, name) or { x = 512, y = 384 }
      local animID = KVFAnimations:createAnimation("CPN_SCR__" .. name, self, false, false, record.x, record.y)
      KVFAnimations:setAnimationPriority(animID, 3)
      return animID
    end
    self.animShow, self.animHide = anim("anim_scroll_show"), anim("anim_scroll_hide")
  end

  local function takeInput(self, on)
    self:enableMouse(on)
    self:setConsumesEvent(on)
    self:setActive(on)
  end

  -- Asked for while it closes, the scroll opens again once closed; while it
  -- opens, a hide asked for meanwhile no longer follows.
  function interface:show()
    if self.isBusy and self.isOpened then
      self.showAsked = true
      return
    end
    self.hideAsked = nil
    if self.isBusy or self.isOpened then return end
    self.isBusy = true
    takeInput(self, true)
    lockClick()
    self.curtain:doAction({ alpha = 1 }, 0.5, 0, "SOFT_EASE_OUT")
    performWithDelayTmp(self, 1, function()
      self.centre:setVisible(true)
      KVFAnimations:playAnimation(self.animShow, false, self, self.onShown)
    end)
  end

  -- The opened scroll is drawn alone, unless the diary has already put its
  -- pages over it (an opening that outlasts the diary's delay); a hide asked
  -- for while it was opening follows now.
  function interface:onShown()
    self.isOpened, self.isBusy = true, false
    local hideAsked, drawn = self.hideAsked, KVFDirector.renderTable
    self.hideAsked = nil
    if hideAsked == nil and not (drawn and drawn[1] == self) then KVFDirector:setRenderTable({ self }) end
    unlockClick()
    if hideAsked ~= nil then self:hide(hideAsked) end
  end

  local function closed(self)
    self.isBusy, self.isOpened = false, false
    takeInput(self, false)
    unlockClick()
    if self.showAsked then
      self.showAsked = nil
      self:show()
    end
  end

  -- fast (a scene left with the scroll open): everything hidden at once.
  function interface:hide(fast)
    if self.isBusy and not self.isOpened then
      self.hideAsked = fast == true
      return
    end
    if not self.isOpened then return end
    self.showAsked = nil
    -- Already closing, only a fast close has more to do.
    if self.isBusy and not fast then return end
    self.isBusy = true
    lockClick()
    KVFAudio:playSound("GLB_ZOM__opening")
    KVFAnimations:hideAnimation(self.animShow)
    if fast then
      self.centre:setVisible(false)
      self.curtain:stopAllActions()
      self.curtain:setAlpha(0)
      KVFAnimations:hideAnimation(self.animHide)
      return closed(self)
    end
    performWithDelayTmp(self, 1, function()
      self.centre:setVisible(false)
      self.curtain:doAction({ alpha = 0 }, 1, 1, "SOFT_EASE_IN")
      KVFAnimations:playAnimation(self.animHide, false, self, function()
        KVFAnimations:hideAnimation(self.animHide)
        closed(self)
      end)
    end)
  end

  function interface:destroy(releaseImages)
    if self.isDestroyed then return end
    KVFAnimations:removeAnimation(self.animShow)
    KVFAnimations:removeAnimation(self.animHide)
    superInterface.destroy(self, releaseImages)
  end
end)
