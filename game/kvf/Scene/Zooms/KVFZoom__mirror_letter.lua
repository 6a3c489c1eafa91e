-- Gaya's mirror reads the blank letter: her figure appears behind the glass.
KVFZoom__mirror_letter = {}

function KVFZoom__mirror_letter:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__mirror_letter>")
    self:createAnimation("anim_letter", false, false)
    self:createItem("Gaya")
  end

  function zoom:armStep()
    self:showOnly()
    self:armBackground(self.onLetterUse)
  end

  function zoom:onLetterUse() self:checkItem("CPN_INV__letter", self.readLetter) end

  function zoom:readLetter()
    self:complete()
    self:disarmBackground()
    KVFAudio:playSound("GLB_GLB__matchingItem")
    KVFAudio:playSound("GLB_ZOM__rustle")
    self:playAnim("anim_letter", false, self.showGaya)
  end

  function zoom:showGaya()
    local gaya = self.items.Gaya
    self:after(1.3, function() KVFAudio:playSound("GLB_ZOM__GayaMirror") end)
    gaya:doAction({ alpha = 1 }, 1.5, 1, "SOFT_SMOOTH", true, function()
      gaya:doAction({ alpha = 0 }, 1.5, 2, "SOFT_SMOOTH", true, function()
        self:performWithDelay(1.5, self.onGameCompleted)
      end)
    end)
  end

  return zoom
end
