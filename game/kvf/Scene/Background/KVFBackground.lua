-- A scene's picture with its music: one of its tracks, replayed now and then,
-- and one ambient loop. Scenes of the first island turned to stone show their
-- "_s2" picture and play their second track and ambient.
KVFBackground = {}

KVFBackground.petrifiedPictures = { L01_S01_BGD = true, L01_S02_BGD = true, L01_S03_BGD = true, L01_S04_BGD = true,
  L07_S01_BGD = true, L07_S02_BGD = true }

function KVFBackground:new()
  local layout = KVFLayout:new()
  local super_init, super_onEnter, super_onExit, super_destroy = layout.init, layout.onEnter, layout.onExit,
    layout.destroy
  layout.tracks = {}
  layout.ambients = {}
  layout.currTrackIndex = nil
  layout.currAmbientIndex = nil
  layout.repeater = nil
  layout.firstRun = true
  layout.isPlaying = false
  layout.petrificationList = { L07_S02_BGD = true, L01_S01_BGD = true, L01_S02_BGD = true, L01_S04_BGD = true,
    L01_S03_BGD = true, L07_S01_BGD = true, L01_S06_BGD = false, L01_S05_BGD = false }
  layout.msgTypes = { "BGD_turn_on_music", "BGD_turn_off_music" }

  function layout:init(sceneID, priority, cfg)
    super_init(self, sceneID .. "_BGD", priority, cfg)
    self.layer = KVFSceneLayer.new()
    self.layer:init(self.id .. "_staticLayer")
    self:addLayer(self.layer, nil, false, true, false)
    local pictureID = self.id .. "__Background"
    if KVFPetrification.isPetrificated and KVFBackground.petrifiedPictures[self.id] then
      pictureID = pictureID .. "_s2"
    end
    -- The picture's place when the map gives one (the menu's strip), else the
    -- screen's centre.
    local x, y = 512, 384
    for _, record in ipairs(cfg.images or {}) do
      if record.id == "Background" and record.x then x, y = record.x, record.y end
    end
    self.picture = KVFSprite.new()
    self.picture:init(self.id .. "__Background", KVFAssets:getImage(pictureID), x, y)
    self.layer:insertChild(self.picture)
    for _, record in ipairs(cfg.music or {}) do
      local entry = { id = self.id .. "__" .. record.id, volume = record.volume, seekVolume = record.seekVolume }
      if string.find(record.id, "track", 1, true) then
        self.tracks[#self.tracks + 1] = entry
      elseif string.find(record.id, "ambient", 1, true) then
        self.ambients[#self.ambients + 1] = entry
      end
    end
  end

  function layout:getBackground() return self.picture end

  -- Swaps the picture for another sprite at the old one's priority.
  function layout:replaceBackground(sprite)
    local old = self.picture
    sprite:setPriority(old:getPriority())
    self.layer:removeChild(old)
    old:destroy(false)
    self.layer:insertChild(sprite)
    self.picture = sprite
  end

  function layout:onEnter()
    super_onEnter(self)
    self.layer:show()
    self:playAudio()
    self.layer:enableMouse(true)
    self.layer:addEventListener("mClick", self, self.onClick)
    KVFMessages:addListeners(self.msgTypes, self, self.onMessage, false)
    self.firstRun = false
  end

  -- A click on bare background gives a carried item back.
  function layout:onClick()
    KVFMessages:sendMessage("csr_return_item", self, nil, true)
  end

  function layout:onMessage(msg)
    if msg.type == "BGD_turn_on_music" then
      self:playAudio()
    else
      self:stopAudio()
    end
  end

  function layout:playTrack()
    local track = self.tracks[self.currTrackIndex]
    if track then KVFAudio:playMusicTrack(track.id, track.volume, track.seekVolume, false) end
  end

  function layout:playAudio()
    if self.isPlaying then return end
    local i = (KVFPetrification.isPetrificated and self.petrificationList[self.id]) and 2 or 1
    self.currTrackIndex, self.currAmbientIndex = i, i
    local track = self.tracks[i]
    if track and (self.firstRun or math.random(0, 1) == 1) then
      self:playTrack()
      local length = KVFAssets:getAudioLenght(track.id)
      if length and length > 0 then
        self.repeater = kvfTimer(length, true, function()
          if math.random(0, 1) == 1 then self:playTrack() end
        end)
        self.repeater:start()
      end
    end
    local ambient = self.ambients[i]
    if ambient then KVFAudio:playMusicTrack(ambient.id, ambient.volume, ambient.seekVolume, true) end
    self.isPlaying = true
  end

  function layout:stopAudio(duration)
    duration = duration or 0.3
    if self.repeater then
      self.repeater:stop()
      self.repeater = nil
    end
    for _, list in ipairs({ { self.tracks, self.currTrackIndex }, { self.ambients, self.currAmbientIndex } }) do
      local entry = list[1][list[2] or 0]
      if entry then KVFAudio:stopMusicTrack(entry.id, duration, false) end
    end
    performWithDelayTmp(self, duration + 0.1, function() self.isPlaying = false end)
  end

  function layout:onExit()
    if self.isDestroyed then return end
    self:stopAudio()
    self.layer:enableMouse(false)
    self.layer:removeEventListener("mClick", self)
    KVFMessages:removeListeners(self.msgTypes, self)
    self.layer:hide()
    super_onExit(self)
  end

  function layout:save() return nil end

  function layout:destroy(releaseImages)
    if self.isDestroyed then return end
    for _, list in ipairs({ self.tracks, self.ambients }) do
      for _, entry in ipairs(list) do
        KVFAudio:stopMusicTrack(entry.id, 0, true)
        KVFAssets:releaseMusicTrack(entry.id)
      end
    end
    self:onExit()
    self.picture = nil
    super_destroy(self, true)
  end

  return layout
end
