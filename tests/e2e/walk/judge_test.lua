-- How the quit walk judges (tests/e2e/walk_quit.sh), on small fixtures:
-- compare.lua against end states that differ only where a printed line
-- would hide it, moments.lua's windows against a trace whose finish
-- comes late, quit_frame.lua against frames about the location's end, and
-- saves.lua's watch against a stand-in game whose saves the case scripts.
--   luajit judge_test.lua <tests/e2e/walk folder> <luajit> <scratch folder>
local walkDir, luajit, scratch = ...
os.execute("mkdir -p '" .. scratch .. "'")
local failures, count = 0, 0

local function write(name, text)
  local path = scratch .. "/" .. name
  local file = assert(io.open(path, "w"))
  file:write(text)
  file:close()
  return path
end

local function run(script, ...)
  local command = string.format("'%s' '%s/%s'", luajit, walkDir, script)
  for _, argument in ipairs({ ... }) do command = command .. " '" .. argument .. "'" end
  local pipe = io.popen(command .. " 2>&1; echo \"status=$?\"")
  local output = pipe:read("*a")
  pipe:close()
  return tonumber(string.match(output, "status=(%d+)%s*$")), output
end

local function expect(name, condition, output)
  count = count + 1
  if not condition then
    failures = failures + 1
    print("FAILED: " .. name .. "\n" .. tostring(output))
  end
end

---------------------------------------------------------------------------
-- compare.lua

local items = {}
for n = 1, 10 do items[n] = string.format("%q", string.rep(string.char(96 + n), 20)) end
local strip = "return { cpn = { invItems = { " .. table.concat(items, ", ") .. " } } }\n"
local doubled = "return { cpn = { invItems = { " .. table.concat(items, ", ") .. ", " .. items[10] .. " } } }\n"
local short = "return { cpn = { invItems = { " .. table.concat(items, ", ", 1, 9) .. " } } }\n"
local same = write("strip.lua", strip)
local compareCases = {
  { "equal files pass", same, same, 0 },
  { "a strip with its last item doubled differs", write("doubled.lua", doubled), same, 1 },
  { "a strip with its last item lost differs", write("short.lua", short), same, 1 },
  { "files holding nil fail", write("nil.lua", "return nil\n"), scratch .. "/nil.lua", 2 },
  { "a file that is not there fails", scratch .. "/absent.lua", same, 2 },
}
for _, case in ipairs(compareCases) do
  local name, after, before, status = case[1], case[2], case[3], case[4]
  local got, output = run("compare.lua", after, before, same, same)
  expect("compare: " .. name, got == status, output)
end
-- As a command it needs its four files: without them it prints its usage.
local usageCases = {
  { "no arguments", {} },
  { "the end states alone", { same, same } },
  { "the location's scenes after the quit alone", { same, same, same, same, same } },
}
for _, case in ipairs(usageCases) do
  local got, output = run("compare.lua", unpack(case[2]))
  expect("compare: " .. case[1] .. " fail with the usage", got == 2 and string.find(output, "usage: ", 1, true),
    output)
end
-- A differing list is printed whole, on both sides.
local shownCases = {
  { "doubled.lua", items[10] .. ", " .. items[10] },
  { "short.lua", items[9] .. "} vs {" .. items[1] },
  { "short.lua", items[9] .. ", " .. items[10] .. "}" },
}
for _, case in ipairs(shownCases) do
  local _, shown = run("compare.lua", scratch .. "/" .. case[1], same, same, same)
  expect("compare: the list of " .. case[1] .. " is printed whole", string.find(shown, case[2], 1, true), shown)
end
-- The location's scenes as the game left them, given, are held too.
local tureenShown = write("tureen-shown.lua", "return { S06 = { items = { tureen = true } } }\n")
local tureenGone = write("tureen-gone.lua", "return { S06 = { items = { tureen = false } } }\n")
local got, output = run("compare.lua", same, same, same, same, tureenShown, tureenShown)
expect("compare: equal scenes pass", got == 0, output)
got, output = run("compare.lua", same, same, same, same, tureenGone, tureenShown)
expect("compare: a scene's item lost differs", got == 1
  and string.find(output, "the location's scenes: S06.items.tureen = false vs true", 1, true), output)

