-- Stand-in until the audio manager is written: it keeps the two volumes.
KVFAudio = { musicVolume = 0.5, effectsVolume = 0.5 }

function KVFAudio:getMusicVolume() return self.musicVolume end
function KVFAudio:getEffectsVolume() return self.effectsVolume end

function KVFAudio:setMusicVolume(v)
  if v == nil then v = 1 end
  self.musicVolume = v
end

function KVFAudio:setEffectsVolume(v)
  if v == nil then v = 1 end
  self.effectsVolume = v
end
