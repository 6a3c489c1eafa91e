-- Plays a location map abstractly: which hotspots are on, which scenes can be
-- reached, what the inventory holds. A piece runs when it can be opened and
-- has every key it needs; its result actions and what the code does on its
-- own (the code facts) open further pieces. The run proves that each key is
-- in hand before it is needed and that the location's end (the travel map)
-- is reached, and yields the order of play as a plan.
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

-- solve(map, facts, startItems) -> ok, plan, faults. startItems: the
-- inventory the location starts with (full ids "CPN_INV__" + name).
function M.solve(map, facts, startItems)
  facts = facts or { zooms = {}, games = {} }
  local loc = map.locationID
  local start = loc == "L07" and "S06" or "S01"
  local fields, cats, items, inventory = {}, {}, {}, {}
  local faults, steps = {}, {}
  local ended = false
  for _, sid in ipairs(sortedKeys(map.scenes)) do
    local actors = map.scenes[sid].actors or {}
    fields[sid] = {}
    for id, on in pairs(actors.HST and actors.HST.activeFields or {}) do fields[sid][id] = on or nil end
    cats[sid] = {}
    for _, a in ipairs(sortedKeys(actors)) do
      if kindOf(a) == "CAT" then
        cats[sid][a] = actors[a].active ~= false and actors[a].visible ~= false
      end
      if kindOf(a) == "COL" then items[sid .. ":" .. a:sub(4)] = actors[a].itemsVisible ~= false end
    end
  end
  for _, item in ipairs(startItems or {}) do inventory[item] = (inventory[item] or 0) + 1 end

  local function sceneOf(ref)
    local s = tostring(ref or ""):match("(S%d%d)$")
    return s
  end
  local function apply(sid, messages)
    for _, m in ipairs(messages or {}) do
      local a = m.action
      if a == "CPN_put_item_in_INV" and m.id then inventory[m.id] = (inventory[m.id] or 0) + 1
      elseif a == "activate_HST" and fields[sid] then fields[sid][m.id] = true
      elseif a == "deactivate_HST" and fields[sid] then fields[sid][m.id] = nil
      elseif a == "activate_scene_HST" and fields[sceneOf(m.sceneID)] then fields[sceneOf(m.sceneID)][m.id] = true
      elseif (a == "activate_CAT" or a == "show_CAT") and cats[sid] then cats[sid][m.id] = true
      elseif a == "activate_scene_CAT" and cats[sceneOf(m.sceneID)] then cats[sceneOf(m.sceneID)][m.id] = true
      elseif a == "show_items" and m.id then items[sid .. ":" .. tostring(m.id):match("(%d)$")] = true
      elseif a == "show_map_LDR" or a == "resurrect" then ended = true end
      apply(sid, m.route)
      apply(sid, m.cscRoute)
    end
  end

  local function reachable()
    local seen, queue = { [start] = true }, { start }
    while #queue > 0 do
      local sid = table.remove(queue, 1)
      for _, id in ipairs(sortedKeys(fields[sid])) do
        local target = id:match("^goto_scene_[UDLR]__(S%d%d)$")
        if target and map.scenes[target] and not seen[target] then
          seen[target] = true
          queue[#queue + 1] = target
        end
      end
    end
    return seen
  end

  local list = pieces(map)
  local state = {} -- piece -> {done, opened, step}
  for _, p in ipairs(list) do state[p] = { step = 1 } end

  -- What a piece waits for, or nil when it can run now.
  local function waitsFor(p, seen)
    if not seen[p.scene] then return "its scene " .. p.scene .. " cannot be reached" end
    if p.kind == "CAT" then
      if not cats[p.scene][p.key] then return "it is never shown or activated" end
    elseif not fields[p.scene][p.field] then
      return "its hotspot " .. p.field .. " is never switched on"
    end
    if p.kind == "COL" then
      if not items[p.scene .. ":" .. p.key:sub(4)] then return "its parts are never shown" end
      for _, slot in ipairs(sortedKeys(p.rec.invItems)) do
        local item = p.rec.invItems[slot]
        if (inventory[item] or 0) < 1 then return "the key " .. item end
      end
    end
    return nil
  end
  -- A locked mini-game opens (and does what its first opening does) before
  -- its key is at hand; it is played once the key opens the lock.
  local function lockWait(p)
    local k = p.kind == "MNG" and p.rec.lock and p.rec.lock.key
    if k and (inventory[k] or 0) < 1 then return "the key " .. k end
    return nil
  end

  local peak, peakAt = 0, nil
  -- The step that ended the location: a player can play nothing after it.
  local endedAt = nil
  local function record(p, what, uses)
    steps[#steps + 1] = { scene = loc .. "_" .. p.scene, piece = p.key, id = p.rec.id, does = what, uses = uses }
    if ended and not endedAt then endedAt = #steps end
    local held = 0
    for _, n in pairs(inventory) do held = held + n end
    if held > peak then peak, peakAt = held, loc .. "_" .. p.scene .. " " .. p.key end
  end

  local function finish(p)
    local st = state[p]
    st.done = true
    if p.field then fields[p.scene][p.field] = nil end
    if p.kind == "COL" then
      for _, slot in ipairs(sortedKeys(p.rec.invItems)) do
        local item = p.rec.invItems[slot]
        inventory[item] = inventory[item] - 1
      end
    end
    apply(p.scene, resultOf(p))
    local g = p.kind == "MNG" and (facts.games[loc .. "_" .. p.scene .. ":" .. p.rec.id] or {}) or {}
    for _, c in ipairs(g.onDoneCAT or {}) do cats[p.scene][c] = true end
    for _, n in ipairs(g.onDoneItems or {}) do items[p.scene .. ":" .. n] = true end
  end

  -- A piece whose completion ends the location waits while anything else
  -- can still be played.
  local deferEnd = true
  local function mayFinish(p) return not (deferEnd and endsLocation(resultOf(p))) end

  -- One pass over every piece; true when anything moved.
  local function pass()
    local moved = false
    local seen = reachable()
    for _, p in ipairs(list) do
      local st = state[p]
      if not st.done and not waitsFor(p, seen) then
        if p.kind == "ZOM" then
          local z = facts.zooms[p.rec.id] or { steps = {} }
          if not st.opened then
            st.opened = true
            for _, f in ipairs(z.onOpen or {}) do fields[p.scene][f] = true end
            for _, c in ipairs(z.onOpenCAT or {}) do cats[p.scene][c] = true end
            for _, sc in ipairs(z.onOpenSceneCAT or {}) do
              local s = sceneOf(sc[1])
              if cats[s] then cats[s][sc[2]] = true end
            end
            moved = true
          end
          while st.step <= #z.steps do
            local step = z.steps[st.step]
            if step.key and (inventory[step.key] or 0) < 1 then break end
            if step.key and not step.keep then inventory[step.key] = inventory[step.key] - 1 end
            for _, f in ipairs(step.fields or {}) do fields[p.scene][f] = true end
            for _, sf in ipairs(step.sceneFields or {}) do
              local s = sceneOf(sf[1])
              if fields[s] then fields[s][sf[2]] = true end
            end
            record(p, "step " .. st.step, step.key)
            st.step = st.step + 1
            moved = true
            -- The close-up switched its own hotspot off: it waits until
            -- something switches it on again.
            if step.offSelf then
              fields[p.scene][p.field] = nil
              break
            end
          end
          -- A view-only close-up never completes and blocks nothing; any
          -- other close-up without result actions could never complete.
          if not fields[p.scene][p.field] and st.step <= #z.steps then
            -- closed by its own step; nothing more this pass
          elseif z.viewOnly then
            st.done, st.viewOnly = true, true
          elseif st.step > #z.steps and #resultOf(p) > 0 then
            if mayFinish(p) then
              finish(p)
              record(p, "done")
              moved = true
            end
          elseif st.step > #z.steps and not st.empty then
            st.empty = true
            faults[#faults + 1] = loc .. "_" .. p.scene .. " " .. p.key .. " (" .. tostring(p.rec.id)
              .. ") never completes: its result has no actions"
          end
        else
          if p.kind == "MNG" and not st.opened then
            st.opened = true
            -- What the game does in every scene and what it does in this one.
            for _, g in ipairs({ facts.games["*:" .. p.rec.id] or {}, facts.games[loc .. "_" .. p.scene .. ":" .. p.rec.id] or {} }) do
              for _, f in ipairs(g.onOpen or {}) do fields[p.scene][f] = true end
            end
            moved = true
          end
          if not lockWait(p) and mayFinish(p) then
            local uses = p.kind == "MNG" and p.rec.lock and p.rec.lock.key or nil
            if uses then inventory[uses] = inventory[uses] - 1 end
            finish(p)
            record(p, "done", uses)
            moved = true
          end
        end
      end
    end
    return moved
  end
  -- Two hotspots that are on at the same time must not cover each other:
  -- the later one (drawn above) must leave the earlier one's centre free.
  local covered = {}
  local function checkCover()
    for _, sid in ipairs(sortedKeys(map.scenes)) do
      local hst = map.scenes[sid].actors and map.scenes[sid].actors.HST
      local imgs = hst and hst.images or {}
      for i = 1, #imgs do
        for j = i + 1, #imgs do
          local a, b = imgs[i], imgs[j]
          if fields[sid][a.id] and fields[sid][b.id] and type(a.x) == "number" and type(b.x) == "number"
            and math.abs(a.x - b.x) < b.w / 2 and math.abs(a.y - b.y) < b.h / 2 then
            local key = sid .. a.id .. b.id
            if not covered[key] then
              covered[key] = true
              faults[#faults + 1] = string.format("%s_%s: hotspot %s covers %s while both are on", loc, sid, b.id, a.id)
            end
          end
        end
      end
    end
  end
  checkCover()
  while pass() do checkCover() end
  deferEnd = false
  while pass() do checkCover() end

  -- Name every piece left behind and why.
  local seen = reachable()
  for _, p in ipairs(list) do
    local st = state[p]
    if not st.done and not st.empty then
      local name = loc .. "_" .. p.scene .. " " .. p.key .. (p.rec.id and (" (" .. tostring(p.rec.id) .. ")") or "")
      local wait = waitsFor(p, seen) or lockWait(p)
      if not wait and p.kind == "ZOM" then
        local z = facts.zooms[p.rec.id] or { steps = {} }
        wait = "the key " .. tostring(z.steps[st.step] and z.steps[st.step].key)
      end
      local own = itemsGiven(resultOf(p))
      local k = wait and wait:match("^the key (.*)$")
      if k and own[k] then
        faults[#faults + 1] = name .. " is blocked: it needs " .. k .. ", which lies behind its own lock"
      else
        faults[#faults + 1] = name .. " is blocked: " .. (k and ("it needs " .. k .. ", which nothing reachable gives") or wait)
      end
    end
  end
  if not ended then
    faults[#faults + 1] = loc .. ": the end of the location (show_map_LDR or resurrect) is never reached"
  end
  for n = (endedAt or #steps) + 1, #steps do
    local s = steps[n]
    faults[#faults + 1] = string.format("%s %s (%s) can only be played after the location has ended", s.scene, s.piece,
      tostring(s.id))
  end
  if peak > M.INVENTORY_SLOTS then
    faults[#faults + 1] = string.format("%s: the inventory holds %d items after %s; only %d can be reached",
      loc, peak, peakAt, M.INVENTORY_SLOTS)
  end
  local left = {}
  for _, k in ipairs(sortedKeys(inventory)) do if inventory[k] > 0 then left[#left + 1] = k end end
  return #faults == 0, { location = loc, start = loc .. "_" .. start, steps = steps, ends = ended,
    inventoryPeak = peak, inventoryLeft = left }, faults
end

return M
