-- A diary page whose scene a bookmark stops while Play's fades still run:
-- the book opened with the panel's button on the Shaman's page, Play
-- clicked, then the Recipes or the Diary bookmark 1 to 40 frames later.
-- Back on the page, at every frame from 40 frames after the bookmark (its
-- fades take 30) to 60, the page shows its still picture and its Play
-- button, each drawn at full alpha; then a click on Play plays the page
-- again: the still and the button go and the Shaman comes.
local director = KVFDirector
local LATEST = 40
local BACK_WITHIN, HELD_UNTIL = 40, 60
local PLAYING_WITHIN = 60
-- Full alpha, as a frame of 8 bits a channel shows it.
local FULL = 1 - 0.5 / 255

local function pages() return Diary.cutscenes end

-- A sprite of a layer as the frame draws it: its alpha times the layer's,
-- 0 when either is hidden or the layer is not drawn.
local function drawnAlpha(layer, sprite)
  if not (layer:getVisible() and inRenderTable(layer) and sprite:getVisible()) then return 0 end
  return sprite:getAlpha() * layer:getAlpha()
end

local function page() return pages():current() end
local function still() return drawnAlpha(pages().lItems, page().trailer) end
local function playButton() return drawnAlpha(Diary.lButtons, Diary.buttons.Play) end
local function shaman() return drawnAlpha(page().layer, page().layer.character) end

-- A click that reaches the game in the next step.
local function clickAt(place) clicksInOneStep({ place }) end

startNewGame()
KVFMessages:sendMessage("update_DIA", director, { id = "Shaman" })
wait(0.1)
clickOn("Diary")
waitUntil(function()
  return playButton() >= FULL and drawnAlpha(Diary.lBookmarks, Diary.bookmarks.Recipes.states.ds) >= FULL
    and not director.pointerLock
end, 8, "the book")
check(page() == pages().cutscenes.Shaman, "the book opens on the Shaman's page")
screenshot("page")
local playAt = { find("Play") }
local bookmarkAt = { Recipes = { find("Recipes") }, Diary = { find("Diary") } }

-- Play, and the page as a player sees it play: no still, no Play, the Shaman.
local function playsOnClick(what)
  clickAt(playAt)
  local deadline = steps() + PLAYING_WITHIN
  while steps() < deadline and not (still() == 0 and playButton() == 0 and shaman() > 0) do nextFrame() end
  check(still() == 0 and playButton() == 0 and shaman() > 0, string.format(
    "%s: %d frames after a click on Play the still is drawn at %.3f, Play at %.3f, the Shaman at %.3f",
    what, PLAYING_WITHIN, still(), playButton(), shaman()))
end

local function settledPage()
  return still() >= FULL and playButton() >= FULL and not director.pointerLock
end

for _, bookmark in ipairs({ "Recipes", "Diary" }) do
  for frames = 1, LATEST do
    local what = string.format("the %s bookmark %d frames after Play", bookmark, frames)
    clickAt(playAt)
    for _ = 2, frames do nextFrame() end
    clickAt(bookmarkAt[bookmark])
    local stopped = steps()
    while steps() < stopped + BACK_WITHIN do nextFrame() end
    while steps() <= stopped + HELD_UNTIL do
      check(still() >= FULL and playButton() >= FULL, string.format("%s: %d frames later the still is drawn at %.3f"
        .. " and Play at %.3f", what, steps() - stopped, still(), playButton()))
      nextFrame()
    end
    if bookmark == "Recipes" and frames == 2 then screenshot("back_on_the_page") end
    playsOnClick(what)
    -- Stopped again once its fades are over, back to the page for the next route.
    clickAt(bookmarkAt.Recipes)
    waitUntil(settledPage, 3, "the page after " .. what)
  end
end
quit(0)
