-- Rows of the transitions table: every kind of mini-game opened by its
-- field and closed by its close button, and won where the walk's solvers
-- win it cheaply (its last input is the row's). The window fades in over
-- 0.25 s once the curtain has come (SOFT_EASE_OUT) and fades out over half
-- the closing time (SOFT_EASE_IN); a win runs the game's own finale, then
-- the same fade over half its closing time.
local env = ...
local director = KVFDirector

-- The walk's helpers load into an environment of their own: they wrap the
-- input functions they are given.
local walkEnv = setmetatable({}, { __index = env })
local W = setfenv(assert(loadfile(here .. "walk/common.lua")), walkEnv)()
local M = setfenv(assert(loadfile(here .. "walk/minigames.lua")), walkEnv)(W)

local function free() return not director.pointerLock end

local function gameOf(kind) return director.scene.layouts["games_" .. kind.id] end

-- The game's field, switched on where the story has not done it yet.
local function field(kind) return W.fieldOn("open_MNG__" .. kind.id) end

-- The window's layers, and the scene's dimming curtain behind it.
local function layersOf(game)
  local things = { { name = "background", thing = game.lBackground }, { name = "game", thing = game.lGame },
    { name = "frame", thing = game.lFrame } }
  if game.lCounter then things[#things + 1] = { name = "counter", thing = game.lCounter } end
  things[#things + 1] = { name = "curtain", thing = director.scene.layouts.curtain.layer }
  return things
end

-- What the window's layers end at (the curtain may stay for a result's card).
local function window(value) return { background = value, game = value, frame = value, counter = value } end

local function opened(game)
  waitUntil(function() return game.isOpened and free() end, 10, "the " .. game.gameID .. " to open")
end

local function closed(game)
  waitUntil(function() return not game.isOpened and free() end, 10, "the " .. game.gameID .. " to close")
end

-- The scene as the player leaves it after a win: the result's card and
-- story closed.
local function afterWin(game, mark)
  waitUntil(function() return game.isFinished and not game:hasUnrunResults() end, 30,
    "the " .. game.gameID .. " to end")
  closeResult(mark)
  waitUntil(function() return director.scene ~= nil and free() end, 30, "the scene after the " .. game.gameID)
end

-- Catching games: the pointer follows the object in flight nearest the end
-- of its way (the lowest falling one, the dragon furthest right), as the
-- walk's catcher does, until done() holds.
local function follow(game, done)
  local function lead(object)
    local x, y = object:getLoc()
    return game.kind.vertical and x or y
  end
  waitUntil(function()
    if done() then return true end
    local best
    for _, object in ipairs(game.objects) do
      if object.inFlight and (not best or lead(object) > lead(best)) then best = object end
    end
    if not best then
      nextFrame()
      return false
    end
    local cx, cy = game.catcher:getLoc()
    local x, y = best:getLoc()
    if game.kind.vertical then move(cx + 5, y) else move(x, cy) end
    return false
  end, 150, "the catches of " .. game.gameID)
end

-- All but the last catch in the setup; the row's input is the pointer
-- following until the last. Objects that land or are caught go back to
-- their start at once, out of the play area, before the finale.
local function catchingWin(step, frames)
  return function(game)
    waitUntil(function() return game.catcher:getMouseEnabled() end, 3, "the catcher of " .. game.gameID)
    follow(game, function() return game.left <= 1 end)
    return function() follow(game, function() return game.isSolving end) end, {
      step = step, frames = frames,
      exempt = { { thing = "game/.*", to = -1, reason = "objects landed or caught go back to their start at once" } },
    }
  end
end

-- The kinds: where each is played, its closing fade (half its closing
-- time), and for those won here, the win's play up to its last input, the
-- last input, and the largest step of the finale's fades.
local kinds = {
  {
    id = "steps", scene = "L01_S02", closing = 0.25,
    -- All but the last step of a walk through the web; the last clears it.
    win = function(game)
      local path = M.webWalk(game)
      for i = 1, #path - 1 do M.clickCentre(game.segments[path[i]]) end
      local last = path[#path]
      return function() M.clickCentre(game.segments[last]) end, {
        -- The highlight fades in 0.3 s, the spider in 1.2 s, the web in 3 s,
        -- the window over 0.3 s (SOFT_EASE_IN).
        step = math.max(watch.step(0.3, "SOFT_SMOOTH"), watch.step(0.3, "SOFT_EASE_IN")),
        frames = 600,
        exempt = {
          { thing = "game/segment_" .. last, to = 2, reason = "a segment taken hides at once" },
          { thing = "game/highlight.*", to = 2,
            reason = "the taken segment's highlight replaces the one before at once" },
        },
      }
    end,
  },
  {
    id = "differences", scene = "L01_S04", closing = 0.3, closeFrames = 110,
    win = function(game)
      waitUntil(function() return game.diffs[1].left:getMouseEnabled() end, 3, "the book's pages to open")
      for i = 1, #game.diffs - 1 do M.findDifference(game, game.diffs[i]) end
      local last = game.diffs[#game.diffs]
      return function() M.findDifference(game, last) end, {
        -- The copies fade in 0.2 s and 0.25 s, the border and the counter in
        -- 1 s, the opened side in 1 s, the window over 0.25 s.
        step = watch.step(0.2, "SOFT_SMOOTH"),
        frames = 600,
        exempt = {
          { thing = "game/diff_.*", to = 1,
            reason = "the copy not shown comes up at once to pulse with the found one" },
          { thing = "game/side_right", reason = "the right side is hidden once the sides have closed edge-on" },
          { thing = "game/viewfinder", reason = "the viewfinder hides at once when the sides have closed" },
        },
      }
    end,
  },
  {
    id = "melody", scene = "L01_S06", closing = 0.25,
    -- The bells hung and every round answered but the last note of the last.
    win = function(game)
      M.solve.melody(game, true)
      local lastNote = game.sequence[#game.sequence]
      local lastBell
      for _, bell in ipairs(game.bells) do
        if bell.number == lastNote then lastBell = bell end
      end
      return function() M.clickCentre(lastBell) end, {
        -- The glows fade in 0.3 s (0.5 s for a click), the bars in 0.5 s,
        -- the window over 0.25 s (SOFT_EASE_IN).
        step = watch.step(0.25, "SOFT_EASE_IN"),
        frames = 900,
      }
    end,
  },
  {
    id = "pairs", scene = "L02_S01", closing = 0.25,
    -- Every pair but the last matched, and its female item selected; the
    -- ship's game ends by itself with the last pair.
    win = function(game)
      local names = M.pairNames(game)
      for n, name in ipairs(names) do
        M.pickPair(game, name, "f")
        if n == #names then break end
        M.pickPair(game, name, "m")
        waitUntil(free, 3, "the " .. name .. " pair")
      end
      local last = M.pairItem(game, "pair_" .. names[#names] .. "_m")
      return function() click(M.pointOn(last, game.items)) end, {
        -- The pair fades in 0.6 s, the single item in 1.5 s, the window over
        -- 0.3 s (SOFT_EASE_IN).
        step = watch.step(0.3, "SOFT_EASE_IN"),
        frames = 360,
      }
    end,
  },
  {
    id = "mensaRot", scene = "L02_S01", closing = 0.25,
    win = function(game)
      for d = 1, 4 do M.setSymbol(game, d) end
      waitUntil(function() return game.phase == 2 and free() end, 5, "the knob's phase")
      return function() M.turnKnob(game, 0.5 - game.knob:getRot()) end, {
        -- The steering turns, then the game layer and the background go to
        -- black in 1 s (SOFT_EASE_IN), then the window fades over 0.25 s.
        step = watch.step(0.25, "SOFT_EASE_IN"),
        frames = 2100,
      }
    end,
  },
  {
    id = "catchingItems", scene = "L02_S02", closing = 0.3,
    -- Items, catcher and counter fade out in 1 s (SOFT_SMOOTH), the window
    -- over 0.25 s (SOFT_EASE_IN).
    win = catchingWin(watch.step(0.25, "SOFT_EASE_IN"), 420),
  },
  {
    id = "medallions", scene = "L03_S03", closing = 0.25,
    win = function(game)
      local clicks = M.tileClicks(game)
      for i = 1, #clicks - 1 do M.clickTile(game, clicks[i]) end
      local last = clicks[#clicks]
      return function()
        M.clickCentre(game.tiles[last][game.states[last] == 1 and "good" or "evil"])
      end, {
        -- Each good tile fades in 0.3 s (SOFT_EASE_IN), so does the window.
        step = watch.step(0.3, "SOFT_EASE_IN"),
        frames = 600,
        exempt = {
          { thing = "game/tile_.*", to = 12, reason = "a flip turns a face edge-on by its scale and hides it there" },
        },
      }
    end,
  },
  {
    id = "catchingDragons", scene = "L04_S01", closing = 0.3,
    closeExempt = {
      { thing = "game/attacker_%d+", to = 1, reason = "the close stops the dragons in flight at alpha 0 at once" },
    },
    -- Dragons, catcher, counter and target fade out in 1 s, the handle in
    -- 0.5 s, the window over 0.25 s (SOFT_EASE_IN).
    win = catchingWin(watch.step(0.25, "SOFT_EASE_IN"), 420),
  },
  {
    id = "puzzleGlue", scene = "L04_S02", closing = 0.25,
    -- Glue on every spot and every piece but the last dropped on its own.
    win = function(game)
      M.clearGlueBoard(game)
      for _, piece in ipairs(game.puzzle) do M.glueSpot(game, piece) end
      for _ = 1, #game.puzzle - 1 do
        M.dropPiece(game)
        waitUntil(free, 2, "the pointer after a drop")
      end
      return function() M.dropPiece(game) end, {
        -- The pot fades in 0.3 s, the final picture in 1 s and out in 3 s,
        -- the window over 0.3 s (SOFT_EASE_IN).
        step = math.max(watch.step(0.3, "SOFT_SMOOTH"), watch.step(0.3, "SOFT_EASE_IN")),
        frames = 600,
        exempt = {
          { thing = "game/gPuzzle_.*", reason = "the pieces go at once when the final picture covers them" },
          { thing = "game/gGlue_%d+", reason = "the glue spots go at once when the final picture covers them" },
        },
      }
    end,
  },
  {
    id = "concentric", scene = "L04_S03", closing = 0.25,
    win = function(game)
      local rings = game.puzzle
      for n = 1, #rings - 1 do
        local ring = rings[n]
        M.turnRing(game, ring, 0.5 - ring:getRot())
        waitUntil(function() return not ring:getVisible() end, 3, "the upright ring to fade")
      end
      local last = rings[#rings]
      return function() M.turnRing(game, last, 0.5 - last:getRot()) end, {
        -- The ring fades in 0.5 s (SOFT_SMOOTH), the centre in 1.5 s, the
        -- window over 0.25 s (SOFT_EASE_IN).
        step = watch.step(0.25, "SOFT_EASE_IN"),
        frames = 600,
        exempt = {
          { thing = "game/puzzle_%d+__ok", reason = "the solved copies are hidden at once when their turns end" },
          { thing = "game", from = 240, to = 420,
            reason = "the solved copies hidden at once are all the game layer shows" },
        },
      }
    end,
  },
  {
    id = "mensa", scene = "L04_S03", closing = 0.25,
    win = function(game)
      local pieces = game.puzzle
      for n = 1, #pieces - 1 do M.dragSprite(pieces[n], game.slots["slot_" .. n], false) end
      local last = #pieces
      return function() M.dragSprite(pieces[last], game.slots["slot_" .. last], true) end, {
        -- The lights fade in over 1.5 s, the final picture in 3 s, pieces
        -- and slots out in 1.5 s, the window over 0.75 s (SOFT_EASE_IN).
        step = watch.step(0.75, "SOFT_EASE_IN"),
        frames = 900,
      }
    end,
  },
  {
    id = "catchingStars", scene = "L05_S03", closing = 0.3,
    -- Catcher and counter fade out in 1 s, each drop in 0.5 s, the
    -- background to black in 1 s, the window over 0.25 s (SOFT_EASE_IN).
    win = catchingWin(watch.step(0.25, "SOFT_EASE_IN"), 900),
  },
}

local rows = {}
for _, kind in ipairs(kinds) do
  local game
  rows[#rows + 1] = {
    name = kind.id .. " opened by its field",
    setup = function()
      reach(kind.scene)
      game = gameOf(kind)
      field(kind)
      -- The pointer rests on the field first, as a hand does.
      move(W.freePoint(field(kind)))
    end,
    things = function() return layersOf(game) end,
    act = function() click(W.freePoint(field(kind))) end,
    frames = 50,
    -- The curtain comes over 0.25 s (SOFT_EASE_OUT) first.
    rule = { step = watch.step(0.25, "SOFT_EASE_OUT"), ends = window(1) },
    finish = function() opened(game) end,
  }
  rows[#rows + 1] = {
    name = kind.id .. " closed by its button",
    setup = function() opened(game) end,
    things = function() return layersOf(game) end,
    act = function() click(game.closeBtn:getLoc()) end,
    frames = kind.closeFrames or 50,
    -- The curtain lifts over the same time after the window's fade.
    rule = { step = watch.step(kind.closing, "SOFT_EASE_IN"), exempt = kind.closeExempt, ends = 0 },
    finish = function() closed(game) end,
  }
  if kind.win then
    local input, mark
    local won
    won = {
      name = kind.id .. " won",
      -- The win's frames and rule come with its play.
      setup = function()
        closed(game)
        click(W.freePoint(field(kind)))
        opened(game)
        mark = #messages()
        local rule
        input, rule = kind.win(game)
        won.frames = rule.frames
        -- The curtain lifts over 0.3 s (SOFT_EASE_IN), or stays for the
        -- result's card, which lifts it over 0.3 s.
        won.rule = {
          step = rule.step, exempt = rule.exempt, ends = window(0),
          steps = { ["curtain.*"] = math.max(rule.step, watch.step(0.3, "SOFT_EASE_IN")) },
        }
      end,
      things = function() return layersOf(game) end,
      act = function() input() end,
      finish = function() afterWin(game, mark) end,
    }
    rows[#rows + 1] = won
  end
end

return function() return rows end
