-- Rows of the transitions table: the screens. The user board's name entry
-- and profile browser (the first start's entry, the browser opened by the
-- signboard, the entry opened by New and closed back to the browser, the
-- browser closed by Select), the menu's credits and options pages opened
-- and closed, and a piece's result card shown and closed in play. The
-- board's pop-ups fade in over 0.2 s and out over 0.25 s, its curtain in
-- over 0.1 s and out over 0.5 s; the pages, the card and their curtains
-- fade over 0.3 s.
local director = KVFDirector
-- Full, as a frame of 8 bits a channel shows it.
local FULL = 1 - 0.5 / 255
local ENTER = 13

local seen = watch.seen
local function free() return not director.pointerLock end
local function menu() return director.sceneMenu end
local function board() return menu().layouts.userManager.board end

-- The board's pop-ups and pages shown in full, the pointer free.
local function shown(layer, what)
  waitUntil(function() return seen(layer) >= FULL and free() end, 10, what)
end
local function gone(layer, what)
  waitUntil(function() return seen(layer) == 0 and free() end, 10, what)
end

local function boardThings(popup)
  return { { name = popup, thing = board()[popup] }, { name = "curtain", thing = board().curtain } }
end

local function pageThings(name)
  return { { name = name, thing = menu().layouts[name].layer },
    { name = "curtain", thing = menu().layouts.curtain.layer } }
end

-- The board's curtain dims over 0.1 s: its own, larger step.
local boardSteps = { ["curtain.*"] = watch.step(0.1, "SOFT_EASE_OUT") }

local rows = {}
local function row(entry) rows[#rows + 1] = entry end

-- The first start asks for a name at once; Enter with none gives the
-- default profile.
row {
  name = "the first start's name entry closed by Enter",
  setup = function()
    waitUntil(function() return menu() ~= nil and menu().layouts.userManager ~= nil end, 60, "the menu")
    shown(board().input, "the first start's name entry")
  end,
  things = function() return boardThings("input") end,
  act = function() key(ENTER) end,
  frames = 50,
  rule = { step = watch.step(0.25, "SOFT_EASE_IN"), ends = 0 },
}

row {
  name = "the profile browser opened by the signboard",
  setup = function()
    gone(board().curtain, "the curtain to lift")
    waitUntil(function() return seen(board().signboard) >= FULL end, 5, "the signboard")
  end,
  things = function() return boardThings("browser") end,
  act = function() clickOn("POPBtn") end,
  frames = 30,
  rule = {
    step = watch.step(0.2, "SOFT_EASE_OUT"),
    steps = boardSteps,
    ends = { browser = 1, curtain = 0.95 },
  },
}

row {
  name = "the name entry opened by the browser's New",
  setup = function() shown(board().browser, "the browser") end,
  things = function()
    local things = boardThings("input")
    things[#things + 1] = { name = "browser", thing = board().browser }
    return things
  end,
  act = function() clickOn("New") end,
  frames = 45,
  -- The browser out over 0.25 s, the entry in over 0.2 s.
  rule = { step = watch.step(0.2, "SOFT_EASE_OUT"), ends = { browser = 0, input = 1, curtain = 0.95 } },
}

-- Enter on an empty entry: no profile added, the browser back.
row {
  name = "the name entry closed back to the browser",
  setup = function() shown(board().input, "the name entry") end,
  things = function()
    local things = boardThings("input")
    things[#things + 1] = { name = "browser", thing = board().browser }
    return things
  end,
  act = function() key(ENTER) end,
  frames = 45,
  rule = { step = watch.step(0.2, "SOFT_EASE_OUT"), ends = { browser = 1, input = 0, curtain = 0.95 } },
}

row {
  name = "the profile browser closed by Select",
  setup = function() shown(board().browser, "the browser back") end,
  things = function() return boardThings("browser") end,
  act = function() clickOn("Select") end,
  frames = 60,
  -- The browser out over 0.25 s, then the curtain over 0.5 s.
  rule = { step = watch.step(0.25, "SOFT_EASE_IN"), ends = 0 },
  finish = function() gone(board().curtain, "the curtain to lift") end,
}

-- The pages: the menu's curtain dims (0.3 s), then the page fades in from
-- black (0.3 s); closed, the page fades to black, then the curtain lifts.
for _, page in ipairs({ { name = "credits", button = "Credits" }, { name = "options", button = "Options" } }) do
  row {
    name = "the " .. page.name .. " page opened",
    setup = function() waitUntil(free, 5, "the menu") end,
    things = function() return pageThings(page.name) end,
    act = function() clickOn(page.button) end,
    frames = 45,
    rule = { step = watch.step(0.3, "SOFT_EASE_OUT"), ends = { [page.name] = 1, curtain = 0.95 } },
  }
  row {
    name = "the " .. page.name .. " page closed",
    setup = function() shown(menu().layouts[page.name].layer, "the " .. page.name .. " page") end,
    things = function() return pageThings(page.name) end,
    act = function() clickOn("Close") end,
    frames = 45,
    rule = { step = watch.step(0.3, "SOFT_EASE_IN"), ends = 0 },
    finish = function() waitUntil(free, 5, "the page to close") end,
  }
end

-- In play: the letter taken in the lodge (a catcher) shows its card once
-- it has bounced and faded: the scene's curtain and the panel's veil dim
-- (0.3 s), then the card fades in from black (0.3 s). Its button closes it:
-- the card fades to black, then the curtain and the veil lift (0.3 s).
local function cardThings()
  return { { name = "card", thing = PopUps.popUp },
    { name = "curtain", thing = director.scene.layouts.curtain.layer },
    { name = "veil", thing = CPN.lVeil } }
end

row {
  name = "a piece's result shown by its card",
  setup = function()
    clickOn("Play")
    waitUntil(settled("L01_S01"), 60, "L01_S01")
    skipCutscene()
    declineTutorial()
    KVFMessages:sendMessage("goto_scene", director, { targetID = "S02" })
    waitUntil(settled("L01_S02"), 10, "L01_S02")
    wait(0.5)
    waitUntil(free, 5, "the lodge")
  end,
  things = cardThings,
  act = function() click(director.scene.layouts.catchers.items.CAT1.item:getLoc()) end,
  frames = 150,
  rule = { step = watch.step(0.3, "SOFT_EASE_OUT"), ends = { card = 1, curtain = 0.95 } },
}

row {
  name = "a result's card closed by its button",
  setup = function() shown(PopUps.popUp, "the card") end,
  things = cardThings,
  act = function() clickOn("POPBtn") end,
  frames = 50,
  rule = { step = watch.step(0.3, "SOFT_EASE_IN"), ends = 0 },
  finish = function() waitUntil(free, 5, "the card to close") end,
}

return function() return rows end
