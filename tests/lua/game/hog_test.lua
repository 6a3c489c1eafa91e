-- The hidden-object games' rules that need no whole game: how objects fly,
-- how image records are read, the count check, the one delay, and which
-- result actions leave the curtain to their receiver.
dofile("support/game.lua")
local clock = dofile("support/simclock.lua")

for name in pairs(KVFMap_Resources.messages) do KVFMessages:registerMessageType(name) end

-- Every message sent while fn runs, as "type" -> payloads.
local function sentDuring(fn)
  local sent = {}
  local send = KVFMessages.sendMessage
  KVFMessages.sendMessage = function(self, messageType, sender, payload, now)
    sent[messageType] = sent[messageType] or {}
    table.insert(sent[messageType], payload == nil and false or payload)
    return send(self, messageType, sender, payload, now)
  end
  local ok, err = pcall(fn)
  KVFMessages.sendMessage = send
  if not ok then error(err, 0) end
  return sent
end

local function image(id, x, y) return { id = id, x = x or 100, y = y or 100, w = 70, h = 60 } end

local function newGame(class, images, resultMsg)
  local game = class:new()
  game:init("L09_S01", 700, { images = images, resultMsg = resultMsg or {},
    defCpnDims = { x = 556, y = 717, w = 520, h = 76 } })
  return game
end

test("an object right of the middle spins back, at or left of it forward", function()
  for _, case in ipairs({ { 0, 720 }, { 511, 720 }, { 512, 720 }, { 512.5, -720 }, { 1000, -720 } }) do
    check_eq(KVFGameHOBase.spinOf(case[1]), case[2], "x " .. case[1])
  end
end)

test("a flight takes 4 s per 1024 units, rounded to hundredths", function()
  local cases = { { 0, 0, 512, 0, 2 }, { 0, 0, 1024, 0, 4 }, { 100, 100, 100, 100, 0 }, { 0, 0, 300, 400, 1.95 },
    { 512, 384, 556, 717, 1.31 } }
  for _, case in ipairs(cases) do
    check_near(KVFGameHOBase.flightTime(case[1], case[2], case[3], case[4]), case[5], 1e-9,
      string.format("(%g, %g) to (%g, %g)", case[1], case[2], case[3], case[4]))
  end
end)

test("fitScale shrinks large sides to the box and, as written, small ones by their ratio", function()
  local cases = {
    { 60, 40, 120, 40, 0.5 }, -- wide: the width decides
    { 60, 40, 60, 80, 0.5 }, -- tall: the height decides
    { 60, 40, 60, 40, 1 },
    { 60, 40, 30, 40, 0.5 }, -- smaller than the box: w / maxW
    { 60, 40, 70, 60, 2 / 3 },
    { 78, 64, 76, 62, 62 / 64 },
  }
  for _, case in ipairs(cases) do
    check_near(KVFGameHOBase.fitScale(case[1], case[2], case[3], case[4]), case[5], 1e-9,
      string.format("%gx%g in %gx%g", case[3], case[4], case[1], case[2]))
  end
end)

test("image records are read by their ids", function()
  local cases = { { "Background", "skip" }, { "result", "skip" }, { "ReturnHST", "return" },
    { "key___shp", "shape" }, { "stone_F_3", "fragment" }, { "stone_F_C", "fragment" },
    { "key___ovl", "overlay", "key" }, { "key___s", "shadow", "key" }, { "web___msk", "mask" },
    { "HON_CPN_Background", "skip" }, { "wooden leg", "object", "wooden leg" } }
  for _, case in ipairs(cases) do
    local role, owner = KVFGameHOBase.classify(case[1])
    check_eq(role, case[2], case[1])
    check_eq(owner, case[3], case[1] .. " belongs to")
  end
end)

test("a game with one silhouette fewer than objects is refused at creation", function()
  local images = { image("key"), image("bell"), image("key___shp") }
  check_error(function() newGame(KVFGameHOS, images) end, "KVF ERROR: HOG - Wrong items or shapes number.")
  images[#images + 1] = image("bell___shp")
  local game = newGame(KVFGameHOS, images)
  check_eq(game.itemsLeft, 2, "with a silhouette each the game is built")
  check_eq(game.id, "L09_S01_HOS")
  game:destroy()
end)

test("shadow, object and overlay are drawn in that order, masks above all", function()
  local game = newGame(KVFGameHOBase, { image("web___msk"), image("key___ovl"), image("key"), image("key___s"),
    image("bell"), image("ReturnHST", 512, 700) })
  local layer = game.layerItems
  local function priority(id) return layer:getChildByName(id):getPriority() end
  local key = "L09_S01__key"
  check(priority("key___s") < priority(key), "the shadow is under its object")
  check_eq(priority("key___ovl"), priority(key), "the overlay shares its object's priority")
  check(priority("web___msk") > priority("key___ovl"), "the mask is over everything")
  check_eq(game.itemsLeft, 2)
  check(game.returnBtn ~= nil and not game.returnBtn.isEnabled, "the return button waits, disabled")
  game:destroy()
end)

test("the game's one delay refuses a second while pending", function()
  local game = newGame(KVFGameHOBase, {})
  local calls = 0
  game:performWithDelay(0.5, function() calls = calls + 1 end)
  check_error(function() game:performWithDelay(0.5, function() end) end, "Timer error")
  for _ = 1, 40 do clock.frame(1) end
  check_eq(calls, 1, "the delay ran once")
  game:performWithDelay(0.1, function() calls = calls + 1 end) -- free again
  game:destroy()
end)

test("result actions hide the curtain unless their receiver takes it", function()
  -- action, message expected, curtain left to the receiver
  local cases = {
    { "CPN_put_item_in_INV", "POP_show_RES", true },
    { "show_PopUp_with_result", "POP_show_RES", true },
    { "update_REC", "POP_show_RES", true },
    { "found_REC", "POP_show_RES", true },
    { "show_CSC", "show_CSC", true },
    { "show_map_LDR", "show_map_LDR", true },
    { "recipe_renew", "recipe_renew", false },
    { "activate_HST", "activate_HST", false },
    { "activate_scene_HST", "activate_scene_HST", false },
    { "activate_scene_CAT", "activate_scene_CAT", false },
    { "FGD_show_item", "FGD_show_item", false },
    { "FGD_hide_item", "FGD_hide_item", false },
    { "FGD_show_anim", "FGD_show_anim", false },
    { "FGD_hide_anim", "FGD_hide_anim", false },
    { "scene_PFX_show", "scene_PFX_show", false },
  }
  -- A type nobody listens to would be refused before it is recorded. The
  -- game finishes with its results at the last find; showing the result
  -- runs them.
  local function finished(records)
    local game = newGame(KVFGameHOBase, { image("web___msk") })
    game:finish(records)
    return game
  end
  for _, case in ipairs(cases) do
    local game = finished({ { action = case[1], id = "x", sceneID = "S01", items = {} } })
    local sent = sentDuring(function() game:showResult() end)
    check(sent[case[2]] ~= nil, case[1] .. " sends " .. case[2])
    check_eq(sent.hide_curtain == nil, case[3], case[1] .. " leaves the curtain")
    check(not game:hasUnrunResults() and next(game.mskItems) == nil, case[1] .. ": the results ran, the masks went")
    game:destroy()
  end
  local game = finished({ { action = "recipe_cooked", id = "NightBloom" } })
  check_error(function() game:showResult() end, "L09_S01 - wrong msg - action: recipe_cooked, id: NightBloom")
  game:destroy()
end)
