-- The validator's pieces area: what each piece of a location scene may hold
-- and the rules the game's boards rely on: hotspot fields and their targets,
-- the result actions each receiver carries out with the ids they name,
-- mini-games, hidden-object games, cooking boards, collectors, close-ups,
-- and the foreground items and particle scripts pieces show or hide.
local C = require("validate.common")

local V = {}
local sortedKeys, key, q, ids, set = C.sortedKeys, C.key, C.q, C.ids, C.set
local checkFields = C.checkFields

local ZOOM_IDS = {}
for w in ([[ladder_dragon tap herbarium cut_ivy casket harlequin tweezers shaman_release unblocker matches
  smelting_key chimney_smoke chimney_water bandera totem entrance fishing music_box walnut_peeling fighting_ivy
  fishing_letter dragon_release dragon_in_the_cage lay_the_table compass dark_place hold_opening ladder_bridge
  boiling_water mirror_letter guard_tower elixir]]):gmatch("%S+") do ZOOM_IDS[w] = true end
ZOOM_IDS["blue stone"] = true

local GAME_IDS = set([[steps mensa mensaRot melody concentric differences pairs catchingStars catchingItems
  catchingDragons medallions puzzleGlue]])

-- The result actions each receiver carries out; anything else is refused
-- with "wrong msg". The game holds the same table (KVFMessages.resultReceivers);
-- tests/content/result_actions_test.lua keeps the two equal.
V.RECEIVERS = {
  COL = set("CPN_put_item_in_INV show_PopUp_with_result activate_HST activate_scene_HST update_REC found_REC "
    .. "show_CSC FGD_show_item FGD_hide_item show_map_LDR"),
  HOG = set("CPN_put_item_in_INV show_PopUp_with_result update_REC found_REC recipe_renew activate_HST "
    .. "activate_scene_HST activate_scene_CAT show_CSC FGD_show_item FGD_hide_item FGD_show_anim FGD_hide_anim "
    .. "scene_PFX_show show_map_LDR"),
  MNG = set("activate_HST deactivate_HST activate_scene_HST update_DIA update_REC found_REC recipe_renew "
    .. "CPN_put_item_in_INV show_PopUp_with_result show_CSC show_items show_CAT activate_CAT deactivate_CAT "
    .. "FGD_show_item FGD_hide_item FGD_hide_anim FGD_show_anim show_map_LDR"),
  ZOM = set("CPN_put_item_in_INV show_PopUp_with_result activate_HST activate_scene_HST activate_scene_CAT "
    .. "update_DIA update_REC found_REC recipe_renew PFX_show show_CSC show_items show_CAT activate_CAT "
    .. "deactivate_CAT FGD_show_item FGD_hide_item FGD_show_anim FGD_hide_anim show_map_LDR resurrect"),
  CAT = set("CPN_put_item_in_INV show_PopUp_with_result activate_HST activate_scene_HST update_REC found_REC "
    .. "recipe_renew update_DIA show_CSC show_map_LDR FGD_show_item FGD_hide_item scene_PFX_show"),
  CKG = set("CPN_put_item_in_INV show_PopUp_with_result show_map_LDR update_REC found_REC activate_HST "
    .. "recipe_cooked recipe_renew activate_scene_HST update_DIA"),
  -- The diary runs the route of a cut-scene after it closes.
  CSC = set("found_REC update_REC CPN_put_item_in_INV show_map_LDR update_DIA FGD_show_item FGD_hide_item "
    .. "FGD_show_anim FGD_hide_anim petrificate"),
}

-- What a receiver is called in a fault.
V.KIND_NAMES = { COL = "a collector", HOG = "a hidden-object game", MNG = "a mini-game", ZOM = "a close-up",
  CAT = "a catcher", CKG = "the cooking board", CSC = "a cut-scene's route" }

local MNG_GAME = { id = "string", info = "boolean", lock = "table", lockInfo = "boolean", firstRun = "boolean",
  cfg = "table", result = "table" }
