-- The location language: a scene is built piece by piece (hotspot, collector,
-- catcher, close-up, mini-game, hidden-object game, cooking board), each
-- piece bringing the image records its code reads, its hotspot field and
-- its texts. Result actions are written with the message helpers below; a
-- message's text is given inline and stored under the piece's own text id.
--
-- Places are deterministic: an item without a given place gets one from a
-- hash of its name, inside the area where it belongs.
local dsl = require("dsl")
local recipes = require("recipes")

local P = {}
local img, round = dsl.img, dsl.round

---------------------------------------------------------------- places
local function hash(s)
  local h = 5381
  for i = 1, #s do h = (h * 33 + s:byte(i)) % 2147483629 end
  return h
end

-- A point in a rectangle (x0, y0, x1, y1) chosen by a name. Two primes
-- spread names that differ only in their last letter ("part1", "part2")
-- over the whole rectangle; every product stays exact in a double.
local function spot(name, x0, y0, x1, y1)
  local v = hash(name)
  local w, h = x1 - x0, y1 - y0
  return x0 + (v * 7919) % w, y0 + (v * 104729 + 12345) % h
end
P.spot = spot

-- Scene area above the panel; the play area of a close-up or mini-game.
local SCENE = { 90, 110, 934, 600 }
local BOARD = { 232, 120, 792, 520 }
local function inScene(name) return spot(name, SCENE[1], SCENE[2], SCENE[3], SCENE[4]) end
local function onBoard(name) return spot(name, BOARD[1], BOARD[2], BOARD[3], BOARD[4]) end

---------------------------------------------------------------- messages
-- Each helper returns one result action. A `text` becomes the message's
-- `info` (a text id of the piece that sends it).
local function m(action, fields)
  local rec = { action = action }
  for k, v in pairs(fields or {}) do rec[k] = v end
  return rec
end

function P.give(item, text, route) return m("CPN_put_item_in_INV", { id = "CPN_INV__" .. item, _text = text, route = route }) end
-- A pop-up card; opts: route (actions after the card), csc and cscRoute (a
-- cut-scene played after the card and the actions after the book closes).
function P.popup(text, opts)
  opts = opts or {}
  return m("show_PopUp_with_result", { _text = text, route = opts.route,
    cutscene = opts.csc and true or nil, csID = opts.csc, cscRoute = opts.cscRoute })
end
function P.found(recipe, items, text, opts)
  opts = opts or {}
  return m("found_REC", { id = recipe, items = items, _text = text, route = opts.route,
    cutscene = opts.csc and true or nil, csID = opts.csc })
end
function P.rec(recipe, items, text, opts)
  opts = opts or {}
  return m("update_REC", { id = recipe, items = items, _text = text, route = opts.route,
    cutscene = opts.csc and true or nil, csID = opts.csc })
end
function P.on(field) return m("activate_HST", { id = field }) end
function P.off(field) return m("deactivate_HST", { id = field }) end
function P.onAt(sceneID, field) return m("activate_scene_HST", { sceneID = sceneID, id = field }) end
function P.catAt(sceneID, key) return m("activate_scene_CAT", { sceneID = sceneID, id = key }) end
function P.show(id, time) return m("FGD_show_item", { id = id, time = time or 0.5 }) end
function P.hide(id, time, remove) return m("FGD_hide_item", { id = id, time = time or 0.5, remove = remove or nil }) end
function P.showAnim(id) return m("FGD_show_anim", { id = id, autostart = true }) end
function P.pfxShow(id) return m("PFX_show", { id = id }) end
function P.csc(id, route) return m("show_CSC", { id = id, route = route }) end
function P.dia(id) return m("update_DIA", { id = id }) end
function P.cooked(recipe) return m("recipe_cooked", { id = recipe }) end
function P.renew(recipe) return m("recipe_renew", { id = recipe }) end
function P.map() return m("show_map_LDR") end
function P.petrify() return m("petrificate") end
function P.resurrect() return m("resurrect") end

