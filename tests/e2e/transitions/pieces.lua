-- Rows of the transitions table: the pieces of a scene other than
-- mini-games, opened by their fields and closed by their buttons, and won
-- where the walk's modules win them cheaply; a catcher taken; a scene
-- changed by a "Go to" field; the travel map shown by a result card and left
-- as the next location is loaded.
local env = ...
local director = KVFDirector

-- The walk's helpers load into an environment of their own: they wrap the
-- input functions they are given.
local walkEnv = setmetatable({}, { __index = env })
local W = setfenv(assert(loadfile(here .. "walk/common.lua")), walkEnv)()
local H = setfenv(assert(loadfile(here .. "walk/hogs.lua")), walkEnv)(W)
local M = setfenv(assert(loadfile(here .. "walk/minigames.lua")), walkEnv)(W)
local C = setfenv(assert(loadfile(here .. "walk/collect.lua")), walkEnv)(W)

local function free() return not director.pointerLock end
local function layouts() return director.scene.layouts end


local field = W.fieldOn

-- Rests on the field, as a hand does, then clicks it.
local function clickField(fieldID)
  move(W.freePoint(field(fieldID)))
  click(W.freePoint(field(fieldID)))
end

local function layersOf(layers)
  local things = {}
  for _, layer in ipairs(layers) do things[#things + 1] = { name = layer.id, thing = layer } end
  return things
end

-- The scene's dimming curtain, behind a piece that has one: its rule's step
-- is that of its own show (`times[1]` seconds, SOFT_EASE_OUT) and hide
-- (`times[2]`, SOFT_EASE_IN), and what the rule says the piece ends at is
-- said of the piece's layers alone.
local CURTAIN = ".*_BGC_.*"
local function curtainRule(rule, times, piece)
  local full = {}
  for key, value in pairs(rule) do full[key] = value end
  local step = rule.step
  if times[1] > 0 then step = math.max(step, watch.step(times[1], "SOFT_EASE_OUT")) end
  if times[2] > 0 then step = math.max(step, watch.step(times[2], "SOFT_EASE_IN")) end
  full.steps = { [CURTAIN] = step }
  if type(rule.ends) == "number" then full.ends = { [piece.id .. "_[^/]*"] = rule.ends } end
  return full
end

local function waitFor(what, pred, timeout) return function() waitUntil(pred, timeout or 10, what) end end

local rows = {}
local function add(row) rows[#rows + 1] = row end

-- An open and a close of a piece, and its win: `piece` names the layout
-- (after the setup), `opened`/`closed` say when it has settled.
local function openAndClose(entry)
  local piece
  local function things()
    local layers = entry.layers and entry.layers(piece) or piece.layers
    local list = layersOf(layers)
    local curtainLayer = layouts().curtain.layer
    if entry.curtain then table.insert(list, 1, { name = curtainLayer.id, thing = curtainLayer }) end
    return list
  end
  -- The row's rule, with the curtain's when the piece has one.
  local function ruleOf(row, rule, stage)
    row.rule = entry.curtain and curtainRule(rule, entry.curtain[stage], piece) or rule
  end
  local opening, closing
  opening = {
    name = entry.name .. " opened by its field",
    setup = function()
      reach(entry.scene)
      piece = entry.layout()
      field(entry.field)
      move(W.freePoint(field(entry.field)))
      ruleOf(opening, entry.openRule, "open")
    end,
    things = things,
    act = function() click(W.freePoint(field(entry.field))) end,
    frames = entry.openFrames,
    rule = entry.openRule,
    finish = function() entry.opened(piece) end,
  }
  add(opening)
  closing = {
    name = entry.name .. " closed by its button",
    setup = function()
      entry.opened(piece)
      ruleOf(closing, entry.closeRule, "close")
    end,
    things = things,
    act = function() entry.close(piece) end,
    frames = entry.closeFrames,
    rule = entry.closeRule,
    finish = function() entry.closed(piece) end,
  }
  add(closing)
  if entry.win then
    local row, input, mark
    row = {
      name = entry.name .. " won",
      setup = function()
        if not entry.win.closed then
          clickField(entry.field)
          entry.opened(piece)
        end
        mark = #messages()
        input = entry.win.play(piece)
        ruleOf(row, entry.win.rule, "win")
      end,
      things = things,
      act = function() input() end,
      frames = entry.win.frames,
      rule = entry.win.rule,
      finish = function()
        local finished = entry.win.finished and entry.win.finished(piece) or piece
        waitUntil(function() return finished.isFinished and not finished:hasUnrunResults() end, 30,
          entry.name .. " to end")
        closeResult(mark)
        waitUntil(function() return director.scene ~= nil and free() end, 30, "the scene after " .. entry.name)
      end,
    }
    add(row)
  end
end

---------------------------------------------------------------------------
-- The lodge's yard: a catcher, the way to the herb garden, a collector
-- board and the cooking board (whose story turns the island to stone).

add({
  name = "catcher taken",
  setup = function() reach("L01_S02") end,
  things = function() return layersOf(layouts().catchers.layers) end,
  act = function() W.clickSprite(layouts().catchers.items.CAT1.item) end,
  frames = 120,
  -- The item's bounce ends in a fade to 0 over 0.5 s (SOFT_SMOOTH).
  rule = {
    step = watch.step(0.5, "SOFT_SMOOTH"),
    exempt = {
      { thing = ".*/CAT1#%d+", to = 1, reason = "the item's overlay and shadow are hidden at once as it is taken" },
    },
  },
  finish = function()
    closeResult(0)
    waitUntil(free, 10, "the letter in the inventory")
  end,
})

-- The scene change: the curtain darkens over 0.6 s (SOFT_EASE_IN) and
-- lifts over 0.7 s (SOFT_EASE_OUT).
add({
  name = "scene changed by a Go to field",
  setup = function()
    reach("L01_S02")
    move(W.freePoint(field("goto_scene_L__S04")))
  end,
  things = function() return { { name = "curtain", thing = director.lCurtain } } end,
  act = function() click(W.freePoint(field("goto_scene_L__S04"))) end,
  frames = 110,
  rule = { step = watch.step(0.6, "SOFT_EASE_IN"), ends = 0 },
  finish = waitFor("the herb garden", settled("L01_S04")),
})


local partsOf = C.partsOf

local function partsTakeClicks(collectors)
  return free() and collectors.items:getMouseEnabled() and not collectors:isBusy() and not Cursor:hasItem()
end

-- An open board, which may lie over a part, closed by a click beside it.
local function closeBoard(collectors)
  waitUntil(function() return partsTakeClicks(collectors) end, 5, "the parts to take clicks")
  if not collectors:openedCollector() then return end
  click(900, 120)
  waitUntil(function() return not collectors:openedCollector() and partsTakeClicks(collectors) end, 5,
    "the board to close")
end

openAndClose({
  name = "collector board", scene = "L01_S02", field = "open_COL__1",
  layout = function() return layouts().collectors end,
  layers = function(collectors) return { collectors.items, collectors.collectors[1] } end,
  -- The centre grows in and the slots fly out over 0.24 s.
  openRule = { step = math.max(watch.step(0.24, "SOFT_SMOOTH"), watch.step(0.24, "SOFT_EASE_IN")) },
  openFrames = 90,
  opened = waitFor("the collector to open", function()
    local board = layouts().collectors.collectors[1]
    return board.isOpened and free()
  end),
  -- A click beside the board closes it: slots and targets fly back over 0.2 s.
  close = function() click(900, 120) end,
  closeRule = { step = watch.step(0.2, "SOFT_SMOOTH"), ends = { [".*COL1"] = 0 } },
  closeFrames = 60,
  closed = waitFor("the collector to close", function()
    return not layouts().collectors.collectors[1].isOpened and free()
  end),
  win = {
    closed = true,
    finished = function(collectors) return collectors.collectors[1] end,
    -- Every part but the last picked up where it lies; the last one's
    -- click completes the board.
    play = function(collectors)
      local board = collectors.collectors[1]
      local parts = partsOf(collectors, 1)
      for i = 1, #parts - 1 do
        local left = board.tgLeft
        closeBoard(collectors)
        click(W.freePoint(parts[i]))
        waitUntil(function() return board.tgLeft < left and partsTakeClicks(collectors) end, 5, "a part in its slot")
      end
      closeBoard(collectors)
      local last = parts[#parts]
      return function() click(W.freePoint(last)) end
    end,
    frames = 300,
    -- The item fades out over 0.3 s (SOFT_SMOOTH), its shadow over 0.25 s
    -- (SOFT_EASE_IN); the part shows over 0.25 s (SOFT_EASE_IN), the result
    -- over 0.5 s, and the board closes over 0.2 s.
    rule = {
      step = math.max(watch.step(0.25, "SOFT_EASE_IN"), watch.step(0.2, "SOFT_SMOOTH")),
      ends = { [".*COL1"] = 0 },
    },
  },
})

openAndClose({
  name = "cooking board", scene = "L01_S02", field = "open_CKG",
  -- The curtain comes over 0.3 s and lifts over 0.3 s; a result's card
  -- keeps it and lifts it over 0.3 s.
  curtain = { open = { 0.3, 0 }, close = { 0, 0.3 }, win = { 0, 0.3 } },
  layout = function() return layouts().cooking end,
  -- The layers fade in over 0.3 s (SOFT_EASE_OUT); the slots slide.
  openRule = { step = watch.step(0.3, "SOFT_EASE_OUT"), ends = 1 },
  openFrames = 60,
  opened = waitFor("the board to open", function() return layouts().cooking.isOpened and free() end),
  close = function(board) click(board.interface.close:getLoc()) end,
  -- The slots slide out; 1 s later the layers fade over 0.3 s (SOFT_EASE_IN).
  closeRule = { step = watch.step(0.3, "SOFT_EASE_IN"), ends = 0 },
  closeFrames = 120,
  closed = waitFor("the board to close", function() return not layouts().cooking.isOpened and free() end),
  win = {
    -- Everything prepared and all but the last ingredient in the kettle; the
    -- kettle's click takes the last one.
    play = function(board)
      H.prepareAll(board)
      local queue = board.sceneCfg.kettleQueue
      H.fillKettle(board, #queue - 1 - board.cookingStep)
      H.pick(board, queue[#queue])
      return function() H.use(board, "kettle") end
    end,
    frames = 720,
    -- The last ingredient flies into the kettle fading over 1.5 s; 6 s
    -- later the slots slide out and the layers fade over 0.3 s.
    rule = {
      step = watch.step(0.3, "SOFT_EASE_IN"), ends = 0,
      exempt = {
        { thing = ".*_IngredientsLayer", to = 1, reason = "the last ingredient leaves for the tools layer at once" },
        { thing = ".*/slot_selected_%d+", reason = "a selection's highlight shows and goes at once" },
        { thing = ".*_ToolsLayer/[^/]+",
          reason = "a tool under the pointer is tinted at once, and untinted when disarmed" },
      },
    },
  },
})

---------------------------------------------------------------------------
-- Hidden-object boards: fade from black over 0.5 s (SOFT_SMOOTH) 0.6 s after
-- the click, to black over 0.5 s when closed.

-- The strip that takes the inventory's place is the panel's: it slides in
-- and out through the panel's mask, which no colour tells; not watched.
local landing = {
  thing = ".*_layer/.*", reason = "a found object is hidden as its flight lands on the strip, at alpha 0.5",
}

local function hog(kind, scene, finale, winFrames)
  openAndClose({
    name = kind .. " board", scene = scene, field = "open_" .. kind,
    -- The curtain comes over 0.5 s and lifts over 0.2 s as the board shows;
    -- at the close it comes over 0.5 s and lifts over 0.5 s; the result's
    -- card brings it back over 0.3 s.
    curtain = { open = { 0.5, 0.2 }, close = { 0.5, 0.5 }, win = { 0.3, 0.5 } },
    layout = function() return layouts()[kind] end,
    openRule = { step = watch.step(0.5, "SOFT_SMOOTH"), ends = 1 },
    openFrames = 90,
    opened = function(game)
      waitUntil(function() return game.isOpened and free() and not game.layerCPN.isBusy end, 10, kind .. " to open")
    end,
    close = function(game) click(W.freePoint(game.returnBtn)) end,
    closeRule = { step = watch.step(0.5, "SOFT_SMOOTH"), ends = 0 },
    closeFrames = 80,
    closed = function(game) waitUntil(function() return not game.isOpened and free() end, 10, kind .. " to close") end,
    win = {
      -- Every object but the last found by the walk's finder; the last one's
      -- click ends the board.
      play = function(game)
        H.find(game, 1)
        local last = waitUntil(function() return free() and H.clickable(game) end, 10, kind .. ": the last object")
        return function() W.clickSprite(last) end
      end,
      frames = winFrames or 420,
      rule = {
        step = finale, ends = 0,
        exempt = {
          landing,
          { thing = ".*_layer", to = winFrames or 420,
            reason = "by then the items layer shows only the last object found, hidden as it lands" },
        },
      },
    },
  })
end

-- The found object's strip entry fades out over 0.5 s (HON), 1 s (HOS);
-- the board goes to black over 0.5 s (SOFT_SMOOTH).
hog("HOS", "L01_S03", watch.step(0.5, "SOFT_SMOOTH"))
hog("HON", "L01_S06", watch.step(0.5, "SOFT_SMOOTH"))
-- The last fragment shows over 0.125 s (SOFT_SMOOTH).
hog("HOF", "L01_S06", watch.step(0.125, "SOFT_SMOOTH"), 720)

---------------------------------------------------------------------------
-- Close-ups: the casket, played by clicks, and the caged dragon, a view only.
-- They fade in over half their opening time (0.5 s, SOFT_EASE_OUT) and out
-- over half their closing time (SOFT_EASE_IN).

openAndClose({
  name = "close-up with a game (casket)", scene = "L01_S06", field = "open_ZOM__1",
  -- The curtain comes over half the opening time and lifts over half the
  -- closing time; after the win, over 0.3 s.
  curtain = { open = { 0.25, 0 }, close = { 0, 0.3 }, win = { 0, 0.3 } },
  layout = function() return layouts().ZOM1 end,
  openRule = { step = watch.step(0.25, "SOFT_EASE_OUT"), ends = 1 },
  openFrames = 50,
  opened = function(zoom) waitUntil(function() return zoom.isOpened and free() end, 10, "the casket to open") end,
  close = function(zoom) click(zoom.closeBtn:getLoc()) end,
  closeRule = { step = watch.step(0.3, "SOFT_EASE_IN"), ends = 0 },
  closeFrames = 60,
  closed = function(zoom) waitUntil(function() return not zoom.isOpened and free() end, 10, "the casket to close") end,
  win = {
    -- The sand swept off in three clicks; the box's click completes it
    -- after 1 s with a closing time of 0.5 s.
    play = function(zoom)
      while zoom.savePhase < 3 do
        local phase = zoom.savePhase
        W.clickSprite(zoom.items.hitArea)
        waitUntil(function() return zoom.savePhase > phase and free() end, 5, "the sand to go")
      end
      return function() W.clickSprite(zoom.items.boxHST) end
    end,
    frames = 120,
    rule = { step = watch.step(0.25, "SOFT_EASE_IN"), ends = 0 },
  },
})

---------------------------------------------------------------------------
-- The travel map: shown by the melody's result card, left when the next
-- location has loaded.

add({
  name = "travel map shown",
  setup = function()
    reach("L01_S06")
    local game = layouts().games_melody
    clickField("open_MNG__melody")
    waitUntil(function() return game.isOpened and free() end, 10, "the melody")
    M.solve.melody(game)
    waitUntil(function() return PopUps.popUp.btn.isEnabled and free() end, 60, "the melody's result card")
  end,
  things = function()
    return { { name = "curtain", thing = director.lCurtain }, { name = "map", thing = KVFLocationLoader.layer } }
  end,
  act = function() clickOn("POPBtn") end,
  frames = 240,
  -- The curtain darkens over 0.6 s (SOFT_SMOOTH), the map fades in over 1 s.
  rule = {
    step = watch.step(0.6, "SOFT_SMOOTH"), ends = { map = 1 },
    exempt = {
      { thing = "curtain.*", reason = "the curtain goes at once when the map, black at first, takes the screen" },
      { thing = "map/LDR_LOC__Dot.*", reason = "each dot of the route is put down at once" },
    },
  },
})

add({
  name = "travel map left",
  setup = function() end,
  things = function() return { { name = "map", thing = KVFLocationLoader.layer } } end,
  -- Nothing to do: the map leaves when the location has loaded.
  act = function() end,
  frames = 900,
  -- The pointer fades over 0.5 s (SOFT_SMOOTH), the island over 2 s, the
  -- map over 1.5 s (SOFT_EASE_IN).
  rule = {
    step = watch.step(0.5, "SOFT_SMOOTH"), ends = { map = 0 },
    exempt = { { thing = "map/LDR_LOC__Dot.*", reason = "each dot of the route is put down at once" } },
  },
  finish = waitFor("the ship", function()
    return director.scene ~= nil and string.sub(director.scene.id, 1, 3) == "L02" and free()
  end, 90),
})

---------------------------------------------------------------------------
-- The ship: the caged dragon and the counter board.

openAndClose({
  name = "close-up without a game (caged dragon)", scene = "L02_S03", field = "open_ZOM__2",
  curtain = { open = { 0.25, 0 }, close = { 0, 0.15 } },
  layout = function() return layouts().ZOM2 end,
  openRule = { step = watch.step(0.25, "SOFT_EASE_OUT"), ends = 1 },
  openFrames = 50,
  opened = function(zoom) waitUntil(function() return zoom.isOpened and free() end, 10, "the cage to open") end,
  close = function(zoom) click(zoom.closeBtn:getLoc()) end,
  closeRule = { step = watch.step(0.15, "SOFT_EASE_IN"), ends = 0 },
  closeFrames = 40,
  closed = function(zoom) waitUntil(function() return not zoom.isOpened and free() end, 10, "the cage to close") end,
})

-- The counter and the name fade out over 0.5 s and 0.6 s.
hog("HOT", "L02_S04", watch.step(0.5, "SOFT_SMOOTH"))

return function() return rows end
