-- Helpers of the audio script tests: the output through the PulseAudio null
-- sink that tools/run-tests.sh starts, test sounds written on the spot (WAV
-- here, Ogg Vorbis by oggenc), and measures of captured samples.
local audio = { RATE = 44100 }

-- Opens the output, or skips the test (status 77) when no server was given.
function audio.open()
  if not os.getenv("PULSE_SERVER") then
    print("skipped: no PulseAudio server (PULSE_SERVER is not set; tools/run-tests.sh starts one)")
    os.exit(77)
  end
  check_eq(KAMOThrumSystem.initialize(audio.RATE, 2048), 1, "the output opens on the null sink")
  check_eq(KAMOThrumSystem.getSampleRate(), audio.RATE)
  -- The server takes a moment before it pulls the first buffer.
  KAMOTestAudio.startCapture()
  check(KAMOTestAudio.waitForFrames(1), "the device pulls buffers")
  KAMOTestAudio.stopCapture()
end

local temporary = {}
-- A fresh file name with the given ending, removed by audio.cleanup.
function audio.tmp(ending)
  local name = os.tmpname() .. ending
  temporary[#temporary + 1] = name
  return name
end

function audio.cleanup()
  for _, name in ipairs(temporary) do os.remove(name) end
end

local function le(value, bytes)
  local out = {}
  for i = 1, bytes do
    out[i] = string.char(value % 256)
    value = math.floor(value / 256)
  end
  return table.concat(out)
end

-- A 16-bit PCM WAV file of frames frames; sample(frame, channel) gives each
-- value in [-1, 1] (frame and channel from 0).
function audio.writeWav(path, rate, channels, frames, sample)
  local data = {}
  for f = 0, frames - 1 do
    for c = 0, channels - 1 do
      local v = math.floor(sample(f, c) * 32767 + 0.5)
      data[#data + 1] = le(v < 0 and v + 65536 or v, 2)
    end
  end
  local body = table.concat(data)
  local file = assert(io.open(path, "wb"))
  file:write("RIFF", le(36 + #body, 4), "WAVE", "fmt ", le(16, 4), le(1, 2), le(channels, 2), le(rate, 4),
    le(rate * channels * 2, 4), le(channels * 2, 2), le(16, 2), "data", le(#body, 4), body)
  file:close()
  return path
end

-- The same sound as Ogg Vorbis, encoded by oggenc.
function audio.writeOgg(path, rate, channels, frames, sample)
  local wav = audio.writeWav(audio.tmp(".wav"), rate, channels, frames, sample)
  check(os.execute(string.format("oggenc -Q -q 6 -o '%s' '%s'", path, wav)) == 0, "oggenc makes " .. path)
  return path
end

function audio.sine(frequency, level, rate)
  return function(f) return level * math.sin(2 * math.pi * frequency * f / (rate or audio.RATE)) end
end

-- A mono sample buffer of frames frames of one value.
function audio.constantBuffer(value, frames)
  local buffer = KAMOThrumSampleBuffer.new()
  buffer:prepareBuffer(1, frames, audio.RATE)
  local values = {}
  for i = 1, frames do values[i] = value end
  buffer:setData(values, 1)
  return buffer
end

-- Waits in real time until the sound stops playing (at most limit seconds).
function audio.waitUntilStopped(sound, limit)
  local waited = 0
  while sound:isPlaying() do
    check(waited < (limit or 10), "the sound ends")
    KAMOTestAudio.sleep(0.02)
    waited = waited + 0.02
  end
end

-- Waits until the device has pulled seconds more of output (while a capture
-- runs). The server pulls in bursts, so waits count frames, not time.
function audio.wait(seconds)
  local frames = KAMOTestAudio.getCapturedFrames() + math.floor(seconds * audio.RATE)
  check(KAMOTestAudio.waitForFrames(frames), "the device keeps pulling")
end

-- Waits while a capture runs until done() is true; false once the device has
-- pulled limit seconds more of output (5 by default) without it.
function audio.waitUntil(done, limit)
  local last = KAMOTestAudio.getCapturedFrames() + math.floor((limit or 5) * audio.RATE)
  while not done() do
    if KAMOTestAudio.getCapturedFrames() >= last then return false end
    audio.wait(0.01)
  end
  return true
end

-- How many samples are exactly value (between two indexes, all by default).
function audio.count(samples, value, first, last)
  local count = 0
  for i = first or 1, last or #samples do
    if samples[i] == value then count = count + 1 end
  end
  return count
end

-- Captures what the output plays while fn runs and for tail seconds more.
function audio.capture(fn, tail)
  KAMOTestAudio.startCapture()
  fn()
  audio.wait(tail or 0.1)
  KAMOTestAudio.stopCapture()
  return KAMOTestAudio.getCaptured(0), KAMOTestAudio.getCaptured(1)
end

-- First and last index whose magnitude reaches threshold, or nil.
function audio.span(samples, threshold, first, last)
  local from, to
  for i = first or 1, last or #samples do
    if math.abs(samples[i]) >= threshold then
      from = from or i
      to = i
    end
  end
  return from, to
end

function audio.peak(samples, first, last)
  local peak = 0
  for i = first or 1, last or #samples do peak = math.max(peak, math.abs(samples[i])) end
  return peak
end

-- The frequency of a tone from its upward zero crossings between two indexes.
function audio.frequency(samples, first, last, rate)
  local crossings, firstCrossing, lastCrossing = 0
  for i = first + 1, last do
    if samples[i - 1] < 0 and samples[i] >= 0 then
      crossings = crossings + 1
      firstCrossing = firstCrossing or i
      lastCrossing = i
    end
  end
  if crossings < 2 then return 0 end
  return (crossings - 1) * (rate or audio.RATE) / (lastCrossing - firstCrossing)
end

return audio
