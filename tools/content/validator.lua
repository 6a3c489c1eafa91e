-- Checks the expanded data maps: their shape, every id they reference, the
-- id grammar the code parses, the result actions each receiver accepts, the
-- content contract and the rules the game's puzzles rely on. Each fault gives
-- one message: the map path, a colon, what is wrong.
local resources = require("resources")

local M = {}

local sortedKeys = resources.sortedKeys
local LOCATIONS = { "L01", "L02", "L03", "L04", "L05", "L06", "L07" }
M.LOCATIONS = LOCATIONS

local ZOOM_IDS = {}
for w in ([[ladder_dragon tap herbarium cut_ivy casket harlequin tweezers shaman_release unblocker matches
  smelting_key chimney_smoke chimney_water bandera totem entrance fishing music_box walnut_peeling fighting_ivy
  fishing_letter dragon_release dragon_in_the_cage lay_the_table compass dark_place hold_opening ladder_bridge
  boiling_water mirror_letter guard_tower elixir]]):gmatch("%S+") do ZOOM_IDS[w] = true end
ZOOM_IDS["blue stone"] = true

local GAME_IDS = {}
for w in ([[steps mensa mensaRot melody concentric differences pairs catchingStars catchingItems
  catchingDragons medallions puzzleGlue]]):gmatch("%S+") do GAME_IDS[w] = true end

local function set(words)
  local s = {}
  for w in words:gmatch("%S+") do s[w] = true end
  return s
end

