-- The frame at which a walk quits, chosen by a seed from the run of the same
-- location without a quit (the two runs are the same frame for frame until
-- the quit): its message trace and the walk's record of its own inputs
-- (steps.lua, written by tests/e2e/walk/walkthrough.lua):
--   luajit moments.lua <trace.txt> <steps.lua> <seed> <location> [kind]
-- prints "<kind> <frame> <what>". The kinds:
--   step     any frame of the play: a step, and up to 15 s into it;
--   item     within the 0.12 s a piece shrinks an item it has accepted
--            (from the frame "csr_remove_item" is sent);
--   outcome  from a step's decisive input (the walk's last click, drop or
--            drag of the step) until the results of the card its piece
--            shows have run and the fades they started have ended;
--   fade     while a foreground item fades out ("FGD_hide_item" with a
--            time), an effect waits to go ("PFX_hide" with a delay) or
--            the travel map's curtain falls ("show_map_LDR" until the next
--            location has started, the location's end);
--   story    from a result card's close to the close of the story book it
--            opens (a cut-scene, its page and its route);
--   start    (L01) in the opening cut-scene or the tutorial that follows
--            it, before the first step.
-- The seed chooses the kind unless one is given, then the instance and the
-- frame within it; a location with no instance of the kind falls back to
-- "step". Every frame lies before the location's end.
local tracePath, stepsPath, seedText, location, forcedKind = ...
local seed = assert(tonumber(seedText), "the seed is a number")
local FRAMES_PER_SECOND = 60
-- The cursor's shrink of an accepted item (KVFCursor: 0.12 s).
local SHRINK_FRAMES = math.ceil(0.12 * FRAMES_PER_SECOND)
-- A finish with no card after it: its outcome is taken to last this long.
local NO_CARD_FRAMES = 2 * FRAMES_PER_SECOND

-- The seed's numbers in [0, 1), other ones for each location.
local state = (seed * 7 + (tonumber(string.match(location, "%d+")) or 0)) % 2147483646 + 1
local function random()
  state = state * 16807 % 2147483647
  return state / 2147483647
end
for _ = 1, 5 do random() end
local function pick(count) return 1 + math.floor(random() * count) end

