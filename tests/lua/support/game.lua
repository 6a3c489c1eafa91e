-- Runs the game's embedded modules as start-up does, all but the last one,
-- which would start the game; then the tests drive the framework by hand.
KAMOTestGame.runModules(1, KAMOTestGame.getModuleCount() - 1)
-- The media come from the build's generated assets folder.
if os.getenv("KAMO_GAME_DIR") then KVFAssets.workingDir = os.getenv("KAMO_GAME_DIR") .. "/" end

local game = {}

-- A new empty folder, for a save folder.
function game.newFolder()
  local name = os.tmpname()
  os.remove(name)
  lfs.mkdir(name)
  return name
end

-- Removes a folder and the files and folders in it.
function game.removeFolder(path)
  for entry in lfs.dir(path) do
    if entry ~= "." and entry ~= ".." then
      local full = path .. "/" .. entry
      if lfs.attributes(full, "mode") == "directory" then game.removeFolder(full) else os.remove(full) end
    end
  end
  lfs.rmdir(path)
end

function game.readFile(path)
  local file = io.open(path, "rb")
  if not file then return nil end
  local text = file:read("*a")
  file:close()
  return text
end

function game.writeFile(path, text)
  local file = io.open(path, "wb")
  file:write(text)
  file:close()
end

function game.exists(path)
  return lfs.attributes(path, "mode") ~= nil
end

-- A new empty save folder for the game; returns it and the save file's path.
function game.useSaveFolder()
  local folder = game.newFolder()
  KVFEnvironment.savePath = folder
  return folder, folder .. "/save.lua"
end

-- The profiles in memory forgotten, as at a start before the save is read.
function game.forgetProfiles()
  KVFAssets.players = nil
  KVFAssets.playerMaps = {}
  KVFAssets.maps.SAV = nil
end

-- The saved profile ids, in the order the menu lists them.
function game.savedIDs()
  return table.concat((KVFAssets:getSavedUsers()), ",")
end

-- Collects what the profiles report about the save, for the test to read.
function game.captureSaveLog()
  local lines = {}
  KVFAssets.logSaveProblem = function(_, text) lines[#lines + 1] = text end
  function lines.take()
    local text = table.concat(lines, "\n")
    for i = #lines, 1, -1 do lines[i] = nil end
    return text
  end
  return lines
end

-- A location map with two scenes holding one piece of each kind a profile
-- keeps, so profile tests do not depend on the game's content.
function game.fixtureLocation(locationID, sceneIDs)
  local map = { type = "LOC", locationID = locationID, name = "Fixture " .. locationID, scenes = {} }
  for i, sceneID in ipairs(sceneIDs) do
    local other = sceneIDs[3 - i]
    local actors = {
      BGD = { images = { { id = "bg" } }, music = {} },
      FGD = { images = {} },
      HST = { images = {}, activeFields = { ["goto_scene_R__" .. other] = true, open_COL__1 = true } },
      PFX = { scripts = {} },
      COL1 = { id = "COL1", noSlots = 3, itemsVisible = {}, active = true, foundIDs = {}, invItems = {}, images = {} },
    }
    if i == 1 then
      actors.COL2 = { id = "COL2", noSlots = 2, itemsVisible = {}, active = true, foundIDs = {}, invItems = {}, images = {} }
      actors.CAT1 = { id = "CAT1", visible = true, active = false, images = {} }
      actors.ZOM1 = { id = "tap", active = true, images = {} }
      actors.MNG = { images = {}, sounds = {}, games = { { id = "steps", lock = "key" }, { id = "pairs" } } }
    else
      actors.HOS = { resultItem = "ring", images = {} }
    end
    map.scenes[sceneID] = { id = sceneID, name = "Scene " .. sceneID, actors = actors }
  end
  map.__index = map
  return map
end

-- Every location map replaced by a fixture: L07 has S06 and S05, the others
-- S01 and S02.
function game.useFixtureMaps()
  for _, locationID in ipairs(KVFAssets.locationIDs) do
    local scenes = locationID == "L07" and { "S06", "S05" } or { "S01", "S02" }
    KVFAssets.maps[locationID] = game.fixtureLocation(locationID, scenes)
  end
end

-- Every picture the catalogue hands out becomes one small texture, for
-- tests where only what shows and how much matters; returns sprite(id), a
-- sprite of that texture at (512, 300), scaled 10.
function game.tinyPictures()
  local texture = KAMOImageTexture.new()
  texture:init(4, 4)
  KVFAssets.getImage = function() return texture end
  return function(id)
    local item = KVFSprite.new()
    item:init(id, texture, 512, 300, 10, 10)
    return item
  end
end

return game
