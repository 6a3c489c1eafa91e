-- The diary: the opening cut-scene of a first run plays to its end and
-- closes the book; browsing stops at the last unlocked page; a character
-- page plays and replays; a bookmark stops a running scene; recipes fill in
-- as the story finds them; the final cut-scene restarts the game.
local director = KVFDirector

local function shown(id)
  local x, _, sprite = find(id)
  return x ~= nil and sprite:getVisible()
end
local function pages() return Diary and Diary.cutscenes or {} end
local function page() return Diary.cutscenes:current() end
local function bookClosed() return not Diary.isOpened and not director.pointerLock end
local function subtitle() return pages().subtitleID end

waitUntil(settled("MNU"), 60, "the menu")
KVFAssets:updateUsers({}, 1)
director:playGame()

-- A first run: L01_S01 opens the book on the opening cut-scene, with Skip
-- alone; it plays its three cards with their subtitles, then the book closes
-- by itself and the first run is over.
waitUntil(function() return pages().isPlaying end, 70, "the opening cut-scene")
check(Diary.currentMode == "CSC" and page() == pages().cutscenes.intro, "the story plays the intro")
check(shown("Skip") and not shown("Close") and not shown("Play"), "story mode offers Skip alone")
local said = {}
waitUntil(function()
  if subtitle() then said[subtitle()] = true end
  return find("card_" .. "Gaya") ~= nil
end, 60, "the second card to turn")
screenshot("cutscene_cards")
waitUntil(function()
  if subtitle() then said[subtitle()] = true end
  return not pages().isPlaying
end, 60, "the intro's end")
for phase = 1, 3 do
  check(said["DIA_CSC__intro_" .. phase], "the subtitle of card " .. phase .. " was shown")
