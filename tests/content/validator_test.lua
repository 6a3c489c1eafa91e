-- The validator refuses each broken fixture with its own message, naming
-- the map path of the fault, and passes the sound maps.
--
--   luajit tests/content/validator_test.lua SOURCE_DIR
local root = arg[1] or "."
package.path = root .. "/tools/content/?.lua;" .. root .. "/content/?.lua;" .. package.path
local resources = require("resources")
local validator = require("validator")

local failures = 0
local function fail(fmt, ...)
  failures = failures + 1
  io.stderr:write(string.format(fmt, ...) .. "\n")
end

-- The real content with one filled scene, built the way the expander does.
local function buildMaps()
  local content = resources.load(root .. "/content")
  local scene = dofile(root .. "/tests/content/fixtures/scene.lua")
  content.locations[1].scenes.S01.actors = scene.S01.actors
  local built = resources.build(content)
  local maps = {}
  for _, m in ipairs(built.modules) do maps[m.name] = m.value end
  return maps
end

local function find(list, id)
  for i, rec in ipairs(list) do if rec.id == id then return i end end
  error("no record " .. id)
end

local base = buildMaps()
local S01 = function(maps) return maps.KVFMap_L01.scenes.S01.actors end
local messages = dofile(root .. "/content/messages.lua")

