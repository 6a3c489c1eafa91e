-- The validator's interface area: the interface map's scenes (travel map and
-- user loader, global sounds, cursor, control panel, diary with its
-- cut-scenes, menu, pop-up, mini-game frame, cooking board, particle
-- textures, tutorial), each with the actors, image counts and ids the code
-- relies on.
local C = require("validate.common")

local V = {}
local sortedKeys, key, q, ids, isArray = C.sortedKeys, C.key, C.q, C.ids, C.isArray
local checkFields, checkCount, checkAudio = C.checkFields, C.checkCount, C.checkAudio

local IMG = { images = "table" }

-- The checking of one interface map: its report, scenes, path and the
-- resources map.
local Interface = {}
Interface.__index = Interface

-- A scene with the fields and actors it may have: returns the scene, its
-- actors that are sound records by name, and the actors' path; nil when the
-- scene is missing.
function Interface:scene(id, fields, actors)
  local r = self.r
  local s = self.scenes[id]
  local path = key(self.SP, id)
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
    elseif checkFields(self.r, key(ap, a), rec, actors[a]) then out[a] = rec end
  end
  return s, out, ap
end

-- An actor's image records, n of them when n is given.
function Interface:images(a, path, n, fields)
  if a and a.images then
    C.checkImages(self.r, key(path, "images"), a.images, fields)
    if n then checkCount(self.r, key(path, "images"), a.images, n, "images") end
  end
end

---------------------------------------------------------------- loaders
-- A route to a destination: a start {"start", x, y} and 119 offsets.
local function checkRoute(r, p, route)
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

-- Loaders: the travel map with its routes, the user loader.
function Interface:loaders()
  local r = self.r
  local _, ldr, lp = self:scene("LDR", nil, { LOC = { images = "table", routes = "table" }, USR = IMG })
  if not ldr then return end
  self:images(ldr.LOC, key(lp, "LOC"), 11)
  local have = ids(ldr.LOC and ldr.LOC.images)
  for _, id in ipairs({ "Bg", "L06_s", "L06", "L05_s", "L05", "L03_s", "L03", "L02_s", "L02", "Dot", "Pointer" }) do
    if ldr.LOC and not have[id] then r:add(key(key(lp, "LOC"), "images"), "lacks the image %s", q(id)) end
  end
  local routes = ldr.LOC and ldr.LOC.routes or {}
  local rp = key(key(lp, "LOC"), "routes")
  for _, dest in ipairs({ "L02", "L03", "L04", "L05", "L06", "L07" }) do checkRoute(r, key(rp, dest), routes[dest]) end
  for _, dest in ipairs(sortedKeys(routes)) do
    if not ({ L02 = 1, L03 = 1, L04 = 1, L05 = 1, L06 = 1, L07 = 1 })[dest] then
      r:add(key(rp, dest), "is not a destination")
    end
  end
  self:images(ldr.USR, key(lp, "USR"), 2)
end

---------------------------------------------------------------- sounds and cursor
function Interface:globalSounds()
  local glbSizes = { GLB = 13, CSR = 5, COL = 4, ZOM = 27, MNG = 17, HOG = 3, CKG = 12, HNT = 1 }
  local glbActors = {}
  for a in pairs(glbSizes) do glbActors[a] = { sounds = "table" } end
  local _, glb, gp = self:scene("GLB", nil, glbActors)
  for a, n in pairs(glb or {}) do
    checkAudio(self.r, key(key(gp, a), "sounds"), n.sounds or {})
    checkCount(self.r, key(key(gp, a), "sounds"), n.sounds, glbSizes[a], "sounds")
  end
end

function Interface:cursor()
  local r = self.r
  local csrScene, csr, cp = self:scene("CSR", { msgTypes = "array", states = "array" }, { STA = IMG })
  if not csrScene then return end
  local path = key(self.SP, "CSR")
  checkCount(r, key(path, "msgTypes"), csrScene.msgTypes, 10, "message types")
  for i, m in ipairs(csrScene.msgTypes or {}) do
    if not (self.res.messages or {})[m] then r:add(key(key(path, "msgTypes"), i), "%s is not a message type", q(m)) end
  end
  local want = { "default", "grab", "zoom", "goto_U", "goto_D", "goto_L", "goto_R", "make", "hidden" }
  if table.concat(csrScene.states or {}, " ") ~= table.concat(want, " ") then
    r:add(key(path, "states"), "must be %s in that order", table.concat(want, ", "))
  end
  self:images(csr.STA, key(cp, "STA"), 9)
