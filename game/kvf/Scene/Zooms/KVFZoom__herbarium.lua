-- The locked herbarium: the hammer breaks the glass, the book gives the recipe.
KVFZoom__herbarium = {}

function KVFZoom__herbarium:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init
  zoom.firstRunMessages = { { "activate_CAT", { id = "CAT2" } } }
  zoom.successSound = false

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__herbarium>")
    self:createItem("phaseA")
    self:createItem("phaseB")
    self:createAnimation("anim_hammer", false, false)
  end

  function zoom:armStep(step)
    if step == 0 then
      self:showOnly()
      self:armBackground(self.onHammerUse)
    else
      self:showOnly("phaseA", "phaseB")
      self:arm(self.items.phaseB, self.onBookClick)
    end
  end

  function zoom:onHammerUse() self:checkItem("CPN_INV__hammer", self.breakGlass) end

  -- The glass breaks 5 s into the hammer's animation; its end shows step 1.
  function zoom:breakGlass()
    self:commitStep(1)
    KVFMessages:sendMessage("FGD_show_item", self, { id = "hole" }, true)
    self:disarmBackground()
    local done = self:joined(2, function() self:setStep(1) end)
    self:showAnim("anim_hammer")
    self:playAnim("anim_hammer", false, done)
    self:performWithDelay(5, function()
      self:showOnly("phaseA", "phaseB")
      KVFAudio:playSound("GLB_ZOM__glass")
      done()
    end)
  end

  function zoom:onBookClick()
    local book = self.items.phaseB
    self:lockClick()
    self:complete()
    self:disarm(book)
    KVFAudio:playSound("GLB_GLB__matchingItem")
    self:after(1, function() KVFAudio:playSound("GLB_ZOM__success") end)
    book:doAction({ alpha = 1 }, 0.5)
    local result = self:createItem("result")
    result:setLoc(book:getLoc())
    result:doAction({ alpha = 1 }, 0.75, 0, "SOFT_SMOOTH", true, function()
      self:pulse(result, function()
        result:doAction({ alpha = 0 }, 0.75, 1, "SOFT_SMOOTH", true, function()
          self:destroyItem("result")
          self:performWithDelay(0.5, self.onGameCompleted, 0.5)
        end)
      end, { 0.1, 0.2, 0.2, 0.1 })
    end)
  end

  return zoom
end
