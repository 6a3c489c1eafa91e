-- Fast-forward: every frame is one step of game time, device time (which the
-- misclick rule reads) moves with it, and 150 s of game time take seconds of
-- wall time, which the run prints.
local step = KAMOSim.getStep()
local game0, device0, frames0 = gameTime(), KAMOSim.getDeviceTime(), KAMOTestHost.getFrames()
local wall0 = KAMOTestHost.getWallTime()
wait(150)
local game = gameTime() - game0
check(game >= 150 - 1e-6 and game < 150 + step, "150 s of game time passed: " .. game)
local device = KAMOSim.getDeviceTime() - device0
check(math.abs(device - game) < 1e-6, string.format("device time moved %.6f s with game time %.6f s", device, game))
local frames = KAMOTestHost.getFrames() - frames0
check(frames == math.floor(game / step + 0.5), string.format("%d frames for %.4f s of game time", frames, game))
print(string.format("e2e: 150 s of game time took %.2f s of wall time", KAMOTestHost.getWallTime() - wall0))
screenshot("after_150_seconds")
