-- The frame at which a walk quits, chosen by a seed from the message trace
-- of the same location played without a quit (the two runs are the same
-- frame for frame until the quit):
--   luajit moments.lua <trace.txt> <seed> <location> [kind]
-- prints "<kind> <frame> <what>", or "step" when the walkthrough itself
-- chooses (a step and a delay into it, as the seed has it). The kinds:
--   step     any frame of the play: the walkthrough's own choice;
--   item     within the 0.12 s a piece shrinks an item it has accepted
--            (from the frame "csr_remove_item" is sent);
--   outcome  while a finished piece's outcome plays: from its finish (its
--            hotspot switched off, or its card) until the results of its
--            card have run and the fades they started have ended;
--   start    (L01) in the opening cut-scene or the tutorial that follows
--            it, before the first step.
-- The seed chooses the kind unless one is given, then the instance and the
-- frame within it; a location with no instance of the kind falls back to
-- "step".
local tracePath, seedText, location, forcedKind = ...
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

local function outcomeMoments()
  local byEnd, moments = {}, {}
  for n, record in ipairs(records) do
    if isFinish(record) then
      local card
      for m = n, #records do
        if records[m].type == "POP_show_RES" then
          card = m
          break
        end
      end
      local last = card and records[card].step - record.step <= 30 * FRAMES_PER_SECOND and outcomeEnd(card)
          or record.step + NO_CARD_FRAMES
      -- The finish and its card are one outcome: from the earlier.
      if not byEnd[last] then
        byEnd[last] = { first = record.step, last = last, what = "the outcome of " .. record.sender }
        moments[#moments + 1] = byEnd[last]
      end
    end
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

local KINDS = { "step", "item", "outcome" }
if location == "L01" then KINDS[#KINDS + 1] = "start" end
local kind = forcedKind ~= "" and forcedKind or KINDS[pick(#KINDS)]
local moments = kind == "item" and itemMoments() or kind == "outcome" and outcomeMoments()
    or kind == "start" and startMoments() or nil
if kind ~= "step" and not moments then error("no quit moment of the kind " .. tostring(kind), 0) end
if not moments or #moments == 0 then
  print("step")
  return
end
local n = pick(#moments)
local moment = moments[n]
local frame = moment.first + math.floor(random() * (moment.last - moment.first + 1))
print(string.format("%s %d %s (%d of %d, frames %d-%d)", kind, frame, moment.what, n, #moments, moment.first,
  moment.last))