---------------------------------------------------------------- piece images
-- What each close-up's code reads besides its Background and result:
-- {name, w, h, animation kind or nil}.
local ZOOM_ITEMS = {
  ladder_dragon = { { "dragon", 220, 200 }, { "dragon_shadow", 230, 80 }, { "ladder", 120, 300 } },
  ladder_bridge = { { "spot", 300, 120 }, { "ladder", 320, 110 } },
  tap = { { "tap", 160, 120 }, { "turncock1", 80, 80 }, { "turncock2", 80, 80 }, { "hst_lid", 140, 90 },
    { "hst_bucket", 150, 160 }, { "overlay", 400, 300 }, { "anim_water", 90, 260, "flipbook" },
    { "anim_waterMirror", 200, 120, "tween" }, { "anim_lid", 160, 110, "tween" } },
  boiling_water = { { "anim_pail", 260, 260, "tween" }, { "anim_water", 300, 160, "flipbook" },
    { "anim_fire", 300, 160, "flipbook" } },
  mirror_letter = { { "anim_letter", 220, 280, "tween" }, { "Gaya", 260, 340 } },
  herbarium = { { "anim_hammer", 260, 260, "tween" }, { "phaseA", 400, 320 }, { "phaseB", 200, 260 } },
  cut_ivy = { { "0", 420, 380 }, { "1", 420, 380 }, { "2", 420, 380 }, { "3", 420, 380 }, { "4", 420, 380 },
    { "5", 420, 380 }, { "6", 420, 380 }, { "7", 420, 380 } },
  casket = { { "phaseC", 420, 300 }, { "phaseB", 420, 300 }, { "phaseA", 420, 300 }, { "hitArea", 420, 300 },
    { "boxHST", 200, 150 } },
  hold_opening = { { "key", 120, 120 }, { "shadow1", 160, 160 }, { "shadow2", 160, 160 }, { "shadow3", 160, 160 },
    { "shadow4", 160, 160 } },
  harlequin = { { "matches", 120, 60 }, { "apL", 20, 20 }, { "apR", 20, 20 }, { "handL", 90, 140 },
    { "handR", 90, 140 }, { "body", 200, 280 }, { "cover", 288, 286 } },
  dark_place = { { "shadow", 560, 420 } },
  tweezers = { { "tweezers", 160, 60 }, { "shadow", 170, 40 } },
  dragon_in_the_cage = { { "dragon", 260, 240 }, { "anim_dragon", 260, 240, "flipbook" } },
  shaman_release = { { "phase_1", 420, 380 }, { "phase_2", 420, 380 }, { "phase_3", 420, 380 }, { "phase_4", 420, 380 },
    { "phase_5", 420, 380 }, { "phase_6", 420, 380 }, { "phase_7", 420, 380 }, { "phase_8", 420, 380 } },
  lay_the_table = { { "tureen", 200, 140 }, { "forkL", 60, 180 }, { "forkR", 60, 180 } },
  fishing_letter = { { "letter", 120, 90 }, { "rod", 160, 300 }, { "twine", 20, 220 },
    { "anim_rod", 200, 300, "flipbook" }, { "anim_water", 400, 120, "tween" } },
  guard_tower = { { "box", 200, 160 }, { "anim_coins", 300, 300, "flipbook" } },
  unblocker = { { "window", 300, 260 }, { "hoseA", 260, 120 }, { "hoseB", 260, 120 }, { "faucet", 100, 100 },
    { "can", 180, 160 }, { "water", 120, 220 } },
  chimney_smoke = { { "lock", 100, 120 }, { "key_1", 80, 60 }, { "key_2", 80, 60 }, { "key_3", 80, 60 },
    { "keyHST", 100, 80 }, { "lever", 40, 200 }, { "handle", 80, 60 }, { "flap", 260, 160 } },
  chimney_water = { { "anim_water", 300, 300, "flipbook" }, { "water_mirror", 260, 120 } },
  matches = { { "match_1", 20, 110 }, { "match_2_x", 20, 110 }, { "match_3", 20, 110 }, { "match_4", 20, 110 },
    { "match_5_x", 20, 110 }, { "match_6", 20, 110 }, { "match_7", 20, 110 }, { "match_8_x", 20, 110 },
    { "match_9", 20, 110 }, { "symbols", 300, 200 }, { "symbols_hl", 300, 200 } },
  smelting_key = { { "candle", 80, 200 }, { "match", 100, 20 }, { "key", 90, 40 },
    { "anim_tweezers", 220, 120, "tween" } },
  bandera = { { "knob", 60, 60 }, { "anim_flag", 300, 260, "flipbook" }, { "anim_winch", 160, 160, "flipbook" } },
  dragon_release = { { "medallionA", 90, 90 }, { "medallionB", 90, 90 }, { "dragon", 300, 260 }, { "glow", 340, 300 },
    { "anim_dragon", 300, 260, "tween" } },
  compass = { { "compass", 300, 300 }, { "needle", 30, 220 } },
  totem = { { "sockets", 200, 80 }, { "eyeL", 60, 60 }, { "eyeR", 60, 60 }, { "crock", 180, 160 }, { "token", 70, 70 } },
  ["blue stone"] = { { "a1_HST", 120, 120 }, { "a2_HST", 120, 120 }, { "a3_HST", 120, 120 }, { "ok_HST", 120, 120 },
    { "target", 90, 90 }, { "anim1", 200, 200, "tween" }, { "anim2", 200, 200, "tween" },
    { "anim3", 200, 200, "tween" }, { "anim4", 200, 200, "tween" } },
  entrance = { { "kettle", 160, 140 }, { "circle", 360, 360 }, { "anim_final", 400, 360, "flipbook" } },
  fishing = { { "rodHST", 160, 300 }, { "twineHST", 40, 200 }, { "rod", 160, 300 }, { "twine", 20, 220 },
    { "hook", 30, 40 }, { "ripples", 120, 60 }, { "anim_water", 500, 160, "tween" } },
  music_box = { { "aquaHST", 160, 120 }, { "coinHST", 80, 60 }, { "letterHST", 140, 70 }, { "slotGlow", 90, 40 },
    { "mosaic", 220, 180 }, { "anim_box", 300, 240, "tween" }, { "anim_letter", 162, 68, "tween" },
    { "anim_coin", 60, 60, "tween" } },
  fighting_ivy = { { "ivy", 420, 380 }, { "anim_ivy", 420, 380, "tween" } },
  walnut_peeling = { { "0", 200, 200 }, { "1", 200, 200 }, { "2", 200, 200 }, { "3", 200, 200 }, { "4", 200, 200 },
    { "5", 200, 200 }, { "shadow", 220, 60 }, { "spot", 200, 200 }, { "anim_hammer", 260, 240, "tween" } },
  elixir = { { "spot", 240, 240 } },
}
-- Particle configurations a close-up's code creates under its own prefix.
local ZOOM_PFX = {
  ladder_dragon = { "magic_smoke", "magic_fire", "magic_dragons" },
  boiling_water = { "water" },
  unblocker = { "bubbles" },
  chimney_smoke = { "smokeA", "smokeB", "smokeC" },
  chimney_water = { "water" },
  matches = { "ring" },
  smelting_key = { "match", "candle_fire" },
  dragon_release = { "mist" },
  totem = { "head_smoke" },
  entrance = { "kettle", "circle" },
  fighting_ivy = { "magic_smoke", "magic_fire", "magic_bugs" },
  walnut_peeling = { "exploder" },
}
P.ZOOM_ITEMS = ZOOM_ITEMS