end

---------------------------------------------------------------- control panel
function Interface:controlPanel()
  local r = self.r
  local _, cpn, pp = self:scene("CPN", nil, {
    BGD = { images = "table", pScripts = "array" }, INV = { images = "table", onStart = "table" },
    HON = IMG, HOS = IMG, HOF = IMG, HOT = IMG, BTN = IMG,
    IFO = { images = "table", textColor = "color", textHlColor = "color" },
    SCR = { images = "table", anims = "array" }, HNT = IMG })
  if not cpn then return end
  self:images(cpn.BGD, key(pp, "BGD"), 3)
  self:images(cpn.INV, key(pp, "INV"), 70)
  for _, a in ipairs({ "HON", "HOS", "HOF", "HOT" }) do self:images(cpn[a], key(pp, a), 1) end
  self:images(cpn.BTN, key(pp, "BTN"), 9)
  self:images(cpn.IFO, key(pp, "IFO"), 1)
  self:images(cpn.SCR, key(pp, "SCR"), 3)
  self:images(cpn.HNT, key(pp, "HNT"), 1)
  -- Each location's start inventory: items with a picture.
  local inv = cpn.INV and ids(cpn.INV.images) or {}
  local onStart = cpn.INV and cpn.INV.onStart or {}
  local op = key(key(pp, "INV"), "onStart")
  for _, loc in ipairs(C.LOCATIONS) do
    if not isArray(onStart[loc]) then r:add(key(op, loc), "must be a list of items")
    else
      for i, item in ipairs(onStart[loc]) do
        if not inv[item] then r:add(key(key(op, loc), i), "%s has no inventory picture", q(item)) end
      end
    end
  end
end

---------------------------------------------------------------- diary
local CUTSCENE_ORDER = { "intro", "GayasLetter", "preparation", "ElixirBottle", "elixir", "pirates", "support",
  "CaptainsLetter", "prisoner", "Shaman", "NavigationCode", "tribe", "TavernCipher", "dragon", "hesitate",
  "mission", "Gaya", "fish", "FishLetter", "final" }

-- A cards page: three phases, each a card with its picture and nature.
local function checkCards(r, p, cs, have)
  checkFields(r, p, cs, { id = "string", type = "string", startDelay = "number", phases = "array" }, { "phases" })
  checkCount(r, key(p, "phases"), cs.phases, 3, "phases")
  for j, ph in ipairs(cs.phases or {}) do
    local php = key(key(p, "phases"), j)
    checkFields(r, php, ph, { card = "number", cardID = "string", nature = "string" }, { "card", "cardID", "nature" })
    if type(ph) == "table" then
      if ph.cardID and not have["card_" .. ph.cardID] then
        r:add(key(php, "cardID"), "has no picture %s", q("card_" .. ph.cardID))
      end
      if ph.nature and not ({ good = 1, evil = 1, neutral = 1 })[ph.nature] then
        r:add(key(php, "nature"), "must be good, evil or neutral")
      end
    end
  end
end

-- An info or character page: its background, and a character's three parts.
local function checkPortrait(r, p, cs, have)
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
end

-- What the page plays and shows: label, still, tracks, subtitles.
local function checkPageMedia(r, p, cs, have, music, texts)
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

