-- Random pending outcomes for a save, drawn from the game's maps: for each
-- result action a record whose every id is of the kind its field takes, in
-- the scene it is carried out in, or a damaged one with one id of another
-- kind (or the id it needs left out). A record naming a turn of the story
-- is kept only where and when the story brings that turn. Used by the save
-- fuzz test and by the damaged-save restart test, which carries them out in
-- the game.
local R = {}

-- The story's turns, as the game tells its story: the first island turns to
-- stone in Gaya's lodge (L01_S02) when the night bloom is cooked, before it
-- is stone; the last location's lodge (L07_S02) brings it back to life when
-- the elixir is poured on the stone mirror; the game's last cut-scene
-- ("final") follows there, the island alive again, and closing it starts a
-- new game.
R.STORY = {
  petrificate = { sceneID = "L01_S02", stone = false },
  resurrect = { sceneID = "L07_S02", stone = true },
  final = { sceneID = "L07_S02", stone = false },
}

local function pick(list) return list[math.random(#list)] end
local function coin() return math.random(2) == 1 end

local function idsOf(list)
  local ids = {}
  for _, record in ipairs(type(list) == "table" and list or {}) do ids[#ids + 1] = record.id end
  table.sort(ids)
  return ids
end

-- The ids of each kind one scene holds.
local function scenePools(actors)
  local pools = { fields = idsOf(actors.HST and actors.HST.images), effects = idsOf(actors.PFX and actors.PFX.scripts),
    foreground = idsOf(actors.FGD and actors.FGD.images), catchers = {}, collectors = {} }
  for key in pairs(actors) do
    if string.match(key, "^CAT%d$") then pools.catchers[#pools.catchers + 1] = key end
    local n = string.match(key, "^COL(%d)$")
    if n then pools.collectors[#pools.collectors + 1] = "COL__" .. n end
  end
  table.sort(pools.catchers)
  table.sort(pools.collectors)
  return pools
end

-- What records for the scene sceneKey ("S01") of the location may name,
-- with the island stone or not.
function R.context(maps, locationID, sceneKey, stone)
  local map, diary = maps[locationID], maps.ZAZ.scenes.DIA.actors
  local c = { items = {}, texts = {}, cutscenes = idsOf(diary.CSC.cutscenes), recipes = {}, ingredients = {},
    sceneIDs = {}, at = {} }
  for id in pairs(maps.RES.images) do
    if string.find(id, "CPN_INV__", 1, true) == 1 then c.items[#c.items + 1] = id end
  end
  -- A card shows the location's texts; any text of the game is one.
  c.allTexts = {}
  for id in pairs(maps.RES.texts.EN) do
    c.allTexts[#c.allTexts + 1] = id
    if string.find(id, locationID .. "_", 1, true) == 1 then c.texts[#c.texts + 1] = id end
  end
  for _, recipe in ipairs(diary.REC.recipes) do
    c.recipes[#c.recipes + 1] = recipe
    local list = {}
    for _, image in ipairs(idsOf(diary.REC.images)) do
      local ingredient = string.sub(image, #recipe + 2)
      if string.sub(image, 1, #recipe + 1) == recipe .. "_" and string.sub(ingredient, 1, 3) ~= "Bg_" then
        list[#list + 1] = ingredient
      end
    end
    c.ingredients[recipe] = list
  end
  for key, scene in pairs(map.scenes) do
    local full = locationID .. "_" .. key
    c.sceneIDs[#c.sceneIDs + 1] = full
    c.at[full] = scenePools(scene.actors)
  end
  table.sort(c.items)
  table.sort(c.texts)
  table.sort(c.sceneIDs)
  c.sceneID, c.stone = locationID .. "_" .. sceneKey, stone == true
  c.here = c.at[c.sceneID]
  -- Every id of every kind, for damage.
  c.all = {}
  for _, list in ipairs({ c.items, c.texts, c.cutscenes, c.recipes, c.sceneIDs }) do
    for _, id in ipairs(list) do c.all[#c.all + 1] = id end
  end
  for _, full in ipairs(c.sceneIDs) do
    for _, name in ipairs({ "fields", "effects", "foreground", "catchers", "collectors" }) do
      for _, id in ipairs(c.at[full][name]) do c.all[#c.all + 1] = id end
    end
  end
  return c
end

-- Where each record's ids were drawn from: record -> field -> list.
local drawnFrom = setmetatable({}, { __mode = "k" })

-- record[field] = an id of the list; false when the list is empty. Damage
-- replaces it by an id that is not among own (the list by default).
local function draw(record, field, list, own)
  if #list == 0 then return false end
  record[field] = pick(list)
  drawnFrom[record] = drawnFrom[record] or {}
  drawnFrom[record][field] = own or list
  return true
end

local make
local CSC_ACTIONS = { "found_REC", "update_REC", "CPN_put_item_in_INV", "show_map_LDR", "update_DIA", "FGD_show_item",
  "FGD_hide_item", "FGD_show_anim", "FGD_hide_anim", "petrificate" }

-- One or two well-formed records of the actions given (every one when nil).
local function route(c, actions, depth)
  local steps = {}
  for _ = 1, math.random(2) do
    local step = make(c, pick(actions or R.actions), depth + 1)
    if step then steps[#steps + 1] = step end
  end
  return steps
end

-- The fields a result card may add: its text, a cut-scene, a route.
local function card(c, record, depth)
  if coin() then draw(record, "info", c.texts, c.allTexts) end
  if coin() and draw(record, "csID", c.cutscenes) then record.cutscene = true end
  if depth < 2 and coin() then record.route = route(c, nil, depth) end
  return record
end

local function recipe(c, record, depth)
  draw(record, "id", c.recipes)
  local items = c.ingredients[record.id]
  if #items > 0 and coin() then record.items = { pick(items) } end
  return card(c, record, depth)
end

local function inScene(c, record, pools)
  local sceneID = pick(c.sceneIDs)
  record.sceneID = sceneID
  drawnFrom[record] = { sceneID = c.sceneIDs }
  return draw(record, "id", c.at[sceneID][pools]) and record or nil
end

local function foreground(c, record)
  record.time = 0.5
  return draw(record, "id", c.here.foreground) and record or nil
end

-- Each result action: a well-formed record, or nil when the scene has no
-- id of the kind it needs.
local MAKE = {
  CPN_put_item_in_INV = function(c, r, depth) draw(r, "id", c.items) return card(c, r, depth) end,
  show_PopUp_with_result = function(c, r, depth)
    if depth < 2 and coin() then r.cscRoute = route(c, CSC_ACTIONS, depth) end
    if coin() then
      draw(r, "id", c.recipes)
      r[pick({ "foundREC", "updateREC" })] = true
    end
    return card(c, r, depth)
  end,
  update_REC = recipe,
  found_REC = recipe,
  show_CSC = function(c, r, depth)
    draw(r, "id", c.cutscenes)
    if depth < 2 and coin() then r.route = route(c, CSC_ACTIONS, depth) end
    return r
  end,
  show_map_LDR = function(_, r) return r end,
  activate_HST = function(c, r) return draw(r, "id", c.here.fields) and r or nil end,
  deactivate_HST = function(c, r) return draw(r, "id", c.here.fields) and r or nil end,
  activate_scene_HST = function(c, r) return inScene(c, r, "fields") end,
  activate_scene_CAT = function(c, r) return inScene(c, r, "catchers") end,
  scene_PFX_show = function(c, r) return inScene(c, r, "effects") end,
  FGD_show_item = foreground,
  FGD_hide_item = foreground,
  FGD_show_anim = foreground,
  FGD_hide_anim = foreground,
  PFX_show = function(c, r) return draw(r, "id", c.here.effects) and r or nil end,
  update_DIA = function(c, r) draw(r, "id", c.cutscenes) return r end,
  recipe_renew = function(c, r) draw(r, "id", c.recipes) return r end,
  recipe_cooked = function(c, r) draw(r, "id", c.recipes) return r end,
  show_items = function(c, r) return draw(r, "id", c.here.collectors) and r or nil end,
  show_CAT = function(c, r) return draw(r, "id", c.here.catchers) and r or nil end,
  activate_CAT = function(c, r) return draw(r, "id", c.here.catchers) and r or nil end,
  deactivate_CAT = function(c, r) return draw(r, "id", c.here.catchers) and r or nil end,
  resurrect = function(_, r) return r end,
  petrificate = function(_, r) return r end,
}
R.actions = {}
for action in pairs(MAKE) do R.actions[#R.actions + 1] = action end
table.sort(R.actions)

function make(c, action, depth) return MAKE[action](c, { action = action }, depth or 0) end
R.make = make

local function contains(list, value)
  for _, item in ipairs(list) do
    if item == value then return true end
  end
  return false
end

-- The record with one id replaced by one of another kind, or the id it
-- needs removed, here or in a step of its route; nil when it names nothing.
local function damage(c, record)
  local fields = {}
  for field in pairs(drawnFrom[record] or {}) do fields[#fields + 1] = field end
  table.sort(fields)
  local steps = record.route or record.cscRoute
  if steps and #steps > 0 and (#fields == 0 or coin()) then
    local n = math.random(#steps)
    local step = damage(c, steps[n])
    if step then
      steps[n] = step
      return record, "step " .. n .. " of its route: " .. step.action
    end
  end
  if #fields == 0 then return nil end
  local field = pick(fields)
  local own = drawnFrom[record][field]
  if field == "id" and math.random(5) == 1 and record.action ~= "show_PopUp_with_result" then
    record.id = nil
    return record, "no id"
  end
  local wrong
  repeat wrong = pick(c.all) until not contains(own, wrong)
  record[field] = wrong
  return record, field .. " " .. wrong
end

-- Whether the record or a step of its routes is one of the actions.
local function names(record, actions)
  if actions[record.action] then return true end
  for _, steps in ipairs({ record.route or {}, record.cscRoute or {} }) do
    for _, step in ipairs(steps) do
      if names(step, actions) then return true end
    end
  end
  return false
end

-- The turn of the story the record brings: "petrificate", "resurrect" or
-- "final" (the book or a card playing the last cut-scene); nil for none.
local function turnOf(record)
  if record.action == "petrificate" or record.action == "resurrect" then return record.action end
  local played = record.action == "show_CSC" and record.id or record.cutscene and record.csID
  return played == "final" and "final" or nil
end

-- The first turn the record or a step of its routes brings out of the
-- story's place or time, or nil.
local function misplacedTurn(c, record)
  local turn = turnOf(record)
  local story = R.STORY[turn]
  if story and (story.sceneID ~= c.sceneID or story.stone ~= c.stone) then return turn end
  for _, steps in ipairs({ record.route or {}, record.cscRoute or {} }) do
    for _, step in ipairs(steps) do
      local misplaced = misplacedTurn(c, step)
      if misplaced then return misplaced end
    end
  end
  return nil
end

-- A well-formed record bringing a turn of the story: the stone, the
-- resurrection, or the last cut-scene played by the book or by a card.
local function turn(c)
  local kind = math.random(4)
  if kind <= 2 then return make(c, kind == 1 and "petrificate" or "resurrect") end
  if kind == 3 then
    local record = make(c, "show_CSC")
    record.id = "final"
    return record
  end
  local record = make(c, "CPN_put_item_in_INV")
  record.csID, record.cutscene = "final", true
  drawnFrom[record].csID = c.cutscenes
  return record
end

-- n random records: {record, kept, what}, about half of them damaged, a
-- sixth bringing a turn of the story. Of the actions `alone` (a set) one
-- kept record at most names any, as a game holds one such outcome under way
-- at a time.
function R.batch(c, n, alone)
  local list, taken = {}, false
  while #list < n do
    local record = math.random(6) == 1 and turn(c) or make(c, pick(R.actions))
    if record then
      local damaged, what = nil, nil
      if coin() then damaged, what = damage(c, record) end
      local misplaced = damaged == nil and misplacedTurn(c, record)
      local kept = damaged == nil and not misplaced
      local single = kept and alone ~= nil and names(record, alone)
      if not (single and taken) then
        taken = taken or single
        what = what or misplaced and ("the story's " .. misplaced .. " out of its place") or "well-formed"
        list[#list + 1] = { record = record, kept = kept, what = what }
      end
    end
  end
  return list
end

return R
