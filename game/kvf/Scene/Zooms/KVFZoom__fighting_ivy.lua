-- The ivy that fights back: the bug jar's bugs eat it away.
KVFZoom__fighting_ivy = {}

local PARTICLES = { "magic_smoke", "magic_fire", "magic_bugs" }

function KVFZoom__fighting_ivy:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init
  zoom.firstRunMessages = { { "activate_HST", { id = "open_HOS" } } }

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__fighting_ivy>")
    self:createAnimation("anim_ivy", false)
    self:createItem("ivy")
  end

  function zoom:armStep()
    self:showOnly("ivy")
    self:arm(self.items.ivy, self.onIvyClick)
  end

  function zoom:onIvyClick() self:checkItem("CPN_INV__bug jar", self.releaseBugs) end

  function zoom:releaseBugs()
    self:complete()
    KVFMessages:sendMessage("CPN_hide_info", self, nil, true)
    KVFAudio:playSound("GLB_GLB__itemTOinv")
    self:showAnim("anim_ivy")
    self:playAnim("anim_ivy")
    self:after(2.7, function()
      for _, name in ipairs(PARTICLES) do self:runParticles(self.id .. "__" .. name, 560, 150, 7, true) end
      KVFAudio:playSound("GLB_ZOM__odbluszczacz", true)
      KVFAudio:playSound("GLB_ZOM__rustle", true)
      self:after(7, function()
        KVFAudio:stopSound("GLB_ZOM__odbluszczacz")
        KVFAudio:stopSound("GLB_ZOM__rustle")
      end)
    end)
    self.items.ivy:doAction({ alpha = 0 }, 8, 2, "SOFT_EASE_IN", true, function()
      self:hideAnim("anim_ivy", 0.5)
      self:performWithDelay(3, self.onGameCompleted)
    end)
  end

  return zoom
end
