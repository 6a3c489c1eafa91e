-- Loading a group of scenes one resource per step, the media getters, the
-- texture maker's failures, and the travel map's pointer.
local game = dofile("support/game.lua")
local clock = dofile("support/simclock.lua")

-- A game folder of its own with a few small pictures below assets/images/FIX.
local folder = game.newFolder()
lfs.mkdir(folder .. "/assets")
lfs.mkdir(folder .. "/assets/images")
lfs.mkdir(folder .. "/assets/images/FIX")
for _, name in ipairs({ "a", "b", "c" }) do
  local image = KAMOImage.new()
  image:init(4, 2)
  image:setRGBA(1, 1, 1, 0, 0, 1)
  image:writePNG(folder .. "/assets/images/FIX/" .. name .. ".png")
end
local gameDir = KVFAssets.workingDir
KVFAssets.workingDir = folder .. "/"

-- A group "FIX" of two scene entries that share the scene id S01 (so their
-- resource ids meet) and a third scene.
local function fixtureMap(images)
  local actor = { images = images, sounds = { { id = "s" } }, music = { { id = "m" } } }
  return {
    type = "LOC", locationID = "L09",
    scenes = {
      S01 = { id = "S01", actors = { BGD = actor } },
      S01_again = { id = "S01", actors = { BGD = tableDeepCopy(actor) } },
      S02 = { id = "S02", actors = { BGD = { images = { { id = "c" } } } } },
    },
  }
end
for _, name in ipairs({ "a", "b" }) do KVFAssets.maps.RES.images["L09_S01_BGD__" .. name] = "FIX/" .. name .. ".png" end
KVFAssets.maps.RES.images.L09_S02_BGD__c = "FIX\\c.png"
KVFAssets.maps.RES.images.L09_S01_BGD__missing = "FIX/missing.png"

