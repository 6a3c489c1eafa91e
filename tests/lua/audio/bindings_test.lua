-- The audio script classes: the system's class functions, sample buffers
-- (info, data, raw data, bounds), sounds (volume, ease drivers, attribute,
-- loop points, reloading) and what a sound does with a buffer's samples.
local audio = dofile("support/audio.lua")
audio.open()
local RATE = audio.RATE

-- A stereo file of 100 frames at 22050 Hz: 0.5 left, -0.25 right.
local wav = audio.writeWav(audio.tmp(".wav"), 22050, 2, 100, function(f, c) return c == 0 and 0.5 or -0.25 end)

test("the system's class functions: one output, its rate kept, the master volume clamped", function()
  check_eq(KAMOThrumSystem.RECORDABLE, 256)
  check_eq(KAMOThrumSystem.initialize(22050, 512), 1, "a second initialize reports the output it has")
  check_eq(KAMOThrumSystem.getSampleRate(), RATE, "and keeps its rate")
  KAMOThrumSystem.setSampleRate(22050)
  check_eq(KAMOThrumSystem.getSampleRate(), RATE, "setSampleRate changes nothing")
  for _, case in ipairs({ { 2, 1 }, { -1, 0 }, { 0.25, 0.25 }, { nil, 1 } }) do
    KAMOThrumSystem.setVolume(case[1])
    check_near(KAMOThrumSystem.getVolume(), case[2], 1e-6, "master volume " .. tostring(case[1]))
  end
end)

test("a sample buffer's info after prepareBuffer", function()
  local buffer = KAMOThrumSampleBuffer.new()
  check_eq(select("#", buffer:getInfo()), 5)
  buffer:prepareBuffer(2, RATE, RATE)
  local bits, channels, frames, rate, length = buffer:getInfo()
  check(bits == 32 and channels == 2 and frames == RATE and rate == RATE and length == 1, "prepareBuffer's info")
end)

