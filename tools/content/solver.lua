-- Plays a location map abstractly: which hotspots are on, which scenes can be
-- reached, what the inventory holds. A piece runs when it can be opened and
-- has every key it needs; its result actions and what the code does on its
-- own (the code facts) open further pieces. The run proves that each key is
-- in hand before it is needed and that the location's end (the travel map)
-- is reached, and yields the order of play as a plan.
--
-- A collector whose parts all lie in the scene is played by picking them
-- up, its hotspot on or not, so a close-up's first opening may switch on
-- the hotspot of a collector already completed. The game leaves the
-- hotspot of a finished piece off, and so does the run: the plan names such
-- late activations at the step that makes them, and plays pieces as soon
-- as they can run, which takes such orders where the maps allow them.
local M = {}

-- The inventory strip shows seven items; an eighth is clipped and cannot be
-- clicked until one before it is used up, so a player holding eight items
-- none of which fits may be stuck.
M.INVENTORY_SLOTS = 7

local function sortedKeys(t)
  local keys = {}
  for k in pairs(t or {}) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
  return keys
end

local function kindOf(actorKey)
  if ({ HON = 1, HOS = 1, HOF = 1, HOT = 1 })[actorKey] then return "HOG" end
  local base = actorKey:match("^(%u%u%u)%d$")
  if base == "COL" or base == "CAT" or base == "ZOM" then return base end
  if actorKey == "CKG" then return "CKG" end
  return nil
end

