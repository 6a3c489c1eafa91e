-- Closing the window saves as the menu's Exit does, then the game ends in
-- order with status 0.
waitUntil(function() return KVFDirector.scene == KVFDirector.sceneMenu and not KVFDirector.pointerLock end, 60,
  "the menu")
KVFAssets:updateUsers({ "Quitter__#7" }, 1)
check(readSave() == nil, "nothing is saved before the window closes")
print("e2e: driver finished with status 0")
io.stdout:flush()
KAMOTestSim.pushQuit()
-- The quit event is handled at the start of the next frame; this driver
-- still runs in that frame's update, before the loop ends.
wait(1 / 60)
local root = readSave()
if not (root and root.playerID == "Quitter__#7") then
  print("e2e FAILED: the window's quit event wrote no save")
  os.exit(1)
end
wait(5)
print("e2e FAILED: the process outlived the quit event")
os.exit(1)
