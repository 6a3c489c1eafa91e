-- What reaches the server: parec records the null sink's monitor while an
-- Ogg tone plays, and the recording holds that tone at its level.
local audio = dofile("support/audio.lua")
audio.open()
local RATE = audio.RATE

local ogg = audio.writeOgg(audio.tmp(".ogg"), RATE, 1, RATE / 2, audio.sine(440, 0.5))
local raw, pidFile = audio.tmp(".raw"), audio.tmp(".pid")
check_eq(os.execute(string.format(
  "parec -d nullsink.monitor --format=s16le --rate=%d --channels=2 --latency-msec=20 > '%s' 2>/dev/null & echo $! > '%s'",
  RATE, raw, pidFile)), 0, "parec starts")
local pid = assert(io.open(pidFile)):read("*l")

local sound = KAMOThrumSound.new()
sound:load(ogg)
-- Give the recorder a moment to connect, play, then let the tail drain.
KAMOTestAudio.startCapture()
audio.wait(0.3)
sound:play()
audio.waitUntilStopped(sound)
audio.wait(0.5)
KAMOTestAudio.stopCapture()
KAMOTestAudio.sleep(0.3)
os.execute("kill " .. pid)

local bytes = assert(io.open(raw, "rb")):read("*a")
local left = {}
for i = 1, #bytes - 3, 4 do
  local lo, hi = bytes:byte(i, i + 1)
  local v = lo + hi * 256
  left[#left + 1] = (v >= 32768 and v - 65536 or v) / 32768
end
local from, to = audio.span(left, 0.05)
check(from, "the recording holds the tone (" .. #left .. " frames recorded)")
-- Under load the server may insert a gap (an underrun) that stretches the
-- span, so the length is what sounds: a sine is above a tenth of its peak
-- for 1 - 2 asin(0.1) / pi of the time.
local loud = 0
for i = from, to do
  if math.abs(left[i]) > 0.05 then loud = loud + 1 end
end
check_near(loud / RATE, 0.5 * (1 - 2 * math.asin(0.1) / math.pi), 0.02, "for its length")
check(to - from >= 0.48 * RATE, "the span holds the whole tone")
-- The pitch from the median period, which a gap does not move.
local periods, last = {}
for i = from + 1, to do
  if left[i - 1] < 0 and left[i] >= 0 then
    if last then periods[#periods + 1] = i - last end
    last = i
  end
end
table.sort(periods)
check(#periods > 100, "the tone has its periods")
check_near(RATE / periods[math.floor(#periods / 2) + 1], 440, 10, "at its pitch")
check_near(audio.peak(left, from, to), 0.5, 0.03, "at its level")

audio.cleanup()
