-- Runs the game's embedded modules as start-up does, all but the last one,
-- which would start the game; then the tests drive the framework by hand.
KAMOTestGame.runModules(1, KAMOTestGame.getModuleCount() - 1)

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

return game
