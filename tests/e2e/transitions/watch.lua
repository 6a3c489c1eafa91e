-- The transitions table's watcher: what the player sees of each layer and
-- sprite of a piece, every frame, and the check that nothing in it changes
-- in one frame by more than the fade it is in can. Loaded by a driver into
-- its own environment (it uses everyFrame, steps, inRenderTable, fail):
--   local watch = setfenv(assert(loadfile(here .. "transitions/watch.lua")), getfenv(1))()
--
-- What the player sees of a thing: 0 when it, or a layer holding it, is
-- hidden, or when its top layer is not drawn; else the product, along the
-- chain thing -> its layers, of what each lets through. A layer counts as
-- its brightest shown sprite (0 when none shows or it holds none). A
-- layer's colour tints what it draws, and the game's sprites and layers
-- carry premultiplied colours (an alpha of a scales r, g and b with it; a
-- fade to black keeps alpha 1 and darkens them), so their brightness (the
-- mean of r, g and b) is already brightness times alpha, and a colour
-- brighter than its alpha shows its alpha; a text box keeps a straight
-- colour and blends by its alpha, so it gives brightness times alpha.
-- A particle system, where the watch asks for it, counts as what its chain
-- lets through while it is there, as if full: only a drop is checked (it
-- starts empty, and what it draws comes in with its particles); gone while
-- its chain still lets light through, its particles vanished at once. Made
-- for systems whose emitters still run: one left to burn out counts as
-- full until it goes.
local watch = {}

-- Left for rounding in the engine's float colours and 8-bit frames.
local TOLERANCE = 1e-3
local FRAME = 1 / 60

---------------------------------------------------------------------------
-- What the player sees.

local function isLayer(thing) return type(thing.children) == "table" and thing.getChildByName ~= nil end

-- The layers the window draws, top level first in draw order, nested
-- tables flattened.
function watch.drawnLayers()
  local layers = {}
  local function walk(entry)
    if type(entry) == "table" then
      for _, inner in ipairs(entry) do walk(inner) end
    elseif entry then
      layers[#layers + 1] = entry
    end
  end
  walk(KAMOGfxDevice.getFrameBuffer():getRenderTable())
  return layers
end

-- Whether the layer's partition files the prop (a sprite inserted into
-- another layer leaves the partition, not the children list, of the first).
local function files(layer, prop)
  if not (layer.partition and prop.getWorldBounds) then return false end
  local x0, y0, _, x1, y1 = prop:getWorldBounds()
  if not x0 then return false end
  for _, filed in ipairs({ layer.partition:propListForRect(x0 - 1, y0 - 1, x1 + 1, y1 + 1) }) do
    if filed == prop then return true end
  end
  return false
end