-- What some checks add to the fixture scene L01_S01 first.
local ADDITIONS = {
  -- The foreground items and particle script that results and the code
  -- itself show or hide.
  effects = function(maps)
    local a = S01(maps)
    a.FGD = { images = { { id = "lid", x = 1, y = 1, w = 1, h = 1 }, { id = "bucket", x = 1, y = 1, w = 1, h = 1 } } }
    a.PFX = { scripts = { { id = "smokiRprzezr", autostart = true } } }
    maps.KVFMap_Resources.images["L01_S01_FGD__lid"] = "L01/S01_FGD__lid.png"
    maps.KVFMap_Resources.images["L01_S01_FGD__bucket"] = "L01/S01_FGD__bucket.png"
    maps.KVFMap_Resources.pScripts["L01_S01_PFX__smokiRprzezr"] = "L01_S01_PFX__smokiRprzezr.lua"
    -- The way into the forest that the herbarium of L01_S04 switches on here.
    a.HST.images[#a.HST.images + 1] = { id = "goto_scene_L__S05", x = 50, y = 380, w = 90, h = 260 }
    a.HST.activeFields.goto_scene_L__S05 = false
    maps.KVFMap_Resources.images["L01_S01_HST__goto_scene_L__S05"] = "L01/S01_HST__goto_scene_L__S05.png"
  end,
  -- A cooking board and the hotspot that opens it.
  board = function(maps, board)
    local actors = S01(maps)
    actors.CKG = board
    actors.HST.images[#actors.HST.images + 1] = { id = "open_CKG", x = 1, y = 1, w = 1, h = 1 }
    maps.KVFMap_Resources.images["L01_S01_HST__open_CKG"] = "L01/S01_HST__open_CKG.png"
  end,
}

-- The faults of a copy of the fixture that mutate(maps) changed (none given:
-- the fixture itself), checked in partial mode with the message types and
-- the options given. An option named in ADDITIONS is not passed on: it adds
-- its part to the fixture (with the option's value) before mutate runs.
local function checkFixture(mutate, opts)
  local maps = resources.deepCopy(base)
  local all = { partial = true, messages = messages }
  for k, v in pairs(opts or {}) do
    if ADDITIONS[k] then ADDITIONS[k](maps, v) else all[k] = v end
  end
  if mutate then mutate(maps) end
  return validator.check(maps, all)
end

-- A new empty folder.
local function tempDir()
  local dir = os.tmpname()
  os.remove(dir)
  assert(os.execute("mkdir -p '" .. dir .. "'") == 0)
  return dir
end

local sound = checkFixture()
if #sound > 0 then fail("the sound fixture is refused:\n  %s", table.concat(sound, "\n  ")) end

local cases = {
  { "missing image id",
    function(m) m.KVFMap_Resources.images["CPN_BTN__Menu_mOut"] = nil end,
    'KVFMap_ZAZ.scenes.CPN.actors.BTN: image "CPN_BTN__Menu_mOut" is not in the resources map' },
  { "backslash path",
    function(m) m.KVFMap_Resources.images["TUT_POP__ChoiceBgd"] = "TUT\\POP__ChoiceBgd.png" end,
    'KVFMap_Resources.images.TUT_POP__ChoiceBgd: "TUT\\POP__ChoiceBgd.png" uses "\\" as a folder separator' },
  { "close-up result action outside its set",
    function(m) table.insert(S01(m).ZOM1.result.messages, { action = "recipe_cooked", id = "NightBloom" }) end,
    'KVFMap_L01.scenes.S01.actors.ZOM1.result.messages[3].action: "recipe_cooked" is not a result action of a close-up' },
  { "seven bells",
    function(m) local imgs = S01(m).MNG.images; table.remove(imgs, find(imgs, "bell_8")) end,
    "KVFMap_L01.scenes.S01.actors.MNG.games[1]: melody needs 8 bells, the scene has 7" },
  { "one silhouette short",
    function(m) local imgs = S01(m).HOS.images; table.remove(imgs, find(imgs, "rope___shp")) end,
    "KVFMap_L01.scenes.S01.actors.HOS: has 3 objects but 2 silhouettes" },
  { "petrification scene with one track",
    function(m) local mu = S01(m).BGD.music; table.remove(mu, find(mu, "trackB")) end,
    "KVFMap_L01.scenes.S01.actors.BGD.music: a scene that turns to stone needs 2 tracks and 2 ambients, it has 1 and 2" },
  { "background without an ambient",
    function(m)
      local mu = S01(m).BGD.music
      table.remove(mu, find(mu, "ambientA")); table.remove(mu, find(mu, "ambientB"))
    end,
    "KVFMap_L01.scenes.S01.actors.BGD.music: a background needs a track and an ambient, it has 2 and 0" },
  { "malformed hotspot field",
    function(m)
      local hst = S01(m).HST
      hst.images[find(hst.images, "open_COL__1")].id = "open_COL_1"
      hst.activeFields.open_COL__1 = nil
      m.KVFMap_Resources.images["L01_S01_HST__open_COL_1"] = "L01/S01_HST__open_COL_1.png"
    end,
    'KVFMap_L01.scenes.S01.actors.HST.images[6].id: malformed hotspot field "open_COL_1"' },
  { "zoom id exotic_fruit",
    function(m) S01(m).ZOM2.id = "exotic_fruit" end,
    'KVFMap_L01.scenes.S01.actors.ZOM2.id: zoom id "exotic_fruit" is refused by the factory' },
  { "119-point route",
    function(m) table.remove(m.KVFMap_ZAZ.scenes.LDR.actors.LOC.routes.L04) end,
    "KVFMap_ZAZ.scenes.LDR.actors.LOC.routes.L04: has 119 points; a route has exactly 120" },
  { "unpaired <b>",
    function(m) m.KVFMap_Resources.texts.EN["TUT_TUT__Hint"] = "Stuck? The <b>dragon will help." end,
    'KVFMap_Resources.texts.EN.TUT_TUT__Hint: has an unpaired "<b>"' },
  -- Further rules the game's boards rely on.
  { "hotspot opening a missing close-up",
    function(m)
      local hst = S01(m).HST
      hst.images[find(hst.images, "open_ZOM__2")].id = "open_ZOM__3"
      hst.activeFields.open_ZOM__2, hst.activeFields.open_ZOM__3 = nil, false
      m.KVFMap_Resources.images["L01_S01_HST__open_ZOM__3"] = "L01/S01_HST__open_ZOM__3.png"
    end,
    'KVFMap_L01.scenes.S01.actors.HST.images[3].id: "open_ZOM__3" opens close-up ZOM3 that the scene lacks' },
  { "catching game short of drops",
    function(m) S01(m).MNG.games[1].id = "catchingItems"; S01(m).HST.images[4].id = "open_MNG__catchingItems"
      S01(m).HST.activeFields = { goto_scene_U__S02 = true, open_ZOM__1 = true, open_ZOM__2 = false,
        open_HOS = false, open_COL__1 = false, open_MNG__catchingItems = true }
      m.KVFMap_Resources.images["L01_S01_HST__open_MNG__catchingItems"] = "L01/x.png" end,
    "KVFMap_L01.scenes.S01.actors.MNG.games[1]: catchingItems needs 10 drops, the scene has 0" },
  { "35 bubbles",
    function(m) table.remove(m.KVFMap_ZAZ.scenes.TUT.actors.TUT.images) end,
    "KVFMap_ZAZ.scenes.TUT.actors.TUT.images: holds 35 images, 36 expected" },
  { "text outside printable ASCII",
    function(m) m.KVFMap_Resources.texts.EN["TUT_TUT__Menu"] = "Caf\195\169" end,
    "KVFMap_Resources.texts.EN.TUT_TUT__Menu: holds a character outside printable ASCII (byte 195 at 4)" },
  { "ingredient the recipe lacks",
    function(m) table.insert(S01(m).ZOM1.result.messages, { action = "update_REC", id = "NightBloom", items = { "unicorn horn" } }) end,
    'KVFMap_L01.scenes.S01.actors.ZOM1.result.messages[3].items[1]: "unicorn horn" is not an ingredient of NightBloom' },
  { "cut-scene the diary lacks, in a pop-up",
    function(m)
      table.insert(S01(m).ZOM1.result.messages, { action = "show_PopUp_with_result", cutscene = true, csID = "epilogue" })
    end,
    'KVFMap_L01.scenes.S01.actors.ZOM1.result.messages[3]: "epilogue" is not a cut-scene' },
  { "cut-scene route unlocking a page the diary lacks",
    function(m)
      table.insert(S01(m).ZOM1.result.messages, { action = "show_CSC", id = "preparation",
        route = { { action = "update_DIA", id = "epilogue" } } })
    end,
    'KVFMap_L01.scenes.S01.actors.ZOM1.result.messages[3].route[1]: "epilogue" is not a cut-scene' },
  { "cut-scene route finding an ingredient the recipe lacks",
    function(m)
      table.insert(S01(m).ZOM1.result.messages, { action = "show_CSC", id = "preparation",
        route = { { action = "found_REC", id = "SleepingPotion", items = { "unicorn horn" } } } })
    end,
    'KVFMap_L01.scenes.S01.actors.ZOM1.result.messages[3].route[1].items[1]: "unicorn horn" is not an ingredient of SleepingPotion' },
  { "a recipe page's background given as an ingredient",
    function(m) table.insert(S01(m).ZOM1.result.messages, { action = "update_REC", id = "NightBloom", items = { "Bg_full" } }) end,
    'KVFMap_L01.scenes.S01.actors.ZOM1.result.messages[3].items[1]: "Bg_full" is not an ingredient of NightBloom' },
  { "cut-scene page without its still",
    function(m)
      local imgs = m.KVFMap_ZAZ.scenes.DIA.actors.CSC.images
      imgs[find(imgs, "trailer_GayasLetter")].id = "still_GayasLetter"
      m.KVFMap_Resources.images["DIA_CSC__still_GayasLetter"] = "DIA/CSC__still_GayasLetter.jpg"
    end,
    'KVFMap_ZAZ.scenes.DIA.actors.CSC.cutscenes[2]: has no picture "trailer_GayasLetter"' },
  { "collector slot with nothing to fill it",
    function(m) local imgs = S01(m).COL1.images; table.remove(imgs, find(imgs, "2")) end,
    "KVFMap_L01.scenes.S01.actors.COL1: slot 2 has neither a part nor an inventory item" },
  { "collector without its result picture",
    function(m) local imgs = S01(m).COL1.images; table.remove(imgs, find(imgs, "result")) end,
    'KVFMap_L01.scenes.S01.actors.COL1.images: needs the image "result"' },
  { "inventory item for a slot the board lacks",
    function(m) S01(m).COL1.invItems = { [3] = "CPN_INV__ladder" } end,
    'KVFMap_L01.scenes.S01.actors.COL1.invItems: "3" is not a slot of 2' },
  { "result handing out an item without a picture",
    function(m) S01(m).ZOM1.result.messages[1].id = "CPN_INV__unicorn" end,
    'KVFMap_L01.scenes.S01.actors.ZOM1.result.messages[1].id: inventory item "CPN_INV__unicorn" has no picture' },
}

local seen = {}
for _, case in ipairs(cases) do
  local name, mutate, expect = case[1], case[2], case[3]
  if seen[expect] then fail("%s: message shared with %s", name, seen[expect]) end
  seen[expect] = name
  local got = checkFixture(mutate)
  if #got ~= 1 or got[1]:sub(1, #expect) ~= expect then
    fail("%s: expected one message starting\n  %s\ngot %d:\n  %s", name, expect, #got, table.concat(got, "\n  "))
  end
end

-- Foreground items and particle scripts that results and the code itself
-- show or hide belong to the piece's scene.
do
  local facts = dofile(root .. "/content/code_facts.lua")
  -- The fixture with the scene's effects, then change(actors of L01_S01).
  local function checkEffects(change)
    return checkFixture(change and function(maps) change(S01(maps)) end, { effects = true, facts = facts })
  end
  local ok = checkEffects()
  if #ok > 0 then fail("scene effects: the sound scene is refused:\n  %s", table.concat(ok, "\n  ")) end
  for _, c in ipairs({
    { function(a) table.remove(a.FGD.images, 2) end,
      'KVFMap_L01.scenes.S01.actors.ZOM1.id: foreground item "bucket" is not in scene L01_S01' },
    { function(a) table.insert(a.ZOM1.result.messages, { action = "FGD_hide_item", id = "ghost" }) end,
      'KVFMap_L01.scenes.S01.actors.ZOM1.result.messages[3].id: foreground item "ghost" is not in scene L01_S01' },
    { function(a) a.HOS.resultMsg[2] = { action = "show_PopUp_with_result", route = { { action = "PFX_show", id = "fog" } } } end,
      'KVFMap_L01.scenes.S01.actors.HOS.resultMsg[2].route[1].id: particle script "fog" is not in scene L01_S01' },
    { function(a) a.PFX.scripts = {} end,
      'KVFMap_L01.scenes.S01: particle script "smokiRprzezr" is not in scene L01_S01' },
    -- Hotspot fields switched on must be the scene's (or the named
    -- scene's); the hidden-object game's switching on the collector, which
    -- may have completed through its parts before, is sound.
    { function(a) table.insert(a.ZOM1.result.messages, { action = "activate_HST", id = "open_ZOM__3" }) end,
      'KVFMap_L01.scenes.S01.actors.ZOM1.result.messages[3].id: hotspot field "open_ZOM__3" is not in scene L01_S01' },
    { function(a)
        table.insert(a.ZOM1.result.messages, { action = "activate_scene_HST", sceneID = "L01_S02", id = "open_MNG__steps" })
        table.insert(a.ZOM1.result.messages, { action = "activate_scene_HST", sceneID = "L01_S02", id = "open_ZOM__5" })
      end,
      'KVFMap_L01.scenes.S01.actors.ZOM1.result.messages[4].id: hotspot field "open_ZOM__5" is not in scene L01_S02' },
  }) do
    local got = checkEffects(c[1])
    if #got ~= 1 or got[1] ~= c[2] then fail("scene effects: expected\n  %s\ngot:\n  %s", c[2], table.concat(got, "\n  ")) end
  end
  -- What a close-up's code switches on when it first opens.
  local opener = setmetatable({ zooms = setmetatable({ tap = { onOpen = { "open_COL__2" }, fgd = { "lid", "bucket" } } },
    { __index = facts.zooms }) }, { __index = facts })
  local got = checkFixture(nil, { effects = true, facts = opener })
  local want = 'KVFMap_L01.scenes.S01.actors.ZOM1.id: hotspot field "open_COL__2" is not in scene L01_S01'
  if #got ~= 1 or got[1] ~= want then fail("scene effects: expected\n  %s\ngot:\n  %s", want, table.concat(got, "\n  ")) end
end

-- Cooking boards: at most 12 ingredients, the preparing tools, the kettle
-- queue a permutation of the prepared ingredients.
do
  local recipes = dofile(root .. "/content/recipes.lua")
  local function board()
    local ings, queue = {}, {}
    for _, ing in ipairs(recipes.NightBloom.ingredients) do
      ings[ing.name] = { tool = ing.tool, result = ing.result, foregroundAnim = ing.front }
    end
    for i, n in ipairs(recipes.NightBloom.kettle) do queue[i] = n end
    return { id = "cooking", recipeID = "NightBloom", ingredients = ings, kettleQueue = queue,
      result = { messages = { { action = "recipe_cooked", id = "NightBloom" } } }, images = {} }
  end
  local function check(ckg) return checkFixture(nil, { board = ckg }) end
  local ok = check(board())
  if #ok > 0 then fail("sound cooking board refused:\n  %s", table.concat(ok, "\n  ")) end
  local thirteen = board()
  thirteen.ingredients["ginger"] = { tool = "knife", result = "ginger" }
  thirteen.kettleQueue[13] = "ginger"
  local wrongTool = board()
  wrongTool.ingredients["ginseng"].tool = "kettle"
  local shortQueue = board()
  table.remove(shortQueue.kettleQueue)
  for _, c in ipairs({
    { thirteen, "holds 13 ingredients; the board has 12 slots" },
    { wrongTool, '"kettle" is not one of the preparing tools' },
    { shortQueue, "must hold each prepared ingredient exactly once" },
  }) do
    local got = check(c[1])
    local found = false
    for _, line in ipairs(got) do if line:find(c[2], 1, true) then found = true end end
    if not found then fail("cooking: expected %q, got:\n  %s", c[2], table.concat(got, "\n  ")) end
  end
end

-- Module files: one global whose __index is itself, nothing else.
do
  local serialize = require("serialize")
  local dir = tempDir()
  local function write(name, text)
    local f = assert(io.open(dir .. "/" .. name .. ".lua", "wb"))
    f:write(text)
    f:close()
  end
  for _, name in ipairs(validator.MODULES) do write(name, serialize.module(name, base[name])) end
  local _, clean = validator.loadModules(dir)
  if #clean > 0 then fail("written modules refused:\n  %s", table.concat(clean, "\n  ")) end
  write("KVFMap_L03", serialize.module("KVFMap_L03", base.KVFMap_L03) .. "helper = 1\n")
  write("KVFMap_L04", "KVFMap_L04 = {}\n")
  local _, got = validator.loadModules(dir)
  local want = "KVFMap_L03: also sets the global helper|KVFMap_L04.__index: must be the table itself"
  if table.concat(got, "|") ~= want then fail("module shape: got\n  %s", table.concat(got, "\n  ")) end
  os.execute("rm -rf '" .. dir .. "'")
end

-- Once the media exist, every file the resources map names must be there.
do
  local dir = tempDir()
  local folders = { images = "images/", sounds = "sounds/", music = "music/", anims = "animations/",
    pScripts = "scripts/particles/", fonts = "fonts/" }
  local paths = {}
  for group, sub in pairs(folders) do
    for _, file in pairs(base.KVFMap_Resources[group]) do paths[#paths + 1] = sub .. file end
  end
  table.sort(paths)
  -- Animation configurations of the kind their records ask for.
  local flipbooks = {}
  for name, map in pairs(base) do
    if name ~= "KVFMap_Resources" then
      resources.walk(map, function(group, resID, rec)
        if group == "anims" and resources.isFlipbook(rec) then flipbooks[resID] = true end
      end)
    end
  end
  local function writeAnimation(id, flipbook)
    local f = assert(io.open(dir .. "/animations/" .. base.KVFMap_Resources.anims[id], "wb"))
    f:write(flipbook and "return { fps = 12, spriteDeck = {} }" or "return { fps = 24, brushDeck = {} }")
    f:close()
  end
  local made = {}
  for _, p in ipairs(paths) do
    local d = (dir .. "/" .. p):match("^(.*)/")
    if not made[d] then assert(os.execute("mkdir -p '" .. d .. "'") == 0); made[d] = true end
    if p ~= "music/MNU_BGD__track.ogg" then assert(io.open(dir .. "/" .. p, "wb")):close() end
  end
  for id in pairs(base.KVFMap_Resources.anims) do writeAnimation(id, flipbooks[id]) end
  if not flipbooks.L01_S02_ZOM1__anim_water then fail("the tap's water is not a flipbook") end
  local got = checkFixture(nil, { assets = dir })
  local want = 'KVFMap_Resources.music.MNU_BGD__track: file "assets/music/MNU_BGD__track.ogg" does not exist'
  if #got ~= 1 or got[1] ~= want then fail("files on disk: got\n  %s", table.concat(got, "\n  ")) end

  -- A flipbook record whose configuration is a tween, and the reverse.
  local kindCases = {
    { "L01_S02_ZOM1__anim_water", false, 'KVFMap_L01.animations.L01_S02_ZOM1__anim_water: the record is a flipbook but '
      .. 'its configuration "assets/animations/L01_S02_ZOM1__anim_water.lua" is a tween' },
    { "MNU_FGD__anim_birds", true, 'KVFMap_ZAZ.animations.MNU_FGD__anim_birds: the record is a tween but its '
      .. 'configuration "assets/animations/MNU_FGD__anim_birds.lua" is a flipbook' },
  }
  for _, case in ipairs(kindCases) do writeAnimation(case[1], case[2]) end
  got = checkFixture(nil, { assets = dir })
  local listed = {}
  for _, line in ipairs(got) do listed[line] = true end
  for _, case in ipairs(kindCases) do
    if not listed[case[3]] then fail("animation kinds: %s missing from\n  %s", case[1], table.concat(got, "\n  ")) end
  end
  if #got ~= 3 then fail("animation kinds: got\n  %s", table.concat(got, "\n  ")) end
  os.execute("rm -rf '" .. dir .. "'")
end

-- A complete game needs its pieces: the piece counts are checked outside
-- partial mode only (the fixture scene has no particle layout).
do
  local full = checkFixture(nil, { partial = false })
  local counted = false
  for _, line in ipairs(full) do
    if line == "locations: 29 scenes have the actor PFX, 30 expected" then counted = true end
  end
  if not counted then fail("the piece counts are not checked in full mode") end
end

if failures > 0 then
  io.stderr:write(failures .. " validator check(s) failed\n")
  os.exit(1)
end
print("validator: " .. #cases .. " broken fixtures refused, sound maps passed")
