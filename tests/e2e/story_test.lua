-- The story across locations: the first island turns to stone, the travel
-- map leads from location to location, the skip timer, and the island's
-- return to life at the end.
local director = KVFDirector

local function background(sceneID) return director.scenes[sceneID].layouts.background end
local function shows(sceneID, imageID) return background(sceneID):getBackground().image == KVFAssets:getImage(imageID) end
local function profile()
  local root = readSave()
  return root.p[root.playerID]
end

startNewGame()
KVFMessages:sendMessage("goto_scene", director, { targetID = "S02" })
waitUntil(settled("L01_S02"), 5, "L01_S02")
check(background("L01_S02").currTrackIndex == 1, "before the stone the first track plays")

-- Petrification swaps the backgrounds of the island's scenes; their music
-- turns to the second track.
KVFMessages:sendMessage("petrificate", director, {})
waitUntil(function() return KVFPetrification.isPetrificated and not director.pointerLock end, 25, "the stone")
check(shows("L01_S02", "L01_S02_BGD__Background_s2"), "L01_S02 shows its stone picture")
check(shows("L01_S01", "L01_S01_BGD__Background_s2"), "L01_S01 shows its stone picture")
check(background("L01_S02").currTrackIndex == 2, "the stone scene plays its second track")
screenshot("petrified")
KVFMessages:sendMessage("goto_scene", director, { targetID = "S01" })
waitUntil(settled("L01_S01"), 5, "L01_S01 in stone")
check(background("L01_S01").currTrackIndex == 2, "L01_S01 plays its second track too")
check(profile().petrification == true, "the save keeps the stone")

-- The end of a location: the travel map, then L02_S01 with L02's start
-- inventory and a new save.
KVFMessages:sendMessage("show_map_LDR", director, {})
waitUntil(function() return find("LDR_LOC__Bg") end, 5, "the travel map")
-- The route is drawn as the location loads: dots along L02's route, in
-- its order, with the pointer on the last.
local loader = KVFLocationLoader
waitUntil(function() return #loader.dots >= 100 end, 30, "the route to be drawn")
local route = KVFAssets:getLocationLdrCfg().routes.L02
local startX, startY = route[1][2], route[1][3]
local reached = 1
for n, dot in ipairs(loader.dots) do
  local x, y = dot:getLoc()
  local at = reached + 1
  while route[at] and distance(x, y, startX + route[at][1], startY + route[at][2]) > 0.5 do at = at + 1 end
  check(route[at] and dot:getVisible(), string.format("dot %d at (%.0f, %.0f) is on the route, after point %d", n, x, y,
    reached))
  reached = at
end
local px, py = find("LDR_LOC__Pointer")
check(px and distance(px, py, startX + route[reached][1], startY + route[reached][2]) < 1, "the pointer leads the dots")
screenshot("travel_map")
waitUntil(settled("L02_S01"), 60, "L02_S01")
local cpn = KVFAssets:getSavedCPN()
check(#cpn.invItems == 1 and cpn.invItems[1] == "CPN_INV__postcard", "L02 starts with the postcard")
check(profile().locationID == "L02" and profile().sceneID == "L02_S01", "the new location was saved")

-- The skip button becomes usable exactly 150 s of game time after the
-- timer starts.
local layer = director.scene.layouts.curtain.layer
local button = KVFFactory:createButton("skip", "MNG_ZAZ__skip_mask", nil, nil, 900, 700, false)
layer:insertChild(button)
SkipTimer:add(layer, button, true)
local started = gameTime()
check(not button.isEnabled, "the timer disables the button")
waitUntil(function() return button.isEnabled end, 160, "the skip button")
local waited = gameTime() - started
check(waited >= 150 - 1e-6 and waited < 150 + 2 / 60, string.format("enabled after %.3f s", waited))
layer:removeChild(button)

-- L07 starts at L07_S06; leaving L07 leads to L01_S01.
KVFAssets.locationID = "L06"
KVFMessages:sendMessage("show_map_LDR", director, {})
waitUntil(settled("L07_S06"), 60, "L07_S06")
KVFMessages:sendMessage("show_map_LDR", director, {})
waitUntil(settled("L01_S01"), 60, "L01_S01 after L07")

-- Back in L07, resurrection ends with the final cut-scene.
KVFAssets.locationID = "L06"
KVFMessages:sendMessage("show_map_LDR", director, {})
waitUntil(settled("L07_S06"), 60, "L07_S06 again")
KVFMessages:sendMessage("goto_scene", director, { targetID = "S02" })
waitUntil(settled("L07_S02"), 5, "L07_S02")
check(KVFPetrification.isPetrificated, "after the first location the island is stone")
KVFMessages:sendMessage("resurrect", director, {})
waitUntil(function() return lastMessage("show_CSC") and lastMessage("show_CSC").message.id == "final" end, 30,
  "the final cut-scene")
check(not KVFPetrification.isPetrificated, "the island lives again")
check(shows("L07_S02", "L07_S02_BGD__Background_s1"), "L07_S02 shows its living picture")

-- The final cut-scene plays to its end and closes the book: the game starts
-- anew from the menu, the profile back at the beginning.
waitUntil(settled("MNU"), 60, "the restart")
local fresh = KVFAssets.players.p[KVFAssets.playerID]
check(fresh.sceneID == "L01_S01" and fresh.firstRun == true and director:isFirstRun(), "the profile starts anew")
check(director.sceneMenu.layouts.buttons.buttons.Play:getVisible(), "the menu offers Play")
quit(0)