-- One cut-scene page, i-th of the diary; counts its kind.
function Interface:cutscene(p, i, cs, csc, kinds)
  local r = self.r
  if type(cs) ~= "table" then r:add(p, "must be a record"); return end
  local have = ids(csc.images)
  if cs.id ~= CUTSCENE_ORDER[i] then r:add(key(p, "id"), "is %s; %s expected here", q(cs.id), q(CUTSCENE_ORDER[i])) end
  if kinds[cs.type] == nil then r:add(key(p, "type"), "%s is not a cut-scene kind", q(cs.type))
  else kinds[cs.type] = kinds[cs.type] + 1 end
  if cs.type == "cards" then checkCards(r, p, cs, have)
  elseif cs.type == "info" or cs.type == "character" then checkPortrait(r, p, cs, have)
  elseif cs.type == "final" then checkFields(r, p, cs, { id = "string", type = "string" }) end
  checkPageMedia(r, p, cs, have, ids(csc.music), (self.res.texts or {}).EN or {})
end

-- The cut-scenes actor: 20 pages in the story's order, of four kinds.
function Interface:cutscenes(csc, cpath)
  local r = self.r
  self:images(csc, cpath, 106)
  checkAudio(r, key(cpath, "music"), csc.music or {})
  checkAudio(r, key(cpath, "sounds"), csc.sounds or {})
  checkCount(r, key(cpath, "sounds"), csc.sounds, 2, "sounds")
  local kinds = { cards = 0, info = 0, character = 0, final = 0 }
  local lp2 = key(cpath, "cutscenes")
  for i, cs in ipairs(csc.cutscenes or {}) do self:cutscene(key(lp2, i), i, cs, csc, kinds) end
  checkCount(r, lp2, csc.cutscenes, 20, "cut-scenes")
  for kind, n in pairs({ cards = 8, info = 6, character = 5, final = 1 }) do
    if kinds[kind] ~= n then r:add(lp2, "holds %d %s cut-scenes, %d expected", kinds[kind], kind, n) end
  end
end

-- Diary: recipes and cut-scenes.
function Interface:diary()
  local _, dia, dp = self:scene("DIA", nil, { POP = IMG, REC = { images = "table", recipes = "array" },
    CSC = { images = "table", music = "table", sounds = "table", cutscenes = "array", pScripts = "array" } })
  if not dia then return end
  self:images(dia.POP, key(dp, "POP"), 2)
  self:images(dia.REC, key(dp, "REC"), 57)
  if dia.REC and table.concat(dia.REC.recipes or {}, " ") ~= table.concat(C.RECIPES, " ") then
    self.r:add(key(key(dp, "REC"), "recipes"), "must be %s in that order", table.concat(C.RECIPES, ", "))
  end
  if dia.CSC then self:cutscenes(dia.CSC, key(dp, "CSC")) end
end

---------------------------------------------------------------- menu and pop-up
local MENU_INFO = { x = "number", y = "number", w = "number", h = "number", fs = "number", cr = "number",
  cg = "number", cb = "number", r = "number" }

function Interface:menu()
  local r = self.r
  local _, mnu, mp = self:scene("MNU", nil, { BGD = { images = "table", music = "table" }, FGD = IMG,
    PFX = { scripts = "array" }, BTN = IMG, USR = { images = "table", infos = "table" } })
  if not mnu then return end
  self:images(mnu.BGD, key(mp, "BGD"), 3)
  checkAudio(r, key(key(mp, "BGD"), "music"), mnu.BGD and mnu.BGD.music or {})
  self:images(mnu.FGD, key(mp, "FGD"), nil, C.FGD_IMAGE)
  self:images(mnu.BTN, key(mp, "BTN"))
  self:images(mnu.USR, key(mp, "USR"))
  for _, name in ipairs({ "welcome", "name", "change", "browserHeader", "userInputHeader", "userInputBox",
    "userDeletionHeader", "user1", "user2", "user3" }) do
    local infos = mnu.USR and mnu.USR.infos or {}
    local p = key(key(key(mp, "USR"), "infos"), name)
    if infos[name] == nil then r:add(p, "is missing")
    else checkFields(r, p, infos[name], MENU_INFO, { "x", "y", "w", "h", "fs", "cr", "cg", "cb", "r" }) end
  end
  for i, s in ipairs(mnu.PFX and mnu.PFX.scripts or {}) do
    checkFields(r, key(key(key(mp, "PFX"), "scripts"), i), s, { id = "string", autostart = "boolean" }, { "id" })
  end
end

