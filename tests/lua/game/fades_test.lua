-- Shows and hides asked while the opposite one still runs: every pair of
-- the game, reversed in each frame of its fade, ends as the last request
-- asked, moving from where it stood towards that end and never by more in a
-- frame than its own fades move; what the stopped one still does never
-- undoes the newer request.
local game = dofile("support/game.lua")
local clock = dofile("support/simclock.lua")
local A = KVFAssets

clock.frame(0)
KVFMessages:init()
for messageType in pairs(A:getAllowedMessageTypes()) do KVFMessages:registerMessageType(messageType) end
A:loadFonts()
A:loadAnimations()

-- Every picture is a small texture: only what shows and how much matters.
local sprite = game.tinyPictures()

local function newLayer(id)
  local layer = KVFSceneLayer.new()
  layer:init(id or "layer", 10)
  return layer
end

-- The messages sent, by type, from the start of each run.
local sent = {}
local listener = {}
KVFMessages:addListeners({ "HST_full_unlock", "CPN_unlock_buttons", "CPN_lock_buttons", "show_curtain",
  "hide_curtain" }, listener, function(_, msg) sent[msg.type] = (sent[msg.type] or 0) + 1 end, false)

-- The panel's veil, as the panel makes it; the pop-up dims the panel with it.
local function veiledPanel()
  local panel = KVFControlPanel:new()
  panel.lVeil = newLayer("veil")
  panel.lVeil:insertChild(sprite("veil"))
  panel.lVeil:setColor(1, 1, 1, 0)
  return panel
end
CPN = veiledPanel()

-- The scene's curtain, driven by the messages the game sends for it; each
-- run has a new one.
local sceneCurtain
local function newSceneCurtain()
  sceneCurtain = KVFBgdCurtain:new()
  sceneCurtain:init("MNU", 600)
end
KVFMessages:addListeners({ "show_curtain", "hide_curtain" }, {}, function(_, msg)
  local payload = msg.message or {}
  if msg.type == "show_curtain" then
    sceneCurtain:showCurtain(payload.time, payload.alpha)
  else
    sceneCurtain:hideCurtain(payload.time)
  end
end, false)

-- The curtain up while the piece over it shows, down once it has gone.
local function curtainAsThePiece(name, shown)
  check_eq(sceneCurtain.layer:getVisible(), shown, name .. ": the curtain as the piece")
  local _, _, _, a = sceneCurtain.layer:getColor()
  check_near(a, shown and 0.95 or 0, 1e-3, name .. ": the curtain's alpha")
end

---------------------------------------------------------------------------
-- The pairs. Each: name; make() -> the subject, hidden; show(s) and hide(s)
-- as the game asks them; seen(s) -> the sprites and layers the player
-- watches; level, their alpha when shown; time, the span of each request's
-- fade (s), which the other request is asked in every frame of, after its
-- delay when one comes first. Optional: closeTime, when the pointer is held:
-- a show holds it until everything shows, a hide for that long; flow(s,
-- shown, name) checks what the run told the rest of the game; waits, for a
-- request that cannot turn back and so waits for the running one; byAlpha,
-- for what stays visible at alpha 0; only, for a pair asked one way only.