-- Runs a load of the fixture to its end, returning loadedRes after each step.
local function loadFixture(images)
  KVFAssets.maps.FIX = fixtureMap(images)
  KVFAssets:addNewGroupToLoad("FIX")
  KVFAssets:addNewGroupToLoad("FIX")
  KVFAssets:loadAssets()
  local counts = {}
  for _ = 1, 20 do
    clock.frame(1)
    if KVFAssets.allLoaded then break end
    counts[#counts + 1] = KVFAssets.loadedRes
  end
  return counts
end

-- Counts the textures made.
local made = {}
local createImage = KVFFactory.createImage
KVFFactory.createImage = function(self, path, ...)
  made[#made + 1] = path
  return createImage(self, path, ...)
end

test("a group loads one resource per step; shared and already loaded ids still count", function()
  KVFAudio.isInitialised = false
  made = {}
  local held = KAMOImageTexture.new()
  KVFAssets.assets.images.L09_S01_BGD__b = held
  local counts = loadFixture({ { id = "a" }, { id = "b" } })
  -- 4 entries in each S01 scene, 1 in S02: nine steps, one resource each.
  check_eq(table.concat(counts, " "), "1 2 3 4 5 6 7 8 9")
  check(KVFAssets.allLoaded)
  check_eq(KVFAssets.loadedRes, 0)
  check_eq(KVFAssets.resToLoad, 0)
  check_eq(KVFAssets.loadingList, nil)
  check_eq(#made, 2, "a once, c once; b was held")
  check(KVFAssets:getImage("L09_S01_BGD__b") == held, "a held texture is kept")
  check_eq(select(1, KVFAssets:getImage("L09_S02_BGD__c"):getSize()), 4, "a backslash path loads")
  check_eq(made[2], folder .. "/assets/images/FIX/c.png")
  check_eq(KVFAssets:getSound("L09_S01_BGD__s"), nil, "no audio output: no sounds")
  check_eq(KVFAssets:getMusicTrack("L09_S01_BGD__m"), nil, "no audio output: no music")
  -- Released textures leave the catalogue.
  KVFAssets:releaseImageTexture(held)
  check_eq(KVFAssets:getImage("L09_S01_BGD__b"), nil)
end)

test("a picture that does not load raises an error naming its path", function()
  local path = folder .. "/assets/images/FIX/missing.png"
  for _, form in ipairs({ { true, false }, { false, false }, { false, true } }) do
    check_error(function() KVFFactory:createImage(path, form[1], form[2]) end, "Texture not loaded! - " .. path)
  end
  -- While loading, the error stops the load: the game stays on its loading screen.
  local counts = loadFixture({ { id = "missing" } })
  check_eq(KVFAssets.allLoaded, false)
  check(#counts == 20 and counts[20] == 0, "nothing more loads")
  KVFAssets.loadedRes, KVFAssets.resToLoad, KVFAssets.loadingList = 0, 0, nil
end)

test("configurations are data: a file that is not a table is reported and skipped", function()
  local cases = {
    { "return { fps = 12 }", true },
    { "os.exit(3)", false },
    { "return 42", false },
    { "return {", false },
  }
  for i, case in ipairs(cases) do
    local path = folder .. "/config" .. i .. ".lua"
    game.writeFile(path, case[1])
    local lines = {}
    local realPrint = print
    print = function(text) lines[#lines + 1] = text end
    local cfg = KVFAssets:loadConfigurationFile(path)
    print = realPrint
    check_eq(cfg ~= nil, case[2], case[1])
    check_eq(#lines, case[2] and 0 or 1, case[1] .. ": reported")
    if not case[2] then check(lines[1]:find("KVF ERROR: Configuration not loaded! - " .. path, 1, true), lines[1]) end
  end
end)

test("with 250 resources the travel pointer first moves at 0.01 and reaches the route's end at 1", function()
  KVFAssets.workingDir = gameDir
  for id in pairs(KVFAssets.maps.RES.images) do
    if id:match("^LDR_LOC__") then
      KVFAssets.assets.images[id] = KVFFactory:createImage(KVFAssets:getResourcePath("images", id), true, false)
    end
  end
  KVFEnvironment.viewport = KAMOViewport.new()
  KVFLocationLoader:init()
  KVFAssets.locationID = "L03"
  KVFLocationLoader:placePointer()
  local route = KVFLocationLoader.route
  check_eq(#route, 120)
  KVFAssets.resToLoad = 250
  local firstMove
  for loaded = 0, 250 do
    KVFAssets.loadedRes = loaded
    KVFLocationLoader:update()
    if not firstMove and KVFLocationLoader.prevIndex > 1 then firstMove = { loaded, KVFLocationLoader.prevIndex } end
  end
  check_eq(firstMove[1], 2, "p rounds to 0.01 at 2 of 250")
  check_eq(firstMove[2], 2)
  check_eq(KVFLocationLoader.prevIndex, 120)
  local x, y = KVFLocationLoader.sprites.Pointer:getLoc()
  check_near(x, route[1][2] + route[120][1], 1e-3)
  check_near(y, route[1][3] + route[120][2], 1e-3)
  check_eq(#KVFLocationLoader.dots, 100, "a dot at every new index: one per hundredth")
  KVFAssets.loadedRes, KVFAssets.resToLoad = 0, 0
end)

-- The window closed while the map loads: the teardown stops the progress,
-- so the steps that follow move no pointer that is gone.
test("the travel map torn down while loading stops its progress", function()
  KVFAssets.allLoaded = false
  KVFAssets.resToLoad, KVFAssets.loadedRes = 100, 10
  KVFLocationLoader:startProgress()
  clock.frame(2)
  check(KVFLocationLoader.progressCoroutine ~= nil, "the progress runs")
  KVFLocationLoader:destroy()
  check_eq(KVFLocationLoader.progressCoroutine, nil, "the progress stopped with the map")
  KVFAssets.loadedRes = 60
  clock.frame(2)
  KVFAssets.loadedRes, KVFAssets.resToLoad, KVFAssets.allLoaded = 0, 0, true
end)

KVFFactory.createImage = createImage
game.removeFolder(folder)
