-- Play through the director: from the menu into the player's first scene
-- behind the curtain, scene changes that save, the menu and back, and the
-- menu's Exit, which saves and ends the process with status 0.
local director = KVFDirector

local function settled(sceneID)
  return function()
    return director.scene == director.scenes[sceneID] and director.scene ~= nil and not director.pointerLock
  end
end

local function savedScene()
  local root = readSave()
  return root and root.p[root.playerID].sceneID
end

waitUntil(settled("MNU"), 60, "the menu")
check(readSave() == nil, "a first start has no save")
KVFAssets:updateUsers({}, 1) -- no name given: the default profile

-- Play: the user loader, then L01_S01 behind the curtain. No scene is
-- current after loading, so the curtain closes over 0.2 s; the first entry
-- into L01_S01 stays black 0.75 s, then the curtain opens over 0.7 s.
director:playGame()
check(director.isPlaying, "play has started")
waitUntil(function() return director.scene == nil end, 5, "the menu to be left")
waitUntil(function() return KVFAssets.sceneID == "L01_S01" end, 60, "the user loader")
local closing = gameTime()
waitUntil(function() return director.scene ~= nil end, 5, "the curtain to close")
local black = gameTime()
check(math.abs(black - closing - 0.2) < 0.05, string.format("the curtain closed in %.2f s", black - closing))
waitUntil(settled("L01_S01"), 5, "L01_S01")
local open = gameTime() - black
check(math.abs(open - 1.45) < 0.05, string.format("black then opening took %.2f s, not 0.75 + 0.7", open))
check(savedScene() == "L01_S01", "the change saved the scene")
check(director.renderTable[#director.renderTable] == Cursor:getLayer(), "the cursor's layer is drawn last")
screenshot("L01_S01")

-- A scene change asked on the bus, then the menu and back: each change
-- saves; in the menu the scene left is the one saved.
KVFMessages:sendMessage("goto_scene", director, { targetID = "S02" })
waitUntil(settled("L01_S02"), 5, "L01_S02")
check(savedScene() == "L01_S02", "the change to L01_S02 saved it")
director:showMenu()
waitUntil(settled("MNU"), 5, "the menu again")
check(savedScene() == "L01_S02", "in the menu the save keeps the scene left")
director:returnToGame()
waitUntil(settled("L01_S02"), 5, "the return to L01_S02")

-- Exit: the save is written and the process ends once this step is over.
director:showMenu()
waitUntil(settled("MNU"), 5, "the menu before exit")
KVFAssets.players.p[KVFAssets.playerID].sceneID = "stale"
print("e2e: driver finished with status 0")
io.stdout:flush()
director:exitGame()
check(savedScene() == "L01_S02", "Exit wrote the save")
wait(5)
error("the process outlived the exit")
