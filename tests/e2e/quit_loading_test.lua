-- Closing the window while the splash screen still loads the interface group
-- ends the game cleanly: the loader's progress stops with its pictures, and
-- no step after the teardown touches them (run.sh fails on a traceback).
waitUntil(function()
  local p = KVFAssets:getProgress()
  return p and p > 0.1 and KVFSplashLoader.progressCoroutine ~= nil
end, 30, "the splash screen loading")
screenshot("loading")
print("e2e: driver finished with status 0")
io.stdout:flush()
KAMOTestSim.pushQuit()
-- The quit is handled at the start of the next frame; the game ends after it.
wait(5)
print("e2e FAILED: the process outlived the quit event")
os.exit(1)
