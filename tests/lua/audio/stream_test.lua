-- Streamed sounds: a looping stream wraps to its start with no samples left
-- over from its end, and after a seek nothing decoded before it plays.
local audio = dofile("support/audio.lua")
audio.open()
local RATE = audio.RATE

-- Level tells the parts apart: the first half at 0.2, the second at 0.6
-- (a 441 Hz tone, whole cycles per part).
local function halves(seconds)
  return audio.writeOgg(audio.tmp(".ogg"), RATE, 1, seconds * RATE, function(f)
    local level = f < seconds * RATE / 2 and 0.2 or 0.6
    return level * math.sin(2 * math.pi * 441 * f / RATE)
  end)
end

-- Looping over the whole file: every wrap leaves a short silence; after each
-- one the stream starts again at the quiet first half.
test("a looping stream starts again at its start after every wrap", function()
  local sound = KAMOThrumSound.new()
  sound:load(halves(0.4), false)
  sound:setLooping(true)
  check(sound:isLooping())
  local left = audio.capture(function()
    sound:play()
    audio.wait(1.5)
    sound:stop()
  end)
  local gaps = audio.gaps(left, 64, (audio.span(left, 0.05)))
  check(#gaps >= 2, "it wrapped more than once, got " .. #gaps)
  for i, gap in ipairs(gaps) do
    local after = gap[2] + 1
    if after + 4410 < #left and left[after] ~= 0 then
      check(audio.peak(left, after + 441, after + 4410) < 0.3, "wrap " .. i .. " starts at the start, not at stale samples")
    end
  end
end)

-- Seeking a playing stream: into the loud half, then back into the quiet
-- half; from one buffer after the seek back on, the output is quiet.
test("after a seek of a playing stream nothing decoded before it plays", function()
  local seeking = KAMOThrumSound.new()
  seeking:load(halves(2), false)
  local seekedBack
  local left = audio.capture(function()
    seeking:play()
    audio.wait(0.2)
    seeking:setPosition(1.2)
    audio.wait(0.3)
    seeking:setPosition(0.1)
    seekedBack = KAMOTestAudio.getCapturedFrames()
    audio.wait(0.5)
    seeking:stop()
  end)
  local loudFrom = audio.span(left, 0.45)
  check(loudFrom and loudFrom < seekedBack, "the loud half played after the first seek")
  check(audio.peak(left, seekedBack + 2048, #left) < 0.3, "nothing from before the seek back plays after it")
  check(audio.peak(left, seekedBack + 2048, #left) > 0.15, "the quiet half plays")
end)

audio.cleanup()
