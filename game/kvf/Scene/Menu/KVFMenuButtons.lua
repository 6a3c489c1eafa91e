-- The menu's buttons: Play, or Return once play has started, Options,
-- Credits and Exit.
KVFMenuButtons = {}

KVFMenuButtons.labels = { "Play", "Return", "Options", "Credits", "Exit" }

function KVFMenuButtons:new()
  local layout = KVFLayout:new()
  local super_init, super_onExit = layout.init, layout.onExit
  layout.buttons = {}

  function layout:init(sceneID, priority, cfg)
    super_init(self, sceneID .. "_Buttons", priority, cfg)
    self.layer = self:addHiddenLayer("_buttons")
    for _, label in ipairs(KVFMenuButtons.labels) do
      local images, x, y = {}, 0, 0
      for _, record in ipairs(cfg.images) do
        local name, state = string.match(record.id, "^(.-)__(m%a+)$")
        if name == label then
          images[state] = KVFAssets:getImage("MNU_BTN__" .. record.id)
          x, y = record.x, record.y
        end
      end
      local button = KVFButton.new()
      button:init(label, images.mOut, images.mOver, images.mClick, x, y)
      button:setPixelPerfect(true)
      self.layer:insertChild(button)
      self.buttons[label] = button
    end
    self:updateButtons()
  end

  function layout:updateButtons()
    local playing = KVFDirector.isPlaying
    self.buttons.Play:setVisible(not playing)
    self.buttons.Return:setVisible(playing)
  end

  function layout:onEnter()
    self:updateButtons()
    self.layer:show()
    self.layer:setActive(true)
    self.layer:enableMouse(true)
    for _, button in pairs(self.buttons) do
      button:enable()
      button:addEventListener("mClick", self, self.onClick)
      button:addEventListener("mOver", self, self.onOver)
    end
  end

  function layout:onExit()
    for _, button in pairs(self.buttons) do
      button:disable()
      button:removeEventListener("mClick", self)
      button:removeEventListener("mOver", self)
    end
    self.layer:enableMouse(false)
    super_onExit(self)
  end

  function layout:onOver(event)
    KVFAudio:playSound("GLB_GLB__menuOver")
    for _, button in pairs(self.buttons) do
      if button ~= event.target then button:onOut() end
    end
  end

  function layout:onClick(event)
    KVFAudio:playSound("GLB_CSR__click")
    local label = event.target.id
    if label == "Play" then
      KVFDirector:playGame()
    elseif label == "Return" then
      KVFDirector:returnToGame()
    elseif label == "Options" then
      KVFDirector.sceneMenu:showOptions()
    elseif label == "Credits" then
      KVFDirector.sceneMenu:showCredits()
    else
      KVFDirector:exitGame()
    end
  end

  return layout
end
