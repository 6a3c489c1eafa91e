-- A music track played again while a stop still fades it out, as a diary
-- page replayed just after its scene ended: it plays again from its start at
-- the volume asked (after its own fade-in), and the end of the old fade
-- neither silences, stops nor unrecords it, nor takes it out of the catalogue
-- when that stop asked for it.
local audio = dofile("support/audio.lua")
dofile("support/game.lua")
local clock = dofile("support/simclock.lua")
audio.open()
local A = KVFAssets

KVFAudio:init()
check(KVFAudio.isInitialised, "the game's audio starts on the null sink")
local SETTING = 0.8
KVFAudio:setMusicVolume(SETTING)

-- Two seconds of one level, so a restart shows in the track's position.
local LEVEL = 0.5
local track = KAMOThrumSound.new()
track:load(audio.constantBuffer(LEVEL, audio.RATE * 2))

-- The stop's fade, as a scene's end makes it; its timer ends the track
-- 0.1 s after the fade.
local FADE = 0.5
local FADE_STEPS = FADE / clock.STEP
local STOP_STEPS = (FADE + 0.1) / clock.STEP

local function frames(count)
  for _ = 1, count do clock.frame(1) end
end

-- What the sink hears of the track, as a volume.
local function heard()
  local left = audio.capture(function() end, 0.1)
  return audio.peak(left, #left - audio.RATE / 20, #left) / LEVEL
end

-- Steps after the stop at which the track is played again.
local moments = {
  { name = "in the stop's frame", steps = 0 },
  { name = "a frame into the fade", steps = 1 },
  { name = "half-way through the fade", steps = FADE_STEPS / 2 },
  { name = "in the fade's last frame", steps = FADE_STEPS - 1 },
  { name = "after the fade, before the stop's end", steps = FADE_STEPS + 2 },
  { name = "in the last frame before the stop's end", steps = math.ceil(STOP_STEPS) - 1 },
}
for i, moment in ipairs(moments) do
  for _, release in ipairs({ false, true }) do
    -- Half the first plays are still fading in when they are stopped, half
    -- the second fade in.
    local firstSeek = i % 2 == 1 and 2 or 0
    local seek = i % 2 == 0 and 0.25 or 0
    local volume = i % 2 == 0 and 0.6 or 1
    test(string.format("played again %s (release %s, fade-ins %g s and %g s)", moment.name, tostring(release),
      firstSeek, seek), function()
      A.assets.music = { track = track }
      KVFAudio:playMusicTrack("track", 1, firstSeek, false)
      -- Some of the track plays, so its restart can be seen.
      for _ = 1, 100 do
        if track:getPosition() >= 0.25 then break end
        KAMOTestAudio.sleep(0.02)
      end
      local before = track:getPosition()
      check(before >= 0.25, "the first play goes on")
      -- Half a second into its fade-in, if any.
      frames(0.5 / clock.STEP)
      KVFAudio:stopMusicTrack("track", FADE, release)
      frames(moment.steps)
      KVFAudio:playMusicTrack("track", volume, seek, true)
      check(track:isPlaying(), "the track plays again")
      check(track:getPosition() < 0.1, string.format("from its start: at %.3f s, stopped at %.3f s",
        track:getPosition(), before))
      -- Well past the old stop's end and the new fade-in.
      frames(math.ceil(STOP_STEPS + (seek + 0.2) / clock.STEP))
      local record = KVFAudio.playedMusicTracks.track
      check(record ~= nil and record.track == track and not record.isStopping, "still recorded, not stopping")
      check(A:getMusicTrack("track") == track, "still in the catalogue")
      check(track:isPlaying() and track:isLooping(), "still playing, looping as asked")
      check_near(track:getVolume(), volume * SETTING, 1e-4, "the track's volume")
      check_near(heard(), volume * SETTING, 0.01, "what the sink hears")
    end)
    -- Whatever a case leaves running ends before the next one.
    KVFAudio:stopMusicTrack("track")
    frames(math.ceil(STOP_STEPS))
  end
end

KVFAudio:stopAudio()
audio.cleanup()