end
waitUntil(bookClosed, 5, "the book to close")
check(not director:isFirstRun(), "the opening clears the first run")
check(director.renderTable[#director.renderTable] == Cursor:getLayer(), "the scene is drawn again")

-- Browsing: the story has unlocked pages up to an info page; the book opens
-- on it without Play and without R.
KVFMessages:sendMessage("update_DIA", director, { id = "NavigationCode" })
wait(0.1)
check(pages().lastCscNo == 11, "pages unlocked up to the eleventh")
KVFMessages:sendMessage("show_DIA", director, {})
waitUntil(function() return shown("Close") and not director.pointerLock end, 5, "the book")
check(page().type == "info" and shown("L") and not shown("R") and not shown("Play"),
  "the last unlocked page has no R, an info page no Play")
wait(0.5)
screenshot("cutscene_info")
check(page().trailer:getVisible(), "the info page shows its still")

-- A character page plays to its end, its subtitle shown, and can be played again.
clickOn("L")
waitUntil(function() return page().type == "character" and shown("Play") and not director.pointerLock end, 3, "L")
check(shown("R"), "R leads back to the info page")
wait(0.3)
screenshot("diary_page")
clickOn("Play")
waitUntil(function() return pages().isPlaying end, 2, "Play")
wait(6)
check(subtitle() == "DIA_CSC__Shaman", "the character speaks: " .. tostring(subtitle()))
screenshot("cutscene_character")
waitUntil(function() return not pages().isPlaying end, 30, "the character's end")
waitUntil(function() return shown("Play") and page().trailer:getAlpha() > 0.99 end, 3, "the still to come back")
check(Diary.isOpened and Diary.currentMode == "DIA", "browsing goes on after a scene")
clickOn("Play")
waitUntil(function() return pages().isPlaying end, 2, "a replay")

-- A bookmark clicked while a scene plays stops it instead of switching.
wait(1)
clickOn("Recipes")
wait(0.1)
check(not pages().isPlaying and Diary.currentMode == "DIA", "the bookmark stopped the scene and stayed")
waitUntil(function() return shown("Play") end, 2, "the still after the stop")

-- Recipes: hidden, then half, then full; NightBloom is always full; cooked
-- hides the ingredients, renewed shows the full page again.
local recipes = Diary.recipes
KVFMessages:sendMessage("found_REC", director, { id = "NightBloom", items = { "ginseng" } })
KVFMessages:sendMessage("update_REC", director, { id = "SleepingPotion", items = { "chalk" } })
wait(0.1)
check(recipes.recipes.NightBloom.bgd.visible == "full", "NightBloom is always full")
check(recipes.recipes.SleepingPotion.bgd.visible == "half", "a first update half fills the page")
KVFMessages:sendMessage("update_REC", director, { id = "SleepingPotion", items = { "lavender" } })
wait(0.1)
check(recipes.recipes.SleepingPotion.bgd.visible == "full", "a second update fills it")
check(recipes.lastRecipeNo == 3, "recipes unlocked up to the third")
clickOn("Recipes")
waitUntil(function() return Diary.currentMode == "REC" and shown("Close") and not director.pointerLock end, 3,
  "the recipes")
check(recipes.recipeID == "SleepingPotion", "the page last changed is shown")
check(shown("L") and not shown("R"), "the last unlocked recipe has no R")
check(recipes.recipes.SleepingPotion.items.chalk:getVisible(), "the found ingredient is drawn")
wait(0.5)
screenshot("recipe_page")
KVFMessages:sendMessage("recipe_cooked", director, { id = "SleepingPotion" })
wait(0.1)
check(recipes.recipes.SleepingPotion.bgd.cooked:getVisible() and not recipes.recipes.SleepingPotion.items.chalk:getVisible(),
  "cooked: the dish without its ingredients")
KVFMessages:sendMessage("recipe_renew", director, { id = "SleepingPotion" })
wait(0.1)
check(recipes.recipes.SleepingPotion.bgd.visible == "full", "renewed: the full page again")
clickOn("Close")
waitUntil(bookClosed, 5, "the book to close")

-- The next scene change writes the diary's progress; read back, it gives
-- the same pages.
KVFMessages:sendMessage("goto_scene", director, { targetID = "S02" })
waitUntil(settled("L01_S02"), 5, "L01_S02")
local root = readSave()
local saved = root.p[root.playerID].dia
check(saved.cutscenes == 11 and saved.recipes.lastRecipeNo == 3 and saved.recipes.SleepingPotion.visibleBgd == "full"
  and saved.recipes.NightBloom.items.ginseng == true, "the diary's save")
recipes:parseSavedConfig(saved.recipes)
pages():parseSavedConfig(saved.cutscenes)
check(Diary:save().recipes.NightBloom.visibleBgd == "full" and Diary:save().cutscenes == 11
  and recipes.recipes.NightBloom.items.ginseng:getVisible(), "the saved diary reads back")

-- Unknown ids raise by design; the validator keeps them out of the content.
for _, case in ipairs({
  { function() pages():update("epilogue") end, "KVF: wrong cutscene id: epilogue" },
  { function() recipes:renewRecipe("Stew") end, "KVF: Wrong recipe id" },
  { function() recipes:updateRecipe("NightBloom", { "unicorn horn" }) end, "KVF: wrong item id: NightBloom - unicorn horn" },
}) do
  local ok, err = pcall(case[1])
  check(not ok and string.find(tostring(err), case[2], 1, true) ~= nil, "refused: " .. case[2])
end

-- A story page with a route: the route runs once the book has closed.
KVFMessages:sendMessage("show_CSC", director, { id = "GayasLetter",
  route = { { action = "found_REC", id = "EntranceGift", items = { "coconut" } } } }, true)
waitUntil(function() return recipes.recipes.EntranceGift.shown.coconut end, 8, "the route")
check(not Diary.isOpened and recipes.lastRecipeNo == 4, "the route ran after the book closed")
waitUntil(bookClosed, 2, "the pointer after the route")

-- The final cut-scene plays in story mode without Skip; its end closes the
-- book and the game starts anew.
KVFMessages:sendMessage("show_CSC", director, { id = "final" }, true)
waitUntil(function() return pages().isPlaying end, 5, "the final cut-scene")
check(not shown("Skip"), "the final cut-scene cannot be skipped")
wait(10)
screenshot("cutscene_final")
waitUntil(settled("MNU"), 40, "the restart")
local profile = KVFAssets.players.p[KVFAssets.playerID]
check(profile.sceneID == "L01_S01" and profile.firstRun == true and director:isFirstRun(), "the profile starts anew")
local menu = director.sceneMenu
check(menu.layouts.buttons.buttons.Play:getVisible() and not menu.layouts.buttons.buttons.Return:getVisible(),
  "the menu offers Play")
check(pages().lastCscNo == 1, "the diary was reset")
quit(0)