-- The result actions each receiver carries out; anything else stops the
-- game with "wrong msg".
M.RECEIVERS = {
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

-- Scenes whose background plays its second track and ambient while the
-- island is stone.
M.PETRIFIED = { "L01_S01", "L01_S02", "L01_S03", "L01_S04", "L07_S01", "L07_S02" }

-- How often each actor occurs over the 30 scenes of a complete game.
M.PIECE_COUNTS = { BGD = 30, HST = 30, PFX = 30, FGD = 29, MNG = 22, COL1 = 14, COL2 = 7, COL3 = 3, COL4 = 1,
  CAT1 = 14, CAT2 = 4, CAT3 = 1, ZOM1 = 20, ZOM2 = 10, ZOM3 = 3, HOS = 6, HON = 4, HOF = 3, HOT = 2, CKG = 5 }
M.TWO_HOG_SCENES = { L01_S06 = { "HOF", "HON" }, L02_S04 = { "HOS", "HOT" }, L03_S02 = { "HON", "HOT" },
  L05_S02 = { "HOF", "HON" } }

local TOOLS = set("mortar knife spoon water nutcracker grater kettle")
local RECIPES = { "NightBloom", "GayasRagout", "SleepingPotion", "EntranceGift" }

---------------------------------------------------------------- reporting
local Report = {}
Report.__index = Report
local function newReport() return setmetatable({ list = {} }, Report) end
function Report:add(path, fmt, ...)
  self.list[#self.list + 1] = path .. ": " .. string.format(fmt, ...)
end

local function q(s) return '"' .. tostring(s) .. '"' end
local function key(path, k)
  if type(k) == "number" then return path .. "[" .. k .. "]" end
  if tostring(k):match("^[%a_][%w_]*$") then return path .. "." .. k end
  return path .. "[" .. q(k) .. "]"
end

local function isArray(t)
  if type(t) ~= "table" then return false end
  local n = 0
  for _ in pairs(t) do n = n + 1 end
  for i = 1, n do if t[i] == nil then return false end end
  return true
end

---------------------------------------------------------------- schemas
-- What a field wants is a type name, "array", "table", "color", "point", "any",
-- or a function(value) returning an error text or nil.
local function checkType(r, path, v, want)
  if want == "any" then return end
  if type(want) == "function" then
    local e = want(v)
    if e then r:add(path, "%s", e) end
    return
  end
  if want == "array" then
    if not isArray(v) then r:add(path, "must be a list") end
  elseif want == "color" then
    if not isArray(v) or #v ~= 4 then r:add(path, "must be a colour {r, g, b, a}"); return end
    for i = 1, 4 do
      if type(v[i]) ~= "number" or v[i] < 0 or v[i] > 1 then r:add(key(path, i), "must be a number from 0 to 1") end
    end
  elseif want == "point" then
    if type(v) ~= "table" or type(v.x) ~= "number" or type(v.y) ~= "number" then r:add(path, "must be {x, y}") end
  elseif type(v) ~= want then
    r:add(path, "must be a %s, not %s", want, type(v))
  end
end

local function checkFields(r, path, rec, fields, required)
  if type(rec) ~= "table" then r:add(path, "must be a table"); return false end
  for _, k in ipairs(sortedKeys(rec)) do
    if type(k) ~= "string" then r:add(path, "has a key that is not a name: %s", tostring(k))
    elseif not fields[k] then r:add(key(path, k), "is not a field of this record")
    else checkType(r, key(path, k), rec[k], fields[k]) end
  end
  for _, k in ipairs(required or {}) do
    if rec[k] == nil then r:add(key(path, k), "is missing") end
  end
  return true
end

local IMAGE = { id = "string", x = "number", y = "number", w = "number", h = "number" }
local function imageFields(extra)
  local f = {}
  for k, v in pairs(IMAGE) do f[k] = v end
  for k, v in pairs(extra or {}) do f[k] = v end
  return f
end
local FGD_IMAGE = imageFields({ visible = "boolean", anim = "boolean", flipbook = "boolean", loop = "boolean",
  autostart = "boolean", autoremove = "boolean", rTime = "number", blend = "number",
  mask = function(v)
    if type(v) ~= "table" or type(v.x) ~= "number" or type(v.y) ~= "number" or type(v.w) ~= "number"
      or type(v.h) ~= "number" then return "must be {x, y, w, h}" end
  end })
local ZOM_IMAGE = imageFields({ animation = "any", flipbook = "boolean" })
local BUBBLE = imageFields({ ix = "number", iy = "number", iw = "number", ih = "number" })
local CHOICE = imageFields({ tx = "number", ty = "number" })

local function checkImages(r, path, list, fields)
  if not isArray(list) then r:add(path, "must be a list of image records"); return end
  for i, rec in ipairs(list) do checkFields(r, key(path, i), rec, fields or IMAGE, { "id", "x", "y", "w", "h" }) end
end

local AUDIO = { id = "string", volume = "number", seekVolume = "number", isLooped = "boolean" }
local function checkAudio(r, path, list)
  if not isArray(list) then r:add(path, "must be a list"); return end
  for i, rec in ipairs(list) do checkFields(r, key(path, i), rec, AUDIO, { "id" }) end
end
local function checkIdList(r, path, list)
  if not isArray(list) then r:add(path, "must be a list"); return end
  for i, id in ipairs(list) do if type(id) ~= "string" then r:add(key(path, i), "must be an id") end end
end
local function checkCount(r, path, list, n, what)
  if type(list) == "table" and #list ~= n then r:add(path, "holds %d %s, %d expected", #list, what, n) end
end
local function ids(list)
  local s = {}
  for _, rec in ipairs(type(list) == "table" and list or {}) do
    if type(rec) == "table" and rec.id then s[rec.id] = true end
  end
  return s
end

---------------------------------------------------------------- texts and paths
function M.checkText(r, path, text)
  if type(text) ~= "string" then r:add(path, "must be a text"); return end
  for i = 1, #text do
    local b = text:byte(i)
    if not (b == 10 or (b >= 32 and b <= 126)) then
      r:add(path, "holds a character outside printable ASCII (byte %d at %d)", b, i)
      return
    end
  end
  local n = 0
  for _ in text:gmatch("<b>") do n = n + 1 end
  if n % 2 == 1 then r:add(path, 'has an unpaired "<b>"') end
end

local EXT = { images = { ".png", ".jpg" }, sounds = { ".ogg" }, music = { ".ogg" }, anims = { ".lua" },
  pScripts = { ".lua" }, fonts = { ".ttf" } }
local function checkPath(r, path, group, file)
  if type(file) ~= "string" or file == "" then r:add(path, "must be a file name"); return end
  if file:find("\\", 1, true) then
    r:add(path, '%s uses "\\" as a folder separator; only "/" is found on every system', q(file))
    return
  end
  if file:sub(1, 1) == "/" or ("/" .. file .. "/"):find("/%.%./") or file:find("//", 1, true) then
    r:add(path, "%s must be a plain path inside its folder", q(file))
    return
  end
  local okExt = false
  for _, e in ipairs(EXT[group]) do if file:sub(-#e) == e then okExt = true end end
  if not okExt then r:add(path, "%s must end in %s", q(file), table.concat(EXT[group], " or ")) end
end

---------------------------------------------------------------- resources map
local function checkResources(r, res, messageList)
  local P = "KVFMap_Resources"
  if not checkFields(r, P, res, { messages = "table", images = "table", anims = "table", sounds = "table",
    music = "table", texts = "table", pScripts = "table", fonts = "table", __index = "table" },
    { "messages", "images", "anims", "sounds", "music", "texts", "pScripts", "fonts" }) then return end
  for _, name in ipairs(sortedKeys(res.messages or {})) do
    if res.messages[name] ~= true then r:add(key(key(P, "messages"), name), "must be true") end
  end
  for _, name in ipairs(messageList or {}) do
    if not (res.messages or {})[name] then r:add(key(P, "messages"), "lacks the message type %s", q(name)) end
  end
  for _, group in ipairs({ "images", "anims", "sounds", "music", "pScripts", "fonts" }) do
    for _, id in ipairs(sortedKeys(res[group] or {})) do
      checkPath(r, key(key(P, group), id), group, res[group][id])
    end
  end
  local texts = res.texts or {}
  for _, lang in ipairs({ "EN", "PL", "RU" }) do
    if type(texts[lang]) ~= "table" then r:add(key(key(P, "texts"), lang), "must be a table of texts") end
  end
  for _, id in ipairs(sortedKeys(texts.EN or {})) do
    M.checkText(r, key(key(key(P, "texts"), "EN"), id), texts.EN[id])
  end
end

---------------------------------------------------------------- interface map
local function checkInterface(r, zaz, res)
  local P = "KVFMap_ZAZ"
  if not checkFields(r, P, zaz, { type = "string", locationID = "string", name = "string", scenes = "table",
    __index = "table" }, { "type", "locationID", "name", "scenes" }) then return end
  if zaz.type ~= "ZAZ" then r:add(key(P, "type"), 'must be "ZAZ"') end
  if zaz.locationID ~= "ZAZ" then r:add(key(P, "locationID"), 'must be "ZAZ"') end
  local scenes = zaz.scenes or {}
  local SP = key(P, "scenes")
  local function scene(id, fields, actors)
    local s = scenes[id]
    local path = key(SP, id)
    if type(s) ~= "table" then r:add(path, "is missing"); return nil end
    local f = { id = "string", name = "string", actors = "table" }
    for k, v in pairs(fields or {}) do f[k] = v end
    checkFields(r, path, s, f, { "id", "actors" })
    local ap = key(path, "actors")
    for _, a in ipairs(sortedKeys(s.actors or {})) do
      if not actors[a] then r:add(key(ap, a), "is not an actor of this scene") end
    end
    local out = {}
    for _, a in ipairs(sortedKeys(actors)) do
      local rec = (s.actors or {})[a]
      if rec == nil then r:add(key(ap, a), "is missing")
      elseif checkFields(r, key(ap, a), rec, actors[a]) then out[a] = rec end
    end
    return s, out, ap
  end
  local IMG = { images = "table" }
  local function images(a, path, n, fields)
    if a and a.images then
      checkImages(r, key(path, "images"), a.images, fields)
      if n then checkCount(r, key(path, "images"), a.images, n, "images") end
    end
  end

  -- Loaders: the travel map with its routes, the user loader.
  local _, ldr, lp = scene("LDR", nil, { LOC = { images = "table", routes = "table" }, USR = IMG })
  if ldr then
    images(ldr.LOC, key(lp, "LOC"), 11)
    local have = ids(ldr.LOC and ldr.LOC.images)
    for _, id in ipairs({ "Bg", "L06_s", "L06", "L05_s", "L05", "L03_s", "L03", "L02_s", "L02", "Dot", "Pointer" }) do
      if ldr.LOC and not have[id] then r:add(key(key(lp, "LOC"), "images"), "lacks the image %s", q(id)) end
    end
    local routes = ldr.LOC and ldr.LOC.routes or {}
    local rp = key(key(lp, "LOC"), "routes")
    for _, dest in ipairs({ "L02", "L03", "L04", "L05", "L06", "L07" }) do
      local route = routes[dest]
      local p = key(rp, dest)
      if not isArray(route) then r:add(p, "is missing")
      elseif #route ~= 120 then r:add(p, "has %d points; a route has exactly 120", #route)
      else
        local s = route[1]
        if type(s) ~= "table" or s[1] ~= "start" or type(s[2]) ~= "number" or type(s[3]) ~= "number" then
          r:add(key(p, 1), 'must be {"start", x, y}')
        end
        for i = 2, 120 do
          local pt = route[i]
          if type(pt) ~= "table" or type(pt[1]) ~= "number" or type(pt[2]) ~= "number" or pt[3] ~= nil then
            r:add(key(p, i), "must be an offset {dx, dy}")
          end
        end
      end
    end
    for _, dest in ipairs(sortedKeys(routes)) do
      if not ({ L02 = 1, L03 = 1, L04 = 1, L05 = 1, L06 = 1, L07 = 1 })[dest] then
        r:add(key(rp, dest), "is not a destination")
      end
    end
    images(ldr.USR, key(lp, "USR"), 2)
  end

  -- Global sounds.
  local glbSizes = { GLB = 13, CSR = 5, COL = 4, ZOM = 27, MNG = 17, HOG = 3, CKG = 12, HNT = 1 }
  local glbActors = {}
  for a in pairs(glbSizes) do glbActors[a] = { sounds = "table" } end
  local _, glb, gp = scene("GLB", nil, glbActors)
  for a, n in pairs(glb or {}) do
    checkAudio(r, key(key(gp, a), "sounds"), n.sounds or {})
    checkCount(r, key(key(gp, a), "sounds"), n.sounds, glbSizes[a], "sounds")
  end

  -- Cursor.
  local csrScene, csr, cp = scene("CSR", { msgTypes = "array", states = "array" }, { STA = IMG })
  if csrScene then
    checkCount(r, key(key(SP, "CSR"), "msgTypes"), csrScene.msgTypes, 10, "message types")
    for i, m in ipairs(csrScene.msgTypes or {}) do
      if not (res.messages or {})[m] then r:add(key(key(key(SP, "CSR"), "msgTypes"), i), "%s is not a message type", q(m)) end
    end
    local want = { "default", "grab", "zoom", "goto_U", "goto_D", "goto_L", "goto_R", "make", "hidden" }
    if table.concat(csrScene.states or {}, " ") ~= table.concat(want, " ") then
      r:add(key(key(SP, "CSR"), "states"), "must be %s in that order", table.concat(want, ", "))
    end
    images(csr.STA, key(cp, "STA"), 9)
  end

  -- Control panel.
  local _, cpn, pp = scene("CPN", nil, {
    BGD = { images = "table", pScripts = "array" }, INV = { images = "table", onStart = "table" },
    HON = IMG, HOS = IMG, HOF = IMG, HOT = IMG, BTN = IMG,
    IFO = { images = "table", textColor = "color", textHlColor = "color" },
    SCR = { images = "table", anims = "array" }, HNT = IMG })
  if cpn then
    images(cpn.BGD, key(pp, "BGD"), 3)
    images(cpn.INV, key(pp, "INV"), 70)
    for _, a in ipairs({ "HON", "HOS", "HOF", "HOT" }) do images(cpn[a], key(pp, a), 1) end
    images(cpn.BTN, key(pp, "BTN"), 9)
    images(cpn.IFO, key(pp, "IFO"), 1)
    images(cpn.SCR, key(pp, "SCR"), 3)
    images(cpn.HNT, key(pp, "HNT"), 1)
    local inv = cpn.INV and ids(cpn.INV.images) or {}
    local onStart = cpn.INV and cpn.INV.onStart or {}
    local op = key(key(pp, "INV"), "onStart")
    for _, loc in ipairs(LOCATIONS) do
      if not isArray(onStart[loc]) then r:add(key(op, loc), "must be a list of items")
      else
        for i, item in ipairs(onStart[loc]) do
          if not inv[item] then r:add(key(key(op, loc), i), "%s has no inventory picture", q(item)) end
        end
      end
    end
  end

  -- Diary: recipes and cut-scenes.
  local _, dia, dp = scene("DIA", nil, { POP = IMG, REC = { images = "table", recipes = "array" },
    CSC = { images = "table", music = "table", sounds = "table", cutscenes = "array", pScripts = "array" } })
  if dia then
    images(dia.POP, key(dp, "POP"), 2)
    images(dia.REC, key(dp, "REC"), 57)
    if dia.REC and table.concat(dia.REC.recipes or {}, " ") ~= table.concat(RECIPES, " ") then
      r:add(key(key(dp, "REC"), "recipes"), "must be %s in that order", table.concat(RECIPES, ", "))
    end
    local csc = dia.CSC
    if csc then
      local cpath = key(dp, "CSC")
      images(csc, cpath, 106)
      checkAudio(r, key(cpath, "music"), csc.music or {})
      checkAudio(r, key(cpath, "sounds"), csc.sounds or {})
      checkCount(r, key(cpath, "sounds"), csc.sounds, 2, "sounds")
      local have = ids(csc.images)
      local order = { "intro", "GayasLetter", "preparation", "ElixirBottle", "elixir", "pirates", "support",
        "CaptainsLetter", "prisoner", "Shaman", "NavigationCode", "tribe", "TavernCipher", "dragon", "hesitate",
        "mission", "Gaya", "fish", "FishLetter", "final" }
      local kinds = { cards = 0, info = 0, character = 0, final = 0 }
      local lp2 = key(cpath, "cutscenes")
      for i, cs in ipairs(csc.cutscenes or {}) do
        local p = key(lp2, i)
        if type(cs) ~= "table" then r:add(p, "must be a record")
        else
          if cs.id ~= order[i] then r:add(key(p, "id"), "is %s; %s expected here", q(cs.id), q(order[i])) end
          if kinds[cs.type] == nil then r:add(key(p, "type"), "%s is not a cut-scene kind", q(cs.type))
          else kinds[cs.type] = kinds[cs.type] + 1 end
          if cs.type == "cards" then
            checkFields(r, p, cs, { id = "string", type = "string", startDelay = "number", phases = "array" },
              { "phases" })
            checkCount(r, key(p, "phases"), cs.phases, 3, "phases")
            for j, ph in ipairs(cs.phases or {}) do
              local php = key(key(p, "phases"), j)
              checkFields(r, php, ph, { card = "number", cardID = "string", nature = "string" },
                { "card", "cardID", "nature" })
              if type(ph) == "table" then
                if ph.cardID and not have["card_" .. ph.cardID] then
                  r:add(key(php, "cardID"), "has no picture %s", q("card_" .. ph.cardID))
                end
                if ph.nature and not ({ good = 1, evil = 1, neutral = 1 })[ph.nature] then
                  r:add(key(php, "nature"), "must be good, evil or neutral")
                end
              end
            end
          elseif cs.type == "info" or cs.type == "character" then
            local f = { id = "string", type = "string", bg = "string" }
            if cs.type == "character" then
              f.nature, f.px, f.gl, f.ch = "string", "table", "table", "table"
            end
            checkFields(r, p, cs, f, { "bg" })
            if cs.bg and not have["bg_" .. cs.bg] then r:add(key(p, "bg"), "has no picture %s", q("bg_" .. cs.bg)) end
            for _, part in ipairs({ "px", "gl", "ch" }) do
              local v = cs[part]
              if cs.type == "character" and (type(v) ~= "table" or not have[v.id]) then
                r:add(key(p, part), "must name a picture of this actor")
              end
            end
          elseif cs.type == "final" then
            checkFields(r, p, cs, { id = "string", type = "string" })
          end
          -- What the page plays and shows: label, still, tracks, subtitles.
          local music, texts = ids(csc.music), (res.texts or {}).EN or {}
          local needs = { images = { "text_" .. tostring(cs.id), "trailer_" .. tostring(cs.id) }, music = {}, texts = {} }
          if cs.type == "cards" then
            needs.music[1] = cs.id .. "_ambient"
            for ph = 1, 3 do
              needs.music[#needs.music + 1] = cs.id .. "_voc_" .. ph
              needs.texts[#needs.texts + 1] = "DIA_CSC__" .. cs.id .. "_" .. ph
            end
          elseif cs.type == "character" then
            needs.music[1], needs.texts[1] = cs.id, "DIA_CSC__" .. cs.id
          elseif cs.type == "final" then
            needs.music[1], needs.texts[1] = "final_ambient", "DIA_CSC__final"
          end
          for _, id in ipairs(needs.images) do
            if not have[id] then r:add(p, "has no picture %s", q(id)) end
          end
          for _, id in ipairs(needs.music) do
            if not music[id] then r:add(p, "has no track %s", q(id)) end
          end
          for _, id in ipairs(needs.texts) do
            if not texts[id] then r:add(p, "has no subtitle %s", q(id)) end
          end
        end
      end
      checkCount(r, lp2, csc.cutscenes, 20, "cut-scenes")
      for kind, n in pairs({ cards = 8, info = 6, character = 5, final = 1 }) do
        if kinds[kind] ~= n then r:add(lp2, "holds %d %s cut-scenes, %d expected", kinds[kind], kind, n) end
      end
    end
  end

  -- Menu.
  local _, mnu, mp = scene("MNU", nil, { BGD = { images = "table", music = "table" }, FGD = IMG,
    PFX = { scripts = "array" }, BTN = IMG, USR = { images = "table", infos = "table" } })
  if mnu then
    images(mnu.BGD, key(mp, "BGD"), 3)
    checkAudio(r, key(key(mp, "BGD"), "music"), mnu.BGD and mnu.BGD.music or {})
    images(mnu.FGD, key(mp, "FGD"), nil, FGD_IMAGE)
    images(mnu.BTN, key(mp, "BTN"))
    images(mnu.USR, key(mp, "USR"))
    local infoFields = { x = "number", y = "number", w = "number", h = "number", fs = "number", cr = "number",
      cg = "number", cb = "number", r = "number" }
    for _, name in ipairs({ "welcome", "name", "change", "browserHeader", "userInputHeader", "userInputBox",
      "userDeletionHeader", "user1", "user2", "user3" }) do
      local infos = mnu.USR and mnu.USR.infos or {}
      local p = key(key(key(mp, "USR"), "infos"), name)
      if infos[name] == nil then r:add(p, "is missing")
      else checkFields(r, p, infos[name], infoFields, { "x", "y", "w", "h", "fs", "cr", "cg", "cb", "r" }) end
    end
    for i, s in ipairs(mnu.PFX and mnu.PFX.scripts or {}) do
      checkFields(r, key(key(key(mp, "PFX"), "scripts"), i), s, { id = "string", autostart = "boolean" }, { "id" })
    end
  end

  -- Pop-up.
  local pop, popA, pap = scene("POP", { fontID = "string", fontSize = "number", bgLoc = "point", btnLoc = "point",
    resultLoc = "point", textLoc = "point", textColor = "color", textHlColor = "color",
    textDim = function(v) if type(v) ~= "table" or type(v.w) ~= "number" or type(v.h) ~= "number" then
      return "must be {w, h}" end end }, { BGD = IMG, BTN = IMG, COL = IMG })
  if pop then
    for _, f in ipairs({ "fontSize", "bgLoc", "btnLoc", "resultLoc", "textLoc", "textDim", "textColor", "textHlColor" }) do
      if pop[f] == nil then r:add(key(key(SP, "POP"), f), "is missing") end
    end
    images(popA.BGD, key(pap, "BGD"), 2)
    images(popA.BTN, key(pap, "BTN"), 3)
    images(popA.COL, key(pap, "COL"), 2)
    local col = ids(popA.COL and popA.COL.images)
    if popA.COL and not (col.slot and col.centre) then r:add(key(pap, "COL"), 'needs the images "slot" and "centre"') end
  end

  local _, mng, np = scene("MNG", nil, { ZAZ = IMG })
  if mng then images(mng.ZAZ, key(np, "ZAZ"), 11) end

  -- Cooking board.
  local _, ckg, kp = scene("CKG", nil, { ZAZ = IMG, TLS = IMG, ING = IMG,
    ANI = { images = "table", anims = "array", pScripts = "array" } })
  if ckg then
    images(ckg.ZAZ, key(kp, "ZAZ"), 18)
    images(ckg.TLS, key(kp, "TLS"), 14)
    images(ckg.ING, key(kp, "ING"), 81)
    images(ckg.ANI, key(kp, "ANI"), 8)
    local tls = ids(ckg.TLS and ckg.TLS.images)
    for _, t in ipairs(sortedKeys(TOOLS)) do
      if ckg.TLS and not (tls[t] and tls[t .. "_hl"]) then r:add(key(kp, "TLS"), "lacks the tool %s or its highlight", q(t)) end
    end
  end

  local _, pfx, fp = scene("PFX", nil, { PTX = IMG })
  if pfx then images(pfx.PTX, key(fp, "PTX"), 15) end

  -- Tutorial: 36 bubbles, each with its text box.
  local _, tut, tp = scene("TUT", nil, { TUT = IMG, POP = IMG, CSR = IMG })
  if tut then
    images(tut.TUT, key(tp, "TUT"), 36, BUBBLE)
    images(tut.POP, key(tp, "POP"), 7, CHOICE)
    images(tut.CSR, key(tp, "CSR"), 1)
  end
  for _, id in ipairs(sortedKeys(scenes)) do
    if not ({ LDR = 1, GLB = 1, CSR = 1, CPN = 1, DIA = 1, MNU = 1, POP = 1, MNG = 1, CKG = 1, PFX = 1, TUT = 1 })[id] then
      r:add(key(SP, id), "is not a scene of the interface")
    end
  end
end

---------------------------------------------------------------- location maps
local RESULT = { messages = "array" }
local MNG_GAME = { id = "string", info = "boolean", lock = "table", lockInfo = "boolean", firstRun = "boolean",
  cfg = "table", result = "table" }
local HOG_FIELDS = { resultItem = "string", resultMsg = "array", defCpnDims = "table", hasOwnCpnBg = "string",
  images = "table" }
local ACTOR_FIELDS = {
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
for _, fields in pairs(ACTOR_FIELDS) do fields.pScripts = "array" end

-- The actor kind of a key: "COL2" -> "COL", "ZOM1" -> "ZOM"; nil when the
-- key names no actor.
function M.actorKind(k)
  if ACTOR_FIELDS[k] and not ({ COL = 1, CAT = 1, ZOM = 1 })[k] then return k end
  local base, n = tostring(k):match("^(%u%u%u)([1-5])$")
  if n and ({ COL = 1, CAT = 1, ZOM = 1 })[base] then return base end
  return nil
end

-- Hotspot field grammar: returns the message type and the target, or nil.
function M.parseField(id)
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
  local t, target = M.parseField(id)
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

-- Recipe and cut-scene ids a message names: the diary raises on an unknown
-- recipe, ingredient or cut-scene. Pop-up routes are followed too.
local RECIPE_ACTIONS = set("update_REC found_REC recipe_cooked recipe_renew")
local function checkStoryIds(r, p, m, ctx)
  if RECIPE_ACTIONS[m.action] then
    local known = false
    for _, rid in ipairs(RECIPES) do if rid == m.id then known = true end end
    if not known then r:add(key(p, "id"), "%s is not a recipe", q(m.id))
    else
      for j, item in ipairs(type(m.items) == "table" and m.items or {}) do
        -- The recipe's page backgrounds share the prefix; they are no ingredients.
        if not ctx.res.images["DIA_REC__" .. m.id .. "_" .. tostring(item)] or tostring(item):find("^Bg_") then
          r:add(key(key(p, "items"), j), "%s is not an ingredient of %s", q(item), m.id)
        end
      end
    end
  end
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

local function checkResult(r, path, messages, receiver, ctx)
  if messages == nil then return end
  if not isArray(messages) then r:add(path, "must be a list of result actions"); return end
  for i, m in ipairs(messages) do
    local p = key(path, i)
    if type(m) ~= "table" or type(m.action) ~= "string" then r:add(p, "must be a record with an action")
    elseif not M.RECEIVERS[receiver][m.action] then
      r:add(key(p, "action"), "%s is not a result action of %s", q(m.action), ctx.kindName[receiver])
    else
      if not ctx.res.messages[m.action] then r:add(key(p, "action"), "%s is not a message type", q(m.action)) end
      if m.info ~= nil and not ctx.texts[m.info] then r:add(key(p, "info"), "text %s is missing", q(m.info)) end
      if m.action == "CPN_put_item_in_INV" and m.id and not ctx.res.images[m.id] then
        r:add(key(p, "id"), "inventory item %s has no picture", q(m.id))
      end
      if m.action == "activate_HST" and type(m.id) == "string" and not M.parseField(m.id) then
        r:add(key(p, "id"), "%s is not a hotspot field", q(m.id))
      end
      checkStoryIds(r, p, m, ctx)
      if m.cscRoute ~= nil then checkResult(r, key(p, "cscRoute"), m.cscRoute, "CSC", ctx) end
      if m.action == "show_CSC" and m.route ~= nil then checkResult(r, key(p, "route"), m.route, "CSC", ctx) end
    end
  end
end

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
      if ing.tool and (not TOOLS[ing.tool] or ing.tool == "kettle") then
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
  local known = false
  for _, rid in ipairs(RECIPES) do if rid == ckg.recipeID then known = true end end
  if not known then r:add(key(path, "recipeID"), "%s is not a recipe", q(ckg.recipeID)) end
end

-- Every foreground item and particle script a piece shows or hides, by a
-- result action or by its own code, must be one of its scene's.
local FGD_ACTIONS = set("FGD_show_item FGD_hide_item FGD_show_anim FGD_hide_anim")
local PFX_ACTIONS = set("PFX_show PFX_hide")
local function checkSceneEffects(r, path, scene, full, facts)
  local actors = scene.actors or {}
  local fgd = ids(type(actors.FGD) == "table" and actors.FGD.images)
  local pfx = ids(type(actors.PFX) == "table" and actors.PFX.scripts)
  local function need(p, kind, id)
    if kind == "fgd" and not fgd[id] then r:add(p, "foreground item %s is not in scene %s", q(id), full) end
    if kind == "pfx" and not pfx[id] then r:add(p, "particle script %s is not in scene %s", q(id), full) end
  end
  local function walk(p, messages)
    if type(messages) ~= "table" then return end
    for i, m in ipairs(messages) do
      if type(m) == "table" then
        local mp = key(p, i)
        if FGD_ACTIONS[m.action] and type(m.id) == "string" then need(key(mp, "id"), "fgd", m.id) end
        if PFX_ACTIONS[m.action] and type(m.id) == "string" then need(key(mp, "id"), "pfx", m.id) end
        walk(key(mp, "route"), m.route)
        walk(key(mp, "cscRoute"), m.cscRoute)
      end
    end
  end
  local function byCode(p, f)
    for _, id in ipairs(f and f.fgd or {}) do need(p, "fgd", id) end
    for _, id in ipairs(f and f.pfx or {}) do need(p, "pfx", id) end
  end
  local AP = key(path, "actors")
  for _, a in ipairs(sortedKeys(actors)) do
    local rec, kind, p = actors[a], M.actorKind(a), key(AP, a)
    if type(rec) == "table" then
      if kind == "HON" or kind == "HOS" or kind == "HOF" or kind == "HOT" then walk(key(p, "resultMsg"), rec.resultMsg)
      elseif kind == "MNG" then
        for i, g in ipairs(type(rec.games) == "table" and rec.games or {}) do
          if type(g) == "table" then
            local gp = key(key(p, "games"), i)
            walk(key(key(gp, "result"), "messages"), type(g.result) == "table" and g.result.messages)
            for j, id in ipairs(type(g.lock) == "table" and type(g.lock.fgdHide) == "table" and g.lock.fgdHide or {}) do
              need(key(key(key(gp, "lock"), "fgdHide"), j), "fgd", id)
            end
            byCode(key(gp, "id"), facts.games and facts.games[full .. ":" .. tostring(g.id)])
          end
        end
      elseif type(rec.result) == "table" then
        walk(key(key(p, "result"), "messages"), rec.result.messages)
        if kind == "ZOM" then byCode(key(p, "id"), facts.zooms and facts.zooms[rec.id]) end
      end
    end
  end
  byCode(path, facts.scenes and facts.scenes[full])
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

local function checkLocation(r, map, ctx)
  local P = "KVFMap_" .. tostring(ctx.locationID)
  if not checkFields(r, P, map, { type = "string", locationID = "string", name = "string", scenes = "table",
    __index = "table" }, { "type", "locationID", "name", "scenes" }) then return end
  if map.type ~= "LOC" then r:add(key(P, "type"), 'must be "LOC"') end
  if map.locationID ~= ctx.locationID then r:add(key(P, "locationID"), "must be %s", q(ctx.locationID)) end
  local SP = key(P, "scenes")
  for _, sid in ipairs(sortedKeys(map.scenes or {})) do
    local scene = map.scenes[sid]
    local sp = key(SP, sid)
    if checkFields(r, sp, scene, { id = "string", name = "string", actors = "table", msgTypes = "array" },
      { "id", "name", "actors" }) then
      if scene.id ~= sid then r:add(key(sp, "id"), "must be %s", q(sid)) end
      local full = ctx.locationID .. "_" .. sid
      local AP = key(sp, "actors")
      for _, a in ipairs(sortedKeys(scene.actors or {})) do
        local kind, rec, p = M.actorKind(a), scene.actors[a], key(AP, a)
        local layout = full .. "_" .. a
        if not kind then r:add(p, "is not an actor kind")
        elseif checkFields(r, p, rec, ACTOR_FIELDS[kind]) then
          local imgFields = kind == "FGD" and FGD_IMAGE or kind == "ZOM" and ZOM_IMAGE or IMAGE
          if rec.images then checkImages(r, key(p, "images"), rec.images, imgFields) end
          if kind == "BGD" then checkAudio(r, key(p, "music"), rec.music or {}) end
          if kind == "MNG" then checkAudio(r, key(p, "sounds"), rec.sounds or {}) end
          if kind == "HST" then
            for i, img in ipairs(rec.images or {}) do
              local fid = type(img) == "table" and img.id
              if fid and not M.parseField(fid) then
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
          if kind == "ZOM" then
            if rec.id == "exotic_fruit" then
              r:add(key(p, "id"), 'zoom id "exotic_fruit" is refused by the factory; the exotic-fruit close-up is "blue stone"')
            elseif rec.id and not ZOOM_IDS[rec.id] then
              r:add(key(p, "id"), "%s is not a close-up the factory knows", q(rec.id))
            end
            if rec.info and not ctx.texts[layout .. "__info"] then r:add(key(p, "info"), "text %s is missing", q(layout .. "__info")) end
            checkResult(r, key(key(p, "result"), "messages"), rec.result and rec.result.messages, "ZOM", ctx)
          elseif kind == "COL" then
            checkCollector(r, p, rec)
            if rec.info and not ctx.texts[layout .. "__info"] then r:add(key(p, "info"), "text %s is missing", q(layout .. "__info")) end
            for _, slot in ipairs(sortedKeys(type(rec.invItems) == "table" and rec.invItems or {})) do
              local item = rec.invItems[slot]
              if not ctx.res.images[item] then r:add(key(key(p, "invItems"), slot), "inventory item %s has no picture", q(item)) end
            end
            checkResult(r, key(key(p, "result"), "messages"), rec.result and rec.result.messages, "COL", ctx)
          elseif kind == "CAT" then
            checkResult(r, key(key(p, "result"), "messages"), rec.result and rec.result.messages, "CAT", ctx)
          elseif kind == "CKG" then
            checkCooking(r, p, rec, ctx.res)
            checkResult(r, key(key(p, "result"), "messages"), rec.result and rec.result.messages, "CKG", ctx)
          elseif kind == "MNG" then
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
          elseif kind == "HON" or kind == "HOS" or kind == "HOF" or kind == "HOT" then
            checkHOG(r, p, kind, rec)
            checkResult(r, key(p, "resultMsg"), rec.resultMsg, "HOG", ctx)
            if rec.resultItem and not ctx.res.images[rec.resultItem] then
              r:add(key(p, "resultItem"), "image %s is not in the resources map", q(rec.resultItem))
            end
          end
        end
      end
      if ctx.facts then checkSceneEffects(r, sp, scene, full, ctx.facts) end
      -- A petrified background plays its second track and ambient.
      -- Every background plays its first track and ambient, a petrified
      -- one its second: a missing one is indexed as nil.
      local bgd = scene.actors and scene.actors.BGD
      local tracks, ambients = 0, 0
      for _, m in ipairs(type(bgd) == "table" and type(bgd.music) == "table" and bgd.music or {}) do
        local mid = type(m) == "table" and tostring(m.id) or ""
        if mid:find("track", 1, true) then tracks = tracks + 1 end
        if mid:find("ambient", 1, true) then ambients = ambients + 1 end
      end
      if type(bgd) == "table" and (tracks < 1 or ambients < 1) then
        r:add(key(key(AP, "BGD"), "music"), "a background needs a track and an ambient, it has %d and %d",
          tracks, ambients)
      elseif ctx.petrified[full] and type(bgd) == "table" then
        if tracks < 2 or ambients < 2 then
          r:add(key(key(AP, "BGD"), "music"), "a scene that turns to stone needs 2 tracks and 2 ambients, it has %d and %d",
            tracks, ambients)
        end
      end
    end
  end
end

---------------------------------------------------------------- whole set
local function checkReferences(r, maps, res)
  for _, name in ipairs(sortedKeys(maps)) do
    local map = maps[name]
    if name ~= "KVFMap_Resources" and type(map) == "table" and type(map.scenes) == "table" then
      for _, sid in ipairs(sortedKeys(map.scenes)) do
        local scene = map.scenes[sid]
        if type(scene) == "table" and type(scene.actors) == "table" then
          local one = { type = map.type, locationID = map.locationID, scenes = { [sid] = scene } }
          -- Paths are rebuilt from the walk's record positions.
          local counters = {}
          resources.walk(one, function(group, resID, rec, _)
            local tableName = group
            if not (res[tableName] or {})[resID] then
              local what = ({ images = "image", sounds = "sound", music = "music", anims = "animation",
                pScripts = "particle configuration" })[group]
              local actor = resID:match("_([%u%d]+)__") or "?"
              counters[resID] = true
              r:add(key(key(key(key(name, "scenes"), sid), "actors"), actor), "%s %s is not in the resources map",
                what, q(resID))
            end
          end)
        end
      end
    end
  end
end

local function fileExists(path)
  local f = io.open(path, "rb")
  if f then f:close() return true end
  return false
end

local ASSET_DIRS = { images = "images/", sounds = "sounds/", music = "music/", anims = "animations/",
  pScripts = "scripts/particles/", fonts = "fonts/" }
local function checkFiles(r, res, assets)
  for _, group in ipairs({ "images", "sounds", "music", "anims", "pScripts", "fonts" }) do
    for _, id in ipairs(sortedKeys(res[group] or {})) do
      local file = res[group][id]
      if type(file) == "string" and not fileExists(assets .. "/" .. ASSET_DIRS[group] .. file) then
        r:add(key(key("KVFMap_Resources", group), id), "file %s does not exist", q("assets/" .. ASSET_DIRS[group] .. file))
      end
    end
  end
end

-- An animation record and its configuration must agree on the kind: a
-- flipbook has a sprite deck, a tween a brush deck. Configurations are read
-- as data.
local function animationKind(path)
  local chunk = loadfile(path, "t", {})
  local ok, cfg = false, nil
  if chunk then ok, cfg = pcall(chunk) end
  if not ok or type(cfg) ~= "table" then return nil end
  if type(cfg.spriteDeck) == "table" then return "flipbook" end
  if type(cfg.brushDeck) == "table" then return "tween" end
  return nil
end

local function checkAnimationKinds(r, maps, res, assets)
  for _, name in ipairs(sortedKeys(maps)) do
    local map = maps[name]
    if name ~= "KVFMap_Resources" and type(map) == "table" and type(map.scenes) == "table" then
      resources.walk(map, function(group, resID, rec)
        local file = group == "anims" and (res.anims or {})[resID]
        if type(file) ~= "string" or not fileExists(assets .. "/" .. ASSET_DIRS.anims .. file) then return end
        local wanted = resources.isFlipbook(rec) and "flipbook" or "tween"
        local found = animationKind(assets .. "/" .. ASSET_DIRS.anims .. file)
        if found ~= wanted then
          r:add(key(key(name, "animations"), resID), "the record is a %s but its configuration %s is %s", wanted,
            q("assets/" .. ASSET_DIRS.anims .. file), found and ("a " .. found) or "neither kind")
        end
      end)
    end
  end
end

-- Location scenes that hold pieces yet; in partial mode the contract's ids
-- of empty scenes wait for their content.
local function sceneHasPieces(maps, resID)
  local loc, s = resID:match("^(L0%d)_(S%d%d)_")
  if not loc then return true end
  local map = maps["KVFMap_" .. loc]
  local scene = map and map.scenes and map.scenes[s]
  return scene ~= nil and type(scene.actors) == "table" and next(scene.actors) ~= nil
end

local CONTRACT_TABLE = { images = "images", sounds = "sounds", music = "music", anims = "anims",
  pScripts = "pScripts", fonts = "fonts" }
local function checkContract(r, maps, res, contract, opts)
  for _, module in ipairs(sortedKeys(contract)) do
    for _, kind in ipairs(sortedKeys(contract[module])) do
      for _, id in ipairs(contract[module][kind]) do
        local path = "contract." .. module .. "." .. kind
        if opts.partial and not sceneHasPieces(maps, id) then
        elseif kind == "texts" then
          if not ((res.texts or {}).EN or {})[id] then r:add(path, "text %s is missing", q(id)) end
        elseif kind == "files" then
          if opts.assets and not fileExists(opts.assets .. "/" .. id) then
            r:add(path, "file %s does not exist", q("assets/" .. id))
          end
        elseif CONTRACT_TABLE[kind] then
          if not (res[CONTRACT_TABLE[kind]] or {})[id] then
            r:add(path, "%s is not in the resources map (%s)", q(id), kind)
          end
        else
          r:add(path, "is not a kind of resource")
        end
      end
    end
  end
end

local function checkPieceCounts(r, maps)
  local seen, scenes = {}, 0
  for _, loc in ipairs(LOCATIONS) do
    local map = maps["KVFMap_" .. loc]
    for _, sid in ipairs(sortedKeys(map and map.scenes or {})) do
      scenes = scenes + 1
      local actors = map.scenes[sid].actors or {}
      for a in pairs(actors) do seen[a] = (seen[a] or 0) + 1 end
      local two = M.TWO_HOG_SCENES[loc .. "_" .. sid]
      local hogs = {}
      for _, k in ipairs({ "HON", "HOS", "HOF", "HOT" }) do if actors[k] then hogs[#hogs + 1] = k end end
      if (two and table.concat(hogs, " ") ~= table.concat(two, " ") and not (two[1] == hogs[2] and two[2] == hogs[1]))
        or (not two and #hogs > 1) then
        r:add("KVFMap_" .. loc .. ".scenes." .. sid .. ".actors", "hidden-object kinds %s do not match the game's plan",
          #hogs > 0 and table.concat(hogs, ", ") or "none")
      end
    end
  end
  if scenes ~= 30 then r:add("locations", "hold %d scenes, 30 expected", scenes) end
  for _, a in ipairs(sortedKeys(M.PIECE_COUNTS)) do
    if (seen[a] or 0) ~= M.PIECE_COUNTS[a] then
      r:add("locations", "%d scenes have the actor %s, %d expected", seen[a] or 0, a, M.PIECE_COUNTS[a])
    end
  end
end

-- maps: module name -> table. opts: partial (skip the piece counts and the
-- contract's ids of scenes without pieces), assets (folder to find files
-- in), contract (the contract table), messages (the registered types),
-- facts (the code facts: foreground items and particle scripts the code
-- names by itself).
function M.check(maps, opts)
  opts = opts or {}
  local r = newReport()
  local res = maps.KVFMap_Resources
  if type(res) ~= "table" then
    r:add("KVFMap_Resources", "is missing")
    return r.list
  end
  -- A record of an unexpected shape deep down must not stop the run: the
  -- section it is in reports it and the others still run.
  local function guarded(path, fn, ...)
    local ok, err = pcall(fn, ...)
    if not ok then r:add(path, "cannot be checked further: %s", tostring(err)) end
  end
  guarded("KVFMap_Resources", checkResources, r, res, opts.messages)
  local ctx = { res = { images = res.images or {}, messages = res.messages or {} }, texts = (res.texts or {}).EN or {},
    petrified = {}, kindName = { COL = "a collector", HOG = "a hidden-object game", MNG = "a mini-game",
      ZOM = "a close-up", CAT = "a catcher", CKG = "the cooking board", CSC = "a cut-scene's route" } }
  for _, s in ipairs(M.PETRIFIED) do ctx.petrified[s] = true end
  ctx.facts = opts.facts
  local csc = type(maps.KVFMap_ZAZ) == "table" and type(maps.KVFMap_ZAZ.scenes) == "table"
    and type(maps.KVFMap_ZAZ.scenes.DIA) == "table" and type(maps.KVFMap_ZAZ.scenes.DIA.actors) == "table"
    and type(maps.KVFMap_ZAZ.scenes.DIA.actors.CSC) == "table" and maps.KVFMap_ZAZ.scenes.DIA.actors.CSC.cutscenes
  if type(csc) == "table" then
    ctx.cutscenes = {}
    for _, c in ipairs(csc) do if type(c) == "table" and c.id then ctx.cutscenes[c.id] = true end end
  end
  if type(maps.KVFMap_ZAZ) ~= "table" then r:add("KVFMap_ZAZ", "is missing")
  else guarded("KVFMap_ZAZ", checkInterface, r, maps.KVFMap_ZAZ, res) end
  for _, loc in ipairs(LOCATIONS) do
    local map = maps["KVFMap_" .. loc]
    ctx.locationID = loc
    if type(map) ~= "table" then r:add("KVFMap_" .. loc, "is missing")
    else guarded("KVFMap_" .. loc, checkLocation, r, map, ctx) end
  end
  guarded("references", checkReferences, r, maps, res)
  if opts.assets then
    guarded("files", checkFiles, r, res, opts.assets)
    guarded("animations", checkAnimationKinds, r, maps, res, opts.assets)
  end
  if opts.contract then guarded("contract", checkContract, r, maps, res, opts.contract, opts) end
  if not opts.partial then guarded("locations", checkPieceCounts, r, maps) end
  return r.list
end

-- Loads the data modules of a folder, each in an empty environment: a module
-- must set its one global, a table whose __index is itself, and nothing else.
M.MODULES = { "KVFMap_Resources", "KVFMap_ZAZ", "KVFMap_L01", "KVFMap_L02", "KVFMap_L03", "KVFMap_L04",
  "KVFMap_L05", "KVFMap_L06", "KVFMap_L07" }
function M.loadModules(dir)
  local r = newReport()
  local maps = {}
  for _, name in ipairs(M.MODULES) do
    local file = dir .. "/" .. name .. ".lua"
    local chunk, err = loadfile(file)
    if not chunk then r:add(name, "cannot be read: %s", tostring(err))
    else
      local env = {}
      setfenv(chunk, env)
      local ok, e = pcall(chunk)
      if not ok then r:add(name, "fails when run: %s", tostring(e))
      else
        for _, k in ipairs(sortedKeys(env)) do
          if k ~= name then r:add(name, "also sets the global %s", tostring(k)) end
        end
        local t = env[name]
        if type(t) ~= "table" then r:add(name, "does not set its global table")
        else
          if rawget(t, "__index") ~= t then r:add(key(name, "__index"), "must be the table itself") end
          maps[name] = t
        end
      end
    end
  end
  return maps, r.list
end

return M
