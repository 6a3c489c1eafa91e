-- The totem's head: coin eyes set in the sockets and turned upright; the
-- crock on its head tips over and gives the token.
KVFZoom__totem = {}

local EYES = { "eyeL", "eyeR" }

function KVFZoom__totem:new()
  local zoom = KVFZoomBase:new()
  local super_init = zoom.init
  zoom.successSound = false
  zoom.eyeAngles = {}

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__totem>")
    for _, name in ipairs({ "sockets", "eyeL", "eyeR", "token", "crock" }) do
      self:createItem(name):setPixelPerfect(true)
    end
    local crock = self.items.crock
    local x, y = crock:getLoc()
    local w, h = crock:getSize()
    crock:setPiv(w, h)
    crock:setLoc(x + w / 2, y + h / 2)
  end

  -- An eye fits when released strictly between -345 and 15 degrees.
  function zoom.fits(angle) return angle > -345 and angle < 15 end

  function zoom:armStep(step, opening)
    self.items.crock:setRot(step >= 3 and 20 or 0)
    if step == 0 then
      self:showOnly("sockets", "token", "crock")
      return self:arm(self.items.sockets, self.onSocketsClick)
    end
    self:showOnly("sockets", "token", "crock", "eyeL", "eyeR")
    if step == 1 then
      self.fitted = {}
      for _, name in ipairs(EYES) do
        local eye = self.items[name]
        if opening then self:turnEye(name, math.random(-720, 0)) end
        self:armDrag(eye, self.onEyeGrab, self.onEyeDrag, self.onEyeRelease)
      end
    elseif step == 2 then
      self:arm(self.items.crock, self.onCrockClick)
    else
      self:arm(self.items.token, self.onTokenClick)
    end
  end

  -- The eyes' angles are counted here: whole turns matter to the fit.
  function zoom:turnEye(name, angle)
    self.eyeAngles[name] = angle
    self.items[name]:setRot(angle)
  end

  function zoom:onSocketsClick() self:checkItem("CPN_INV__coin eyes", self.setEyes) end

  function zoom:setEyes()
    self:commitStep(1)
    KVFAudio:playSound("GLB_GLB__itemTOinv")
    self.eyeAngles = { eyeL = math.random(-720, 0), eyeR = math.random(0, 720) }
    self.items.eyeL:doAction({ alpha = 1, r = self.eyeAngles.eyeL }, 1.7)
    self.items.eyeR:doAction({ alpha = 1, r = self.eyeAngles.eyeR }, 1.8, 0, "SOFT_SMOOTH", true, function()
      self:setStep(1)
    end)
  end

  function zoom:onEyeGrab(event)
    self:startTurn(event.target, event.x, event.y)
    KVFAudio:playSound("GLB_CKG__mortar", true)
  end

  -- The eye follows the pointer's turn round its centre.
  function zoom:onEyeDrag(event)
    local turning = self.turning
    if not turning or turning.item ~= event.target then return end
    local name = turning.item.name
    self:turnEye(name, self.eyeAngles[name] + self:turnBy(event.x, event.y))
  end

  function zoom:onEyeRelease(event)
    local turning = self.turning
    if not turning or turning.item ~= event.target then return end
    self.turning = nil
    KVFAudio:stopSound("GLB_CKG__mortar")
    local eye = turning.item
    if not zoom.fits(self.eyeAngles[eye.name]) then return end
    self:disarm(eye)
    self.fitted[eye.name] = true
    KVFAudio:playSound("GLB_GLB__itemTOinv")
    for _, ds in ipairs({ 0.15, -0.3, 0.25, -0.1 }) do eye:queueAction({ ms = ds }, 0.15) end
    eye:startActionSequence(0)
    if not (self.fitted.eyeL and self.fitted.eyeR) then return end
    KVFAudio:playSound("GLB_ZOM__key")
    KVFMessages:sendMessage("CPN_show_info", self, self.id .. "__info2", true)
    self:setStep(2)
  end

  function zoom:onCrockClick()
    local crock = self.items.crock
    self:lockClick()
    self:commitStep(3)
    self:disarmAll()
    KVFAudio:playSound("GLB_ZOM__earthquake")
    local xMin, yMin, _, _, yMax = crock:getWorldBounds()
    self:runParticles(self.id .. "__head_smoke", xMin - 25, (yMin + yMax) / 2 - 35, 3)
    for i = 1, 20 do crock:queueAction({ mx = i % 2 == 1 and 1 or -1 }, 0.1, "FLAT") end
    crock:queueAction({ r = 20 }, 2, "SHARP_EASE_IN")
    crock:startActionSequence(0, function()
      KVFMessages:sendMessage("CPN_hide_info", self, nil, true)
      self:setStep(3)
    end)
  end

  function zoom:onTokenClick()
    self:lockClick()
    self:complete()
    self:disarmAll()
    KVFAudio:playSound("GLB_ZOM__success")
    self.items.token:doAction({ alpha = 0 }, 1)
    self:performWithDelay(1, self.onGameCompleted)
  end

  return zoom
end
