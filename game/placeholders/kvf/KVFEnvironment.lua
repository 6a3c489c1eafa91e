-- Stand-in until the environment is written: start-up sets the save folder,
-- starts the message bus and the director, and runs the per-step update; it
-- opens no window yet, so the program ends after start-up.
KVFEnvironment = {
  name = "Environment",
  gameTitle = "Mistvale. The Nightbloom",
  aspectRatio = true,
  isFullscreen = false,
  savePath = nil,
}
KVFEnvironment.__index = KVFEnvironment

function KVFEnvironment:getFullscreen() return self.isFullscreen end
function KVFEnvironment:toggleFullscreen() self.isFullscreen = not self.isFullscreen end
function KVFEnvironment:getAspectRatio() return self.aspectRatio end

function KVFEnvironment:setAspectRatio(b)
  if b == nil then b = true end
  self.aspectRatio = b
end

-- Creates a folder and the folders above it that are missing.
local function affirmPath(path)
  local sofar = ""
  for part in string.gmatch(path, "[^/]+") do
    sofar = sofar .. (sofar == "" and string.sub(path, 1, 1) == "/" and "/" or (sofar == "" and "" or "/")) .. part
    if lfs.attributes(sofar, "mode") == nil then lfs.mkdir(sofar) end
  end
end

function KVFEnvironment:initEngine(title)
  self.gameTitle = title
  self.savePath = (os.getenv("APPDATA") or ".") .. "/Mistvale"
  affirmPath(self.savePath)
  KVFMessages:init()
  KVFDirector:init()
  self.updateCoroutine = KAMOCoroutine.new()
  self.updateCoroutine:run(function()
    while true do
      self:update()
      coroutine.yield()
    end
  end)
  return true
end

function KVFEnvironment:update()
  KVFMessages:update()
  KVFDirector:update()
end