-- Who holds what in the frame: child -> the layer whose children list has
-- it (of two, the one that files it), for the drawn layers and the layers
-- drawn inside them; and the set of top layers.
local function holdings()
  local holder, top, claims = {}, {}, {}
  local function walk(layer)
    for _, child in ipairs(layer.children or {}) do
      if not top[child] then
        local claimed = claims[child]
        if claimed then
          claimed[#claimed + 1] = layer
        else
          claims[child] = { layer }
          holder[child] = layer
          if isLayer(child) then walk(child) end
        end
      end
    end
  end
  local layers = watch.drawnLayers()
  for _, layer in ipairs(layers) do top[layer] = true end
  for _, layer in ipairs(layers) do walk(layer) end
  for child, claimed in pairs(claims) do
    if #claimed > 1 then
      for _, layer in ipairs(claimed) do
        if files(layer, child) then holder[child] = layer end
      end
    end
  end
  return { holder = holder, top = top }
end

local function shown(thing)
  if thing.getVisible and not thing:getVisible() then return false end
  if thing.isVisible and not thing:isVisible() then return false end
  return true
end

-- A particle system tells the pointer it is hidden (its getVisible says
-- no); the engine draws it as any prop.
local function isParticles(thing) return thing.reserveParticles ~= nil end

local function drawn(thing)
  if isParticles(thing) then return thing:isVisible() end
  return shown(thing)
end

-- What the thing itself lets through of what it draws. A colour brighter
-- than its alpha is no premultiplied one: the dimming curtains start at
-- (1, 1, 1, 0) and fade their alpha from there, and of their black
-- picture the player sees the alpha alone.
local function ownLight(thing)
  -- A particle system has no colour of its own: its particles bring theirs.
  if isParticles(thing) then return 1 end
  local r, g, b, a = thing:getColor()
  local brightness = (r + g + b) / 3
  if thing.type == "<KVFTextBox>" then return brightness * a end
  return math.min(brightness, a)
end

-- What the thing shows of itself, whatever its layers let through: 0 when
-- it is hidden or destroyed.
local function ownSeen(thing)
  if thing.isDestroyed or not drawn(thing) then return 0 end
  return ownLight(thing)
end

-- What a layer draws: nothing when it holds sprites of which none shows
-- (a layer hidden once all it holds has faded out changes nothing seen).
local function drawnLight(thing, frame)
  if not isLayer(thing) then return 1 end
  local brightest = 0
  for _, child in ipairs(thing.children) do
    if frame.holder[child] == thing and not child.isDestroyed and shown(child) then
      brightest = math.max(brightest, ownLight(child))
    end
  end
  return brightest
end

local function seenIn(thing, frame)
  local light = drawnLight(thing, frame)
  local depth = 0
  while thing ~= nil do
    if thing.isDestroyed or not drawn(thing) then return 0 end
    light = light * ownLight(thing)
    if frame.top[thing] then return light end
    thing = frame.holder[thing]
    depth = depth + 1
    if depth > 32 then return 0 end
  end
  -- Held by no drawn layer.
  return 0
end

-- seen(thing): what the player sees of a layer, sprite, button or text box
-- in the frame about to be drawn (0 to 1).
function watch.seen(thing) return seenIn(thing, holdings()) end

---------------------------------------------------------------------------
-- The fades' own steps.

local curves = {}
local function curveOf(ease)
  local mode = KAMOEaseType[ease]
  if mode == nil then fail("no ease named " .. tostring(ease)) end
  if not curves[ease] then
    local curve = KAMOAnimCurve.new()
    curve:reserveKeys(2)
    curve:setKey(1, 0, 0, mode)
    curve:setKey(2, 1, 1, mode)
    curves[ease] = curve
  end
  return curves[ease]
end

-- step(seconds, ease): the largest change one 1/60 s frame makes in a fade
-- of that time along the engine's ease curve, whatever the phase of its
-- start within a frame, plus a tiny tolerance.
function watch.step(seconds, ease)
  local curve = curveOf(ease or "LINEAR")
  if seconds <= FRAME then return 1 + TOLERANCE end
  local span = FRAME / seconds
  local function at(t) return curve:getValueAtTime(math.max(0, math.min(1, t))) end
  local largest = 0
  local samples = math.ceil(1 / span) * 16
  for i = -16, samples do
    local t = i / samples
    largest = math.max(largest, math.abs(at(t + span) - at(t)))
  end
  return largest + TOLERANCE
end

---------------------------------------------------------------------------
-- Sampling.

local sampling

-- The watched things' names as the check reports them: given names, and
-- for a layer's children the layer's name / the child's id, numbered when
-- ids repeat.
local function childName(samples, layerEntry, child)
  local name = samples.nameOf[child]
  if name then return name end
  local base = layerEntry.name .. "/" .. (isParticles(child) and "particles" or tostring(child.id or child.type or "?"))
  name = base
  local n = 1
  while samples.values[name] do
    n = n + 1
    name = base .. "#" .. n
  end
  samples.nameOf[child] = name
  return name
end

-- What the thing shows in that step, as seen (through its layers) and of
-- itself.
local function record(samples, name, step, thing, frame)
  local values = samples.values[name]
  if not values then
    values = {}
    samples.values[name] = values
    samples.own[name] = {}
    samples.order[#samples.order + 1] = name
  end
  values[step] = seenIn(thing, frame)
  samples.own[name][step] = ownSeen(thing)
end

local function sampleFrame(samples)
  local step = steps()
  local frame = holdings()
  samples.steps[#samples.steps + 1] = step
  for _, entry in ipairs(samples.things) do
    record(samples, entry.name, step, entry.thing, frame)
    if isLayer(entry.thing) and not entry.alone then
      for _, child in ipairs(entry.thing.children) do
        local particles = isParticles(child)
        if not samples.given[child] and (entry.particles or not particles) then
          local name = childName(samples, entry, child)
          if particles then samples.onlyDrops[name] = true end
          record(samples, name, step, child, frame)
        end
      end
    end
  end
end

-- start(things): from this frame on, what the player sees of each
-- {name = "...", thing = object} every frame, as the step hands it to the
-- frame (a coroutine started in a step runs after the step's updates). A
-- layer's direct children are watched too, as "<layer name>/<child id>",
-- unless the entry says alone = true; its particle systems only where the
-- entry says particles = true (as "<layer name>/particles").
function watch.start(things)
  local samples = { things = things, values = {}, own = {}, order = {}, steps = {}, nameOf = {}, given = {},
    onlyDrops = {} }
  for _, entry in ipairs(things) do
    if not entry.thing then fail("watch.start: nothing to watch as " .. tostring(entry.name)) end
    samples.given[entry.thing] = true
  end
  sampling = samples
  -- Sampled from the script itself, a frame could come before the step's
  -- actions have run.
  local function sampleLater() KAMOCoroutine.new():run(function() sampleFrame(samples) end) end
  everyFrame(sampleLater)
  sampleLater()
  return samples
end

-- markInput(): the frames from here on count from the player's input.
function watch.markInput()
  if sampling then sampling.inputStep = steps() end
end

-- stop() -> the samples since start.
function watch.stop()
  everyFrame(nil)
  local samples = sampling
  sampling = nil
  if samples then samples.inputStep = samples.inputStep or samples.steps[1] end
  return samples
end

---------------------------------------------------------------------------
-- The check.

local function matches(name, pattern) return string.match(name, "^" .. pattern .. "$") ~= nil end

-- A step's pattern written for a sprite reaches the sprites built anew in
-- its place (and any others of its id), watched as "<name>#n": they fade
-- as it does.
local function reaches(name, pattern)
  return matches(name, pattern) or matches((string.gsub(name, "#%d+$", "")), pattern)
end

-- An exemption that covers the thing in that frame (frame counted from the
-- input), or nil.
local function exemption(rule, name, frame)
  for _, exempt in ipairs(rule.exempt or {}) do
    if not exempt.reason then fail("an exemption without a reason: " .. tostring(exempt.thing)) end
    if matches(name, exempt.thing) and frame >= (exempt.from or -math.huge) and frame <= (exempt.to or math.huge) then
      return exempt
    end
  end
  return nil
end

-- Of the patterns that match, the longest (the most particular) holds.
local function stepFor(rule, name)
  local found, foundPattern = rule.step, nil
  for pattern, step in pairs(rule.steps or {}) do
    if reaches(name, pattern) and (not foundPattern or #pattern > #foundPattern) then
      found, foundPattern = step, pattern
    end
  end
  return found
end

local function endFor(rule, name, given)
  if type(rule.ends) == "table" then
    for pattern, value in pairs(rule.ends) do
      if matches(name, pattern) then return value end
    end
    return nil
  end
  if given then return rule.ends end
  return nil
end

-- After the input, the things matching rule.startsOver.thing (the one
-- there before and any built anew, "#n") are all gone in some frame before
-- one of them shows in full: their own colour at 0, or hidden or destroyed
-- themselves (a layer faded out still holds them as they were, and shows
-- them so when it fades in again). With rule.startsOver.step, what they
-- show from then on rises by no more than that in a frame (their own fade
-- in, not a layer's). The failure, or nil.
local function startsOverFailure(samples, rule, row)
  local over = rule.startsOver
  if not over then return nil end
  local names = {}
  for _, name in ipairs(samples.order) do
    if matches(name, over.thing) then names[#names + 1] = name end
  end
  local gone, before = false, 0
  for _, step in ipairs(samples.steps) do
    if step >= samples.inputStep then
      local own, most = 0, 0
      for _, name in ipairs(names) do
        own = math.max(own, samples.own[name][step] or 0)
        most = math.max(most, samples.values[name][step] or 0)
      end
      local frame = step - samples.inputStep
      if gone then
        if over.step and most - before > over.step then
          return string.format("%s: %s goes from %.3f to %.3f in frame %+d after the input, more than its own"
            .. " fade's step %.3f (%s)", row, over.thing, before, most, frame, over.step, over.why)
        end
      elseif own <= TOLERANCE then
        gone = true
      elseif most >= 1 - 1 / 255 then
        return string.format("%s: %s shows in full in frame %+d after the input without having gone first (%s)",
          row, over.thing, frame, over.why)
      end
      before = most
    end
  end
  return nil
end

-- check(samples, rule): fails, naming the row, the thing, the frame after
-- the input and the two values, where one frame's change of a thing is
-- larger than rule.step (rule.steps: {[name pattern] = step} for things
-- whose fades differ; the longest matching pattern holds), except where
-- rule.exempt = {{thing = pattern, from = frame, to = frame, reason =
-- "..."}, ...} says the change is instant. Things exempted over all frames
-- are not checked at all. Given things must be seen in some frame
-- (rule.unseen = {[name] = reason} waives it); rule.ends = value (every
-- given thing) or {[name pattern] = value}: what the thing must show in the
-- last frame; rule.startsOver = {thing = pattern, why = "...", step =
-- step}: what the input starts over from its beginning (see
-- startsOverFailure). Name patterns are Lua patterns matched against the
-- whole name; those of steps also reach the sprites built anew in a
-- sprite's place ("<name>#n").
function watch.check(samples, rule)
  local row = rule.name or "?"
  if not rule.step then fail(row .. ": the rule has no step") end
  local failures = {}
  local given = {}
  for _, entry in ipairs(samples.things) do given[entry.name] = true end
  local steps_ = samples.steps
  local input = samples.inputStep
  for _, name in ipairs(samples.order) do
    local values = samples.values[name]
    local step = stepFor(rule, name)
    local peak = 0
    for i = 1, #steps_ do
      local now = values[steps_[i]] or 0
      peak = math.max(peak, now)
      if i > 1 then
        local before = values[steps_[i - 1]] or 0
        local frame = steps_[i] - input
        local change = math.abs(now - before)
        local rises = samples.onlyDrops[name] and now > before
        if change > step and not rises and not exemption(rule, name, frame) then
          failures[#failures + 1] = string.format(
            "%s: %s goes from %.3f to %.3f in frame %+d after the input, a change of %.3f, "
              .. "more than the fade's step %.3f",
            row, name, before, now, frame, change, step)
          break
        end
      end
    end
    if given[name] then
      local waived = rule.unseen and rule.unseen[name]
      if peak <= 0 and not waived then
        failures[#failures + 1] = string.format("%s: %s was never seen in the %d frames watched", row, name, #steps_)
      end
    end
    local goal = endFor(rule, name, given[name])
    if goal and #steps_ > 0 then
      local last = values[steps_[#steps_]] or 0
      if math.abs(last - goal) > 1 / 255 then
        failures[#failures + 1] = string.format("%s: %s ends at %.3f in frame %+d after the input, not at %.3f", row,
          name, last, steps_[#steps_] - input, goal)
      end
    end
  end
  failures[#failures + 1] = startsOverFailure(samples, rule, row)
  if #failures > 0 then fail(table.concat(failures, "\n")) end
end

-- dump(samples): each thing's values frame by frame, one line a thing (for
-- a failing row's report).
function watch.dump(samples)
  local lines = {}
  for _, name in ipairs(samples.order) do
    local values, parts = samples.values[name], {}
    for _, step in ipairs(samples.steps) do parts[#parts + 1] = string.format("%.2f", values[step] or 0) end
    lines[#lines + 1] = string.format("  %s (from frame %+d): %s", name, samples.steps[1] - samples.inputStep,
      table.concat(parts, " "))
  end
  return table.concat(lines, "\n")
end

return watch
