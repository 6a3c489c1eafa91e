-- The options page: full screen and aspect-ratio check boxes, and the music
-- and effects sliders, whose knob's x is 474 + 280 × volume.
KVFMenuOptions = {}

KVFMenuOptions.sliderLeft = 474
KVFMenuOptions.sliderWidth = 280
KVFMenuOptions.sliders = { { id = "Music", y = 415 }, { id = "Effects", y = 489 } }

-- The volume a knob at x stands for: two places, below 0.05 is silence.
function KVFMenuOptions.volumeAt(x)
  local volume = roundNP((x - KVFMenuOptions.sliderLeft) / KVFMenuOptions.sliderWidth, 2)
  return volume < 0.05 and 0 or volume
end

function KVFMenuOptions:new()
  local page = KVFMenuCredits.newPage("Options")
  local super_init, super_open = page.init, page.open
  page.marks = {}
  page.knobs = {}
  page.dragged = nil

  local function record(actors, id)
    for _, entry in ipairs(actors.BTN.images) do
      if entry.id == id then return entry end
    end
  end

  function page:init(sceneID, priority, actors)
    super_init(self, sceneID, priority, actors)
    for _, id in ipairs({ "Fullscreen", "AspectRatio" }) do
      local place = record(actors, id)
      local box = KVFSprite.new()
      box:init(id, KVFAssets:getImage("MNU_BTN__" .. id), place.x, place.y)
      box:setAlpha(0)
      box:enableMouse(true)
      box:addEventListener("mClick", self, self.onCheckBox)
      self.layer:insertChild(box)
      local mark = KVFSprite.new()
      mark:init(id .. "_mark", KVFAssets:getImage("MNU_BTN__Mark"), place.x + 6, place.y - 3)
      self.layer:insertChild(mark)
      self.marks[id] = mark
    end
    for _, slider in ipairs(KVFMenuOptions.sliders) do
      local knob = KVFSprite.new()
      knob:init(slider.id, KVFAssets:getImage("MNU_BTN__Dinks"), KVFMenuOptions.sliderLeft, slider.y)
      knob:enableMouse(true)
      knob:enableMouseOver(true)
      knob:addEventListener("mOver", self, self.onKnobOver)
      knob:addEventListener("mOut", self, self.onKnobOut)
      knob:addEventListener("mPressed", self, self.onKnobPressed)
      self.layer:insertChild(knob)
      self.knobs[slider.id] = knob
    end
    self.layer:addEventListener("mMoved", self, self.onPointerMoved)
    self.layer:addEventListener("mReleased", self, self.onReleased)
    if not KVFAudio.isInitialised then
      local text = KVFFactory:createTextBox("musicError", KVFAssets:getText("MNU_MNU__musicError"), "Leander", 14, nil,
        KAMOTextBox.LEFT_JUSTIFY, nil, 280, 50)
      text:getStyle():setColor(0.39, 0.57, 0.6, 1)
      text:setLoc(610, 550)
      self.layer:insertChild(text)
    end
  end

  function page:open()
    self.marks.Fullscreen:setVisible(KVFEnvironment:getFullscreen())
    self.marks.AspectRatio:setVisible(KVFEnvironment:getAspectRatio())
    self.knobs.Music:setX(KVFMenuOptions.sliderLeft + KVFMenuOptions.sliderWidth * KVFAudio:getMusicVolume())
    self.knobs.Effects:setX(KVFMenuOptions.sliderLeft + KVFMenuOptions.sliderWidth * KVFAudio:getEffectsVolume())
    super_open(self)
  end

  function page:onCheckBox(event)
    local id = event.target.id
    local mark = self.marks[id]
    mark:setVisible(not mark:getVisible())
    if id == "Fullscreen" then
      KVFEnvironment:toggleFullscreen()
    else
      KVFEnvironment:setAspectRatio(mark:getVisible())
    end
    KVFAudio:playSound("GLB_CSR__click")
  end

  function page:onKnobOver() KVFMessages:sendMessage("csr_change_state", self, "grab", true) end
  function page:onKnobOut()
    if not self.dragged then KVFMessages:sendMessage("csr_change_state", self, "default", true) end
  end
  function page:onKnobPressed(event) self.dragged = event.target end

  function page:onPointerMoved(event)
    local knob = self.dragged
    if not knob or event.x <= KVFMenuOptions.sliderLeft
      or event.x >= KVFMenuOptions.sliderLeft + KVFMenuOptions.sliderWidth then
      return
    end
    knob:setX(event.x)
    local volume = KVFMenuOptions.volumeAt(event.x)
    if knob.id == "Music" then
      KVFAudio:setMusicVolume(volume)
    else
      KVFAudio:setEffectsVolume(volume)
    end
  end

  function page:onReleased(event)
    local knob = self.dragged
    if not knob then return end
    self.dragged = nil
    -- Let go off the knob: its mOut came during the drag and kept the grab.
    if not knob:isInside(event.x, event.y) then KVFMessages:sendMessage("csr_change_state", self, "default", true) end
    if knob.id == "Effects" then KVFAudio:playSound("GLB_CSR__click") end
  end

  -- The settings go into the profile when the page closes.
  function page:onHide() KVFAssets:updatePlayerMenuOptions() end

  return page
end
