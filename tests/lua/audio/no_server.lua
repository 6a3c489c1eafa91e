-- Run with PULSE_SERVER naming no server: there is no device, initialize
-- answers 0 and the system reads as absent; a sound cannot load without an
-- output, and its methods then do nothing.
check_eq(KAMOThrumSystem.initialize(), 0)
check_eq(KAMOThrumSystem.initialize(), 0, "a later call tries again")
check_eq(KAMOThrumSystem.getSampleRate(), 0)
KAMOThrumSystem.setVolume(0.5)
check_eq(KAMOThrumSystem.getVolume(), 0)

local path = os.tmpname() .. ".wav"
local file = assert(io.open(path, "wb"))
file:write("RIFF", "\36\0\0\0", "WAVEfmt ", "\16\0\0\0\1\0\1\0\68\172\0\0\136\88\1\0\2\0\16\0", "data\0\0\0\0")
file:close()
local sound = KAMOThrumSound.new()
sound:load(path)
os.remove(path)
check_eq(select("#", sound:isPlaying()), 0, "no sound without an output")
sound:play()
local buffer = KAMOThrumSampleBuffer.new()
buffer:prepareBuffer(1, 10, 44100)
sound:load(buffer)
check_eq(select("#", sound:getLength()), 0)
check_eq(select(3, buffer:getInfo()), 10, "sample buffers work without an output")