---------------------------------------------------------------------------
-- moments.lua: a step decided at frame 100 whose piece finishes only at
-- frame 400, a fade, a story cut-scene and its book, and the travel map
-- whose curtain falls until the location's end.

local trace = write("trace.txt", table.concat({
  "120\tFGD_hide_item\t<S_ZOM1>\tnow\t{id=sand time=0.5}",
  "130\tPFX_hide\t<S_ZOM1>\tnow\t{delay=1 id=dust}",
  "400\tdeactivate_HST\t<S_MNG>\tnow\t{id=open_MNG__differences}",
  "700\tshow_CSC\t<PopUp>\tnow\t{id=letter}",
  "900\tHST_full_unlock\t<Diary>\tnow\tnil",
  "1950\tshow_map_LDR\t<PopUp>\tnow\tnil",
}, "\n") .. "\n")
local steps = write("steps.lua", "return { [1] = { start = 50, decisive = 100 }, [2] = { start = 1000, decisive = 1100 },"
  .. " ended = 2000 }\n")
local momentCases = {
  -- kind, instances with their frames (first-last) as printed
  { "outcome", { "frames 100%-520", "frames 1100%-1220" } },
  { "fade", { "frames 120%-150", "frames 130%-190", "frames 1950%-1999" } },
  { "story", { "frames 700%-900" } },
  { "step", { "frames 50%-949", "frames 1000%-1899" } },
}
for _, case in ipairs(momentCases) do
  local kind, windows = case[1], case[2]
  local seen = {}
  for seed = 1, 24 do
    local status, output = run("moments.lua", trace, steps, tostring(seed), "L02", kind)
    local printed, frame = string.match(output, "^(%a+) (%d+) ")
    local first, last = string.match(output, "frames (%d+)%-(%d+)")
    local inside = status == 0 and printed == kind and tonumber(frame) >= tonumber(first or 0)
      and tonumber(frame) <= tonumber(last or -1)
    if not inside then
      expect("moments: " .. kind .. " with seed " .. seed, false, output)
      break
    end
    for n, window in ipairs(windows) do
      if string.find(output, window) then seen[n] = true end
    end
  end
  for n, window in ipairs(windows) do
    expect(string.format("moments: %s draws %s", kind, window), seen[n], "never drawn in 24 seeds")
  end
end

---------------------------------------------------------------------------
-- quit_frame.lua: a quit frame at or past the location's end (frame 2000
-- in the record above) is refused, naming the frame and the end.

local frameCases = {
  { "a frame before the end", steps, "1999", 0, "" },
  { "the end's own frame", steps, "2000", 1, "the quit frame 2000 lies at or past the location's end at frame 2000" },
  { "a frame past the end", steps, "19400", 1, "the quit frame 19400 lies at or past the location's end at frame 2000" },
  { "a record without an end", write("unended.lua", "return { [1] = { start = 50, decisive = 100 } }\n"), "60", 1,
    "holds no end of the location" },
}
for _, case in ipairs(frameCases) do
  local name, record, frame, status, message = case[1], case[2], case[3], case[4], case[5]
  local got, output = run("quit_frame.lua", record, frame)
  expect("quit frame: " .. name, got == status and string.find(output, message, 1, true), output)
end