local HOG_FIELDS = { resultItem = "string", resultMsg = "array", defCpnDims = "table", hasOwnCpnBg = "string",
  images = "table" }
V.ACTOR_FIELDS = {
  BGD = { images = "table", music = "table" },
  FGD = { images = "table" },
  HST = { images = "table", activeFields = "table" },
  PFX = { scripts = "array" },
  COL = { id = "string", noSlots = "number", itemsVisible = "boolean", active = "boolean", info = "boolean",
    invItems = "table", result = "table", images = "table" },
  CAT = { id = "string", visible = "boolean", active = "boolean", animStarter = "boolean", result = "table",
    images = "table" },
  ZOM = { id = "string", info = "boolean", active = "boolean", lockInfo = "boolean", result = "table",
    images = "table" },
  MNG = { images = "table", sounds = "table", games = "array" },
  CKG = { id = "string", info = "boolean", recipeID = "string", ingredients = "table", kettleQueue = "array",
    result = "table", images = "table" },
  HON = HOG_FIELDS, HOS = HOG_FIELDS, HOF = HOG_FIELDS, HOT = HOG_FIELDS,
}
-- Any piece may list the particle configurations its code creates.
for _, fields in pairs(V.ACTOR_FIELDS) do fields.pScripts = "array" end

local NUMBERED = { COL = 1, CAT = 1, ZOM = 1 }
local HOG_KINDS = { HON = 1, HOS = 1, HOF = 1, HOT = 1 }

-- The actor kind of a key: "COL2" -> "COL", "ZOM1" -> "ZOM"; nil when the
-- key names no actor.
function V.actorKind(k)
  if V.ACTOR_FIELDS[k] and not NUMBERED[k] then return k end
  local base, n = tostring(k):match("^(%u%u%u)([1-5])$")
  if n and NUMBERED[base] then return base end
  return nil
end

---------------------------------------------------------------- hotspots
-- Hotspot field grammar: returns the message type and the target, or nil.
function V.parseField(id)
  if type(id) ~= "string" then return nil end
  local dir, s = id:match("^goto_scene_([UDLR])__(S%d%d)$")
  if dir then return "goto_scene", s end
  local n = id:match("^open_COL__([1-5])$")
  if n then return "open_COL", n end
  n = id:match("^open_ZOM__([1-5])$")
  if n then return "open_ZOM", n end
  local g = id:match("^open_MNG__(%w+)$")
  if g then return "open_MNG", g end
  if ({ open_HON = 1, open_HOS = 1, open_HOF = 1, open_HOT = 1, open_CKG = 1 })[id] then return id, nil end
  return nil
end

-- Whether the field's target exists in the scene: a scene of the location,
-- a collector, close-up or game the scene has.
local function fieldTarget(scene, map, id)
  local t, target = V.parseField(id)
  local actors = scene.actors or {}
  if t == "goto_scene" then return map.scenes[target] ~= nil, "a scene of this location" end
  if t == "open_COL" then return actors["COL" .. target] ~= nil, "collector COL" .. target end
  if t == "open_ZOM" then return actors["ZOM" .. target] ~= nil, "close-up ZOM" .. target end
  if t == "open_MNG" then
    for _, g in ipairs(actors.MNG and actors.MNG.games or {}) do if g.id == target then return true end end
    return false, "mini-game " .. target
  end
  if t == "open_CKG" then return actors.CKG ~= nil, "cooking board" end
  return actors[t:sub(6)] ~= nil, "hidden-object game " .. t:sub(6)
end

