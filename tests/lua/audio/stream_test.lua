-- Streamed sounds: a looping stream wraps to its start without a gap and
-- with no samples left over from its end, and after a seek nothing decoded
-- before it plays.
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

-- Looping over the whole file: the output is the file's samples (as decoded
-- into memory) over and over, to the sample, each pass from the start. Each
-- file is longer than what the decoder thread keeps from the loop start, so
-- each pass also goes on from where that ends; the longer one outlasts the
-- two-second window too, so its first pass goes on after the window with the
-- samples that follow it.
local loops = {
  { seconds = 0.8, wraps = 2, wait = 2.2 },
  { seconds = 2.3, wraps = 1, wait = 2.9 },
}
for _, case in ipairs(loops) do
  local name = string.format("a looping stream of %g s plays its samples over and over, without a gap", case.seconds)
  test(name, function()
    local path = halves(case.seconds)
    local decoded = KAMOThrumSampleBuffer.new()
    decoded:load(path)
    local samples = decoded:getData()
    local sound = KAMOThrumSound.new()
    sound:load(path, false)
    sound:setLooping(true)
    check(sound:isLooping())
    local left = audio.capture(function()
      sound:play()
      audio.wait(case.wait)
      sound:stop()
    end)
    -- The first sample heard is the file's first that is not 0.
    local heard, lastHeard = audio.span(left, 1e-9)
    local start = audio.span(samples, 1e-9)
    check(heard and lastHeard - heard > case.wraps * #samples, "it wrapped at least " .. case.wraps .. " time(s)")
    for i = heard, lastHeard do
      local expected = samples[(start - 1 + i - heard) % #samples + 1]
      if left[i] ~= expected then
        check(false, string.format("output %d of %d: %g where the file has %g", i - heard, lastHeard - heard, left[i], expected))
        break
      end
    end
  end)
end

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
