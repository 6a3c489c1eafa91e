-- The music a player hears, for drivers that check a volume setting: loaded
-- into the driver's environment (tests/e2e/driver.lua), it returns
-- musicAt(volume, what), which waits until every track plays at its own
-- volume times `volume` once the fades have ended, and fails naming each
-- track's volume otherwise. The music must be real: the game plays into the
-- null sink PULSE_SERVER names.
local M = {}

-- "MNU_BGD__track at 0.400 of its 0.800, ..."
local function playedVolumes()
  local parts = {}
  for id, record in pairs(KVFAudio.playedMusicTracks) do
    parts[#parts + 1] = string.format("%s at %.3f of its %.3f", id, record.track:getVolume(), record.volume)
  end
  return table.concat(parts, ", ")
end

function M.musicAt(volume, what)
  check(KVFAudio.isInitialised, "no sound output, so no music to hear: this test plays into the null sink that "
    .. "PULSE_SERVER names (tools/run-tests.sh starts one)")
  local function reached()
    if KVFAudio.changingMcVolume or next(KVFAudio.playedMusicTracks) == nil then return false end
    for _, record in pairs(KVFAudio.playedMusicTracks) do
      if math.abs(record.track:getVolume() - record.volume * volume) > 1e-3 then return false end
    end
    return true
  end
  local deadline = gameTime() + 10
  while not reached() and gameTime() < deadline do wait(0.1) end
  check(reached(), string.format("%s: the music at %g of each track's volume, not %s", what, volume, playedVolumes()))
end

return M