local pairsOfGame = {}
local function pair(record) pairsOfGame[#pairsOfGame + 1] = record end

for _, onlyAlpha in ipairs({ true, false }) do
  pair({
    name = onlyAlpha and "layer fade, transparent" or "layer fade, black",
    make = function() return { layer = newLayer() } end,
    show = function(s) s.layer:fadeIn(0.3, "SOFT_EASE_OUT", nil, nil, onlyAlpha) end,
    hide = function(s) s.layer:fadeOut(0.3, "SOFT_EASE_IN", nil, nil, onlyAlpha) end,
    seen = function(s) return { s.layer } end,
    level = 1,
    time = 0.3,
  })
end

pair({
  name = "diary fade",
  make = function() return { sprite = sprite("still") } end,
  show = function(s) KVFDiary.fadeIn(s.sprite, 0.5) end,
  hide = function(s) KVFDiary.fade(s.sprite, 0, 0.5) end,
  seen = function(s) return { s.sprite } end,
  level = 1,
  time = 0.5,
})

pair({
  name = "information bar",
  make = function()
    local bar = KVFInfoBar.new()
    bar:init("CPN_IFO", 1480, A:getCPNConfig().actors.IFO)
    return { bar = bar }
  end,
  show = function(s) s.bar:showInfoString("Go to the <b>garden<b>") end,
  hide = function(s) s.bar:hideInfo() end,
  seen = function(s) return { s.bar } end,
  level = 1,
  time = KVFInfoBar.slideTime,
  flow = function(s, shown, name)
    check_eq(s.bar.timer ~= nil, shown, name .. ": the time the bar stays runs only while it shows")
  end,
})

pair({
  name = "scene curtain",
  make = function()
    local curtain = KVFBgdCurtain:new()
    curtain:init("L01_S01", 300)
    return { curtain = curtain }
  end,
  show = function(s) s.curtain:showCurtain(0.3, 0.9) end,
  hide = function(s) s.curtain:hideCurtain(0.3) end,
  seen = function(s) return { s.curtain.layer } end,
  level = 0.95,
  time = 0.3,
})

pair({
  name = "user board curtain",
  make = function()
    local curtain = KVFUserCurtain.new()
    curtain:init("curtain")
    return { curtain = curtain }
  end,
  show = function(s) s.curtain:showCurtain(0.1, 0.95) end,
  hide = function(s) s.curtain:hideCurtain(0.5) end,
  seen = function(s) return { s.curtain } end,
  level = 0.95,
  time = 0.5,
})

pair({
  name = "panel veil",
  make = function() return { panel = veiledPanel() } end,
  show = function(s) s.panel:dimPanel(0.3) end,
  hide = function(s) s.panel:undimPanel(0.3) end,
  seen = function(s) return { s.panel.lVeil } end,
  level = KVFControlPanel.veilAlpha,
  time = 0.3,
})

-- The user board's layers, with an owner that counts what it is told.
local board = A:getSceneConfig("MNU").actors.USR
local function boardOwner()
  local owner = { told = 0 }
  for _, name in ipairs({ "openUserInput", "openDeletionPopup", "closeBrowser", "onClosed", "onAnswer" }) do
    owner[name] = function(self) self.told = self.told + 1 end
  end
  return owner
end

-- An owner told as often as closes ended: none when the close was reversed.
local function toldOnce(s, shown, name) check_eq(s.owner.told, shown and 0 or 1, name .. ": the owner told") end

local function boardLayer(class, id)
  local layer = class.new()
  layer:init(id, board)
  return { layer = layer, owner = boardOwner() }
end

pair({
  name = "name entry",
  make = function() return boardLayer(KVFUserInput, "input") end,
  show = function(s) s.layer:open(s.owner, nil, s.owner.onClosed) end,
  hide = function(s) s.layer:onKeyDown({ keyCode = KVFUserInput.KEY_ENTER }) end,
  seen = function(s) return { s.layer } end,
  level = 1,
  time = { show = 0.2, hide = 0.25 },
  flow = function(s, shown, name)
    toldOnce(s, shown, name)
    check_eq(s.layer:getKeyboardEnabled(), shown, name .. ": takes keys while shown")
  end,
})

pair({
  name = "profile browser",
  make = function() return boardLayer(KVFUserBrowser, "browser") end,
  show = function(s) s.layer:open(s.owner, { "Ann__#1", "Bob__#1" }, 1) end,
  hide = function(s) s.layer:onButton({ target = s.layer.buttons.Select }) end,
  seen = function(s) return { s.layer } end,
  level = 1,
  time = { show = 0.2, hide = 0.25 },
  closeTime = 0,
  flow = toldOnce,
})

pair({
  name = "deletion question",
  make = function() return boardLayer(KVFDeletionPopup, "popup") end,
  show = function(s) s.layer:open(s.owner, s.owner.onAnswer) end,
  hide = function(s) s.layer:onButton({ target = s.layer.buttons.No }) end,
  seen = function(s) return { s.layer } end,
  level = 1,
  time = { show = 0.2, hide = 0.25 },
  flow = toldOnce,
})

pair({
  name = "result card",
  make = function()
    local popup = KVFPopUp.new()
    popup:init("PopUp", 1201, A:getPopUpsConfig())
    return { popup = popup }
  end,
  show = function(s)
    local message = { action = "show_PopUp_with_result", info = "CPN_HNT__popup_noHint" }
    s.popup:showPopUp({ item = sprite("result"), message = message })
  end,
  hide = function(s) s.popup:onClick() end,
  seen = function(s) return { s.popup } end,
  level = 1,
  -- The card fades in once the curtain is up; its close ends with the
  -- curtain's fade.
  time = { show = 0.6, hide = 0.6 },
  closeTime = 0.6,
  flow = function(s, shown, name)
    curtainAsThePiece(name, shown)
    -- From the first request on, each close carried out once, its locks
    -- released once.
    check_eq(sent.HST_full_unlock, 1, name .. ": one close carried out")
    check_eq(sent.CPN_lock_buttons, sent.CPN_unlock_buttons, name .. ": the panel's locks balanced")
  end,
})

pair({
  name = "menu page",
  make = function()
    local page = KVFMenuCredits:new()
    page:init("MNU", 800, A:getSceneConfig("MNU").actors)
    return { page = page }
  end,
  show = function(s) s.page:open() end,
  hide = function(s) s.page:hide() end,
  seen = function(s) return { s.page.layer } end,
  level = 1,
  time = { show = 0.6, hide = 0.6 },
  closeTime = 0.6,
  flow = function(s, shown, name) curtainAsThePiece(name, shown) end,
})

-- A foreground item the story shows and hides, kept or removed when hidden.
for _, remove in ipairs({ false, true }) do
  pair({
    name = remove and "foreground item, removed" or "foreground item",
    make = function()
      local foreground = KVFForeground:new()
      foreground:init("L01_S01", 110, { images = { { id = "lamp", x = 100, y = 100, visible = false } } })
      return { foreground = foreground, item = foreground.items.lamp }
    end,
    show = function(s) s.foreground:showItem({ id = "lamp", time = 0.5 }) end,
    hide = function(s) s.foreground:hideItem({ id = "lamp", time = 0.5, remove = remove }) end,
    seen = function(s) return { s.item } end,
    level = 1,
    time = 0.5,
    flow = function(s, shown, name)
      local kept = shown or not remove
      check_eq(s.foreground.items.lamp == s.item, kept, name .. ": the item kept")
      local saved = shown
      if remove and not shown then saved = nil end
      check_eq(s.foreground.tSave.items.lamp, saved, name .. ": the item saved as it shows")
    end,
  })
end

-- The diary open on the Shaman's page: Play fades the still and the Play
-- button out and starts the page's scene; a bookmark clicked while it
-- plays stops it, and the still and the button come back.
KVFAssets:loadParticleScripts()
Cursor = KVFCursor:new()
Cursor:init("CSR", 5000)
Diary = KVFDiary:new()
Diary:init(1500)

pair({
  name = "diary's Play",
  make = function()
    local pages = Diary.cutscenes
    pages:stopCutscene(0)
    pages.lastCscNo = pages.cutscenes.Shaman.index
    Diary.isOpened, Diary.currentMode = true, "DIA"
    pages:showDiary(nil, 0)
    for _ = 1, 64 do clock.frame(1) end
    Diary:onClick({ target = Diary.buttons.Play })
    for _ = 1, 64 do clock.frame(1) end
    return { page = pages:current() }
  end,
  show = function() Diary:onBookmarkClick({ target = { bookmark = "Recipes" } }) end,
  hide = function() Diary:onClick({ target = Diary.buttons.Play }) end,
  seen = function(s) return { s.page.trailer, Diary.buttons.Play } end,
  level = 1,
  time = { show = 0.5, hide = 0.5 },
})

pair({
  name = "diary's bookmarks",
  make = function()
    Diary.isOpened = true
    Diary.lBookmarks:stopAllActions()
    Diary.lBookmarks:setVisible(false)
    return {}
  end,
  show = function() Diary:showBookmarks() end,
  hide = function() Diary:hideBookmarks(0.5) end,
  seen = function() return { Diary.lBookmarks } end,
  level = 1,
  time = 0.5,
})

-- The story scroll: its unrolling cannot turn back, so the last request
-- waits for the running one to end.
pair({
  name = "story scroll",
  make = function()
    local scroll = KVFScroll.new()
    scroll:init("CPN_SCR", 1480, A:getCPNConfig().actors.SCR)
    return { scroll = scroll }
  end,
  show = function(s) s.scroll:show() end,
  hide = function(s) s.scroll:hide(false) end,
  seen = function(s) return { s.scroll.curtain } end,
  level = 1,
  -- Its close fades the curtain out after two seconds.
  delay = { hide = 2 },
  time = { show = 0.5, hide = 1 },
  waits = true,
  -- Its dark curtain stays in place, transparent.
  byAlpha = true,
  flow = function(s, shown, name)
    check_eq(s.scroll.centre:getVisible(), shown, name .. ": the scroll as asked")
    check_eq(KVFDirector.pointerLock, false, name .. ": the pointer free at the end")
  end,
})

-- The tutorial's question, closed while it comes: only one way, as a
-- question answered is never asked again.
A.getTutorialSave = function() return {} end
pair({
  name = "tutorial's question",
  make = function()
    local tutorial = KVFTutorial:new()
    tutorial:init(5000)
    return { tutorial = tutorial }
  end,
  show = function(s) s.tutorial:showPopup() end,
  hide = function(s) s.tutorial:onChoice({ target = s.tutorial.popup.btnNo }) end,
  seen = function(s) return { s.tutorial.lBubbles } end,
  level = 1,
  -- It fades in after the curtain has come.
  delay = { show = 1.5 },
  time = { show = 0.5, hide = 0.3 },
  closeTime = 0.6,
  only = "show",
  flow = function(_, shown, name) curtainAsThePiece(name, shown) end,
})

---------------------------------------------------------------------------
-- Running a pair.

-- What the player sees of a sprite or layer: whether it shows (a destroyed
-- one never does) and how much.
local function isShown(host) return not host.isDestroyed and host:getVisible() end

local function levelOf(host)
  if not isShown(host) then return 0 end
  local r, _, _, a = host:getColor()
  return math.min(r, a)
end

local function levels(s, record)
  local list = {}
  for i, host in ipairs(record.seen(s)) do list[i] = levelOf(host) end
  return list
end

local function framesOf(time) return math.ceil(time / clock.STEP) end
local function timeOf(record, request) return type(record.time) == "table" and record.time[request] or record.time end
local function delayOf(record, request) return record.delay and record.delay[request] or 0 end
local function settleFrames(record)
  local function span(request) return delayOf(record, request) + timeOf(record, request) end
  return framesOf(math.max(span("show"), span("hide"))) * 2 + 32
end

local function fresh(record)
  KVFDirector.pointerLock = false
  newSceneCurtain()
  return record.make()
end

-- The largest change in one frame of the pair's own fades, each alone.
local function largestStep(record)
  local largest = 0
  local s = fresh(record)
  for _, ask in ipairs({ record.show, record.hide }) do
    local last = levels(s, record)
    kvfCall(ask, s)
    for _ = 1, settleFrames(record) do
      clock.frame(1)
      local now = levels(s, record)
      for i, level in ipairs(now) do largest = math.max(largest, math.abs(level - last[i])) end
      last = now
    end
  end
  return largest
end

-- One run: from hidden (first = show) or shown (first = hide), the first
-- request, `frames` frames of it, then the opposite one, in a game callback
-- when inCallback; then until everything has settled.
local function reverse(record, first, frames, inCallback, step)
  local s = fresh(record)
  if first == "hide" then
    kvfCall(record.show, s)
    for _ = 1, settleFrames(record) do clock.frame(1) end
  end
  local last = first == "show" and "hide" or "show"
  local shown = last == "show"
  local goal = shown and record.level or 0
  local name = string.format("%s: %s, then %s after %d frames%s", record.name, first, last, frames,
    inCallback and " in a callback" or "")
  for k in pairs(sent) do sent[k] = nil end
  kvfCall(record[first], s)
  for _ = 1, frames do clock.frame(1) end
  local before = levels(s, record)
  if inCallback then kvfCall(record[last], s) else record[last](s) end
  for n = 1, settleFrames(record) do
    clock.frame(1)
    local now = levels(s, record)
    for i, level in ipairs(now) do
      local change = level - before[i]
      check(math.abs(change) <= step + 1e-3, string.format("%s: no jump (%.3f to %.3f)", name, before[i], level))
      check(record.waits or change * (goal - before[i]) >= 0 or math.abs(change) < 1e-6,
        string.format("%s: towards %.2f (%.3f to %.3f)", name, goal, before[i], level))
    end
    before = now
    -- The pointer the last request holds is free only once it has ended:
    -- a show once all shows, a close its own time after it was asked.
    if record.closeTime and not KVFDirector.pointerLock then
      local ended
      if shown then
        ended = true
        for _, level in ipairs(now) do ended = ended and math.abs(level - goal) < 1e-3 end
      else
        ended = n * clock.STEP >= record.closeTime - 1e-6
      end
      check(ended, name .. ": the pointer held until the " .. last .. " has ended (frame " .. n .. ")")
    end
  end
  for i, host in ipairs(record.seen(s)) do
    if not record.byAlpha then check_eq(isShown(host), shown, name .. ": shown as asked (" .. i .. ")") end
    check_near(levelOf(host), goal, 1e-3, name .. ": at its alpha (" .. i .. ")")
  end
  if record.closeTime then check_eq(KVFDirector.pointerLock, false, name .. ": the pointer free at the end") end
  if record.flow then record.flow(s, shown, name) end
end

test("a show or hide asked while the opposite one runs ends as asked, from where it stood", function()
  for _, record in ipairs(pairsOfGame) do
    local step = largestStep(record)
    check(step > 0, record.name .. ": its fades move")
    for _, first in ipairs(record.only and { record.only } or { "show", "hide" }) do
      local start = framesOf(delayOf(record, first))
      for frames = start, start + framesOf(timeOf(record, first)) - 1 do
        for _, inCallback in ipairs({ false, true }) do reverse(record, first, frames, inCallback, step) end
      end
    end
  end
end)
