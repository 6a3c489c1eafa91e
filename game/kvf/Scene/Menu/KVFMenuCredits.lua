-- The credits page, and the page the options build on: a picture in a frame
-- with a close button, opened over the menu's curtain.
KVFMenuCredits = {}

KVFMenuCredits.time = 0.6
KVFMenuCredits.aTime = 0.3

-- A page layout named "MNU_" + name showing the menu's picture of that name.
function KVFMenuCredits.newPage(name)
  local page = KVFLayout:new()
  local super_init = page.init
  page.isOpened = false
  page.pageName = name

  function page:init(sceneID, priority, actors)
    super_init(self, sceneID .. "_" .. name, priority, actors)
    self.layer = KVFSceneLayer.new()
    self.layer:init(self.id .. "_layer")
    self:addLayer(self.layer, nil, false, true, false)
    self.layer:setConsumesEvent(true)
    local picture = KVFSprite.new()
    picture:init("picture", KVFAssets:getImage("MNU_BGD__Background_" .. string.lower(name)), 512, 372)
    self.layer:insertChild(picture)
    local frame = KVFSprite.new()
    frame:init("frame", KVFAssets:getImage("MNG_ZAZ__frame"), 512, 384)
    self.layer:insertChild(frame)
    local close
    for _, record in ipairs(actors.BTN.images) do
      if record.id == "Close__mOut" then close = record end
    end
    self.closeButton = KVFFactory:createButton("Close", "MNU_BTN__Close__mOut", "MNU_BTN__Close__mOver",
      "MNU_BTN__Close__mClick", close.x, close.y, true)
    self.closeButton:setConsumesEvent(true)
    self.layer:insertChild(self.closeButton)
  end

  -- The page's one pending step of opening or closing.
  local function stopStep(self)
    if self.step then self.step:stop() end
    self.step = nil
  end

  local function after(self, callback)
    self.step = performWithDelayTmp(self, KVFMenuCredits.aTime, function()
      self.step = nil
      callback(self)
    end)
  end

  -- Opened again while it closes, the page cuts the close short: while it
  -- still fades it turns back from where it stands, the curtain still up.
  function page:open()
    if self.isOpened and not self.isClosing then return end
    local turnsBack = self.isClosing and self.layer:getVisible()
    stopStep(self)
    self.isClosing = false
    KVFDirector:enablePointerLock(true)
    KVFMessages:sendMessage("show_curtain", self, { alpha = 0.95, time = KVFMenuCredits.aTime }, true)
    KVFAudio:playSound("GLB_ZOM__opening")
    self.layer:enableMouse(true)
    self.closeButton:enable()
    self.closeButton:addEventListener("mClick", self, self.hide)
    if turnsBack then return self:appear() end
    after(self, self.appear)
  end

  function page:appear()
    self.isOpened = true
    KVFMessages:sendMessage("FGD_pause_anims", self, { pause = true }, true)
    -- Closed while it faded in, the page holds the pointer until it has closed.
    self.layer:fadeIn(KVFMenuCredits.aTime, "SOFT_EASE_OUT", self, function()
      if not self.layer:wasActionStopped() then KVFDirector:enablePointerLock(false) end
    end, true)
  end

  function page:onHide() end

  function page:hide()
    self:onHide()
    stopStep(self)
    self.isClosing = true
    KVFDirector:enablePointerLock(true)
    self.layer:enableMouse(false)
    self.closeButton:removeEventListener("mClick", self)
    self.closeButton:disable()
    KVFAudio:playSound("GLB_ZOM__closing")
    KVFMessages:sendMessage("csr_change_state", self, "", true)
    self.layer:fadeOut(KVFMenuCredits.aTime, "SOFT_EASE_IN", nil, nil, true)
    after(self, function()
      KVFMessages:sendMessage("hide_curtain", self, { time = KVFMenuCredits.aTime }, true)
      KVFMessages:sendMessage("FGD_pause_anims", self, { pause = false }, true)
      after(self, function()
        self.isOpened, self.isClosing = false, false
        KVFDirector:enablePointerLock(false)
      end)
    end)
  end

  return page
end

function KVFMenuCredits:new() return KVFMenuCredits.newPage("Credits") end