-- Every click area names a field of the grammar whose target the scene
-- has; every active field has its click area.
local function checkHotspots(r, p, rec, scene, map)
  for i, img in ipairs(rec.images or {}) do
    local fid = type(img) == "table" and img.id
    if fid and not V.parseField(fid) then
      r:add(key(key(key(p, "images"), i), "id"), "malformed hotspot field %s", q(fid))
    elseif fid then
      local okT, what = fieldTarget(scene, map, fid)
      if not okT then r:add(key(key(key(p, "images"), i), "id"), "%s opens %s that the scene lacks", q(fid), what) end
    end
  end
  local imgIds = ids(rec.images)
  for _, fid in ipairs(sortedKeys(type(rec.activeFields) == "table" and rec.activeFields or {})) do
    local fp = key(key(p, "activeFields"), fid)
    if type(rec.activeFields[fid]) ~= "boolean" then r:add(fp, "must be true or false") end
    if not imgIds[fid] then r:add(fp, "has no click area among the images") end
  end
end

---------------------------------------------------------------- result actions
-- Recipe and cut-scene ids a message names: the diary raises on an unknown
-- recipe, ingredient or cut-scene. Pop-up routes are followed too.
local RECIPE_ACTIONS = set("update_REC found_REC recipe_cooked recipe_renew")

local function checkRecipeItems(r, p, m, ctx)
  if not C.isKnownRecipe(m.id) then r:add(key(p, "id"), "%s is not a recipe", q(m.id)); return end
  for j, item in ipairs(type(m.items) == "table" and m.items or {}) do
    -- The recipe's page backgrounds share the prefix; they are no ingredients.
    if not ctx.res.images["DIA_REC__" .. m.id .. "_" .. tostring(item)] or tostring(item):find("^Bg_") then
      r:add(key(key(p, "items"), j), "%s is not an ingredient of %s", q(item), m.id)
    end
  end
end

local function checkStoryIds(r, p, m, ctx)
  if RECIPE_ACTIONS[m.action] then checkRecipeItems(r, p, m, ctx) end
  if ctx.cutscenes then
    local cs = (m.action == "show_CSC" or m.action == "update_DIA") and m.id or (m.cutscene and m.csID)
    if cs ~= nil and not ctx.cutscenes[cs] then r:add(p, "%s is not a cut-scene", q(cs)) end
  end
  for _, sub in ipairs({ "route", "cscRoute" }) do
    if type(m[sub]) == "table" then
      for j, n in ipairs(m[sub]) do
        if type(n) == "table" then
          local np = key(key(p, sub), j)
          -- Routes run through the pop-up: their own shape is checked where a
          -- receiver runs them; here only the ids they name.
          if sub == "route" and m.action ~= "show_CSC" then checkStoryIds(r, np, n, ctx) end
        end
      end
    end
  end
end

-- One result action the receiver carries out: its message type, info text,
-- the item, hotspot, recipe and cut-scene it names, and its routes.
local function checkAction(r, p, m, ctx)
  if not ctx.res.messages[m.action] then r:add(key(p, "action"), "%s is not a message type", q(m.action)) end
  if m.info ~= nil and not ctx.texts[m.info] then r:add(key(p, "info"), "text %s is missing", q(m.info)) end
  if m.action == "CPN_put_item_in_INV" and m.id and not ctx.res.images[m.id] then
    r:add(key(p, "id"), "inventory item %s has no picture", q(m.id))
  end
  if m.action == "activate_HST" and type(m.id) == "string" and not V.parseField(m.id) then
    r:add(key(p, "id"), "%s is not a hotspot field", q(m.id))
  end
  checkStoryIds(r, p, m, ctx)
  if m.cscRoute ~= nil then V.checkResult(r, key(p, "cscRoute"), m.cscRoute, "CSC", ctx) end
  if m.action == "show_CSC" and m.route ~= nil then V.checkResult(r, key(p, "route"), m.route, "CSC", ctx) end
end

function V.checkResult(r, path, messages, receiver, ctx)
  if messages == nil then return end
  if not C.isArray(messages) then r:add(path, "must be a list of result actions"); return end
  for i, m in ipairs(messages) do
    local p = key(path, i)
    if type(m) ~= "table" or type(m.action) ~= "string" then r:add(p, "must be a record with an action")
    elseif not V.RECEIVERS[receiver][m.action] then
      r:add(key(p, "action"), "%s is not a result action of %s", q(m.action), V.KIND_NAMES[receiver])
    else
      checkAction(r, p, m, ctx)
    end
  end