function Interface:popUp()
  local r = self.r
  local pop, popA, pap = self:scene("POP", { fontID = "string", fontSize = "number", bgLoc = "point",
    btnLoc = "point", resultLoc = "point", textLoc = "point", textColor = "color", textHlColor = "color",
    textDim = function(v) if type(v) ~= "table" or type(v.w) ~= "number" or type(v.h) ~= "number" then
      return "must be {w, h}" end end }, { BGD = IMG, BTN = IMG, COL = IMG })
  if not pop then return end
  for _, f in ipairs({ "fontSize", "bgLoc", "btnLoc", "resultLoc", "textLoc", "textDim", "textColor", "textHlColor" }) do
    if pop[f] == nil then r:add(key(key(self.SP, "POP"), f), "is missing") end
  end
  self:images(popA.BGD, key(pap, "BGD"), 2)
  self:images(popA.BTN, key(pap, "BTN"), 3)
  self:images(popA.COL, key(pap, "COL"), 2)
  local col = ids(popA.COL and popA.COL.images)
  if popA.COL and not (col.slot and col.centre) then r:add(key(pap, "COL"), 'needs the images "slot" and "centre"') end
end

---------------------------------------------------------------- boards and tutorial
function Interface:cookingBoard()
  local _, ckg, kp = self:scene("CKG", nil, { ZAZ = IMG, TLS = IMG, ING = IMG,
    ANI = { images = "table", anims = "array", pScripts = "array" } })
  if not ckg then return end
  self:images(ckg.ZAZ, key(kp, "ZAZ"), 18)
  self:images(ckg.TLS, key(kp, "TLS"), 14)
  self:images(ckg.ING, key(kp, "ING"), 81)
  self:images(ckg.ANI, key(kp, "ANI"), 8)
  local tls = ids(ckg.TLS and ckg.TLS.images)
  for _, t in ipairs(sortedKeys(C.TOOLS)) do
    if ckg.TLS and not (tls[t] and tls[t .. "_hl"]) then
      self.r:add(key(kp, "TLS"), "lacks the tool %s or its highlight", q(t))
    end
  end
end

-- The mini-game frame, the cooking board, the particle textures and the
-- tutorial: 36 bubbles, each with its text box.
function Interface:boards()
  local _, mng, np = self:scene("MNG", nil, { ZAZ = IMG })
  if mng then self:images(mng.ZAZ, key(np, "ZAZ"), 11) end
  self:cookingBoard()
  local _, pfx, fp = self:scene("PFX", nil, { PTX = IMG })
  if pfx then self:images(pfx.PTX, key(fp, "PTX"), 15) end
  local _, tut, tp = self:scene("TUT", nil, { TUT = IMG, POP = IMG, CSR = IMG })
  if tut then
    self:images(tut.TUT, key(tp, "TUT"), 36, C.BUBBLE)
    self:images(tut.POP, key(tp, "POP"), 7, C.CHOICE)
    self:images(tut.CSR, key(tp, "CSR"), 1)
  end
end

local SCENES = { LDR = 1, GLB = 1, CSR = 1, CPN = 1, DIA = 1, MNU = 1, POP = 1, MNG = 1, CKG = 1, PFX = 1, TUT = 1 }

function V.checkInterface(r, zaz, res)
  local P = "KVFMap_ZAZ"
  if not checkFields(r, P, zaz, { type = "string", locationID = "string", name = "string", scenes = "table",
    __index = "table" }, { "type", "locationID", "name", "scenes" }) then return end
  if zaz.type ~= "ZAZ" then r:add(key(P, "type"), 'must be "ZAZ"') end
  if zaz.locationID ~= "ZAZ" then r:add(key(P, "locationID"), 'must be "ZAZ"') end
  local self = setmetatable({ r = r, scenes = zaz.scenes or {}, SP = key(P, "scenes"), res = res }, Interface)
  self:loaders()
  self:globalSounds()
  self:cursor()
  self:controlPanel()
  self:diary()
  self:menu()
  self:popUp()
  self:boards()
  for _, id in ipairs(sortedKeys(self.scenes)) do
    if not SCENES[id] then r:add(key(self.SP, id), "is not a scene of the interface") end
  end
end

return V
