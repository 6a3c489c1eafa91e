-- The saves a quit would leave, at every frame from one input of the walk
-- to the next, each held against the save at that input's settled end (the
-- frame before the next input, or the step's end): they must describe the
-- same game, or a quit in between loses (or doubles) what the player did.
-- Only while what an input took is still flying or landing (a collector's
-- part, a catcher's bounce, an item used on its target) may they describe
-- the game before that input instead: all of it, never a mix, and never
-- again once the end has shown. This needs no quit and no luck: it runs at
-- every step the walk plays.
--
-- Each save is built in the process by the code the window's quit runs
-- (KVFAssets:saveGame), with nothing written and the profile in memory put
-- back as it was, before each input, at the first frame after it, after
-- each message the game sends and at least every CADENCE frames. It holds
-- the profile and the saved players' table (the current player, every
-- profile's id and so its name); before a profile is made a quit writes
-- nothing, which the watch holds as a game of its own, with no profile. Its
-- pending outcomes (a card not yet closed, a story cut-scene and its route,
-- the stone or the resurrection under way, a piece's results while it
-- closes) must all pass the restart's own check of them
-- (KVFAssets:checkPendingOutcomes), then are carried out on it by this
-- file's own reading of each record kind, from what the content maps say
-- (never by the game's code for them); then every field must be equal, but
-- for the few that change with time alone (TIME_ONLY). Outcomes that leave
-- no field of a profile (the travel map, the game's last cut-scene) leave
-- one of this file's own (LEAVES), which the walk gives the location's end.
--
-- A save that is wrong all along, up to the next input, is the same as its
-- settled end: so each settled end is also held against the game itself.
-- The pieces a restart from it would build, by the loader's own merge of a
-- save into the pieces (KVFAssets:buildPlayerMap), must show what the live
-- pieces show at that moment: each close-up at its step, each mini-game's
-- lock shut or open, each finished piece gone (M.shown, M.unlike).
--
-- Where what a step does once is marked spent before all it does has come
-- (a close-up's first opening saved as had, what it switches on coming at
-- its close), the live game lags as the save does. So once the walk's next
-- input comes after the step's decisive input, the save that input meets
-- must be the step's end: each step's, where the ending's steps go on in
-- the last step's watch. A step that plays inputs tells its decisive input
-- or why it has none.
local W = ...
local M = {}

local compare = setfenv(assert(loadfile(string.match(debug.getinfo(1, "S").source, "^@(.*/)") .. "compare.lua")),
  getfenv(1))()

-- Fields that change with time alone, whatever the player does, as path
-- patterns of a profile (the save keeps no clock, play time nor the hint's
-- charge).
local TIME_ONLY = {
  -- A foreground animation's handle: every load makes a new one.
  "%.FGD%.anims%.[^.]+%.id$",
  -- Whether an animation is playing this very frame: a shown one starts
  -- and, unless it loops, stops by itself.
  "%.FGD%.anims%.[^.]+%.isBusy$",
}

-- A save is taken at least this often while a step is under way (frames).
M.CADENCE = 10

---------------------------------------------------------------------------
-- The save as a quit now would write it.

-- A plain copy: what no save holds (a function, an object) by its type.
function M.copy(value)
  local kind = type(value)
  if kind == "table" then
    local result = {}
    for key, item in pairs(value) do result[M.copy(key)] = M.copy(item) end
    return result
  end
  if kind == "function" or kind == "userdata" or kind == "thread" then return "<" .. kind .. ">" end
  return value
end

-- The saved players' table beside the profile, in a field of this file's
-- own: the current player's id and every profile's id (the names), sorted.
-- A save keeping the profile under another name, or a name lost, is
-- another game.
M.PLAYERS = "players"

local function playersOf(root)
  local ids = {}
  for id in pairs(root.p) do ids[#ids + 1] = id end
  table.sort(ids)
  return { current = root.playerID, profiles = ids }
end

-- Runs the game's save with the write intercepted, then puts the profile
-- in memory back as it was (saving stores the scenes, the strip, the book
-- into it), so that watching leaves the game the one a player plays.
local function saveIntercepted(like)
  local players = KVFAssets.players
  local profile = players and players.p[KVFAssets.playerID]
  local fields, playerID = {}, players and players.playerID
  for key, value in pairs(profile or {}) do fields[key] = value end
  local taken
  local write = KVFAssets.writeSavedPlayers
  KVFAssets.writeSavedPlayers = function(_, root)
    local profile = root.p[root.playerID]
    profile[M.PLAYERS] = playersOf(root)
    -- Most saves are the one before again: that one is kept, uncopied.
    taken = (like and compare.same(profile, like)) and like or M.copy(profile)
    profile[M.PLAYERS] = nil
    return true
  end
  local ok, err = pcall(KVFAssets.saveGame, KVFAssets)
  KVFAssets.writeSavedPlayers = write
  if profile then
    for key in pairs(profile) do profile[key] = nil end
    for key, value in pairs(fields) do profile[key] = value end
  end
  if players then players.playerID = playerID end
  if not ok then error(err, 0) end
  return taken
end

-- What a quit writes before any profile is made: nothing, so that the
-- restart on the first start's empty home asks for a name again. The
-- watch holds it as a game of its own, with no profile.
local function noProfile() return { [M.PLAYERS] = { profiles = {} } } end

function M.hasProfile(save)
  local players = save and save[M.PLAYERS]
  return players ~= nil and players.current ~= nil
end

-- The current profile as the game would save it if it were left now, with
-- the players' table (M.PLAYERS; the table `like` when it is the same), in
-- the menu too; the game with no profile (M.hasProfile) before one is
-- made; nil once the location is being left (a save then moves the
-- profile on).
function M.take(like)
  if KVFDirector.isPlaying and KVFDirector:isChangingLocation() then return nil end
  local taken = saveIntercepted(like)
  if taken then return taken end
  return (like and not M.hasProfile(like)) and like or noProfile()
end

-- Why a restart would leave out pending outcomes of the save ("" when it
-- keeps them all): the loader's own check, where the save says it resumes.
function M.leftOut(save)
  local _, left = KVFAssets:checkPendingOutcomes(save.pending, save.locationID, save.sceneID,
    save.petrification == true)
  local lines = {}
  for _, each in ipairs(left) do lines[#lines + 1] = string.format("record %d: %s", each.index, each.why) end
  return table.concat(lines, "; ")
end

---------------------------------------------------------------------------
-- Pending outcomes carried out, as the story tells them.

-- The diary's book from the content maps: pages and recipes by id, with
-- their place in the book, and the page that ends the game.
local function book()
  local diary = KVFAssets.maps.ZAZ.scenes.DIA.actors
  local pages, recipes, final = {}, {}, nil
  for index, page in ipairs(diary.CSC.cutscenes) do
    pages[page.id] = index
    if page.type == "final" then final = page.id end
  end
  for index, id in ipairs(diary.REC.recipes) do recipes[id] = index end
  return pages, recipes, final
end

-- Recipes whose page is whole from its first news (the book's own list);
-- the others show half a page first, whole at the second.
local function wholeAtOnce(id) return KVFDiaryRecipes.alwaysFull[id] == true end

-- What the first island's tutorial teaches once an item is the player's
-- (the strip's own table of lessons): {itemID = phase}.
local function lessonOf(id)
  local lesson = KVFInventory.tutorialLessons[id]
  return lesson and lesson.phase
end

-- The first island turned to stone, as the turn to stone itself changes it
-- (game/kvf/Scene/KVFPetrification.lua; its ids are the story effects' of
-- content/code_facts.lua): the smoke and the kettle's steam go for good,
-- the mirror breaks, the hourglass shows, the beam of the stone table goes.
local STONE = {
  L01_S01 = { effectsGone = { "smokiRprzezr" } },
  L01_S02 = { effectsGone = { "kettle" }, effectsOn = { "klepsydra" }, itemsGone = { "mirror" } },
  L01_S03 = { itemsHidden = { "mensa_result" }, animsGone = { "anim_beam" } },
}

-- Outcomes that change no field of a profile leave this one in the
-- settled save: "travel map" once the location is left over it, "ending"
-- once the game's last cut-scene has played. The walk gives the location's
-- end state the same (M.leaves).
M.LEAVES = "leaves"

local function actorsOf(save, sceneID)
  local key = string.match(sceneID or "", "^[^_]+_(.+)$")
  local scene = key and save.scenes and save.scenes[key]
  return scene and scene.actors
end

local function effect(actors, id)
  for index, record in ipairs(actors and actors.PFX and actors.PFX.scripts or {}) do
    if record.id == id then return record, index end
  end
end

local function showEffect(actors, id)
  local record = effect(actors, id)
  if record then record.autostart = true end
end

local function hideEffect(actors, id, remove)
  local record, index = effect(actors, id)
  if not record then return end
  if remove then
    table.remove(actors.PFX.scripts, index)
  else
    record.autostart = false
  end
end

local function showItem(actors, id)
  local items = actors and actors.FGD and actors.FGD.items
  if items and items[id] ~= nil then items[id] = true end
end

local function hideItem(actors, id, remove)
  local items = actors and actors.FGD and actors.FGD.items
  if not (items and items[id] == true) then return end
  if remove then items[id] = nil else items[id] = false end
end

local function showAnim(actors, id, autostart)
  local anim = actors and actors.FGD and actors.FGD.anims and actors.FGD.anims[id]
  if not anim then return end
  anim.visible, anim.isDone = true, false
  anim.autostart = (autostart and anim.loop) and true or false
end

local function hideAnim(actors, id, remove)
  local anims = actors and actors.FGD and actors.FGD.anims
  local anim = anims and anims[id]
  if not (anim and anim.visible) then return end
  if remove then anims[id] = nil else anim.visible = false end
end

local function setCatcher(actors, id, field, value)
  local catcher = actors and actors[id]
  if catcher then catcher[field] = value end
end

-- Applies one record (and what it hands on) to the save, in the scene the
-- save names: the one a restarted game carries them out in.
local carryOut

local function updateRecipe(save, id, items, recipes)
  local dia = save.dia.recipes
  local recipe = dia[id]
  dia.lastRecipeNo = math.max(dia.lastRecipeNo or 0, recipes[id])
  for _, item in ipairs(items or {}) do recipe.items[item] = true end
  if wholeAtOnce(id) then
    recipe.visibleBgd = "full"
  elseif recipe.visibleBgd == false then
    recipe.visibleBgd = "half"
  elseif recipe.visibleBgd == "half" then
    recipe.visibleBgd = "full"
  end
end

local function clearRecipe(save, id, kind)
  local recipe = save.dia.recipes[id]
  recipe.visibleBgd, recipe.items = kind, {}
end

local function playCutscene(save, id, route, context)
  save.dia.cutscenes = math.max(save.dia.cutscenes, context.pages[id])
  if id == context.final then save[M.LEAVES] = "ending" end
  for _, step in ipairs(route or {}) do carryOut(save, step, context) end
end

local function petrify(save)
  save.petrification = true
  for sceneID, change in pairs(STONE) do
    local actors = actorsOf(save, sceneID)
    for _, id in ipairs(change.effectsGone or {}) do hideEffect(actors, id, true) end
    for _, id in ipairs(change.effectsOn or {}) do showEffect(actors, id) end
    for _, id in ipairs(change.itemsGone or {}) do hideItem(actors, id, true) end
    for _, id in ipairs(change.itemsHidden or {}) do hideItem(actors, id, false) end
    for _, id in ipairs(change.animsGone or {}) do hideAnim(actors, id, true) end
  end
end

-- A hotspot switched on, but for the way into a piece the walk has
-- finished, which stays off.
local function switchOn(save, sceneID, fieldID, context)
  if not context.finished(sceneID, fieldID) then actorsOf(save, sceneID).HST[fieldID] = true end
end

local ACTIONS = {
  CPN_put_item_in_INV = function(save, record)
    table.insert(save.cpn.invItems, 1, record.id)
    local phase = lessonOf(record.id)
    local phases = save.tut and save.tut.phases
    if phase and phases and phases[phase] == false then phases[phase] = true end
  end,
  show_PopUp_with_result = function(save, record, context)
    if record.foundREC or record.updateREC then updateRecipe(save, record.id, record.items, context.recipes) end
  end,
  update_REC = function(save, record, context) updateRecipe(save, record.id, record.items, context.recipes) end,
  found_REC = function(save, record, context) updateRecipe(save, record.id, record.items, context.recipes) end,
  recipe_cooked = function(save, record) clearRecipe(save, record.id, "cooked") end,
  recipe_renew = function(save, record) clearRecipe(save, record.id, "full") end,
  show_CSC = function(save, record, context) playCutscene(save, record.id, record.route, context) end,
  update_DIA = function(save, record, context)
    save.dia.cutscenes = math.max(save.dia.cutscenes, context.pages[record.id])
  end,
  activate_HST = function(save, record, context) switchOn(save, save.sceneID, record.id, context) end,
  deactivate_HST = function(save, record) actorsOf(save, save.sceneID).HST[record.id] = false end,
  activate_scene_HST = function(save, record, context) switchOn(save, record.sceneID, record.id, context) end,
  FGD_show_item = function(save, record) showItem(actorsOf(save, save.sceneID), record.id) end,
  FGD_hide_item = function(save, record) hideItem(actorsOf(save, save.sceneID), record.id, record.remove) end,
  FGD_show_anim = function(save, record) showAnim(actorsOf(save, save.sceneID), record.id, record.autostart) end,
  FGD_hide_anim = function(save, record) hideAnim(actorsOf(save, save.sceneID), record.id, record.remove) end,
  PFX_show = function(save, record) showEffect(actorsOf(save, save.sceneID), record.id) end,
  scene_PFX_show = function(save, record) showEffect(actorsOf(save, record.sceneID), record.id) end,
  show_CAT = function(save, record) setCatcher(actorsOf(save, save.sceneID), record.id, "visible", true) end,
  activate_CAT = function(save, record) setCatcher(actorsOf(save, save.sceneID), record.id, "active", true) end,
  deactivate_CAT = function(save, record) setCatcher(actorsOf(save, save.sceneID), record.id, "active", false) end,
  activate_scene_CAT = function(save, record)
    setCatcher(actorsOf(save, record.sceneID), record.id, "active", true)
  end,
  petrificate = petrify,
  -- The island lives again, and the game's last cut-scene plays.
  resurrect = function(save, _, context)
    save.petrification = false
    playCutscene(save, context.final, nil, context)
  end,
  -- The travel map: the location's end.
  show_map_LDR = function(save) save[M.LEAVES] = "travel map" end,
}

function carryOut(save, record, context)
  local action = ACTIONS[record.action]
  if not action then W.fail("the save keeps a pending " .. tostring(record.action) .. ", which the walk cannot read") end
  action(save, record, context)
  -- A card's route runs as it closes; the cut-scene it hands on, and that
  -- one's route, once the book has closed.
  if record.action ~= "show_CSC" then
    for _, step in ipairs(record.route or {}) do carryOut(save, step, context) end
  end
  if record.cutscene and record.csID then
    playCutscene(save, record.csID, record.action == "show_PopUp_with_result" and record.cscRoute or nil, context)
  end
end

-- The tutorial's tours of a mini-game and of the cooking board run to
-- their end by themselves, their bubbles going with time, and a save keeps
-- one under way to show it again: settled, it has been had. The game shows
-- a tour only while its phase is not done, so a save keeping one under way
-- with its phase done would never show it again (M.lostTours).
local TIMED_TOURS = { isMngSequence = "mng", isCkgSequence = "cooking" }
-- The tour of the panel (the menu, the strip, the diary, the hint) runs by
-- itself to its last bubble, which waits for the hint to be used: settled,
-- a save keeping it under way stands there.
local PANEL_TOUR_LAST = 4

local function endTours(save)
  local tut = save.tut
  for flag, phase in pairs(TIMED_TOURS) do
    if tut and tut[flag] == true and tut.phases[phase] ~= true then tut[flag], tut.phases[phase] = false, true end
  end
  if tut and tut.isPanelSequence == true then tut.panelSequenceNo = PANEL_TOUR_LAST end
end

-- The timed tours a save keeps under way with their phase already done
-- ("" when none): a restart would never show their bubbles.
function M.lostTours(save)
  local tut, lost = save.tut, {}
  for flag, phase in pairs(TIMED_TOURS) do
    if tut and tut[flag] == true and tut.phases[phase] == true then
      lost[#lost + 1] = string.format("%s under way with the phase %s done", flag, phase)
    end
  end
  table.sort(lost)
  return table.concat(lost, "; ")
end

-- A first run's save plays the opening cut-scene again, and its close asks
-- whether the player wants the tutorial: settled, the opening is over and
-- the question asked, unless the save holds an answer.
local function endOpening(save)
  if save.firstRun ~= true then return end
  save.firstRun = false
  save.tut = save.tut or {}
  if not save.tut.save then save.tut.step = "question" end
end

-- The save with its pending outcomes carried out and its timed tours
-- ended; finished(sceneID, fieldID) tells the fields of the pieces the walk
-- has finished.
function M.settle(save, finished)
  if not M.hasProfile(save) then return save end
  local settled = M.copy(save)
  local pending = settled.pending
  settled.pending = nil
  local pages, recipes, final = book()
  local context = { pages = pages, recipes = recipes, final = final, finished = finished }
  for _, record in ipairs(pending or {}) do carryOut(settled, record, context) end
  endOpening(settled)
  endTours(settled)
  return settled
end

---------------------------------------------------------------------------
-- The game shown.

-- Whether a mini-game's lock stands: its picture there and the board
-- behind it not shown (as the key is taken the board fades in, and the
-- lock's picture goes once it has).
local function lockShown(game)
  return next(game.lock) ~= nil and not game.lGame:getVisible()
end

-- What the player is shown, now, of the pieces a save keeps: read off the
-- live pieces of the location's scenes (never off what they save), a list
-- of {scene = "S01", actor = "ZOM1" or game = "puzzleGlue", finished,
-- step or lockable and locked}.
function M.shown()
  local pieces = {}
  for sceneID, scene in pairs(KVFDirector.scenes or {}) do
    local key = string.match(sceneID, "^[^_]+_(.+)$")
    for name, layout in pairs(key and scene.layouts or {}) do
      local gameID = string.match(name, "^games_(.+)$")
      if string.match(name, "^ZOM%d$") then
        pieces[#pieces + 1] = { scene = key, actor = name, finished = layout.isFinished == true,
          step = layout.stepReached or layout.savePhase }
      elseif gameID then
        pieces[#pieces + 1] = { scene = key, game = gameID, finished = layout.isFinished == true,
          lockable = layout.gameCfg.lock ~= nil, locked = lockShown(layout) }
      end
    end
  end
  return pieces
end

-- The record a restart from the save would build the piece from (nil: the
-- piece is finished), as the loader merges the save into the location's
-- map.
local function restartRecord(map, piece)
  local scene = map.scenes and map.scenes[piece.scene]
  local actors = scene and scene.actors or {}
  if piece.actor then return actors[piece.actor] end
  for _, game in ipairs(actors.MNG and actors.MNG.games or {}) do
    if game.id == piece.game then return game end
  end
  return nil
end

-- Where a restart from the save would show a piece otherwise than the
-- live game shows it (`shown`, M.shown then): "" when nowhere. `merged`
-- keeps the loader's merge of each save already read.
function M.unlike(save, shown, merged)
  if not M.hasProfile(save) then return "" end
  local map = merged[save]
  if not map then
    local ok, built = pcall(KVFAssets.buildPlayerMap, KVFAssets, save)
    if not ok then return "the loader cannot read it: " .. tostring(built) end
    map = built
    merged[save] = map
  end
  local lines = {}
  for _, piece in ipairs(shown) do
    local name = piece.scene .. " " .. (piece.actor or ("mini-game " .. piece.game))
    local record = restartRecord(map, piece)
    if (record == nil) ~= piece.finished then
      lines[#lines + 1] = string.format("%s: %s after the restart, %s now", name, record and "unfinished" or "finished",
        piece.finished and "finished" or "unfinished")
    elseif record and piece.actor and (record.savePhase or 0) ~= piece.step then
      lines[#lines + 1] = string.format("%s: at step %s after the restart, at step %s now", name,
        tostring(record.savePhase or 0), tostring(piece.step))
    elseif record and piece.lockable and (record.lock ~= nil) ~= piece.locked then
      lines[#lines + 1] = string.format("%s: its lock %s after the restart, %s now", name,
        record.lock and "shut" or "open", piece.locked and "shut" or "open")
    end
  end
  table.sort(lines)
  return table.concat(lines, "; ")
end

---------------------------------------------------------------------------
-- The check.

-- Watches the play of a step (or of the steps the ending plays by itself):
-- its saves, grouped by the input of the walk that came last before each,
-- `number` counting the walk's inputs (W.inputsSent). Each group ends with
-- the save taken just before the next input (`final`), and what the game
-- showed then (shown(), M.shown in the walk).
function M.watch(shown)
  -- The steps played in the watch: the step under way and the steps the
  -- ending plays after a location's last one, each from its first group of
  -- inputs (`first`) to its last (`last`, once the next step begins), with
  -- its decisive input (`decisive`) or why it has none (`why`).
  local watch = { inputs = {}, steps = { { first = 1 } } }
  local seen, lastFrame = #messages(), nil
  local current

  local function open(number, what)
    current = { number = number, what = what, frame = steps(), saves = {} }
    watch.inputs[#watch.inputs + 1] = current
  end

  local function stepNow() return watch.steps[#watch.steps] end

  -- The save now, kept once when it is the same as the one before.
  local last
  local function take()
    local save = M.take(last)
    lastFrame = steps()
    if not save then return nil end
    last = save
    return { frame = steps(), save = save }
  end

  -- Called in every frame the walk waits through: the first frame after an
  -- input, a frame after a message, and one at least every CADENCE frames.
  function watch.frame()
    current.tookAt = current.tookAt or steps()
    local count = #messages()
    if #current.saves > 0 and count == seen and steps() - lastFrame < M.CADENCE then return end
    seen = count
    current.saves[#current.saves + 1] = take()
  end

  -- Called before each input the walk sends: the game as the inputs before
  -- left it ends their group.
  function watch.beforeInput(number, what)
    current.final = take()
    if current.final then current.final.shown = shown() end
    open(number, what)
  end

  -- Marks the inputs after the count `number`: "takes" (what they took
  -- flies or lands first, until it has landed or, given `frames`, for at
  -- most that many frames after the game took it) or "settles" (they only
  -- carry out what the save kept pending).
  function watch.mark(number, what, frames)
    for _, input in ipairs(watch.inputs) do
      if input.number and input.number > number then
        input[what] = true
        if what == "takes" then input.bound = frames end
      end
    end
  end

  -- What those inputs took has landed. An input given a bound of frames
  -- keeps it: a later landing is another input's (an item used once the
  -- piece is open).
  function watch.landed(frame)
    for _, input in ipairs(watch.inputs) do
      if input.takes and not input.bound and not input.landed then input.landed = frame end
    end
  end

  -- The input numbered `number` is the step's decisive one (the last told
  -- in the step).
  function watch.decisive(number) stepNow().decisive = number end

  -- The step has no decisive input of its own, for the reason given.
  function watch.undecided(why) stepNow().why = why end

  -- Another step (named `name`) goes on in this watch from the next input.
  function watch.nextStep(name)
    stepNow().last = #watch.inputs
    watch.steps[#watch.steps + 1] = { first = #watch.inputs + 1, name = name }
  end

  open(nil, "the step's start")

  -- Whether the save may still be the game before its input: in the frame
  -- the game took the input (a quit then races it: what the input queued
  -- comes in the next frame only), and while what the input took flies or
  -- lands; never once the input's end has shown.
  local function mayBeBefore(input, taken, ended)
    if ended or not input.number then return false end
    if taken.frame == input.tookAt then return true end
    local landed = input.landed or (input.bound and input.tookAt and input.tookAt + input.bound)
    return input.takes and (not landed or taken.frame <= landed)
  end

  -- Each step's decisive input ({[input] = step}), where the step goes on
  -- after it; fails where a step played inputs but told neither its
  -- decisive input nor why it has none, or told one it did not play.
  local function decisiveInputs()
    local found = {}
    for _, step in ipairs(watch.steps) do
      step.last = step.last or #watch.inputs
      local played, decisive = {}, nil
      for index = step.first, step.last do
        local input = watch.inputs[index]
        if input.number then played[#played + 1] = input.number end
        if input.number and input.number == step.decisive then decisive = input end
      end
      local name = step.name and (" (" .. step.name .. ")") or ""
      if step.decisive and not decisive then
        W.fail(string.format("the step%s told the walk's input %d as its decisive input, not one of the inputs it "
          .. "played", name, step.decisive))
      end
      if #played > 0 and not (step.decisive or step.why) then
        W.fail(string.format("the step%s played %d inputs (the walk's inputs %d to %d) but told neither its decisive "
          .. "input nor why it has none", name, #played, played[1], played[#played]))
      end
      if decisive and decisive ~= watch.inputs[step.last] then found[decisive] = step end
    end
    return found
  end

  -- Fails the walk, naming the step, the input and each field, where a save
  -- would leave another game than its input's settled end (`late`, taken
  -- at `lateFrame` while the game showed `lateShown`, ends the last group)
  -- or than the game before it where that may still be; where a settled
  -- end would restart another game than the one shown; where the save the
  -- walk's next input meets after a step's decisive input is not that
  -- step's end (what the step does once, marked spent before all it does
  -- has come: the live game lags as the save does, so only this tells);
  -- where a step played inputs without telling its decisive input or why
  -- it has none; where a restart would leave out a pending outcome of a
  -- save; and where it holds no save at all. finished tells the fields of
  -- the pieces the walk has finished. Returns the count of inputs and of
  -- different saves held.
  function watch.check(late, lateFrame, finished, lateShown)
    if not late then W.fail("the step's end has no save to hold its inputs' saves against") end
    current.final = { frame = lateFrame, save = late, shown = lateShown }
    local decidedBy = decisiveInputs()
    local settledOf = {}
    -- The save taken ({frame, save}) settled, once checked.
    local function settled(taken)
      local save = taken.save
      local result = settledOf[save]
      if not result then
        local why = M.hasProfile(save) and M.leftOut(save) or ""
        if why ~= "" then
          W.fail("a restart would leave out pending outcomes of the save a quit would leave: " .. why)
        end
        local lost = M.hasProfile(save) and M.lostTours(save) or ""
        if lost ~= "" then
          W.fail(string.format("the save a quit would leave at frame %d keeps the tutorial's %s: a restart would "
            .. "never show that tour's bubbles again", taken.frame, lost))
        end
        result = M.settle(save, finished)
        settledOf[save] = result
      end
      return result
    end
    local held, saves, before, merged = 0, {}, nil, {}
    for _, input in ipairs(watch.inputs) do
      local final = input.final
      if final then
        held = held + (input.number and 1 or 0)
        local unlike = final.shown and M.unlike(final.save, final.shown, merged) or ""
        if unlike ~= "" then M.reportShown(input, final, unlike) end
        local ended, endShown = settled(final), false
        if input.settles and before and not M.same(ended, settled(before)) then
          M.reportSettling(input, before, final, M.differences(settled(before), ended))
        end
        local step = decidedBy[input]
        local stepEnd = step and watch.inputs[step.last].final
        if stepEnd then
          local stillBefore = mayBeBefore(input, final, false) and before and M.same(ended, settled(before))
          if not (stillBefore or M.same(ended, settled(stepEnd))) then
            M.reportDecided(input, final, stepEnd, M.differences(ended, settled(stepEnd)), step.name)
          end
        end
        for _, taken in ipairs(input.saves) do
          local now = settled(taken)
          if M.same(now, ended) then
            endShown = true
          elseif not (mayBeBefore(input, taken, endShown) and before and M.same(now, settled(before))) then
            M.report(input, taken, final, M.differences(now, ended))
          end
          saves[taken.save] = true
        end
      end
      before = final
    end
    local count = 0
    for _ in pairs(saves) do count = count + 1 end
    if count == 0 then W.fail("the watch holds no save a quit would leave") end
    return held, count
  end

  return watch
end

-- Whether two settled saves describe the same game, but for what changes
-- with time alone (most are equal whole, which is quicker to tell).
function M.same(a, b)
  return a == b or compare.same(a, b) or #compare.differences(nil, a, b, TIME_ONLY) == 0
end

local function whose(save)
  if not M.hasProfile(save) then return "no profile (a restart asks for a name again)" end
  return string.format("the profile %q", save[M.PLAYERS].current)
end

-- The fields two settled saves differ in, a line each, but for what
-- changes with time alone; a game with no profile is told as such against
-- one with a profile, not field by field.
function M.differences(a, b)
  if M.hasProfile(a) ~= M.hasProfile(b) then return { M.PLAYERS .. " = " .. whose(a) .. " vs " .. whose(b) } end
  return compare.differences(nil, a, b, TIME_ONLY)
end

-- The differences found, a line each, indented under a failure's message.
local function indented(found)
  local lines = {}
  for _, line in ipairs(found) do lines[#lines + 1] = "  " .. line end
  return table.concat(lines, "\n")
end

-- Fails the walk where closing a card or skipping a story came to another
-- game than the pending outcomes the save kept before it.
function M.reportSettling(input, before, final, found)
  W.fail(string.format("the walk's input %d (%s) at frame %d only closes a card or a story, yet the game it "
    .. "leaves at frame %d is another than the save before it at frame %d, with its pending outcomes carried out, "
    .. "describes (before, carried out, vs after):\n%s", input.number, input.what, input.frame, final.frame,
    before.frame, indented(found)))
end

-- "the walk's input 12 (release) at frame 340", or the step's start.
local function inputName(input)
  if not input.number then return string.format("the step's start at frame %d", input.frame) end
  return string.format("the walk's input %d (%s) at frame %d", input.number, input.what, input.frame)
end

-- Fails the walk where a restart from a settled end would show another game
-- than the one shown then.
function M.reportShown(input, final, unlike)
  W.fail(string.format("the save a quit would leave at frame %d, the settled end of %s, would restart another "
    .. "game than the one shown then (the restart vs the game): %s", final.frame, inputName(input), unlike))
end

-- Fails the walk where the save the walk's next input meets after a
-- step's decisive input is not the step's end (a step the ending plays
-- after the location's last one is named).
function M.reportDecided(input, final, stepEnd, found, name)
  W.fail(string.format("the save a quit would leave at frame %d, as the walk's next input comes after the step's "
    .. "decisive input%s, %s, is another game than the step's end at frame %d (then, with its pending outcomes "
    .. "carried out, vs at the end):\n%s", final.frame, name and (" (" .. name .. ")") or "", inputName(input),
    stepEnd.frame, indented(found)))
end

-- Fails the walk on a save that leaves another game than its input's end.
function M.report(input, taken, final, found)
  local after = "after " .. inputName(input)
  local other = input.takes and "another game than both the game before that input and its settled end"
    or "another game than its settled end"
  W.fail(string.format("a quit at frame %d, %s, would leave %s at frame %d (after the quit, with its pending "
    .. "outcomes carried out, vs at the end):\n%s", taken.frame, after, other, final.frame, indented(found)))
end

return M
