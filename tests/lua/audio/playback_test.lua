-- Sounds through the output on the null sink, as the output callback wrote
-- them: an Ogg tone at its rate and level, a WAV through the other-format
-- decoder, two sounds mixing, master and sound volumes, and a volume ease.
local audio = dofile("support/audio.lua")
local clock = dofile("support/simclock.lua")
audio.open()
local RATE = audio.RATE

-- An Ogg of half a second: 440 Hz at 0.5 on the left, 660 Hz at 0.3 on the right.
local ogg = audio.writeOgg(audio.tmp(".ogg"), RATE, 2, RATE / 2, function(f, c)
  return c == 0 and audio.sine(440, 0.5)(f) or audio.sine(660, 0.3)(f)
end)
-- A WAV of a quarter second: 330 Hz at 0.4, mono.
local wav = audio.writeWav(audio.tmp(".wav"), RATE, 1, RATE / 4, audio.sine(330, 0.4))

local cases = {
  { name = "ogg in memory", path = ogg, memory = true, length = 0.5, left = { 440, 0.5 }, right = { 660, 0.3 } },
  { name = "ogg streamed", path = ogg, memory = false, length = 0.5, left = { 440, 0.5 }, right = { 660, 0.3 } },
  { name = "wav in memory", path = wav, memory = true, length = 0.25, left = { 330, 0.4 }, right = { 330, 0.4 } },
  { name = "wav streamed", path = wav, memory = false, length = 0.25, left = { 330, 0.4 }, right = { 330, 0.4 } },
}
for _, case in ipairs(cases) do
  test(case.name .. " plays at its rate and level, then rewinds", function()
    local sound = KAMOThrumSound.new()
    sound:load(case.path, case.memory)
    check_near(sound:getLength(), case.length, 1e-3, case.name)
    local left, right = audio.capture(function()
      sound:play()
      audio.waitUntilStopped(sound)
    end)
    local from, to = audio.span(left, 0.05)
    check(from, case.name .. ": the tone was played")
    check_near((to - from) / RATE, case.length, 0.01, case.name .. ": its length in output frames")
    for channel, samples in ipairs({ left, right }) do
      local expected = channel == 1 and case.left or case.right
      local what = case.name .. " channel " .. channel
      check_near(audio.frequency(samples, from, to), expected[1], 2, what .. ": frequency at the stream's rate")
      check_near(audio.peak(samples, from, to), expected[2], 0.02, what .. ": level")
    end
    check_eq(sound:getPosition(), 0, case.name .. ": ended and rewound")
  end)
end

-- Levels of sample buffers (exact through the mixer): each row plays
-- constant sounds at their volumes under a master volume.
local levels = {
  { name = "two sounds mix", sounds = { { 0.25, 1 }, { 0.5, 1 } }, master = 1, expected = 0.75 },
  { name = "sound volume scales", sounds = { { 0.8, 0.5 } }, master = 1, expected = 0.4 },
  { name = "master volume scales", sounds = { { 0.8, 1 } }, master = 0.5, expected = 0.4 },
  { name = "both scale", sounds = { { 0.8, 0.5 } }, master = 0.5, expected = 0.2 },
  { name = "the sum is clamped", sounds = { { 0.8, 1 }, { 0.8, 1 } }, master = 1, expected = 1 },
}
for _, case in ipairs(levels) do
  test("levels: " .. case.name, function()
    KAMOThrumSystem.setVolume(case.master)
    check_near(KAMOThrumSystem.getVolume(), case.master, 1e-6)
    local sounds = {}
    for i, part in ipairs(case.sounds) do
      sounds[i] = KAMOThrumSound.new()
      sounds[i]:load(audio.constantBuffer(part[1], RATE / 8))
      sounds[i]:setVolume(part[2])
    end
    local left = audio.capture(function()
      for _, sound in ipairs(sounds) do sound:play() end
      for _, sound in ipairs(sounds) do audio.waitUntilStopped(sound) end
    end)
    local at = 0
    for _, v in ipairs(left) do
      if math.abs(v - case.expected) < 1e-6 then at = at + 1 end
    end
    check_near(audio.peak(left), case.expected, 1e-6, case.name)
    check(at > RATE / 16, case.name .. ": most of the eighth of a second at the level, got " .. at)
  end)
end
KAMOThrumSystem.setVolume(1)

-- A looping sound goes on from its loop start within the output buffer in
-- which it wraps: between the first and the last sample heard of a constant
-- sound played for 2 s, no sample is silent. Short sounds wrap many times. A
-- stream's first wrap comes long after the decoder thread has decoded its
-- loop start ahead.
local constantWav = audio.writeWav(audio.tmp(".wav"), RATE, 1, RATE, function() return 0.5 end)
local loops = {
  { name = "a quarter-second buffer, whole", load = function() return audio.constantBuffer(0.5, RATE / 4) end },
  { name = "a 0.93 s buffer, whole", load = function() return audio.constantBuffer(0.5, math.floor(RATE * 0.93)) end },
  { name = "a WAV in memory, loop points 0.2 - 0.5 s", load = function() return constantWav, true end, points = { 0.2, 0.5 } },
  { name = "a streamed WAV, whole", load = function() return constantWav, false end },
  { name = "a streamed WAV, loop points 0.2 - 0.5 s", load = function() return constantWav, false end, points = { 0.2, 0.5 } },
}
for _, case in ipairs(loops) do
  test("a looping sound plays without gaps: " .. case.name, function()
    local sound = KAMOThrumSound.new()
    sound:load(case.load())
    sound:setLooping(true)
    if case.points then sound:setLoopPoints(case.points[1], case.points[2]) end
    local left, right = audio.capture(function()
      sound:play()
      audio.wait(2)
      sound:stop()
    end)
    for channel, samples in ipairs({ left, right }) do
      local from, to = audio.span(samples, 0.25)
      check(from and to - from >= 1.9 * RATE, case.name .. ": it played for 2 s")
      local silent = audio.count(samples, 0, from, to)
      check_eq(silent, 0, case.name .. " channel " .. channel .. ": silent samples of " .. (to - from + 1))
    end
  end)
end

-- A volume ease driven by simulation steps brings a playing sound down to
-- its target; the output follows it.
test("a volume ease driven by simulation steps brings a playing sound down; the output follows", function()
  local sound = KAMOThrumSound.new()
  sound:load(audio.constantBuffer(0.5, RATE), true)
  sound:setLooping(true)
  sound:setVolume(1)
  local left = audio.capture(function()
    sound:play()
    audio.wait(0.1)
    local driver = sound:seekVolume(0, 0.5, KAMOEaseType.LINEAR)
    check_eq(driver:getClassName(), "KAMOEaseDriver")
    for _ = 1, 40 do
      clock.frame(1)
      audio.wait(1 / 64)
    end
    check(not driver:isActive(), "the ease has ended")
  end)
  check_eq(sound:getVolume(), 0, "the ease reached its target")
  check(sound:isPlaying(), "a silent sound still plays")
  local loud, between = 0, 0
  for _, v in ipairs(left) do
    if v == 0.5 then loud = loud + 1 elseif v > 0 and v < 0.5 then between = between + 1 end
  end
  check(loud > 0 and between > 0, "full level first, then levels on the way down")
  check_eq(audio.peak(left, #left - RATE / 20), 0, "silence at the end")
  sound:stop()
end)

audio.cleanup()
