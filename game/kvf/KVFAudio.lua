-- Sound effects and music tracks with the player's two volumes and fades.
-- Only looping effects and tracks are recorded, so only they are stopped and
-- re-levelled. Without an audio output the game runs silently: nothing is
-- loaded or played.
-- playerMusicVolume is the player's setting, which profiles and the save
-- keep (as musicVolume); an open piece's lowering only scales what plays, by
-- pieceMusicGain (1 - the piece's reduction, 1 when none), so a save made
-- while a piece is open keeps the setting.
KVFAudio = {
  id = "KVFAudio",
  isInitialised = false,
  playedSoundEffects = {},
  playedMusicTracks = {},
  playerMusicVolume = 0.5,
  effectsVolume = 0.5,
  pieceMusicGain = 1,
  changingMcVolume = false,
  loopVolume = 0.5,
}
KVFAudio.__index = KVFAudio

function KVFAudio:init()
  if self.isInitialised then return end
  self.isInitialised = KAMOThrumSystem.initialize(44100, 2048) == 1
end

function KVFAudio:getMusicVolume() return self.playerMusicVolume end
-- The setting as the lowering leaves it: what the tracks play at.
function KVFAudio:getPlayedMusicVolume() return self.playerMusicVolume * self.pieceMusicGain end
function KVFAudio:getEffectsVolume() return self.effectsVolume end

function KVFAudio:getAudioLenght(id)
  return KVFMap_AudioLenghts[id]
end

function KVFAudio:setMusicVolume(v)
  if v == nil then v = 1 end
  self.playerMusicVolume = v
  self:updateMusicVolume()
end

function KVFAudio:setEffectsVolume(v)
  if v == nil then v = 1 end
  self.effectsVolume = v
  self:updateEffectsVolume()
end

function KVFAudio:updateMusicVolume()
  if not self.isInitialised then return end
  local played = self:getPlayedMusicVolume()
  for _, record in pairs(self.playedMusicTracks) do record.track:setVolume(record.volume * played) end
end

function KVFAudio:updateEffectsVolume()
  if not self.isInitialised then return end
  for _, record in pairs(self.playedSoundEffects) do record.sound:setVolume(record.volume * self.effectsVolume) end
end

-- Fades every recorded track to its own volume times the setting under the
-- piece's new gain; the change counts as running until 0.1 s after the fade.
function KVFAudio:fadeMusicTo(gain, time)
  self.pieceMusicGain = math.clamp(0, gain, 1)
  self.changingMcVolume = true
  local played = self:getPlayedMusicVolume()
  for _, record in pairs(self.playedMusicTracks) do
    record.track:seekVolume(record.volume * played, time, KAMOEaseType.SOFT_SMOOTH)
  end
  if not time or time <= 0 or played == 0 then
    self.changingMcVolume = false
    return
  end
  performWithDelayTmp(self, time + 0.1, function(audio) audio.changingMcVolume = false end)
end

-- Lowers the music while a close-up or game is open by its reduction (0
-- none, 1 silence); ignored while a change runs. The lowering is the open
-- piece's own, never one on top of another.
function KVFAudio:turnDownMusicVolume(reduction, time)
  if not self.isInitialised or self.changingMcVolume then return end
  self:fadeMusicTo(1 - reduction, time)
end

-- Back to the setting, whatever was lowered before (or nothing, after a load).
function KVFAudio:revertMusicVolume(time)
  if not self.isInitialised or self.changingMcVolume then return end
  self:fadeMusicTo(1, time)
end

-- A missing sound is reported and nothing plays: an error here would abort
-- the callback chain that asked for it, often with the pointer locked.
function KVFAudio:playSound(id, isLooping)
  if not self.isInitialised then return end
  if isLooping and self.playedSoundEffects[id] then return end
  local sound = KVFAssets:getSound(id)
  if not sound then
    print("KVF ERROR: Sound loading failed! - id: " .. tostring(id))
    return
  end
  sound:setPosition()
  sound:setVolume(self.effectsVolume)
  if isLooping then
    self.playedSoundEffects[id] = { sound = sound, volume = self.loopVolume }
  end
  sound:setLooping(isLooping == true)
  sound:play()
end

-- A volume seek (nil when made at once) or a timer, if still running.
local function stopAction(action)
  if action then action:stop() end
end

-- A track that a stop still fades out plays again as asked, from its start:
-- the stop's fade and end are called off, so neither pulls the new play down
-- nor stops, unrecords or releases it.
function KVFAudio:playMusicTrack(id, volume, seekVolume, isLooping)
  if not self.isInitialised then return end
  local recorded = self.playedMusicTracks[id]
  if recorded and not recorded.isStopping then return end
  local track = KVFAssets:getMusicTrack(id)
  if not track then
    print("KVF ERROR: Sound loading failed! - id: " .. tostring(id))
    return
  end
  if recorded then
    stopAction(recorded.seek)
    stopAction(recorded.ending)
  end
  volume = volume or 1
  seekVolume = seekVolume or 0
  track:setVolume(0)
  track:setLooping(isLooping == true)
  local seek = track:seekVolume(volume * self:getPlayedMusicVolume(), seekVolume, KAMOEaseType.SOFT_SMOOTH)
  self.playedMusicTracks[id] = { track = track, volume = volume, isStopping = false, seek = seek }
  -- A track still playing starts again.
  track:play()
end

local function endTrack(self, id, record, release)
  record.track:stop()
  if self.playedMusicTracks[id] == record then self.playedMusicTracks[id] = nil end
  if release then KVFAssets:releaseMusicTrack(id) end
end

-- The fade-out supersedes a fade-in still running: the two would add up.
function KVFAudio:stopMusicTrack(id, time, release)
  if not self.isInitialised then return end
  local record = self.playedMusicTracks[id]
  if not record or record.isStopping then return end
  record.isStopping = true
  stopAction(record.seek)
  if time and time > 0 then
    record.seek = record.track:seekVolume(0, time, KAMOEaseType.SMOOTH)
    record.ending = performWithDelayTmp(self, time + 0.1, endTrack, id, record, release)
  else
    endTrack(self, id, record, release)
  end
end

function KVFAudio:stopSound(id)
  if not self.isInitialised then return end
  local record = self.playedSoundEffects[id]
  if not record then return end
  record.sound:stop()
  self.playedSoundEffects[id] = nil
end

function KVFAudio:stopAudio(time)
  if not self.isInitialised then return end
  for id in pairs(tableDeepCopy(self.playedMusicTracks)) do self:stopMusicTrack(id, time, false) end
  for id in pairs(tableDeepCopy(self.playedSoundEffects)) do self:stopSound(id) end
end

function KVFAudio:destroy()
  if not self.isInitialised then return end
  for id, record in pairs(self.playedMusicTracks) do
    record.track:stop()
    KVFAssets:releaseMusicTrack(id)
  end
  for id, record in pairs(self.playedSoundEffects) do
    record.sound:stop()
    KVFAssets:releaseSound(id)
  end
  self.playedMusicTracks, self.playedSoundEffects = {}, {}
  -- The sounds go with the assets next: a piece's sound still due plays nothing.
  self.isInitialised = false
end