-- The pieces of a map, each {scene, key, kind, rec, field}; mini-games are one
-- piece per game.
local function pieces(map)
  local out = {}
  for _, sid in ipairs(sortedKeys(map.scenes)) do
    local actors = map.scenes[sid].actors or {}
    for _, a in ipairs(sortedKeys(actors)) do
      local kind, rec = kindOf(a), actors[a]
      if kind then
        local field
        if kind == "COL" then field = "open_COL__" .. a:sub(4)
        elseif kind == "ZOM" then field = "open_ZOM__" .. a:sub(4)
        elseif kind == "HOG" then field = "open_" .. a
        elseif kind == "CKG" then field = "open_CKG" end
        out[#out + 1] = { scene = sid, key = a, kind = kind, rec = rec, field = field }
      elseif a == "MNG" then
        for _, g in ipairs(rec.games or {}) do
          out[#out + 1] = { scene = sid, key = "MNG:" .. g.id, kind = "MNG", rec = g, field = "open_MNG__" .. g.id }
        end
      end
    end
  end
  return out
end

local function resultOf(p)
  if p.kind == "HOG" then return p.rec.resultMsg or {} end
  return p.rec.result and p.rec.result.messages or {}
end

-- True when a list of result actions ends the location (the travel map or
-- the resurrection), routes included.
local function endsLocation(messages)
  for _, m in ipairs(messages or {}) do
    if m.action == "show_map_LDR" or m.action == "resurrect" or endsLocation(m.route) or endsLocation(m.cscRoute) then
      return true
    end
  end
  return false
end

-- Every inventory item a list of result actions hands out, routes included.
local function itemsGiven(messages, out)
  out = out or {}
  for _, m in ipairs(messages or {}) do
    if m.action == "CPN_put_item_in_INV" and m.id then out[m.id] = true end
    itemsGiven(m.route, out)
    itemsGiven(m.cscRoute, out)
  end
  return out
end

---------------------------------------------------------------- one run
-- The state of a run over one location: hotspots on per scene, catchers
-- shown, collector parts shown, the inventory, the pieces and their progress,
-- the plan's steps and the faults found.
local Run = {}
Run.__index = Run

local function sceneOf(ref)
  local s = tostring(ref or ""):match("(S%d%d)$")
  return s
end

function Run.new(map, facts, startItems)
  local self = setmetatable({ map = map, facts = facts, loc = map.locationID, fields = {}, cats = {}, items = {},
    inventory = {}, faults = {}, steps = {}, ended = false, state = {}, peak = 0, peakAt = nil, covered = {} }, Run)
  self.start = self.loc == "L07" and "S06" or "S01"
  for _, sid in ipairs(sortedKeys(map.scenes)) do
    local actors = map.scenes[sid].actors or {}
    self.fields[sid] = {}
    for id, on in pairs(actors.HST and actors.HST.activeFields or {}) do self.fields[sid][id] = on or nil end
    self.cats[sid] = {}
    for _, a in ipairs(sortedKeys(actors)) do
      if kindOf(a) == "CAT" then
        self.cats[sid][a] = actors[a].active ~= false and actors[a].visible ~= false
      end
      if kindOf(a) == "COL" then self.items[sid .. ":" .. a:sub(4)] = actors[a].itemsVisible ~= false end
    end
  end
  for _, item in ipairs(startItems or {}) do self.inventory[item] = (self.inventory[item] or 0) + 1 end
  self.list = pieces(map)
  -- scene -> hotspot field -> the piece it opens
  self.byField = {}
  for _, p in ipairs(self.list) do
    self.state[p] = { step = 1 } -- piece -> {done, opened, step}
    if p.field then
      self.byField[p.scene] = self.byField[p.scene] or {}
      self.byField[p.scene][p.field] = p
    end
  end
  -- Activations of finished pieces' hotspots since the last step recorded.
  self.late = {}
  return self
end

-- Switches a hotspot field on, unless the piece it opens has finished: an
-- activation that comes after that leaves the field off, as in the game.
function Run:switchOn(sid, field)
  if not self.fields[sid] then return end
  local p = self.byField[sid] and self.byField[sid][field]
  local st = p and self.state[p]
  if st and st.done and not st.viewOnly then
    self.late[#self.late + 1] = { scene = self.loc .. "_" .. sid, field = field }
    return
  end
  self.fields[sid][field] = true
end

-- Carries out a piece's result actions in scene sid, routes included.
function Run:apply(sid, messages)
  local fields, cats, items, inventory = self.fields, self.cats, self.items, self.inventory
  for _, m in ipairs(messages or {}) do
    local a = m.action
    if a == "CPN_put_item_in_INV" and m.id then inventory[m.id] = (inventory[m.id] or 0) + 1
    elseif a == "activate_HST" then self:switchOn(sid, m.id)
    elseif a == "deactivate_HST" and fields[sid] then fields[sid][m.id] = nil
    elseif a == "activate_scene_HST" then self:switchOn(sceneOf(m.sceneID), m.id)
    elseif (a == "activate_CAT" or a == "show_CAT") and cats[sid] then cats[sid][m.id] = true
    elseif a == "activate_scene_CAT" and cats[sceneOf(m.sceneID)] then cats[sceneOf(m.sceneID)][m.id] = true
    elseif a == "show_items" and m.id then items[sid .. ":" .. tostring(m.id):match("(%d)$")] = true
    elseif a == "show_map_LDR" or a == "resurrect" then self.ended = true end
    self:apply(sid, m.route)
    self:apply(sid, m.cscRoute)
  end
end

-- The scenes the hotspots that are on lead to from the start.
function Run:reachable()
  local seen, queue = { [self.start] = true }, { self.start }
  while #queue > 0 do
    local sid = table.remove(queue, 1)
    for _, id in ipairs(sortedKeys(self.fields[sid])) do
      local target = id:match("^goto_scene_[UDLR]__(S%d%d)$")
      if target and self.map.scenes[target] and not seen[target] then
        seen[target] = true
        queue[#queue + 1] = target
      end
    end
  end
  return seen
end

-- Whether every slot of an active collector takes a part lying in the
-- scene: a click on a part opens the board, so it needs no hotspot. A slot
-- for an inventory item is filled on the open board, which the hotspot
-- opens.
local function playedByParts(p)
  if p.rec.active == false or next(p.rec.invItems or {}) then return false end
  for _, img in ipairs(p.rec.images or {}) do
    if type(img) == "table" and tostring(img.id):match("^%d+$") then return true end
  end
  return false
end

-- What a piece waits for, or nil when it can run now.
function Run:waitsFor(p, seen)
  if not seen[p.scene] then return "its scene " .. p.scene .. " cannot be reached" end
  if p.kind == "CAT" then
    if not self.cats[p.scene][p.key] then return "it is never shown or activated" end
  elseif not self.fields[p.scene][p.field] and not (p.kind == "COL" and playedByParts(p)) then
    return "its hotspot " .. p.field .. " is never switched on"
  end
  if p.kind == "COL" then
    if not self.items[p.scene .. ":" .. p.key:sub(4)] then return "its parts are never shown" end
    for _, slot in ipairs(sortedKeys(p.rec.invItems)) do
      local item = p.rec.invItems[slot]
      if (self.inventory[item] or 0) < 1 then return "the key " .. item end
    end
  end
  return nil
end

-- A locked mini-game opens (and does what its first opening does) before
-- its key is at hand; it is played once the key opens the lock.
function Run:lockWait(p)
  local k = p.kind == "MNG" and p.rec.lock and p.rec.lock.key
  if k and (self.inventory[k] or 0) < 1 then return "the key " .. k end
  return nil
end

function Run:record(p, what, uses)
  local steps = self.steps
  local step = { scene = self.loc .. "_" .. p.scene, piece = p.key, id = p.rec.id, does = what, uses = uses }
  -- An opening that the piece's own next step follows at once needs no
  -- step of its own: playing that step opens it.
  local last = steps[#steps]
  if last and last.does == "open" and last.scene == step.scene and last.piece == step.piece then
    steps[#steps] = nil
    for _, late in ipairs(last.late or {}) do self.late[#self.late + 1] = late end
  end
  -- The hotspots of finished pieces this step switched on to no effect.
  if #self.late > 0 then
    table.sort(self.late, function(a, b) return a.scene .. a.field < b.scene .. b.field end)
    step.late, self.late = self.late, {}
  end
  steps[#steps + 1] = step
  -- The step that ended the location: a player can play nothing after it.
  if self.ended and not self.endedAt then self.endedAt = #steps end
  local held = 0
  for _, n in pairs(self.inventory) do held = held + n end
  if held > self.peak then self.peak, self.peakAt = held, self.loc .. "_" .. p.scene .. " " .. p.key end
end

function Run:finish(p)
  local st = self.state[p]
  st.done = true
  if p.field then self.fields[p.scene][p.field] = nil end
  if p.kind == "COL" then
    for _, slot in ipairs(sortedKeys(p.rec.invItems)) do
      local item = p.rec.invItems[slot]
      self.inventory[item] = self.inventory[item] - 1
    end
  end
  self:apply(p.scene, resultOf(p))
  local g = p.kind == "MNG" and (self.facts.games[self.loc .. "_" .. p.scene .. ":" .. p.rec.id] or {}) or {}
  for _, c in ipairs(g.onDoneCAT or {}) do self.cats[p.scene][c] = true end
  for _, n in ipairs(g.onDoneItems or {}) do self.items[p.scene .. ":" .. n] = true end
end

---------------------------------------------------------------- close-ups
-- What a close-up switches on when it first opens.
function Run:openZoom(p, z)
  for _, f in ipairs(z.onOpen or {}) do self:switchOn(p.scene, f) end
  for _, c in ipairs(z.onOpenCAT or {}) do self.cats[p.scene][c] = true end
  for _, sc in ipairs(z.onOpenSceneCAT or {}) do
    local s = sceneOf(sc[1])
    if self.cats[s] then self.cats[s][sc[2]] = true end
  end
  -- What the first opening switches on may be needed before the
  -- close-up's first step: the opening is a step of the plan.
  if z.onOpen or z.onOpenCAT or z.onOpenSceneCAT then self:record(p, "open") end
end

-- The close-up's steps while their keys are at hand; true when any ran.
function Run:playZoomSteps(p, z, st)
  local moved = false
  while st.step <= #z.steps do
    local step = z.steps[st.step]
    if step.key and (self.inventory[step.key] or 0) < 1 then break end
    if step.key and not step.keep then self.inventory[step.key] = self.inventory[step.key] - 1 end
    for _, f in ipairs(step.fields or {}) do self:switchOn(p.scene, f) end
    for _, sf in ipairs(step.sceneFields or {}) do self:switchOn(sceneOf(sf[1]), sf[2]) end
    self:record(p, "step " .. st.step, step.key)
    st.step = st.step + 1
    moved = true
    -- The close-up switched its own hotspot off: it waits until
    -- something switches it on again.
    if step.offSelf then
      self.fields[p.scene][p.field] = nil
      break
    end
  end
  return moved
end

-- A close-up that can run: opens, plays its steps, completes. True when
-- anything moved.
function Run:runZoom(p, st)
  local z = self.facts.zooms[p.rec.id] or { steps = {} }
  local moved = false
  if not st.opened then
    st.opened = true
    self:openZoom(p, z)
    moved = true
  end
  moved = self:playZoomSteps(p, z, st) or moved
  -- A view-only close-up never completes and blocks nothing; any
  -- other close-up without result actions could never complete.
  if not self.fields[p.scene][p.field] and st.step <= #z.steps then
    -- closed by its own step; nothing more this pass
  elseif z.viewOnly then
    st.done, st.viewOnly = true, true
  elseif st.step > #z.steps and #resultOf(p) > 0 then
    if self:mayFinish(p) then
      self:finish(p)
      self:record(p, "done")
      moved = true
    end
  elseif st.step > #z.steps and not st.empty then
    st.empty = true
    self.faults[#self.faults + 1] = self.loc .. "_" .. p.scene .. " " .. p.key .. " (" .. tostring(p.rec.id)
      .. ") never completes: its result has no actions"
  end
  return moved
end

-- Any other piece that can run: a mini-game opens first, then every piece
-- completes once no lock holds it. True when anything moved.
function Run:runPiece(p, st)
  local moved = false
  if p.kind == "MNG" and not st.opened then
    st.opened = true
    -- What the game does in every scene and what it does in this one.
    local games = self.facts.games
    for _, g in ipairs({ games["*:" .. p.rec.id] or {}, games[self.loc .. "_" .. p.scene .. ":" .. p.rec.id] or {} }) do
      for _, f in ipairs(g.onOpen or {}) do self:switchOn(p.scene, f) end
      if g.onOpen then self:record(p, "open") end
    end
    moved = true
  end
  if not self:lockWait(p) and self:mayFinish(p) then
    local uses = p.kind == "MNG" and p.rec.lock and p.rec.lock.key or nil
    if uses then self.inventory[uses] = self.inventory[uses] - 1 end
    self:finish(p)
    self:record(p, "done", uses)
    moved = true
  end
  return moved
end

-- A piece whose completion ends the location waits while anything else
-- can still be played.
function Run:mayFinish(p)
  return not (self.deferEnd and endsLocation(resultOf(p)))
end

-- One pass over every piece; true when anything moved.
function Run:pass()
  local moved = false
  local seen = self:reachable()
  for _, p in ipairs(self.list) do
    local st = self.state[p]
    if not st.done and not self:waitsFor(p, seen) then
      if p.kind == "ZOM" then moved = self:runZoom(p, st) or moved
      else moved = self:runPiece(p, st) or moved end
    end
  end
  return moved
end

-- Two hotspots that are on at the same time must not cover each other:
-- the later one (drawn above) must leave the earlier one's centre free.
function Run:checkCover()
  for _, sid in ipairs(sortedKeys(self.map.scenes)) do
    local hst = self.map.scenes[sid].actors and self.map.scenes[sid].actors.HST
    local imgs = hst and hst.images or {}
    local on = self.fields[sid]
    for i = 1, #imgs do
      for j = i + 1, #imgs do
        local a, b = imgs[i], imgs[j]
        if on[a.id] and on[b.id] and type(a.x) == "number" and type(b.x) == "number"
          and math.abs(a.x - b.x) < b.w / 2 and math.abs(a.y - b.y) < b.h / 2 then
          local key = sid .. a.id .. b.id
          if not self.covered[key] then
            self.covered[key] = true
            self.faults[#self.faults + 1] = string.format("%s_%s: hotspot %s covers %s while both are on", self.loc, sid,
              b.id, a.id)
          end
        end
      end
    end
  end
end

-- Names every piece left behind and why.
function Run:reportLeftBehind()
  local seen = self:reachable()
  for _, p in ipairs(self.list) do
    local st = self.state[p]
    if not st.done and not st.empty then
      local name = self.loc .. "_" .. p.scene .. " " .. p.key .. (p.rec.id and (" (" .. tostring(p.rec.id) .. ")") or "")
      local wait = self:waitsFor(p, seen) or self:lockWait(p)
      if not wait and p.kind == "ZOM" then
        local z = self.facts.zooms[p.rec.id] or { steps = {} }
        wait = "the key " .. tostring(z.steps[st.step] and z.steps[st.step].key)
      end
      local own = itemsGiven(resultOf(p))
      local k = wait and wait:match("^the key (.*)$")
      if k and own[k] then
        self.faults[#self.faults + 1] = name .. " is blocked: it needs " .. k .. ", which lies behind its own lock"
      else
        self.faults[#self.faults + 1] = name .. " is blocked: "
          .. (k and ("it needs " .. k .. ", which nothing reachable gives") or wait)
      end
    end
  end
end

-- solve(map, facts, startItems) -> ok, plan, faults. startItems: the
-- inventory the location starts with (full ids "CPN_INV__" + name).
function M.solve(map, facts, startItems)
  local run = Run.new(map, facts or { zooms = {}, games = {} }, startItems)
  local loc, faults = run.loc, run.faults
  run:checkCover()
  run.deferEnd = true
  while run:pass() do run:checkCover() end
  run.deferEnd = false
  while run:pass() do run:checkCover() end
  run:reportLeftBehind()
  if not run.ended then
    faults[#faults + 1] = loc .. ": the end of the location (show_map_LDR or resurrect) is never reached"
  end
  for n = (run.endedAt or #run.steps) + 1, #run.steps do
    local s = run.steps[n]
    faults[#faults + 1] = string.format("%s %s (%s) can only be played after the location has ended", s.scene, s.piece,
      tostring(s.id))
  end
  if run.peak > M.INVENTORY_SLOTS then
    faults[#faults + 1] = string.format("%s: the inventory holds %d items after %s; only %d can be reached",
      loc, run.peak, run.peakAt, M.INVENTORY_SLOTS)
  end
  local left = {}
  for _, k in ipairs(sortedKeys(run.inventory)) do if run.inventory[k] > 0 then left[#left + 1] = k end end
  return #faults == 0, { location = loc, start = loc .. "_" .. run.start, steps = run.steps, ends = run.ended,
    inventoryPeak = run.peak, inventoryLeft = left }, faults
end

return M