local records = {}
for line in io.lines(tracePath) do
  local step, kind, sender, _, payload = string.match(line, "^(%d+)\t([^\t]*)\t([^\t]*)\t([^\t]*)\t(.*)$")
  if step then records[#records + 1] = { step = tonumber(step), type = kind, sender = sender, payload = payload } end
end
local walk = dofile(stepsPath)
local ended = assert(walk.ended, "the run without a quit took no end state")
local walkSteps = {}
for index, record in pairs(walk) do
  if type(index) == "number" then walkSteps[#walkSteps + 1] = { index = index, start = record.start,
    decisive = record.decisive } end
end
table.sort(walkSteps, function(a, b) return a.index < b.index end)

-- A number field of a printed payload ("{id=web remove=true time=0.5}").
local function number(payload, field) return tonumber(string.match(payload, "[{ ]" .. field .. "=([%d.]+)")) end

local function itemMoments()
  local moments = {}
  for _, record in ipairs(records) do
    if record.type == "csr_remove_item" then
      moments[#moments + 1] = { first = record.step, last = record.step + SHRINK_FRAMES,
        what = "an item accepted by " .. record.sender }
    end
  end
  return moments
end

local function isFinish(record)
  return record.type == "deactivate_HST" and string.find(record.payload, "open_", 1, true) ~= nil
      or record.type == "POP_show_RES"
end

-- The frame the results of the card at `card` have run by: the card closed
-- and the pointer given back, the fades they started over.
local function outcomeEnd(card)
  local last, unlocked = records[card].step, nil
  for n = card + 1, #records do
    local record = records[n]
    -- The results run in the step the card gives the pointer back.
    if unlocked and record.step > unlocked then break end
    if record.sender == "<PopUp>" then
      local fade = tonumber(string.match(record.payload, "time=([%d.]+)"))
      if fade and string.find(record.type, "^FGD_") then
        last = math.max(last, record.step + math.ceil(fade * FRAMES_PER_SECOND))
      end
      last = math.max(last, record.step)
      if record.type == "HST_full_unlock" then unlocked = record.step end
    end
  end
  return last
end

-- From each step's decisive input: to the end of the outcome of the first
-- finish after it (before the next step's decisive input), else for as
-- long as a finish with no card is taken to last. A finish the game sends
-- late does not move the window.
local function outcomeMoments()
  local moments, decided = {}, {}
  for _, step in ipairs(walkSteps) do
    if step.decisive then decided[#decided + 1] = step end
  end
  for n, step in ipairs(decided) do
    local from, before = step.decisive, decided[n + 1] and decided[n + 1].decisive or math.huge
    local last, finish = from + NO_CARD_FRAMES, nil
    for m, record in ipairs(records) do
      if record.step >= before then break end
      if record.step >= from and isFinish(record) then
        finish = m
        break
      end
    end
    if finish then
      local card
      for m = finish, #records do
        if records[m].type == "POP_show_RES" then
          card = m
          break
        end
      end
      last = card and records[card].step - from <= 30 * FRAMES_PER_SECOND and outcomeEnd(card)
          or records[finish].step + NO_CARD_FRAMES
    end
    moments[#moments + 1] = { first = from, last = last,
      what = string.format("the outcome of step %d's decisive input", step.index) }
  end
  return moments
end

-- Fades and delayed changes: a foreground item fading out, an effect that
-- goes after its delay, the curtain the travel map falls and lifts.
local function fadeMoments()
  local moments = {}
  for _, record in ipairs(records) do
    local seconds = record.type == "FGD_hide_item" and number(record.payload, "time")
        or record.type == "PFX_hide" and number(record.payload, "delay")
    if record.type == "show_map_LDR" then
      moments[#moments + 1] = { first = record.step, last = ended - 1,
        what = string.format("the travel map's curtain, from %s's show_map_LDR", record.sender) }
    elseif seconds and seconds > 0 then
      moments[#moments + 1] = { first = record.step, last = record.step + math.ceil(seconds * FRAMES_PER_SECOND),
        what = string.format("%s %s from %s", record.type, record.payload, record.sender) }
    end
  end
  return moments
end

-- Story cut-scenes after a card (the opening is the start's): from the
-- step its close sends "show_CSC" to the step the book, closed, gives the
-- hotspots back (its route runs then).
local function storyMoments()
  local moments = {}
  for n, record in ipairs(records) do
    if record.type == "show_CSC" and record.payload ~= "{id=intro}" then
      for m = n + 1, #records do
        local later = records[m]
        if later.type == "HST_full_unlock" and later.sender == "<Diary>" then
          moments[#moments + 1] = { first = record.step, last = later.step,
            what = string.format("the story cut-scene %s sent by %s", record.payload, record.sender) }
          break
        end
      end
    end
  end
  return moments
end

-- Any frame of a step, up to 15 s into it.
local function stepMoments()
  local moments = {}
  for _, step in ipairs(walkSteps) do
    moments[#moments + 1] = { first = step.start, last = step.start + 15 * FRAMES_PER_SECOND - 1,
      what = string.format("step %d", step.index) }
  end
  return moments
end

-- The opening cut-scene, and the tutorial from its question (the curtain it
-- draws when the book has closed) to the hint it asks for used.
local function startMoments()
  local opening, tutorial
  for _, record in ipairs(records) do
    if record.type == "show_CSC" and record.payload == "{id=intro}" then opening = opening or record.step end
    if opening and not tutorial and record.sender == "<TutorialLayout>" then tutorial = record.step end
    if tutorial and record.type == "hide_TUT_bubble" and record.sender == "<CPN_Buttons>" then
      return { { first = opening, last = tutorial - 1, what = "the opening cut-scene" },
        { first = tutorial, last = record.step, what = "the tutorial" } }
    end
  end
  return {}
end

local KINDS = { "step", "item", "outcome", "fade", "story" }
if location == "L01" then KINDS[#KINDS + 1] = "start" end
local kind = forcedKind ~= "" and forcedKind or KINDS[pick(#KINDS)]
local ofKind = { step = stepMoments, item = itemMoments, outcome = outcomeMoments, fade = fadeMoments,
  story = storyMoments, start = startMoments }
if not ofKind[kind] then error("no quit moment of the kind " .. tostring(kind), 0) end
-- The moments of a kind, cut to what lies before the location's end.
local function before(list)
  local kept = {}
  for _, moment in ipairs(list) do
    if moment.first < ended then
      moment.last = math.min(moment.last, ended - 1)
      kept[#kept + 1] = moment
    end
  end
  return kept
end
local moments = before(ofKind[kind]())
if #moments == 0 then
  kind, moments = "step", before(stepMoments())
end
local n = pick(#moments)
local moment = moments[n]
local frame = moment.first + math.floor(random() * (moment.last - moment.first + 1))
print(string.format("%s %d %s (%d of %d, frames %d-%d)", kind, frame, moment.what, n, #moments, moment.first,
  moment.last))
