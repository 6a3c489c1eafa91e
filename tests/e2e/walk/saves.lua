-- The saves a quit would leave after a step's decisive input, each held
-- against the save at the step's settled end: they must describe the same
-- game, or a quit in between loses (or doubles) what the player did. This
-- needs no quit and no luck: it runs at every step the walk plays.
--
-- Each save is built in the process by the code the window's quit runs
-- (KVFAssets:saveGame), with nothing written, at the first frame after each
-- input and each message of the step. The outcomes one keeps pending (a
-- card not yet closed, a story cut-scene and its route, the stone or the
-- resurrection under way, a piece's results while it closes) are carried
-- out on it by this file's own reading of each record kind, from what the
-- content maps say (never by the game's code for them); then every field
-- must be equal, but for the few that change with time alone (TIME_ONLY).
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

-- The current profile as the game would save it if it were left now; nil
-- once the location is being left (a save then moves the profile on).
function M.take()
  if not KVFDirector.isPlaying or KVFDirector:isChangingLocation() then return nil end
  local taken
  local write = KVFAssets.writeSavedPlayers
  KVFAssets.writeSavedPlayers = function(_, players)
    taken = M.copy(players.p[players.playerID])
    return true
  end
  local ok, err = pcall(KVFAssets.saveGame, KVFAssets)
  KVFAssets.writeSavedPlayers = write
  if not ok then error(err, 0) end
  return taken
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

-- Recipes whose page is whole from its first news; the others show half a
-- page first, whole at the second.
local WHOLE_AT_ONCE = { NightBloom = true, GayasRagout = true }

-- What the inventory's arrival teaches in the first island's tutorial.
local TAUGHT_ON_ARRIVAL = { ["CPN_INV__dragon charmer"] = "collector", ["CPN_INV__ladder"] = "ladder" }

-- The first island turned to stone: the smoke and the kettle's steam go
-- for good, the mirror breaks, the hourglass shows, the beam of the stone
-- table goes.
local STONE = {
  L01_S01 = { effectsGone = { "smokiRprzezr" } },
  L01_S02 = { effectsGone = { "kettle" }, effectsOn = { "klepsydra" }, itemsGone = { "mirror" } },
  L01_S03 = { itemsHidden = { "mensa_result" }, animsGone = { "anim_beam" } },
}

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
  if WHOLE_AT_ONCE[id] then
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
    local phase = TAUGHT_ON_ARRIVAL[record.id]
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
  -- The travel map: the location's end, which the end state is taken before.
  show_map_LDR = function() end,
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

-- The save with its pending outcomes carried out; finished(sceneID,
-- fieldID) tells the fields of the pieces the walk has finished.
function M.settle(save, finished)
  local settled = M.copy(save)
  local pending = settled.pending
  settled.pending = nil
  local pages, recipes, final = book()
  local context = { pages = pages, recipes = recipes, final = final, finished = finished }
  for _, record in ipairs(pending or {}) do carryOut(settled, record, context) end
  return settled
end

---------------------------------------------------------------------------
-- The check.

-- Watches a step's play: the save a quit would leave is taken at the first
-- frame after each input the walk sends and after each message the game
-- sends (the results run, a card closes, a fade begins, a book opens), and
-- once the frame that counts is known (`at()`: the step's decisive input,
-- which the step's last move marks once its own waits are over, or where a
-- part has landed). The check holds those taken after that frame; `from`
-- is the step's start (an earlier step's input does not count).
function M.watch(at, from)
  local watch = { taken = {} }
  local input, seen, since = W.lastInput, #messages(), nil

  -- Called in every frame the walk waits through.
  function watch.frame()
    local mark = at()
    if W.lastInput == input and #messages() == seen and mark == since then return end
    input, seen, since = W.lastInput, #messages(), mark
    local save = M.take()
    if not save then return end
    -- The same save as the one before is kept once.
    local last = watch.taken[#watch.taken]
    if last and compare.same(save, last.save) then save = last.save end
    watch.taken[#watch.taken + 1] = { frame = steps(), save = save }
  end

  -- Fails the walk, naming the step and each field, when a save taken after
  -- the frame that counts (its pending outcomes carried out) and the one at
  -- the step's settled end (`late`, taken at `lateFrame`) describe another
  -- game; finished tells the fields of the pieces the walk has finished.
  -- Returns how many different saves were held.
  function watch.check(late, lateFrame, finished)
    local mark = at()
    if not mark or mark < from then return 0 end
    local settled, held, count = M.settle(late, finished), nil, 0
    for _, early in ipairs(watch.taken) do
      if early.frame > mark and early.save ~= held then
        held, count = early.save, count + 1
        local found = compare.differences(nil, M.settle(early.save, finished), settled, TIME_ONLY)
        if #found > 0 then
          local lines = {}
          for _, line in ipairs(found) do lines[#lines + 1] = "  " .. line end
          W.fail(string.format("a quit at frame %d, after its decisive input at frame %d, would leave another "
            .. "game than the step's end at frame %d (after the quit, with its pending outcomes carried out, vs at "
            .. "the end):\n%s", early.frame, mark, lateFrame, table.concat(lines, "\n")))
        end
      end
    end
    return count
  end

  return watch
end

return M
