-- Rows of the transitions table: the diary. The book opened by the panel's
-- Diary button, its pages turned both ways (pictures that differ and two
-- pages that share theirs), a character page played and its scene's end,
-- a scene stopped by a bookmark and by Close, a character page and a cards
-- page played again while their scene still fades out after a bookmark's
-- stop and after its end, the bookmark and R one frame after such a Play
-- (then Play back on the page), the bookmark, Close and R one frame after
-- a scene's end, the bookmarks between the
-- cut-scenes and the recipes, the recipes' pages turned, a story cut-scene
-- handed on by a result's card and skipped, and the book closed from the
-- recipes. The pages fade in and cross-fade over 0.25 s, the recipes over
-- 0.3 s, Play's still and button over 0.5 s, a stopped scene with its still
-- and buttons over its stop's time, a scene's end over 1 s; the book closes
-- over 0.5 s (Skip: 0.25 s, from the recipes 0.3 s).
local director = KVFDirector
-- Full, as a frame of 8 bits a channel shows it.
local FULL = 1 - 0.5 / 255

local function free() return not director.pointerLock end
local function pages() return Diary.cutscenes end
local function page(id) return pages().cutscenes[id] end

-- The larger step of a fade in and a fade out of that time (the diary
-- fades in SOFT_EASE_OUT and out SOFT_EASE_IN).
local function fadeStep(seconds)
  return math.max(watch.step(seconds, "SOFT_EASE_OUT"), watch.step(seconds, "SOFT_EASE_IN"))
end