end
local checkResult = V.checkResult

---------------------------------------------------------------- boards
local function countPrefixed(list, pattern)
  local n, seen = 0, {}
  for _, rec in ipairs(list or {}) do
    local d = type(rec) == "table" and type(rec.id) == "string" and rec.id:match(pattern)
    if d then n = n + 1; seen[tonumber(d)] = true end
  end
  return n, seen
end

-- The rules each mini-game's board relies on.
local function checkGame(r, path, game, images)
  local id = game.id
  if id == "melody" then
    local n = countPrefixed(images, "^bell_(%d+)$")
    if n ~= 8 then r:add(path, "melody needs 8 bells, the scene has %d", n) end
  elseif id == "catchingStars" or id == "catchingItems" then
    local want = id == "catchingStars" and 15 or 10
    local n = countPrefixed(images, "^drop_(%d+)$")
    if n ~= want then r:add(path, "%s needs %d drops, the scene has %d", id, want, n) end
  elseif id == "catchingDragons" then
    local n = countPrefixed(images, "^attacker_(%d+)$")
    if n ~= 31 then r:add(path, "catchingDragons needs 31 attackers, the scene has %d", n) end
  end
end

-- The mini-games of a scene: known ids with their boards, their result item
-- and actions, their info texts.
local function checkMiniGames(r, p, rec, full, ctx)
  for i, g in ipairs(rec.games or {}) do
    local gp = key(key(p, "games"), i)
    if checkFields(r, gp, g, MNG_GAME, { "id" }) then
      if not GAME_IDS[g.id] then r:add(key(gp, "id"), "%s is not a mini-game", q(g.id))
      else checkGame(r, gp, g, rec.images) end
      if g.result then
        checkFields(r, key(gp, "result"), g.result, { item = "string", messages = "array" })
        if g.result.item and not ctx.res.images[full .. "_MNG__" .. g.result.item] then
          r:add(key(key(gp, "result"), "item"), "image %s is not in the resources map", q(full .. "_MNG__" .. g.result.item))
        end
        checkResult(r, key(key(gp, "result"), "messages"), g.result.messages, "MNG", ctx)
      end
      if g.info and not ctx.texts[full .. "_MNG_" .. tostring(g.id) .. "__info"] then
        r:add(key(gp, "info"), "text %s is missing", q(full .. "_MNG_" .. tostring(g.id) .. "__info"))
      end
    end
  end
end