-- Mini-game boards: image records by the game's id patterns.
local function boardImg(id, w, h, x, y, label)
  if not x then x, y = onBoard(id) end
  return img(id, x, y, w, h, { role = "picture", label = label or id })
end

local GAME = {}
function GAME.mensa(o)
  local out = {}
  local n = o.pieces or 5
  local slots = dsl.arc(n, 600, 320, 130, 0, 360 * (n - 1) / n)
  for i = 1, n do
    out[#out + 1] = boardImg("mPuzzle_" .. i, 90, 90, 290 + ((i - 1) % 2) * 110, 160 + math.floor((i - 1) / 2) * 110)
    out[#out + 1] = boardImg("slot_" .. i, 96, 96, slots[i][1], slots[i][2])
    out[#out + 1] = boardImg("light_" .. i, 120, 120, slots[i][1], slots[i][2])
  end
  out[#out + 1] = boardImg("final", 360, 360, 600, 320)
  return out
end
function GAME.puzzleGlue(o)
  local out = {}
  local n = o.pieces or 6
  local spots = dsl.grid(n, 3, 520, 200, 110, 120)
  for i = 1, n do
    out[#out + 1] = boardImg("gPuzzle_" .. i, 110, 120, spots[i][1], spots[i][2])
    out[#out + 1] = boardImg("gGlue_" .. i, 60, 60, spots[i][1], spots[i][2])
  end
  out[#out + 1] = boardImg("gGlue", 80, 90, 300, 470)
  out[#out + 1] = boardImg("gGlue_hl", 90, 100, 300, 470)
  out[#out + 1] = boardImg("gFinal", 340, 260, 630, 260)
  return out
end
function GAME.concentric(o)
  local out = {}
  local n = o.rings or 4
  for i = 1, n do
    local d = 420 - (i - 1) * 90
    out[#out + 1] = boardImg("puzzle_" .. i, d, d, 512, 320)
    out[#out + 1] = boardImg("puzzle_" .. i .. "__ok", d, d, 512, 320)
  end
  out[#out + 1] = boardImg("puzzle_c", 90, 90, 512, 320)
  return out
end
function GAME.mensaRot()
  local out = { boardImg("knobBase", 380, 380, 512, 320), boardImg("knob", 360, 360, 512, 320) }
  local pts = dsl.arc(8, 512, 320, 140, 0, 315)
  for i = 1, 8 do out[#out + 1] = boardImg("symbol_" .. i, 60, 60, pts[i][1], pts[i][2]) end
  local sw = dsl.arc(4, 512, 320, 80, 45, 315)
  for d = 1, 4 do
    for _, st in ipairs({ "mOut", "mOver", "mClick" }) do
      out[#out + 1] = img("switch_" .. d .. "__" .. st, sw[d][1], sw[d][2], 40, 40,
        { role = "button", label = "switch " .. d .. " (" .. st .. ")" })
    end
  end
  return out
end
function GAME.steps(o)
  -- The web's threads lie over its segments: drawn as a frame, they let them show.
  local out = { img("net", 512, 320, 440, 440, { role = "frame", label = "net" }), boardImg("exit", 70, 70, 512, 320),
    boardImg("spider", 80, 80, 512, 130) }
  for r = 1, 4 do
    out[#out + 1] = boardImg("segment_" .. r, 40 + r * 10, 40, 512, 320 - 40 * r)
    out[#out + 1] = boardImg("segment_" .. r .. "__hl", 40 + r * 10, 40, 512, 320 - 40 * r)
  end
  -- A walk through all other segments alternates the colours of the web's
  -- checkerboard (spoke + ring even or odd): the barriers must leave the two
  -- colours at most one apart, or the web cannot be cleared.
  for _, b in ipairs(o.barriers or { 12, 22, 29 }) do out[#out + 1] = boardImg("barrier_" .. b, 50, 40, 512, 320) end
  return out
end
function GAME.medallions(o)
  local c = o.cfg.columns
  local x0, y0 = 512 - (c - 1) * 45, 320 - (o.cfg.rows - 1) * 45
  return { boardImg("tile_good", 86, 86, x0, y0), boardImg("tile_evil", 86, 86, x0, y0) }
end
function GAME.pairs(o)
  local out = {}
  for i, name in ipairs(o.names) do
    local fx, fy = onBoard("pair_" .. name .. "_f" .. i)
    local mx, my = onBoard("pair_" .. name .. "_m" .. i)
    out[#out + 1] = boardImg("pair_" .. name .. "_f", 80, 80, fx, fy, name .. " (female)")
    out[#out + 1] = boardImg("pair_" .. name .. "_m", 80, 80, mx, my, name .. " (male)")
  end
  out[#out + 1] = boardImg("single", 90, 90, 512, 320)
  return out
end
function GAME.differences(o)
  local out = { boardImg("side", 320, 480, 512, 320), boardImg("viewfinder", 90, 90, 512, 320),
    img("border", 512, 320, 640, 480, { role = "frame", label = "border" }) }
  for i = 1, o.count or 7 do
    local x, y = spot("diff_" .. i, 220, 100, 500, 540)
    out[#out + 1] = boardImg("diff_" .. i, 50, 50, x, y)
  end
  return out
end
function GAME.melody()
  local out = { boardImg("progressBarBgd", 420, 30, 512, 120), boardImg("progressBar", 420, 20, 512, 120) }
  local slots = dsl.row(8, 290, 250, 63)
  for i = 1, 8 do
    out[#out + 1] = boardImg("glow_" .. i, 90, 110, slots[i][1], slots[i][2])
    out[#out + 1] = boardImg("bell_" .. i, 56, 80, slots[i][1], slots[i][2])
  end
  return out
end
local function catching(n, w, h)
  local out = { boardImg("catcher", 140, 60, 512, 500) }
  local lanes = dsl.row(n, 250, 100, 520 / math.max(n - 1, 1))
  for i = 1, n do out[#out + 1] = boardImg("drop_" .. i, w, h, lanes[i][1], lanes[i][2]) end
  return out
end
function GAME.catchingStars() return catching(15, 40, 40) end
function GAME.catchingItems() return catching(10, 60, 60) end
function GAME.catchingDragons()
  local out = { boardImg("catcher", 60, 140, 700, 320), boardImg("catcherHandle", 40, 60, 740, 320),
    boardImg("target", 120, 400, 790, 320), boardImg("hole", 40, 40, 780, 320), boardImg("attacker", 70, 50, 150, 320) }
  for i = 1, 31 do out[#out + 1] = boardImg("attacker_" .. i, 70, 50, 150, 320) end
  return out
end

---------------------------------------------------------------- scenes
-- A scene builder: L.scene(id, opts) makes one; each piece method adds the
-- piece's actor, its hotspot field and its texts (in the location L).
local Scene = {}
Scene.__index = Scene

-- Background: picture, its stone twin where the story needs it, music.
local function background(full, opts)
  local bg = { img("Background", 512, 384, 1024, 768, { jpg = true, role = "background", label = opts.label or full }) }
  for _, suffix in ipairs(opts.stone or {}) do
    bg[#bg + 1] = img("Background" .. suffix, 512, 384, 1024, 768,
      { jpg = true, role = "background", label = (opts.label or full) .. " (stone " .. suffix .. ")" })
  end
  local music = { { id = "trackA", volume = 0.7, seekVolume = 0.5 }, { id = "ambientA", volume = 0.5, seekVolume = 0.4 } }
  if opts.petrified then
    music[#music + 1] = { id = "trackB", volume = 0.7, seekVolume = 0.5 }
    music[#music + 1] = { id = "ambientB", volume = 0.5, seekVolume = 0.4 }
  end
  return { images = bg, music = music }
end

local function newScene(L, sid, opts)
  local full = L.id .. "_" .. sid
  local S = setmetatable({ L = L, id = sid, full = full, actors = {}, fields = {}, active = {}, fgd = {}, pfx = {} },
    Scene)
  S.actors.BGD = background(full, opts)
  return S
end

function Scene:field(id, x, y, w, h, on)
  self.fields[#self.fields + 1] = img(id, x, y, w, h, { role = "hotspot", label = id })
  self.active[id] = on and true or false
end

-- The piece's place: given, or chosen in the scene by its key.
function Scene:place(key, o)
  if o.x then return o.x, o.y end
  local x, y = inScene(self.full .. key)
  return x, y
end

-- Exits keep to the edges of the scene, clear of the control panel.
local GOTO = { U = { 512, 130, 200, 110 }, D = { 512, 625, 240, 70 }, L = { 50, 380, 90, 260 },
  R = { 974, 380, 90, 260 } }
function Scene:go(dir, target, on)
  local g = GOTO[dir]
  self:field(dsl.goto_scene(dir, target), g[1], g[2], g[3], g[4], on)
end

-- Foreground: still items and animations.
function Scene:item(id, o)
  o = o or {}
  local x, y = o.x, o.y
  if not x then x, y = inScene(self.full .. id) end
  local extra = { role = o.anim and "anim" or "picture", label = o.label or id }
  if o.visible == false then extra.visible = false else extra.visible = true end
  if o.anim then
    extra.anim, extra.flipbook = true, o.flipbook or false
    extra.loop, extra.autostart, extra.autoremove = o.loop ~= false, o.autostart ~= false, false
  end
  if o.blend then extra.blend = o.blend end
  self.fgd[#self.fgd + 1] = img(id, x, y, o.w or 120, o.h or 120, extra)
end

function Scene:pfxScript(id, autostart)
  self.pfx[#self.pfx + 1] = { id = id, autostart = autostart ~= false }
end

-- Collector: parts 1..n lie in the scene (a slot filled from the
-- inventory has no part), each with a shadow.
function Scene:col(n, o)
  local key = "COL" .. n
  local prefix = self.full .. "_" .. key
  local images = {}
  local slots = o.parts + (o.inv and #o.inv or 0)
  local invItems
  for i = 1, slots do
    if i > o.parts then
      invItems = invItems or {}
      invItems[i] = "CPN_INV__" .. o.inv[i - o.parts]
    else
      local x, y = inScene(prefix .. "_part" .. i)
      images[#images + 1] = img(tostring(i), x, y, 60, 60, { role = "item", label = (o.label or key) .. " part " .. i })
      images[#images + 1] = img(i .. "___s", x + 4, y + 6, 64, 40, { role = "shadow", label = "part " .. i .. " shadow" })
    end
  end
  local ax, ay = self:place(key, o)
  images[#images + 1] = img("AP", ax, ay, 10, 10, { role = "marker", label = "board centre" })
  images[#images + 1] = img("result", ax, ay, 130, 130, { role = "item", label = o.label or key })
  if o.info then self.L.text(prefix .. "__info", o.info) end
  self.actors[key] = { id = key, noSlots = slots, itemsVisible = o.visible ~= false, active = true,
    info = o.info and true or false, invItems = invItems, result = { messages = self.L.resolve(prefix, o.result) },
    images = images }
  self:field(dsl.open("COL", tostring(n)), ax, ay, 140, 140, o.on ~= false)
end

-- Catcher: an item picked up with one click (or an invisible spot).
function Scene:cat(n, name, o)
  o = o or {}
  local key = "CAT" .. n
  local prefix = self.full .. "_" .. key
  local x, y = self:place(key, o)
  local images = {
    img("item", x, y, o.w or 70, o.h or 70, { role = "item", label = name }),
    img("shadow", x + 5, y + 8, (o.w or 70) + 6, 30, { role = "shadow", label = name .. " shadow" }),
    img("result", 512, 230, 120, 120, { role = "item", label = name }),
  }
  self.actors[key] = { id = name, visible = o.visible ~= false, active = o.active ~= false,
    animStarter = o.animStarter, result = { messages = self.L.resolve(prefix, o.result) }, images = images }
end

-- Close-up: its Background, result and the items its code reads.
function Scene:zoom(n, zid, o)
  o = o or {}
  local key = "ZOM" .. n
  local prefix = self.full .. "_" .. key
  local images = { img("Background", 512, 320, 640, 480, { jpg = true, role = "background", label = zid .. " close-up" }),
    img("result", 512, 300, 130, 130, { role = "item", label = zid .. " result" }) }
  for _, it in ipairs(assert(ZOOM_ITEMS[zid], "no items for close-up " .. zid)) do
    local x, y = onBoard(prefix .. it[1])
    local rec = img(it[1], x, y, it[2], it[3], { role = it[4] and "anim" or "picture", label = zid .. ": " .. it[1] })
    if it[4] then rec.animation = it[4] end
    images[#images + 1] = rec
  end
  if o.info then self.L.text(prefix .. "__info", o.info) end
  if o.info2 then self.L.text(prefix .. "__info2", o.info2) end
  self.actors[key] = { id = zid, info = o.info and true or false, images = images,
    result = { messages = self.L.resolve(prefix, o.result or {}) }, pScripts = ZOOM_PFX[zid] }
  local x, y = self:place(key, o)
  self:field(dsl.open("ZOM", tostring(n)), x, y, 160, 140, o.on ~= false)
end

-- A mini-game's lock: the key it takes, its pictures and its text.
function Scene:gameLock(rec, mng, gid, lock, prefix)
  rec.lock = { key = "CPN_INV__" .. lock.key, image = true, indicator = true, fgdHide = lock.fgdHide }
  dsl.append(mng.images, {
    img(gid .. "_lock_image", 512, 320, 300, 240, { role = "picture", label = gid .. " lock" }),
    img(gid .. "_lock_indicator", 512, 320, 120, 120, { role = "picture", label = gid .. " lock: " .. lock.key }) })
  if lock.info then
    rec.lockInfo = true
    self.L.text(prefix .. "__lock_info", lock.info)
  end
end

-- Mini-game: one entry of the scene's MNG actor.
function Scene:game(gid, o)
  o = o or {}
  local mng = self.actors.MNG
  if not mng then
    mng = { images = {}, sounds = {}, games = {} }
    self.actors.MNG = mng
  end
  local prefix = self.full .. "_MNG_" .. gid
  dsl.append(mng.images, { img("BGD_" .. gid, 512, 320, 640, 480, { jpg = true, role = "background", label = gid .. " board" }) },
    GAME[gid](o), { img(gid .. "_result", 512, 230, 130, 130, { role = "item", label = gid .. " result" }) })
  local rec = { id = gid, info = o.info and true or false, cfg = o.cfg,
    result = { item = gid .. "_result", messages = self.L.resolve(prefix, o.result or {}) } }
  if o.info then self.L.text(prefix .. "__info", o.info) end
  if o.lock then self:gameLock(rec, mng, gid, o.lock, prefix) end
  if gid == "melody" then
    for i = 1, 8 do mng.sounds[#mng.sounds + 1] = { id = "bell_" .. i, volume = 1 } end
  end
  mng.games[#mng.games + 1] = rec
  local x, y = self:place("MNG_" .. gid, o)
  self:field(dsl.open("MNG", gid), x, y, 160, 140, o.on ~= false)
end

-- The image records of a hidden-object game's objects and masks (see
-- Scene:hog).
local function hogImages(images, kind, prefix, o)
  local function object(id, shape)
    local x, y = spot(prefix .. id, 60, 60, 964, 600)
    images[#images + 1] = img(id, x, y, 70, 60, { role = "item", label = id })
    if shape then images[#images + 1] = img(id .. "___shp", x, y, 70, 60, { role = "shadow", label = id .. " silhouette" }) end
    for _, name in ipairs(o.decor or {}) do
      if name == id then
        images[#images + 1] = img(id .. "___s", x + 4, y + 6, 70, 60, { role = "shadow", label = id .. " shadow" })
        images[#images + 1] = img(id .. "___ovl", x, y, 70, 60, { role = "overlay", label = id .. " overlay" })
      end
    end
  end
  if kind == "HON" or kind == "HOS" then
    for _, name in ipairs(o.objects) do object(name, kind == "HOS") end
  elseif kind == "HOT" then
    for i = 1, o.count do object(o.name .. "_" .. i) end
  else -- HOF: objects base_n, fragments base_F_n of the panel picture, and base_F_C
    local pts = dsl.row(o.count, 556 - (o.count - 1) * 28, 717, 56)
    for i = 1, o.count do
      object(o.name .. "_" .. i)
      images[#images + 1] = img(o.name .. "_F_" .. i, pts[i][1], pts[i][2], 56, 60, { role = "picture", label = "fragment " .. i })
    end
    images[#images + 1] = img(o.name .. "_F_C", 556, 717, 56 * o.count, 60, { role = "picture", label = "complete " .. o.name })
  end
  for _, mk in ipairs(o.masks or {}) do
    local x, y = spot(prefix .. mk, 60, 60, 964, 600)
    images[#images + 1] = img(mk .. "___msk", x, y, 140, 120, { role = "picture", label = mk })
  end
end

-- Hidden-object game. objects: names (HON, HOS), a base name and a
-- count (HOF fragments, HOT counter); masks: obstacles to click away;
-- decor: objects drawn with a shadow under them and an overlay over them.
function Scene:hog(kind, o)
  local prefix = self.full .. "_" .. kind
  local images = { img("Background", 512, 384, 1024, 768, { jpg = true, role = "background", label = kind .. " picture" }),
    img("ReturnHST", 512, 700, 200, 70, { role = "hotspot", label = "return" }),
    img("result", 512, 230, 130, 130, { role = "item", label = kind .. " result" }) }
  hogImages(images, kind, prefix, o)
  self.actors[kind] = { resultItem = prefix .. "__result", resultMsg = self.L.resolve(prefix, o.result or {}),
    defCpnDims = { x = 556, y = 717, w = 520, h = 76 }, images = images }
  local x, y = self:place(kind, o)
  self:field("open_" .. kind, x, y, 200, 160, o.on ~= false)
end

-- Cooking board with one of the four recipes.
function Scene:ckg(recipeID, o)
  local r = recipes[recipeID]
  local ingredients = {}
  for _, ing in ipairs(r.ingredients) do
    ingredients[ing.name] = { tool = ing.tool, result = ing.result, foregroundAnim = ing.front }
  end
  local prefix = self.full .. "_CKG"
  self.L.text(prefix .. "__info", o.info)
  self.actors.CKG = { id = "cooking", info = true, recipeID = recipeID, ingredients = ingredients,
    kettleQueue = r.kettle, result = { messages = self.L.resolve(prefix, o.result) },
    images = { img("Background", 512, 320, 640, 480, { jpg = true, role = "background", label = recipeID .. " board" }),
      img("result", 512, 300, 130, 130, { role = "item", label = recipeID }) } }
  local x, y = self:place("CKG", o)
  self:field("open_CKG", x, y, 180, 160, o.on ~= false)
end

---------------------------------------------------------------- locations
-- L = P.location("L01"): L.scene(id, opts) makes a scene builder; L.finish()
-- returns the location source ({S01 = {actors}, ..., texts = {...}}).
function P.location(locID)
  local L = { id = locID, scenes = {}, order = {}, texts = {} }

  function L.text(id, s)
    assert(L.texts[id] == nil, "text set twice: " .. id)
    assert(type(s) == "string" and s ~= "", "empty text: " .. id)
    L.texts[id] = s
    return id
  end

  -- Gives each inline text of a result its id below the piece's prefix.
  function L.resolve(prefix, messages)
    local n = 0
    local function walk(list)
      for _, msgRec in ipairs(list or {}) do
        if msgRec._text then
          n = n + 1
          msgRec.info = L.text(prefix .. "__popup" .. (n > 1 and n or ""), msgRec._text)
          msgRec._text = nil
        end
        walk(msgRec.route)
        walk(msgRec.cscRoute)
      end
    end
    walk(messages)
    return messages
  end

  function L.scene(sid, opts)
    local S = newScene(L, sid, opts or {})
    L.scenes[sid] = S
    L.order[#L.order + 1] = sid
    return S
  end

  function L.finish()
    local out = { texts = L.texts }
    for _, sid in ipairs(L.order) do
      local S = L.scenes[sid]
      S.actors.HST = { images = S.fields, activeFields = S.active }
      S.actors.PFX = { scripts = S.pfx }
      if #S.fgd > 0 then S.actors.FGD = { images = S.fgd } end
      out[sid] = { actors = S.actors }
    end
    return out
  end

  return L
end

P.round = round
return P