-- What the book draws of the cut-scene pages: the picture's layer (frame
-- and backgrounds), the labels' and stills' layer (with the subtitles),
-- the buttons, the bookmarks, and the scene layers named (with their
-- particle systems, where the options say particles = true).
local function bookThings(options)
  local things = { { name = "buttons", thing = Diary.lButtons } }
  if options.cutscenes ~= false then
    things[#things + 1] = { name = "page", thing = pages().lBackground }
    things[#things + 1] = { name = "items", thing = pages().lItems }
  end
  if options.bookmarks ~= false then things[#things + 1] = { name = "bookmarks", thing = Diary.lBookmarks } end
  if options.scroll then things[#things + 1] = { name = "scroll", thing = CPN.lScroll } end
  for _, id in ipairs(options.scenes or {}) do
    things[#things + 1] = { name = "scene_" .. id, thing = page(id).layer, particles = options.particles }
  end
  for _, id in ipairs(options.recipes or {}) do
    things[#things + 1] = { name = "recipe_" .. id, thing = Diary.recipes.recipes[id].layer }
  end
  return things
end

local seen = watch.seen

-- A browsed page settled: its buttons drawn in full and the pointer free.
-- The page shown, and the pointer rested on the page's picture, so a
-- bookmark it stood on has swapped back before the next input.
local function browsing(id, what)
  waitUntil(function()
    return pages().cutsceneID == id and seen(Diary.buttons.Close) >= FULL and seen(Diary.lBookmarks) >= FULL
      and free()
  end, 10, what or ("the page " .. id))
  move(512, 311)
  wait(0.1)
end

local function recipeShown(id)
  waitUntil(function()
    return Diary.currentMode == "REC" and Diary.recipes.recipeID == id and seen(Diary.buttons.Close) >= FULL
      and free()
  end, 10, "the recipe " .. id)
end

local function bookClosed()
  waitUntil(function()
    return not Diary.isOpened and not CPN.lScroll.isOpened and not CPN.lScroll.isBusy and free()
  end, 10, "the book to close")
end

-- Play clicked and the scene seen coming: its figure drawn in full.
local function playing(id)
  clickOn("Play")
  local figure = page(id).layer.character
  waitUntil(function() return seen(figure) >= FULL end, 5, "the " .. id .. " scene to play")
end

-- Clicked in one step (pointer, press and release), so it lands in the
-- frame it is meant for.
local function clickNow(id)
  local x, y = find(id)
  check(x ~= nil, "no " .. id .. " to click")
  clicksInOneStep({ { x, y } })
end

-- The page's scene's particle systems, as its layer holds them.
local function systemsOf(id)
  local count = 0
  for _, child in ipairs(page(id).layer.children) do
    if child.reserveParticles then count = count + 1 end
  end
  return count
end

-- What the player hears of the diary's scenes: each of their tracks that
-- plays above silence (nothing without a sound output). Their effects are
-- left out: fast-forwarded, the game outruns the sound device, so an
-- effect plays on in wall-clock time well past its end in game time.
local function heardScenes()
  local heard = {}
  for id, track in pairs(KVFAssets.assets.music) do
    if string.find(id, "^DIA_CSC__") and track:isPlaying() and track:getVolume() > 1e-3 then
      heard[#heard + 1] = id
    end
  end
  table.sort(heard)
  return heard
end

local function silent(what)
  local heard = heardScenes()
  check(#heard == 0, what .. ": " .. table.concat(heard, ", ") .. " heard")
end

-- The scroll opens and closes as it is built to: its centre picture and
-- its two animations are shown and hidden at once.
local scrollAtOnce = {
  { thing = "scroll/CPN_SCR__scroll_centre", reason = "the scroll's centre is shown, and swapped for its hide"
    .. " animation, at once" },
  { thing = "scroll/%?.*", reason = "the scroll's animations are shown and hidden at once" },
}
-- The pointer's over and a click swap a bookmark's pictures at once.
local bookmarkSwaps = { thing = "bookmarks.*", to = 1,
  reason = "a bookmark's pictures are swapped at once under the pointer and as it is selected" }

local function exempt(...)
  local list = {}
  for _, group in ipairs({ ... }) do
    if group.thing then
      list[#list + 1] = group
    else
      for _, entry in ipairs(group) do list[#list + 1] = entry end
    end
  end
  return list
end

---------------------------------------------------------------------------
-- Play again while the page's scene still fades out, after a bookmark's
-- stop or after its end. The old run fades on out, the new one is built
-- while nothing of it is drawn and fades in as Play asks.

-- What shows a run of the page's scene whole (a character page's figure,
-- a cards page's candle, lit as the run starts): the sprite of that id in
-- the page's scene as it stands, and its own fade in.
local FIGURES = { Shaman = { id = "ch_Shaman", fade = 1.5 }, prisoner = { id = "candle", fade = 0.35 } }
local function figureOf(id) return page(id).layer:getChildByName(FIGURES[id].id) end
local function figureWhole(id) return seen(figureOf(id)) >= FULL end

-- The particle systems of a page's scene once its figure is drawn whole,
-- in the first run played from the settled page: every run has as many.
local firstRunSystems = {}

-- A run of the page's scene, drawn whole: the one the row before left
-- playing, or one played from the settled page.
local function runOf(id)
  local settled = not pages().isPlaying
  if settled then
    browsing(id)
    clickOn("Play")
  end
  waitUntil(function() return figureWhole(id) end, 10, "the " .. id .. " scene to play")
  if settled then firstRunSystems[id] = firstRunSystems[id] or systemsOf(id) end
end

-- The run playing on the page ends by itself.
local function runEnds(id)
  waitUntil(function() return not pages().isPlaying end, 90, "the " .. id .. " scene's end")
end

local function clickPlay() clickNow("Play") end

-- The new run whole: its figure still drawn 100 frames after Play, and
-- drawn in full once its fades are done, with as many particle systems as
-- the first run: none of an old run left beside them.
local function runWhole(id)
  check(seen(figureOf(id)) > 0, "the " .. id .. " scene's new run shows no figure 100 frames after Play")
  waitUntil(function() return figureWhole(id) end, 5, "the new run of " .. id .. " drawn whole")
  local first = firstRunSystems[id]
  check(first ~= nil, "no first run of " .. id .. " to hold the new run against")
  check(systemsOf(id) == first,
    string.format("the new run of %s has %d particle systems, its first run %d", id, systemsOf(id), first))
end

-- The page's pictures, still and buttons fade as Play asks (Play out over
-- 0.45 s, the still over 0.5 s), the scene out over its stop's or its end's
-- time and in over 0.5 s (a cards scene's candle and lights come over
-- 0.35 s as it starts); the pointer leaving a bookmark swaps its picture.
-- The new run starts from its beginning, as on a settled page: its figure
-- is gone (built anew, not only faded out with its layer) before it comes
-- in again, over its own fade.
local function replayRule(id)
  local scene = "scene_" .. id
  return {
    step = fadeStep(0.45),
    steps = { [scene .. ".*"] = fadeStep(0.5), [scene .. "/candle"] = fadeStep(0.35),
      [scene .. "/light"] = fadeStep(0.35) },
    exempt = exempt(bookmarkSwaps),
    startsOver = { thing = scene .. "/" .. FIGURES[id].id .. ".*",
      step = watch.step(FIGURES[id].fade, "SOFT_EASE_OUT"),
      why = "a run played again starts from its beginning, its figure not yet there" },
  }
end

-- Play on the settled page, then the new run drawn whole.
local function playBack(name, id, setup)
  return {
    name = name,
    setup = setup,
    things = function() return bookThings({ scenes = { id }, particles = true }) end,
    act = clickPlay,
    frames = 100,
    rule = replayRule(id),
    finish = function() runWhole(id) end,
  }
end

-- Rows for Play 1, 4, 12 and 30 frames after a bookmark's stop, then after
-- the scene's end; the last run plays to its end and the page settles.
local REPLAY_GAPS = { 1, 4, 12, 30 }
local function replayRows(id, kind)
  local rows = {}
  for _, how in ipairs({ "a bookmark's stop", "its end" }) do
    for _, gap in ipairs(REPLAY_GAPS) do
      rows[#rows + 1] = playBack(string.format("Play %d frames after %s, on a %s page", gap, how, kind), id, function()
        runOf(id)
        if how == "its end" then
          runEnds(id)
        else
          wait(0.5)
          clickOn("Recipes")
        end
        for _ = 2, gap do nextFrame() end
      end)
    end
  end
  local last = rows[#rows]
  last.finish = function()
    runWhole(id)
    runEnds(id)
    waitUntil(function() return seen(Diary.buttons.Play) >= FULL end, 5, "Play back on the " .. id .. " page")
    browsing(id, "the " .. id .. " page after its scene's end")
  end
  return rows
end

---------------------------------------------------------------------------
-- Another input one frame after a Play that waits for the scene's fade-out,
-- and one frame after a scene's end. What the old run drew fades on from
-- where it stands, over the new input's fade; a stopped scene, and one of
-- a page turned away from, stays stopped: not drawn, not heard, and played
-- again from the settled page it starts over.

-- A run stopped by the Recipes bookmark, then Play 4 frames later, while
-- the stopped run still fades out.
local function waitingPlay(id)
  runOf(id)
  wait(0.5)
  clickOn("Recipes")
  for _ = 2, 4 do nextFrame() end
  clickPlay()
  check(seen(page(id).layer) > 0, "Play does not wait: the " .. id .. " scene has faded out already")
end

-- The run playing on the page, or one played from the settled page, at
-- its end.
local function runToItsEnd(id)
  runOf(id)
  runEnds(id)
end

-- The story record of a result's card that hands on a cut-scene.
local function cardRecord(locationID, cutsceneID)
  local found
  local function walk(t, depth)
    if found or depth > 12 then return end
    if t.cutscene and t.csID == cutsceneID and t.action then
      found = t
      return
    end
    for _, value in pairs(t) do
      if type(value) == "table" then walk(value, depth + 1) end
    end
  end
  walk(KVFAssets.maps[locationID], 0)
  check(found ~= nil, "no card of " .. locationID .. " hands on " .. cutsceneID)
  return tableDeepCopy(found)
end

local rows = {}
local function row(entry) rows[#rows + 1] = entry end

-- Browsing opens on the Shaman's page (a character page, the last
-- unlocked); two recipes are found.
row {
  name = "the diary opened by the panel's button",
  setup = function()
    startNewGame()
    KVFMessages:sendMessage("update_DIA", director, { id = "Shaman" })
    KVFMessages:sendMessage("found_REC", director, { id = "NightBloom", items = { "ginseng" } })
    KVFMessages:sendMessage("update_REC", director, { id = "GayasRagout" })
    wait(0.1)
    waitUntil(free, 5, "the scene")
  end,
  things = function() return bookThings({ scroll = true }) end,
  act = function() clickOn("Diary") end,
  frames = 210,
  rule = {
    -- The page fades in over 0.25 s (SOFT_EASE_OUT), the scroll's dark over
    -- 0.5 s, the bookmarks over 0.5 s.
    step = watch.step(0.25, "SOFT_EASE_OUT"),
    exempt = exempt(scrollAtOnce),
    ends = { page = 1, items = 1, buttons = 1, bookmarks = 1, ["page/frame"] = 1, ["buttons/Close"] = 1 },
  },
  finish = function() browsing("Shaman", "the book") end,
}

local playedAt
row {
  name = "Play on a character page",
  setup = function() browsing("Shaman") end,
  things = function() return bookThings({ scenes = { "Shaman" } }) end,
  act = function()
    clickOn("Play")
    playedAt = gameTime()
  end,
  frames = 150,
  rule = {
    -- The still fades out over 0.5 s as the scene fades in, Play over
    -- 0.45 s, the figure and its glow in over 1.5 s and 2 s.
    step = fadeStep(0.45),
    ends = { ["items/trailer_Shaman"] = 0, ["buttons/Play"] = 0, ["scene_Shaman/ch_Shaman"] = 1 },
  },
  finish = function()
    waitUntil(function() return figureWhole("Shaman") end, 5, "the Shaman drawn whole")
    firstRunSystems.Shaman = systemsOf("Shaman")
  end,
}

-- The scene ends by itself (after its track): the still and Play come back
-- over 1 s while the scene fades out; Close and L stay as they are.
row {
  name = "a character page's scene at its end",
  setup = function()
    local length = KVFAssets:getAudioLenght("DIA_CSC__Shaman")
    -- The scene starts half a second after Play.
    local ends = playedAt + 0.5 + length
    wait(ends - 0.3 - gameTime())
  end,
  things = function() return bookThings({ scenes = { "Shaman" } }) end,
  -- No input: the scene ends by itself.
  act = function() end,
  frames = 100,
  rule = {
    -- The still, Play and the scene over 1 s, the subtitle out over 0.5 s.
    step = fadeStep(0.5),
    ends = { ["items/trailer_Shaman"] = 1, ["buttons/Play"] = 1, ["buttons/Close"] = 1, ["buttons/L"] = 1,
      ["scene_Shaman"] = 0 },
  },
}

row {
  name = "a bookmark clicked while a scene plays",
  setup = function()
    browsing("Shaman", "the page after its scene")
    playing("Shaman")
  end,
  things = function() return bookThings({ scenes = { "Shaman" } }) end,
  act = function() clickOn("Recipes") end,
  frames = 45,
  rule = {
    -- The stop: the scene out, the still and Play in over 0.5 s.
    step = fadeStep(0.5),
    exempt = exempt(bookmarkSwaps),
    ends = { ["items/trailer_Shaman"] = 1, ["buttons/Play"] = 1, ["scene_Shaman"] = 0 },
  },
}

for _, entry in ipairs(replayRows("Shaman", "character")) do row(entry) end

-- The Shaman's vision and the prisoner's table: different pictures.
row {
  name = "L to a page with another picture",
  setup = function() browsing("Shaman", "the page after the stop") end,
  things = function() return bookThings({}) end,
  act = function() clickOn("L") end,
  frames = 45,
  rule = {
    step = fadeStep(0.25),
    ends = { ["page/bg_vision"] = 0, ["page/bg_table"] = 1, ["items/trailer_Shaman"] = 0,
      ["items/trailer_prisoner"] = 1, ["page/frame"] = 1 },
  },
}

for _, entry in ipairs(replayRows("prisoner", "cards")) do row(entry) end

-- A cards scene shows its hand and cards beyond the still: the scene fades
-- in as the still fades out (0.5 s); the candle and its lights come 0.5 s
-- later over 0.35 s.
row {
  name = "Play on a cards page",
  setup = function() browsing("prisoner") end,
  things = function() return bookThings({ scenes = { "prisoner" } }) end,
  act = function() clickOn("Play") end,
  frames = 60,
  rule = {
    step = fadeStep(0.45),
    steps = { ["scene_prisoner/candle"] = fadeStep(0.35), ["scene_prisoner/light.*"] = fadeStep(0.35) },
    ends = { ["items/trailer_prisoner"] = 0, ["buttons/Play"] = 0, ["scene_prisoner"] = 1 },
  },
}

-- A page turn stops the running scene, which fades out with its page.
row {
  name = "R while a scene plays, to a page with another picture",
  setup = function() wait(1) end,
  things = function() return bookThings({ scenes = { "prisoner" } }) end,
  act = function() clickOn("R") end,
  frames = 45,
  rule = {
    step = fadeStep(0.25),
    ends = { ["page/bg_vision"] = 1, ["page/bg_table"] = 0, ["items/trailer_Shaman"] = 1,
      ["items/trailer_prisoner"] = 0, ["scene_prisoner"] = 0 },
  },
}

-- The bookmark one frame after a Play that waits: the stop fades the
-- scene on out (0.5 s) as the still and Play come back; the stopped run
-- stays stopped.
row {
  name = "the Recipes bookmark one frame after a Play that waits, on a character page",
  setup = function() waitingPlay("Shaman") end,
  things = function() return bookThings({ scenes = { "Shaman" }, particles = true }) end,
  act = function() clickNow("Recipes") end,
  frames = 100,
  rule = {
    step = fadeStep(0.45),
    steps = { ["scene_Shaman.*"] = fadeStep(0.5) },
    exempt = exempt(bookmarkSwaps),
    ends = { ["items/trailer_Shaman"] = 1, ["buttons/Play"] = 1, scene_Shaman = 0 },
  },
  finish = function()
    silent("the Shaman's page 100 frames after the bookmark stopped it")
    browsing("Shaman", "the page after the bookmark")
  end,
}

row(playBack("Play on a character page after the bookmark stopped a Play that waited", "Shaman",
  function() browsing("Shaman") end))

-- Close and the Recipes bookmark one frame after a scene's end: the scene
-- fades on out with its page, over the new input's time.
row {
  name = "the Recipes bookmark one frame after a scene's end, on a character page",
  setup = function() runToItsEnd("Shaman") end,
  things = function() return bookThings({ scenes = { "Shaman" }, particles = true, recipes = { "GayasRagout" } }) end,
  act = function() clickNow("Recipes") end,
  frames = 60,
  rule = {
    step = fadeStep(0.25),
    exempt = exempt(bookmarkSwaps),
    ends = { page = 0, items = 0, scene_Shaman = 0, recipe_GayasRagout = 1 },
  },
  finish = function()
    recipeShown("GayasRagout")
    clickOn("Diary")
    browsing("Shaman", "the Shaman's page again")
  end,
}

row {
  name = "Close one frame after a scene's end, on a character page",
  setup = function() runToItsEnd("Shaman") end,
  things = function() return bookThings({ scroll = true, scenes = { "Shaman" }, particles = true }) end,
  act = function() clickNow("Close") end,
  frames = 220,
  rule = {
    step = fadeStep(0.5),
    exempt = exempt(scrollAtOnce),
    ends = { page = 0, items = 0, buttons = 0, bookmarks = 0, scene_Shaman = 0, ["scroll/CPN_SCR__Curtain"] = 0 },
  },
  finish = function()
    bookClosed()
    clickOn("Diary")
    browsing("Shaman", "the book again")
  end,
}

-- R one frame after a Play that waits: the prisoner's scene fades out with
-- its page (0.25 s) and stays stopped behind the Shaman's, not heard.
row {
  name = "R one frame after a Play that waits, on a cards page",
  setup = function()
    clickOn("L")
    waitingPlay("prisoner")
  end,
  things = function() return bookThings({ scenes = { "prisoner" }, particles = true }) end,
  act = function() clickNow("R") end,
  frames = 100,
  rule = {
    step = fadeStep(0.25),
    exempt = exempt(bookmarkSwaps),
    ends = { ["page/bg_vision"] = 1, ["items/trailer_Shaman"] = 1, ["buttons/Play"] = 1, scene_prisoner = 0 },
  },
  finish = function()
    silent("the Shaman's page 100 frames after R left the prisoner's")
    browsing("Shaman", "the page after R")
  end,
}

row(playBack("Play on a cards page that R left while its Play waited", "prisoner", function()
  clickOn("L")
  browsing("prisoner")
end))

row {
  name = "R one frame after a scene's end, on a cards page",
  setup = function() runToItsEnd("prisoner") end,
  things = function() return bookThings({ scenes = { "prisoner" }, particles = true }) end,
  act = function() clickNow("R") end,
  frames = 45,
  rule = {
    step = fadeStep(0.25),
    ends = { ["page/bg_vision"] = 1, ["items/trailer_Shaman"] = 1, scene_prisoner = 0 },
  },
  finish = function() browsing("Shaman", "the page after R") end,
}

-- The support's and the pirates' tables share their picture.
row {
  name = "L to a page sharing the picture",
  setup = function()
    for _, id in ipairs({ "Shaman", "prisoner", "CaptainsLetter" }) do
      browsing(id)
      clickOn("L")
    end
    browsing("support")
  end,
  things = function() return bookThings({}) end,
  act = function() clickOn("L") end,
  frames = 45,
  rule = {
    step = fadeStep(0.25),
    ends = { ["page/bg_table"] = 1, ["items/trailer_support"] = 0, ["items/trailer_pirates"] = 1 },
  },
}

-- The recipes: the one last found (GayasRagout) first.
row {
  name = "the Recipes bookmark",
  setup = function() browsing("pirates") end,
  things = function() return bookThings({ recipes = { "GayasRagout" } }) end,
  act = function() clickOn("Recipes") end,
  frames = 60,
  rule = {
    -- The pages out over 0.25 s, the recipe in over 0.3 s.
    step = fadeStep(0.25),
    exempt = exempt(bookmarkSwaps),
    ends = { page = 0, items = 0, recipe_GayasRagout = 1, ["buttons/Close"] = 1, ["buttons/L"] = 1 },
  },
  finish = function() recipeShown("GayasRagout") end,
}

row {
  name = "L on the recipes",
  setup = function() recipeShown("GayasRagout") end,
  things = function() return bookThings({ cutscenes = false, recipes = { "NightBloom", "GayasRagout" } }) end,
  act = function() clickOn("L") end,
  frames = 45,
  rule = { step = fadeStep(0.3), ends = { recipe_NightBloom = 1, recipe_GayasRagout = 0 } },
}

row {
  name = "R on the recipes",
  setup = function() recipeShown("NightBloom") end,
  things = function() return bookThings({ cutscenes = false, recipes = { "NightBloom", "GayasRagout" } }) end,
  act = function() clickOn("R") end,
  frames = 45,
  rule = { step = fadeStep(0.3), ends = { recipe_NightBloom = 0, recipe_GayasRagout = 1 } },
}

-- Back on the cut-scenes: the last unlocked page, its frame faded in.
row {
  name = "the Diary bookmark",
  setup = function() recipeShown("GayasRagout") end,
  things = function() return bookThings({ recipes = { "GayasRagout" } }) end,
  act = function() clickOn("Diary") end,
  frames = 60,
  rule = {
    -- The recipe out over 0.3 s, the page in over 0.25 s.
    step = fadeStep(0.25),
    exempt = exempt(bookmarkSwaps),
    ends = { page = 1, items = 1, recipe_GayasRagout = 0, ["page/frame"] = 1, ["buttons/Close"] = 1 },
  },
}

-- Close while the Shaman speaks: the scene stops and fades with its page
-- (0.5 s), then the book closes: the bookmarks fade out (0.5 s), the
-- scroll's dark lifts (1 s).
row {
  name = "Close while a scene plays",
  setup = function()
    browsing("Shaman")
    playing("Shaman")
  end,
  things = function() return bookThings({ scroll = true, scenes = { "Shaman" } }) end,
  act = function() clickOn("Close") end,
  frames = 220,
  rule = {
    step = fadeStep(0.5),
    exempt = exempt(scrollAtOnce),
    ends = { page = 0, items = 0, buttons = 0, bookmarks = 0, scene_Shaman = 0, ["scroll/CPN_SCR__Curtain"] = 0 },
  },
  finish = bookClosed,
}

-- A result's card hands on the wild dragon's scale's story (a character
-- scene): the card fades to black (0.3 s) and the curtain lifts, then the
-- book opens on the page, which fades in with its scene (0.25 s), Skip alone.
row {
  name = "a story cut-scene handed on by a result's card",
  setup = function()
    bookClosed()
    -- The card as the catcher of L04 that holds the scale sends it.
    local card = { item = plainSprite("scale", 80, 80), message = cardRecord("L04", "hesitate") }
    KVFMessages:sendMessage("POP_show_RES", director, card)
    waitUntil(function() return PopUps.popUp.btn.isEnabled and free() end, 5, "the result's card")
  end,
  things = function()
    local things = bookThings({ scroll = true, bookmarks = false, scenes = { "hesitate" } })
    things[#things + 1] = { name = "card", thing = PopUps.popUp }
    return things
  end,
  act = function() clickOn("POPBtn") end,
  frames = 200,
  rule = {
    step = fadeStep(0.25),
    exempt = exempt(scrollAtOnce),
    ends = { card = 0, page = 1, items = 1, scene_hesitate = 1, ["buttons/Skip"] = 1, ["page/frame"] = 1 },
  },
}

-- Skip once the figure is drawn: the book closes quickly (0.25 s), the
-- scene fading out with its page.
row {
  name = "Skip of a story cut-scene",
  setup = function()
    local figure = page("hesitate").layer.character
    waitUntil(function() return seen(figure) >= FULL and free() end, 10, "the story's scene to play")
  end,
  things = function() return bookThings({ scroll = true, bookmarks = false, scenes = { "hesitate" } }) end,
  act = function() clickOn("Skip") end,
  frames = 200,
  rule = {
    step = fadeStep(0.25),
    exempt = exempt(scrollAtOnce),
    ends = { page = 0, items = 0, buttons = 0, scene_hesitate = 0, ["scroll/CPN_SCR__Curtain"] = 0 },
  },
  finish = bookClosed,
}

-- The book closed from a recipe page: the page fades out (0.3 s), then the
-- bookmarks (0.5 s) and the scroll's dark (1 s).
row {
  name = "the book closed from the recipes",
  setup = function()
    clickOn("Diary")
    browsing("hesitate", "the book again")
    clickOn("Recipes")
    recipeShown("GayasRagout")
  end,
  things = function()
    return bookThings({ cutscenes = false, scroll = true, recipes = { "GayasRagout" } })
  end,
  act = function() clickOn("Close") end,
  frames = 220,
  rule = {
    step = fadeStep(0.3),
    exempt = exempt(scrollAtOnce),
    ends = { buttons = 0, bookmarks = 0, recipe_GayasRagout = 0, ["scroll/CPN_SCR__Curtain"] = 0 },
  },
  finish = bookClosed,
}

return function() return rows end
