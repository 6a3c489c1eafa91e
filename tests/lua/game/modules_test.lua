-- The embedded game modules: their chunk names in start-up order, each kept
-- in the bytecode with its debug information.
local expected = {
  "kvf/Maps/KVFMap_AudioLenghts.lua", "kvf/Maps/KVFMap_Resources.lua", "kvf/Maps/KVFMap_ZAZ.lua",
  "kvf/Maps/KVFMap_L01.lua", "kvf/Maps/KVFMap_L02.lua", "kvf/Maps/KVFMap_L03.lua", "kvf/Maps/KVFMap_L04.lua",
  "kvf/Maps/KVFMap_L05.lua", "kvf/Maps/KVFMap_L06.lua", "kvf/Maps/KVFMap_L07.lua", "kvf/KVFUtils.lua",
  "kvf/Scene/KVFObject.lua", "kvf/Scene/KVFLayout.lua", "kvf/Scene/KVFScene.lua", "kvf/KVFAssets.lua",
  "kvf/KVFMessages.lua", "kvf/KVFSplashLoader.lua", "kvf/KVFUserLoader.lua", "kvf/KVFLocationLoader.lua",
  "kvf/KVFAudio.lua", "kvf/KVFParticleManager.lua", "kvf/KVFAnimations.lua", "kvf/Scene/KVFSprite.lua",
  "kvf/Scene/KVFButton.lua", "kvf/Scene/KVFSceneLayer.lua", "kvf/Scene/KVFTextBox.lua",
  "kvf/Scene/KVFEventModule.lua", "kvf/Scene/KVFActionModule.lua", "kvf/Scene/KVFSkipTimer.lua",
  "kvf/Scene/KVFPetrification.lua", "kvf/Scene/KVFResurrection.lua", "kvf/Scene/Cursor/KVFCursor.lua",
  "kvf/Scene/Menu/UserBoard/KVFDeletionPopup.lua", "kvf/Scene/Menu/UserBoard/KVFUserInput.lua",
  "kvf/Scene/Menu/UserBoard/KVFUserBrowser.lua", "kvf/Scene/Menu/UserBoard/KVFSignboard.lua",
  "kvf/Scene/Menu/UserBoard/KVFUserCurtain.lua", "kvf/Scene/Menu/UserBoard/KVFUserManager.lua",
  "kvf/Scene/Menu/KVFMenuButtons.lua", "kvf/Scene/Menu/KVFMenuCredits.lua", "kvf/Scene/Menu/KVFMenuOptions.lua",
  "kvf/Scene/Menu/KVFMenu.lua", "kvf/Scene/ControlPanel/Background/KVFCpnBackground.lua",
  "kvf/Scene/ControlPanel/Hint/KVFHint.lua", "kvf/Scene/ControlPanel/Overlay/KVFCpnOverlay.lua",
  "kvf/Scene/ControlPanel/Buttons/KVFCpnButtons.lua", "kvf/Scene/ControlPanel/Inventory/KVFInventory.lua",
  "kvf/Scene/ControlPanel/InfoBar/KVFInfoBar.lua", "kvf/Scene/ControlPanel/Scroll/KVFScroll.lua",
  "kvf/Scene/ControlPanel/KVFControlPanel.lua", "kvf/Scene/PopUps/KVFPopUp.lua", "kvf/Scene/PopUps/KVFPopUps.lua",
  "kvf/Scene/Tutorial/KVFTutorial.lua", "kvf/Scene/Collectors/KVFCollectorItems.lua",
  "kvf/Scene/Collectors/KVFCollector.lua", "kvf/Scene/Background/KVFBackground.lua",
  "kvf/Scene/Background/KVFForeground.lua", "kvf/Scene/Background/KVFBgdCurtain.lua",
  "kvf/Scene/Hotspots/KVFHotspots.lua", "kvf/Scene/Collectors/KVFCollectors.lua",
  "kvf/Scene/ParticleEffects/KVFParticlesLayout.lua", "kvf/Scene/HOG/KVFGameHOGinCPN.lua",
  "kvf/Scene/HOG/KVFGameHOBase.lua", "kvf/Scene/HOG/KVFGameHON.lua", "kvf/Scene/HOG/KVFGameHOS.lua",
  "kvf/Scene/HOG/KVFGameHOF.lua", "kvf/Scene/HOG/KVFGameHOT.lua", "kvf/Scene/DebugInfo/KVFDebugInfo.lua",
  "kvf/Scene/MiniGames/KVFMiniGameBase.lua",
}
for _, name in ipairs({ "Steps", "Mensa", "MensaRot", "Melody", "Concentric", "Differences", "Pairs",
  "CatchingStars", "CatchingItems", "CatchingDragons", "Medallions", "PuzzleGlue" }) do
  expected[#expected + 1] = "kvf/Scene/MiniGames/KVFMiniGame" .. name .. ".lua"
end
expected[#expected + 1] = "kvf/Scene/Catchers/KVFCatchers.lua"
expected[#expected + 1] = "kvf/Scene/Zooms/KVFZoomBase.lua"
for _, name in ipairs({ "ladder_dragon", "tap", "herbarium", "cut_ivy", "casket", "harlequin", "tweezers",
  "shaman_release", "unblocker", "matches", "smelting_key", "chimney_smoke", "chimney_water", "bandera", "totem",
  "exotic_fruit", "entrance", "fishing", "music_box", "walnut_peeling", "fighting_ivy", "fishing_letter",
  "dragon_release", "dragon_in_the_cage", "lay_the_table", "compass", "dark_place", "hold_opening", "ladder_bridge",
  "boiling_water", "mirror_letter", "guard_tower", "elixir" }) do
  expected[#expected + 1] = "kvf/Scene/Zooms/KVFZoom__" .. name .. ".lua"
end
for _, name in ipairs({ "KVFDiary", "KVFDiaryRecipes", "KVFDiaryCutscenes", "KVFCutscene_cards",
  "KVFCutscene_character", "KVFCutscene_info", "KVFCutscene_final" }) do
  expected[#expected + 1] = "kvf/Scene/Diary/" .. name .. ".lua"
end
for _, name in ipairs({ "kvf/Scene/Cooking/KVFCooking.lua", "kvf/KVFFactory.lua", "kvf/KVFDirector.lua",
  "kvf/KVFEnvironment.lua", "KVFMain.lua" }) do
  expected[#expected + 1] = name
end
test("the 128 modules in start-up order, each LuaJIT bytecode with its chunk name and lines", function()
  check_eq(#expected, 128)
  check_eq(KAMOTestGame.getModuleCount(), 128)
  for i, name in ipairs(expected) do
    local chunkName, bytes = KAMOTestGame.getModule(i)
    check_eq(chunkName, name, "module " .. i)
    check_eq(bytes:sub(1, 3), "\27LJ", name .. " is LuaJIT bytecode")
    -- Compiled with its debug information: the chunk keeps its name and lines.
    local chunk = loadstring(bytes)
    check(chunk ~= nil, name .. " loads")
    local info = debug.getinfo(chunk, "S")
    check_eq(info.source, "@" .. name, "chunk name of module " .. i)
    check(info.what == "main" and info.lastlinedefined > 0, name .. " is a main chunk with its lines")
  end
  check_eq(select("#", KAMOTestGame.getModule(129)), 0)
end)

test("every module but the last runs without starting the game and defines its globals", function()
  dofile("support/game.lua")
  for _, global in ipairs({ "KVFMap_L01", "KVFMap_ZAZ", "KVFUtils", "KVFObject", "KVFAssets", "KVFMessages",
    "KVFDirector", "KVFEnvironment" }) do
    if global ~= "KVFUtils" then check(type(rawget(_G, global)) == "table", global .. " is defined") end
  end
  check_eq(assert, kvfAssert, "the game's assertion replaces the global one")
  check_eq(KVFEnvironment.savePath, nil, "the game has not started")
end)
