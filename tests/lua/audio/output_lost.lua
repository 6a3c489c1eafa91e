-- The sound server ends while sounds play (run by output_lost.sh, which
-- starts a PulseAudio server of the test's own and names its process in
-- KAMO_TEST_PULSE_PID). The output is closed and the script goes on
-- silent: from the kill on, the back end asks for no more frames per second
-- of wall time than the output's rate, the mixer mixes no more, and the
-- decoder thread makes no more passes than a real output's buffers would
-- wake it for (an output left open on failing writes pulls as fast as they
-- return). Counts, not times: a busy machine only lowers them. Sounds load
-- and play after it without a word more; output_lost.sh checks the one line
-- on standard error and that the runner ends in order.
local audio = dofile("support/audio.lua")
audio.open()
local RATE, BUFFER = audio.RATE, 2048

local function threads()
  local status = assert(io.open("/proc/self/status")):read("*a")
  return tonumber(string.match(status, "\nThreads:%s*(%d+)"))
end

-- Frames asked, frames mixed and decoder passes per second of wall time
-- since `from` (a KAMOTestAudio.getWork() reading).
local function perSecond(from)
  local now = KAMOTestAudio.getWork()
  local wall = now.time - from.time
  return {
    asked = (now.asked - from.asked) / wall,
    mixed = (now.mixed - from.mixed) / wall,
    passes = (now.passes - from.passes) / wall,
  }
end

-- A looping stream keeps the decoder thread fed, a looping sound in memory
-- the mixer.
local stream = KAMOThrumSound.new()
stream:load(audio.writeOgg(audio.tmp(".ogg"), RATE, 1, RATE * 3, audio.sine(441, 0.3)), false)
stream:setLooping(true)
stream:play()
local memory = KAMOThrumSound.new()
memory:load(audio.writeWav(audio.tmp(".wav"), RATE, 1, RATE, audio.sine(660, 0.3)))
memory:setLooping(true)
memory:play()

-- The server pulls in bursts: the output is live once it has pulled a second
-- and a half, enough to wake the decoder thread for the stream.
local live = KAMOTestAudio.getWork()
local now = live
for _ = 1, 100 do
  if now.mixed - live.mixed >= RATE * 1.5 then break end
  KAMOTestAudio.sleep(0.1)
  now = KAMOTestAudio.getWork()
end
check(now.asked > live.asked and now.mixed - live.mixed >= RATE * 1.5 and now.passes > live.passes, string.format(
  "with the server up the output pulls the mixer and the stream is decoded (%d frames asked, %d mixed, %d passes "
    .. "in %.1f s)", now.asked - live.asked, now.mixed - live.mixed, now.passes - live.passes, now.time - live.time))
local openThreads = threads()

local pid = tonumber(os.getenv("KAMO_TEST_PULSE_PID"))
check(pid, "KAMO_TEST_PULSE_PID names the test's own server (output_lost.sh)")
local killed = KAMOTestAudio.getWork()
check_eq(os.execute("kill -KILL " .. pid), 0, "the test's own server is killed")
KAMOTestAudio.sleep(2)
local lost = perSecond(killed)
check(lost.asked <= RATE, string.format("after the loss the back end asked for %.0f frames a second, more than the "
  .. "output's rate of %d", lost.asked, RATE))
check(lost.mixed <= RATE, string.format("after the loss the mixer mixed %.0f frames a second, more than the output's "
  .. "rate of %d", lost.mixed, RATE))
check(lost.passes <= RATE / BUFFER, string.format("after the loss the decoder thread made %.1f passes a second, more "
  .. "than one for each buffer of the output (%.1f)", lost.passes, RATE / BUFFER))
check_eq(KAMOThrumSystem.getSampleRate(), 0, "the output is closed: no rate, as without an output")
check(threads() < openThreads, string.format("the output's threads ended with it (%d threads, %d with the output open)",
  threads(), openThreads))

-- Playing on: sounds load, play and change as before, and nothing pulls them.
local later = KAMOThrumSound.new()
later:load(audio.writeWav(audio.tmp(".wav"), RATE, 1, RATE, audio.sine(550, 0.3)))
later:play()
stream:setPosition(1)
memory:setVolume(0.5)
local quiet = KAMOTestAudio.getWork()
KAMOTestAudio.sleep(0.5)
local after = perSecond(quiet)
check(after.asked == 0 and after.mixed == 0, string.format("nothing is pulled once the output is closed (%.0f frames "
  .. "asked, %.0f mixed a second)", after.asked, after.mixed))
stream:stop()
audio.cleanup()