---------------------------------------------------------------------------
-- saves.lua: the watch over a stand-in game. The game stands as B before
-- an input, as E once it has settled, as M (half of each) or as R (a save
-- keeping a pending outcome the restart refuses) in between; each letter
-- is one frame, with no message unless "message" sends one, so that a save
-- is taken only before and just after an input, after a message and every
-- 10 frames. "input" sends an input, "take" marks it as taking what lands
-- later, "open" as taking it for at most 30 frames (a piece's opening),
-- "landed" says it has landed, "settles" marks it as closing a card,
-- "decisive" marks it as the step's decisive input, "why" names why the
-- step has none, "step" begins another step in the watch (as the ending's
-- steps go on in the last step's); a case that does none of these names a
-- reason for its one step, but "untold", which leaves the step without
-- either. The watch takes its saves as in the walk.

local GAME = {
  B = { piece = "open", found = false },
  E = { piece = "done", found = true },
  M = { piece = "done", found = false },
  R = { piece = "done", found = true, pending = { { action = "refused" } } },
  -- A card whose route leaves the location, and the end it leads to.
  C = { piece = "done", found = true, pending = { { action = "show_map_LDR" } } },
  L = { piece = "done", found = true, leaves = "travel map" },
  -- A scene's foreground item hidden (G) and shown (F); an animation's
  -- handle, which every load makes anew (H, I).
  G = { piece = "done", found = true, scenes = { S01 = { actors = { FGD = { items = { chest = false } } } } } },
  F = { piece = "done", found = true, scenes = { S01 = { actors = { FGD = { items = { chest = true } } } } } },
  H = { piece = "done", found = true, scenes = { S01 = { actors = { FGD = { anims = { a = { id = 1 } } } } } } },
  I = { piece = "done", found = true, scenes = { S01 = { actors = { FGD = { anims = { a = { id = 2 } } } } } } },
  -- No save: the location is being left.
  N = {},
  -- No profile yet (a quit writes nothing); the profile kept under the
  -- default name.
  Z = { none = true },
  A = { piece = "done", found = true, player = "Witch Apprentice__#1" },
  -- The tutorial's mini-game tour under way (Q), under way with its phase
  -- already done (S), had (T).
  Q = { piece = "done", found = true, tut = { isMngSequence = true, phases = { mng = false } } },
  S = { piece = "done", found = true, tut = { isMngSequence = true, phases = { mng = true } } },
  T = { piece = "done", found = true, tut = { isMngSequence = false, phases = { mng = true } } },
}
-- A close-up (ZOM1) and a locked mini-game (glue), saved and shown (`live`):
-- at step 0 (U), at step 1 (V), saved at step 0 while shown at step 1 (K);
-- shut (X), open (Y), saved shut while shown open (J).
local function piece(saved, live)
  local actors = saved.step and { ZOM1 = { savePhase = saved.step } } or { MNG = { glue = { isLocked = saved.locked } } }
  return { piece = "done", found = true, scenes = { S01 = { actors = actors } }, live = live }
end
GAME.U = piece({ step = 0 }, { step = 0 })
GAME.V = piece({ step = 1 }, { step = 1 })
GAME.K = piece({ step = 0 }, { step = 1 })
GAME.X = piece({ locked = true }, { locked = true })
GAME.Y = piece({ locked = false }, { locked = false })
GAME.J = piece({ locked = true }, { locked = false })
-- The close-up finished and gone from the save (D), or kept at step 1 (O),
-- while the game shows it finished; the lock saved open while its picture
-- still stands over the board fading in (P).
GAME.D = { piece = "done", found = true, scenes = { S01 = { actors = {} } }, live = { step = 1, finished = true } }
GAME.O = piece({ step = 1 }, { step = 1, finished = true })
GAME.P = piece({ locked = false }, { locked = false, picture = true })

-- The live pieces of a letter, as the game's scene keeps them.
local function livePieces(stands)
  local live = stands.live
  if not live then return {} end
  local layout
  if live.step then
    layout = { isFinished = live.finished == true, savePhase = live.step }
  else
    local picture = live.locked or live.picture
    layout = { isFinished = false, gameCfg = { lock = {} }, lock = picture and { image = {} } or {},
      lGame = { getVisible = function() return not live.locked end } }
  end
  return { L01_S01 = { layouts = { [live.step and "ZOM1" or "games_glue"] = layout } } }
end

-- The loader's merge of a stand-in save: a mini-game keeps its lock
-- unless the save says it is open.
local function buildPlayerMap(_, save)
  local scenes = {}
  for key, scene in pairs(save.scenes or {}) do
    local actors = {}
    for id, record in pairs(scene.actors) do
      if id == "MNG" then
        local games = {}
        for gameID, state in pairs(record) do
          games[#games + 1] = { id = gameID, lock = state.isLocked ~= false and {} or nil }
        end
        actors.MNG = { games = games }
      else
        actors[id] = record
      end
    end
    scenes[key] = { actors = actors }
  end
  return { scenes = scenes }
end

local function copy(value)
  if type(value) ~= "table" then return value end
  local result = {}
  for key, item in pairs(value) do result[key] = copy(item) end
  return result
end

local function watchOver(events, final)
  local frame, stands, sentMessages = 0, GAME.B, {}
  local director = { isPlaying = true, isChangingLocation = function() return stands == GAME.N end, scenes = {} }
  local env = setmetatable({
    steps = function() return frame end,
    messages = function() return sentMessages end,
    KVFDirector = director,
    KVFDiaryRecipes = { alwaysFull = {} },
    KVFInventory = { tutorialLessons = {} },
  }, { __index = _G })
  env.KVFAssets = {
    playerID = "p",
    players = { playerID = "p", p = { p = {} } },
    maps = { ZAZ = { scenes = { DIA = { actors = { CSC = { cutscenes = {} }, REC = { recipes = {} } } } } } },
    saveGame = function(self)
      if stands.none then return false end
      local profile, id = copy(stands), stands.player or "p"
      profile.live, profile.player = nil, nil
      return self:writeSavedPlayers({ playerID = id, p = { [id] = profile } })
    end,
    buildPlayerMap = buildPlayerMap,
    writeSavedPlayers = function() return true end,
    checkPendingOutcomes = function(_, pending)
      local left = {}
      for n, record in ipairs(pending or {}) do
        if record.action == "refused" then left[#left + 1] = { index = n, why = "no such record here" } end
      end
      return {}, left
    end,
  }
  local W = { fail = function(message) error(message, 0) end }
  local saves = setfenv(assert(loadfile(walkDir .. "/saves.lua")), env)(W)
  local watch, sent = saves.watch(saves.shown), 0
  local told = false
  for _, event in ipairs(events) do
    told = told or event == "decisive" or event == "why" or event == "untold"
  end
  if not told then watch.undecided("the case is about other rules") end
  for _, event in ipairs(events) do
    if event == "input" then
      sent = sent + 1
      watch.beforeInput(sent, "press")
    elseif event == "take" then
      watch.mark(sent - 1, "takes")
    elseif event == "open" then
      watch.mark(sent - 1, "takes", 30)
    elseif event == "settles" then
      watch.mark(sent - 1, "settles")
    elseif event == "landed" then
      watch.landed(frame)
    elseif event == "decisive" then
      watch.decisive(sent)
    elseif event == "why" then
      watch.undecided("the case's own reason")
    elseif event == "step" then
      watch.nextStep("the second step")
    elseif event == "untold" then
      -- Nothing told.
    elseif event == "message" then
      sentMessages[#sentMessages + 1] = { type = "some_message" }
    else
      frame, stands = frame + 1, GAME[event]
      director.scenes = livePieces(stands)
      watch.frame()
    end
  end
  -- The step's end as the walk takes it (none while the location is left).
  stands = GAME[final]
  director.scenes = livePieces(stands)
  local late = saves.take() or {}
  return pcall(watch.check, late, frame, function() return false end, saves.shown())
end

-- Frames: "B3" is three frames standing as B.
local function frames(...)
  local list = {}
  for _, part in ipairs({ ... }) do
    local letter, times = string.match(part, "^(%a)(%d*)$")
    if letter and #part <= 3 and GAME[letter] then
      for _ = 1, tonumber(times) or 1 do list[#list + 1] = letter end
    else
      list[#list + 1] = part
    end
  end
  return list
end

local watchCases = {
  -- name, events, the end, what a failure says (nil: passes)
  { "each save its input's end passes", frames("B2", "input", "E5"), "E", nil },
  { "a mix fails", frames("B2", "input", "M", "E5"), "E", "another game than its settled end" },
  { "the game before in the input's own frame passes", frames("B2", "input", "B", "E5"), "E", nil },
  { "the game before a frame later fails", frames("B2", "input", "B12", "E5"), "E", "another game than its settled end" },
  { "the game before two frames after its input, at a message, fails", frames("B2", "input", "B", "message", "B",
    "E5"), "E", "another game than its settled end" },
  -- A mark counts from the input after the count it is given, never the one
  -- before: here the first input's end shows late, and nothing it took lands.
  { "a mark leaves the input before it alone", frames("E2", "input", "E12", "B3", "input", "take", "E5"), "E",
    "after the walk's input 1" },
  { "the game before while a take lands passes", frames("B2", "input", "take", "B20", "E5"), "E", nil },
  { "a mix while a take lands fails", frames("B2", "input", "take", "B3", "M12", "E5"), "E",
    "than both the game before that input and its settled end" },
  { "the game before once the end has shown fails", frames("B2", "input", "take", "E", "B12", "E5"), "E",
    "than both the game before" },
  { "the game before once the take has landed fails", frames("B2", "input", "take", "B3", "landed", "B12", "E5"), "E",
    "than both the game before" },
  { "the game before within an opening's frames passes", frames("B2", "input", "open", "B25", "E5"), "E", nil },
  { "the game before past an opening's frames fails", frames("B2", "input", "open", "B50", "E5"), "E",
    "than both the game before" },
  -- An opening's bound is its own: a later input's landing does not stretch it.
  { "an opening's bound holds with a landing after it", frames("B2", "input", "open", "B50", "E5", "input", "take",
    "E3", "landed", "E3"), "E", "than both the game before" },
  { "a mix between two saves, with no message, is taken at the cadence", frames("B2", "input", "E4", "M20", "E4"),
    "E", "another game than its settled end" },
  { "a mix that ends before the next save passes unseen", frames("B2", "input", "E4", "M2", "E"), "E", nil },
  { "a pending outcome the restart refuses fails", frames("B2", "input", "R", "E5"), "E",
    "a restart would leave out pending outcomes" },
  { "a card that leaves the location ends there", frames("C3", "input", "settles", "C", "L3"), "L", nil },
  { "a card whose route lost the travel map fails at its close", frames("B2", "input", "E3", "input", "settles", "E",
    "L3"), "L", "only closes a card or a story" },
  { "a card that keeps the travel map, shown to the end", frames("B2", "input", "C3"), "L", nil },
  { "a card that lost the travel map, shown to the end, fails", frames("B2", "input", "E3"), "L", "leaves = nil" },
  -- Only an animation's handle and whether it plays change with time alone.
  { "a foreground item shown late fails", frames("G2", "input", "G12", "F5"), "F", "another game than its settled end" },
  { "an animation's new handle is no change", frames("H2", "input", "H12", "I5"), "I", nil },
  -- Each settled end against the game shown then.
  { "a close-up saved at the step it shows passes", frames("U2", "input", "V5", "input", "V3"), "V", nil },
  { "a settled end keeping the close-up's step before fails", frames("U2", "input", "K5", "input", "V3"), "V",
    "S01 ZOM1: at step 0 after the restart, at step 1 now" },
  { "a step's end keeping the close-up's step before fails", frames("U2", "input", "K5"), "K",
    "at step 0 after the restart, at step 1 now" },
  { "a lock saved open as it opens passes", frames("X2", "input", "Y5", "input", "Y3"), "Y", nil },
  { "a settled end keeping a lock the game opened fails", frames("X2", "input", "J5", "input", "Y3"), "Y",
    "S01 mini-game glue: its lock shut after the restart, open now" },
  { "a close-up finished in the save as in the game passes", frames("V2", "input", "D5", "input", "D3"), "D", nil },
  { "a settled end keeping a close-up the game finished fails", frames("V2", "input", "O5", "input", "D3"), "D",
    "S01 ZOM1: unfinished after the restart, finished now" },
  { "a lock saved open while its picture goes over the board passes", frames("X2", "input", "P5", "input", "Y3"),
    "Y", nil },
  -- Once the walk's next input comes after the step's decisive input, the
  -- save it meets is the step's end: a trigger marked spent with its effects
  -- still to come (M until the next input) fails, though each save equals
  -- its own input's end and no piece shows otherwise.
  { "the step's end shown before the next input passes", frames("B2", "input", "decisive", "E5", "input", "E3"), "E",
    nil },
  { "a step's end that comes only after the next input fails", frames("B2", "input", "decisive", "M5", "input", "E3"),
    "E", "as the walk's next input comes after the step's decisive input" },
  { "the game before while the decisive input's take lands passes", frames("B2", "input", "take", "decisive", "B5",
    "input", "take", "B3", "landed", "E3"), "E", nil },
  -- The exception holds only while the take lands, and only for the game
  -- before, unchanged.
  { "the game before once the decisive input's take has landed fails", frames("B2", "input", "take", "decisive", "B3",
    "landed", "B2", "input", "E3"), "E", "as the walk's next input comes after the step's decisive input" },
  { "a mix while the decisive input's take lands fails", frames("B2", "input", "take", "decisive", "M5", "input", "E3",
    "landed", "E3"), "E", "as the walk's next input comes after the step's decisive input" },
  -- Each step of a watch is held at its own decisive input, not only the
  -- last step's; a step that plays inputs tells its decisive input (one it
  -- played) or why it has none.
  { "each step ending where its decisive input leaves it passes", frames("B2", "input", "decisive", "E5", "input",
    "E3", "step", "input", "decisive", "F3"), "F", nil },
  { "a step before the last whose end comes only after the next input fails", frames("B2", "input", "decisive", "M5",
    "input", "E3", "step", "input", "decisive", "E3"), "E", "after the step's decisive input, the walk's input 1" },
  { "a later step whose end comes only after the next input fails, named", frames("B2", "input", "decisive", "E5",
    "step", "input", "decisive", "M5", "input", "E3"), "E",
    "after the step's decisive input (the second step), the walk's input 2" },
  { "a step that names why it has no decisive input passes", frames("B2", "input", "why", "E5"), "E", nil },
  { "a step that plays inputs and tells no decisive input fails", frames("B2", "input", "untold", "E5"), "E",
    "told neither its decisive input nor why it has none" },
  { "a later step that tells no decisive input fails", frames("B2", "input", "decisive", "E5", "step", "input", "E3"),
    "E", "the step (the second step) played 1 inputs" },
  { "a decisive input the step did not play fails", frames("B2", "decisive", "input", "E5"), "E",
    "not one of the inputs it played" },
  { "a step that plays no input needs no decisive input", frames("E2", "untold", "E5"), "E", nil },
  -- Saves held: none at all fails; an input with no save at its end is not
  -- counted (the fifth column: the inputs held).
  { "a watch holding no save fails", frames("N3", "input", "N3"), "N", "holds no save a quit would leave" },
  { "an input with no save at its end is not held", frames("B2", "input", "E3", "N", "input", "E3"), "E", nil, 1 },
  -- Before a profile is made a quit saves nothing: a game of its own, with
  -- no profile, held as any other (the name typed, then confirmed); the
  -- saved players' table is held beside the profile.
  { "no profile while the name is typed, made as it is confirmed, passes", frames("Z2", "input", "Z3", "input", "Z",
    "E5"), "E", nil },
  { "a profile made past its input's own frame fails", frames("Z2", "input", "Z12", "E5"), "E",
    'players = no profile (a restart asks for a name again) vs the profile "p"' },
  { "a profile made under the default name and renamed after fails", frames("Z2", "input", "A12", "E5"), "E",
    'players.current = "Witch Apprentice__#1" vs "p"' },
  -- A timed tour under way settles as had only while its phase is not done.
  { "a tour under way before its phase is done passes", frames("B2", "input", "Q12", "T5"), "T", nil },
  { "a tour under way with its phase done fails", frames("B2", "input", "S12", "T5"), "T",
    "keeps the tutorial's isMngSequence under way with the phase mng done" },
}
for _, case in ipairs(watchCases) do
  local name, events, final, message, held = case[1], case[2], case[3], case[4], case[5]
  local ok, err = watchOver(events, final)
  if message then
    expect("saves: " .. name, not ok and string.find(tostring(err), message, 1, true), err or "it passed")
  else
    expect("saves: " .. name, ok and (held == nil or err == held), ok and ("inputs held: " .. tostring(err)) or err)
  end
end

print(string.format("%d passed, %d failed", count - failures, failures))
os.exit(failures == 0 and 0 or 1)