test("setData writes from a start sample, within the buffer", function()
  local small = KAMOThrumSampleBuffer.new()
  small:prepareBuffer(1, 4, RATE)
  local setData = {
    { values = { 0.5, -0.5 }, start = 2, expected = { 0, 0.5, -0.5, 0 } },
    { values = { 0.5, -0.5 }, start = 4, expected = { 0, 0, 0, 0.5 } },
    { values = { 0.5, -0.5 }, start = -3, expected = { 0.5, -0.5, 0, 0 } },
    { values = { 0.25, "x", 0.75 }, start = 1, expected = { 0.25, 0, 0.75, 0 } },
    { values = { 1, 2, 3, 4, 5, 6 }, start = 1, expected = { 1, 2, 3, 4 } },
  }
  for _, case in ipairs(setData) do
    small:prepareBuffer(1, 4, RATE)
    small:setData(case.values, case.start)
    local data = small:getData()
    check_eq(#data, 4)
    for i = 1, 4 do check_eq(data[i], case.expected[i], "setData from " .. case.start .. " sample " .. i) end
  end
end)

test("setRawData reads 16-bit samples from a start sample, within the buffer", function()
  local small = KAMOThrumSampleBuffer.new()
  local setRaw = {
    { bytes = "\255\127", length = 2, start = 1, expected = { 1, 0, 0, 0 } },
    { bytes = "\000\128\255\127", length = 4, start = 3, expected = { 0, 0, -32768 / 32767, 1 } },
    { bytes = "\255\127\255\127", length = 1000, start = 4, expected = { 0, 0, 0, 1 } },
    { bytes = "\255\127", length = 2, start = 0, expected = { 1, 0, 0, 0 } },
  }
  for _, case in ipairs(setRaw) do
    small:prepareBuffer(1, 4, RATE)
    small:setRawData(case.bytes, case.length, case.start)
    local data = small:getData()
    for i = 1, 4 do check_near(data[i], case.expected[i], 1e-6, "setRawData from " .. case.start .. " sample " .. i) end
  end
end)

test("a loaded file's info and data; a failed load leaves the buffer as it was", function()
  local buffer = KAMOThrumSampleBuffer.new()
  buffer:load(wav)
  local bits, channels, frames, rate, length = buffer:getInfo()
  check(bits == 32 and channels == 2 and frames == 100 and rate == 22050, "a loaded file's info")
  check_near(length, 100 / 22050, 1e-9)
  local data = buffer:getData()
  check_near(data[1], 0.5, 1e-4)
  check_near(data[200], -0.25, 1e-4)
  buffer:load(audio.tmp(".missing.wav"))
  check_eq(select(3, buffer:getInfo()), 100, "a failed load leaves the buffer as it was")
end)

test("a sound moves and seeks its volume at once, clamped; without a sound nothing happens", function()
  local sound = KAMOThrumSound.new()
  check_eq(select("#", sound:getVolume()), 0, "no sound loaded: the methods do nothing")
  sound:load(wav)
  check_near(sound:getLength(), 100 / 22050, 1e-9)
  check_eq(sound:getVolume(), 1)
  check(sound:moveVolume(-0.2, 0) == nil, "a move without length is made at once")
  check_near(sound:getVolume(), 0.8, 1e-6)
  sound:moveVolume(0.5, 0)
  check_eq(sound:getVolume(), 1, "clamped at 1")
  check(sound:seekVolume(0.5, 0) == nil)
  check_eq(sound:getVolume(), 0.5)
  sound:setVolume()
  check_eq(sound:getVolume(), 0, "setVolume without an argument is 0")
end)

test("the volume is the node attribute, clamped too; a seek with a length is an ease driver", function()
  local sound = KAMOThrumSound.new()
  sound:load(wav)
  local VOLUME = KAMOThrumSound.ATTR_VOLUME
  sound:setAttr(VOLUME, 0.75)
  check_eq(sound:getAttr(VOLUME), 0.75, "the volume is the node attribute")
  sound:setAttr(VOLUME, 3)
  check_eq(sound:getVolume(), 1, "clamped through the attribute too")
  check_eq(sound:seekVolume(0.5, 1):getClassName(), "KAMOEaseDriver")
end)

test("looping and position; positions that are no finite number are refused", function()
  local sound = KAMOThrumSound.new()
  sound:load(wav)
  check(not sound:isLooping() and not sound:isPlaying() and not sound:isPaused())
  sound:setLooping(true)
  check(sound:isLooping())
  sound:setPosition(1)
  check_near(sound:getPosition(), 100 / 22050, 1e-9, "a position past the end is the end")
  -- Positions that are no finite number are refused, logged, and change nothing.
  for _, bad in ipairs({ 0 / 0, 1 / 0, -1 / 0 }) do
    local name = os.tmpname()
    KAMOLogMgr.openFile(name)
    sound:setPosition(bad)
    KAMOLogMgr.closeFile()
    local f = io.open(name, "rb")
    local log = f:read("*a")
    f:close()
    os.remove(name)
    check(log:find("position %-?" .. tostring(bad):gsub("%-", "") .. " refused"), tostring(bad) .. ": " .. log)
    check_near(sound:getPosition(), 100 / 22050, 1e-9, tostring(bad) .. " changes nothing")
  end
end)

-- A sound plays a buffer's samples without a copy, and keeps them when the
-- buffer gets new ones and is collected; loading another sound stops the
-- first. The loop wraps without a gap, so every sample after the change is
-- one of the old samples.
test("a sound plays a buffer's samples without a copy; loading another stops the first", function()
  local shared = audio.constantBuffer(0.5, RATE / 4)
  local player = KAMOThrumSound.new()
  player:load(shared)
  player:setLooping(true)
  local changed -- frames captured once the buffer had new samples and was collected
  audio.capture(function()
    player:play()
    check(audio.waitUntil(function() return audio.count(KAMOTestAudio.getCaptured(0), 0.5) > 0 end), "it plays")
    shared:prepareBuffer(1, 10, RATE)
    shared = nil
    collectgarbage()
    changed = KAMOTestAudio.getCapturedFrames()
    -- Two passes of the old samples: at least one of them wholly after the change.
    check(audio.waitUntil(function()
      return audio.count(KAMOTestAudio.getCaptured(0, changed), 0.5) >= RATE / 2
    end), "the old samples still play")
  end, 0)
  local since = KAMOTestAudio.getCaptured(0, changed)
  check_eq(audio.count(since, 0.5), #since, "nothing but the old samples, without a gap")
  check(player:isPlaying())
  local left = audio.capture(function()
    player:load(audio.constantBuffer(0.25, RATE / 4))
    audio.wait(0.1)
  end, 0)
  check_eq(audio.peak(left, #left - RATE / 20), 0, "the first sound stopped with the new load, the new one waits for play")
  check(not player:isPlaying())
end)

audio.cleanup()