local function checkHOG(r, path, kind, hog)
  local objects, shapes, frags, complete = {}, 0, {}, false
  for _, rec in ipairs(hog.images or {}) do
    local id = type(rec) == "table" and rec.id or ""
    if id == "Background" or id == "result" or id == "ReturnHST" or id:find("CPN_Background", 1, true) then
    elseif id:find("___shp", 1, true) then shapes = shapes + 1
    elseif id:find("_F_", 1, true) then
      local n = id:match("_F_(%d+)$")
      if n then frags[#frags + 1] = tonumber(n)
      elseif id:match("_F_C$") then complete = true
      else r:add(path, "fragment %s must end in \"_F_\" and a number or \"_F_C\"", q(id)) end
    elseif id:find("___ovl", 1, true) or id:find("___s", 1, true) or id:find("___msk", 1, true) then
    else objects[#objects + 1] = id end
  end
  if kind == "HOS" and shapes ~= #objects then
    r:add(path, "has %d objects but %d silhouettes", #objects, shapes)
  end
  if kind == "HOF" then
    table.sort(frags)
    for i, n in ipairs(frags) do
      if n ~= i then r:add(path, "fragments must be numbered 1 to %d without gaps", #frags) break end
    end
    if #frags == 0 then r:add(path, "has no fragments") end
    if not complete then r:add(path, 'lacks the complete picture "_F_C"') end
  end
end

local function checkCooking(r, path, ckg, res)
  local names = sortedKeys(type(ckg.ingredients) == "table" and ckg.ingredients or {})
  if #names > 12 then r:add(key(path, "ingredients"), "holds %d ingredients; the board has 12 slots", #names) end
  local results = {}
  for _, name in ipairs(names) do
    local ing = ckg.ingredients[name]
    local p = key(key(path, "ingredients"), name)
    if checkFields(r, p, ing, { tool = "string", result = "string", ax = "number", ay = "number",
      foregroundAnim = "boolean" }, { "tool", "result" }) then
      if ing.tool and (not C.TOOLS[ing.tool] or ing.tool == "kettle") then
        r:add(key(p, "tool"), "%s is not one of the preparing tools", q(ing.tool))
      end
      if ing.result then results[#results + 1] = ing.result end
      for _, n in ipairs({ name, ing.result }) do
        if n and not res.images["CKG_ING__" .. n] then r:add(p, "ingredient %s has no picture", q(n)) end
      end
    end
  end
  local queue = {}
  for _, v in ipairs(type(ckg.kettleQueue) == "table" and ckg.kettleQueue or {}) do queue[#queue + 1] = v end
  table.sort(results)
  table.sort(queue, function(a, b) return tostring(a) < tostring(b) end)
  if table.concat(results, "\0") ~= table.concat(queue, "\0") then
    r:add(key(path, "kettleQueue"), "must hold each prepared ingredient exactly once")
  end
  if not C.isKnownRecipe(ckg.recipeID) then r:add(key(path, "recipeID"), "%s is not a recipe", q(ckg.recipeID)) end
end

-- A collector board fills slots 1 to noSlots, each from a part lying in the
-- scene (image "n", with its "n___s" shadow and "n___ovl" overlay) or from
-- an inventory item (invItems[n]); "AP" places the board, "result" is what
-- it gives.
local function checkCollector(r, p, rec)
  local n = rec.noSlots
  if type(n) ~= "number" or n < 1 or n % 1 ~= 0 then
    r:add(key(p, "noSlots"), "must be a whole number of slots, at least 1")
    return
  end
  local images = ids(rec.images)
  local inv = type(rec.invItems) == "table" and rec.invItems or {}
  for slot = 1, n do
    local part, item = images[tostring(slot)], inv[slot]
    if part and item then r:add(key(p, "invItems"), "slot %d has a part and the inventory item %s", slot, q(item))
    elseif not part and not item then r:add(p, "slot %d has neither a part nor an inventory item", slot) end
  end
  for _, slot in ipairs(sortedKeys(inv)) do
    if type(slot) ~= "number" or slot < 1 or slot > n or slot % 1 ~= 0 then
      r:add(key(p, "invItems"), "%s is not a slot of %d", q(slot), n)
    end
  end
  for _, need in ipairs({ "AP", "result" }) do
    if not images[need] then r:add(key(p, "images"), "needs the image %s", q(need)) end
  end
  for i, img in ipairs(type(rec.images) == "table" and rec.images or {}) do
    local id = type(img) == "table" and tostring(img.id) or ""
    local number = id:match("^(%d+)___s$") or id:match("^(%d+)___ovl$") or id:match("^(%d+)$")
    if id ~= "AP" and id ~= "result" and not (number and images[number] and tonumber(number) <= n) then
      r:add(key(key(key(p, "images"), i), "id"), "%s is no part of a board of %d slots", q(id), n)
    end
  end
  local result = type(rec.result) == "table" and rec.result.messages
  if type(result) ~= "table" or #result == 0 then r:add(key(key(p, "result"), "messages"), "a board gives nothing without result actions") end
end

---------------------------------------------------------------- one piece
local IMAGE_FIELDS = { FGD = C.FGD_IMAGE, ZOM = C.ZOM_IMAGE }

local function checkZoom(r, p, rec, layout, ctx)
  if rec.id == "exotic_fruit" then
    r:add(key(p, "id"), 'zoom id "exotic_fruit" is refused by the factory; the exotic-fruit close-up is "blue stone"')
  elseif rec.id and not ZOOM_IDS[rec.id] then
    r:add(key(p, "id"), "%s is not a close-up the factory knows", q(rec.id))
  end
  if rec.info and not ctx.texts[layout .. "__info"] then r:add(key(p, "info"), "text %s is missing", q(layout .. "__info")) end
  checkResult(r, key(key(p, "result"), "messages"), rec.result and rec.result.messages, "ZOM", ctx)
end

local function checkCollectorPiece(r, p, rec, layout, ctx)
  checkCollector(r, p, rec)
  if rec.info and not ctx.texts[layout .. "__info"] then r:add(key(p, "info"), "text %s is missing", q(layout .. "__info")) end
  for _, slot in ipairs(sortedKeys(type(rec.invItems) == "table" and rec.invItems or {})) do
    local item = rec.invItems[slot]
    if not ctx.res.images[item] then r:add(key(key(p, "invItems"), slot), "inventory item %s has no picture", q(item)) end
  end
  checkResult(r, key(key(p, "result"), "messages"), rec.result and rec.result.messages, "COL", ctx)
end

local function checkHOGPiece(r, p, kind, rec, ctx)
  checkHOG(r, p, kind, rec)
  checkResult(r, key(p, "resultMsg"), rec.resultMsg, "HOG", ctx)
  if rec.resultItem and not ctx.res.images[rec.resultItem] then
    r:add(key(p, "resultItem"), "image %s is not in the resources map", q(rec.resultItem))
  end
end

-- One actor a of a location scene: its fields, images and sounds, then the
-- rules of its kind. full is the scene's "L01_S01".
function V.checkPiece(r, p, a, scene, map, full, ctx)
  local kind, rec = V.actorKind(a), scene.actors[a]
  local layout = full .. "_" .. a
  if not kind then r:add(p, "is not an actor kind"); return end
  if not checkFields(r, p, rec, V.ACTOR_FIELDS[kind]) then return end
  if rec.images then C.checkImages(r, key(p, "images"), rec.images, IMAGE_FIELDS[kind] or C.IMAGE) end
  if kind == "BGD" then C.checkAudio(r, key(p, "music"), rec.music or {}) end
  if kind == "MNG" then C.checkAudio(r, key(p, "sounds"), rec.sounds or {}) end
  if kind == "HST" then checkHotspots(r, p, rec, scene, map)
  elseif kind == "ZOM" then checkZoom(r, p, rec, layout, ctx)
  elseif kind == "COL" then checkCollectorPiece(r, p, rec, layout, ctx)
  elseif kind == "CAT" then checkResult(r, key(key(p, "result"), "messages"), rec.result and rec.result.messages, "CAT", ctx)
  elseif kind == "CKG" then
    checkCooking(r, p, rec, ctx.res)
    checkResult(r, key(key(p, "result"), "messages"), rec.result and rec.result.messages, "CKG", ctx)
  elseif kind == "MNG" then checkMiniGames(r, p, rec, full, ctx)
  elseif HOG_KINDS[kind] then checkHOGPiece(r, p, kind, rec, ctx) end
end

---------------------------------------------------------------- scene effects
-- Every foreground item and particle script a piece shows or hides, by a
-- result action or by its own code, must be one of its scene's; so must
-- every hotspot field it switches (one of the named scene's for
-- "activate_scene_HST"). A switch may come after the field's piece has
-- finished (a close-up's first opening after its collector was completed
-- through its parts): that is allowed, the game leaves a finished piece's
-- hotspot off.
local FGD_ACTIONS = set("FGD_show_item FGD_hide_item FGD_show_anim FGD_hide_anim")
local PFX_ACTIONS = set("PFX_show PFX_hide")
local HST_ACTIONS = set("activate_HST deactivate_HST")

local Effects = {}
Effects.__index = Effects

function Effects:need(p, kind, id)
  if kind == "fgd" and not self.fgd[id] then self.r:add(p, "foreground item %s is not in scene %s", q(id), self.full) end
  if kind == "pfx" and not self.pfx[id] then self.r:add(p, "particle script %s is not in scene %s", q(id), self.full) end
end

-- A hotspot field of the scene sceneID ("L01_S02"; this one when nil).
function Effects:needField(p, id, sceneID)
  local full = sceneID or self.full
  local scene = self.map.scenes[tostring(full):match("_(S%d%d)$") or ""]
  local hst = type(scene) == "table" and type(scene.actors) == "table" and scene.actors.HST
  if not ids(type(hst) == "table" and hst.images)[id] then
    self.r:add(p, "hotspot field %s is not in scene %s", q(id), tostring(full))
  end
end

-- The result actions and their routes.
function Effects:walk(p, messages)
  if type(messages) ~= "table" then return end
  for i, m in ipairs(messages) do
    if type(m) == "table" then
      local mp = key(p, i)
      if FGD_ACTIONS[m.action] and type(m.id) == "string" then self:need(key(mp, "id"), "fgd", m.id) end
      if PFX_ACTIONS[m.action] and type(m.id) == "string" then self:need(key(mp, "id"), "pfx", m.id) end
      if HST_ACTIONS[m.action] and type(m.id) == "string" then self:needField(key(mp, "id"), m.id) end
      if m.action == "activate_scene_HST" and type(m.id) == "string" then
        self:needField(key(mp, "id"), m.id, m.sceneID)
      end
      self:walk(key(mp, "route"), m.route)
      self:walk(key(mp, "cscRoute"), m.cscRoute)
    end
  end
end

-- What the piece's code shows by itself (the code facts).
function Effects:byCode(p, f)
  for _, id in ipairs(f and f.fgd or {}) do self:need(p, "fgd", id) end
  for _, id in ipairs(f and f.pfx or {}) do self:need(p, "pfx", id) end
  for _, id in ipairs(f and f.onOpen or {}) do self:needField(p, id) end
  for _, step in ipairs(f and f.steps or {}) do
    for _, id in ipairs(step.fields or {}) do self:needField(p, id) end
    for _, sf in ipairs(step.sceneFields or {}) do self:needField(p, sf[2], sf[1]) end
  end
end

function Effects:miniGames(p, rec)
  for i, g in ipairs(type(rec.games) == "table" and rec.games or {}) do
    if type(g) == "table" then
      local gp = key(key(p, "games"), i)
      self:walk(key(key(gp, "result"), "messages"), type(g.result) == "table" and g.result.messages)
      for j, id in ipairs(type(g.lock) == "table" and type(g.lock.fgdHide) == "table" and g.lock.fgdHide or {}) do
        self:need(key(key(key(gp, "lock"), "fgdHide"), j), "fgd", id)
      end
      local games = self.facts.games or {}
      self:byCode(key(gp, "id"), games[self.full .. ":" .. tostring(g.id)])
      self:byCode(key(gp, "id"), games["*:" .. tostring(g.id)])
    end
  end
end

function V.checkSceneEffects(r, path, scene, full, facts, map)
  local actors = scene.actors or {}
  local self = setmetatable({ r = r, full = full, facts = facts, map = map,
    fgd = ids(type(actors.FGD) == "table" and actors.FGD.images),
    pfx = ids(type(actors.PFX) == "table" and actors.PFX.scripts) }, Effects)
  local AP = key(path, "actors")
  for _, a in ipairs(sortedKeys(actors)) do
    local rec, kind, p = actors[a], V.actorKind(a), key(AP, a)
    if type(rec) == "table" then
      if HOG_KINDS[kind] then self:walk(key(p, "resultMsg"), rec.resultMsg)
      elseif kind == "MNG" then self:miniGames(p, rec)
      elseif type(rec.result) == "table" then
        self:walk(key(key(p, "result"), "messages"), rec.result.messages)
        if kind == "ZOM" then self:byCode(key(p, "id"), facts.zooms and facts.zooms[rec.id]) end
      end
    end
  end
  self:byCode(path, facts.scenes and facts.scenes[full])
end

return V
