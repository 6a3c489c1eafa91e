-- The first loading screen: the publisher's logo, then the title picture
-- uncovered from below as the interface group loads, then the studio logo.
-- The cover is clipped by a scissor rectangle whose height follows the
-- progress.
KVFSplashLoader = {
  id = "KVFSplashLoader",
  isInitialised = false,
  isDestroyed = false,
  pictures = { "tandro", "bg", "cover", "kvf" },
  priorities = { bg = 1, cover = 2, kvf = 3, tandro = 4 },
}
KVFSplashLoader.__index = KVFSplashLoader

-- The layer every loader shows alone while it runs.
function KVFSplashLoader.makeProgressLayer()
  local layer = KVFSceneLayer.new()
  layer:init("progress_layer", 0)
  layer:setViewport(KVFEnvironment:getViewport())
  layer:setVisible(true)
  layer:setActive(true)
  layer:enableMouse(false)
  return layer
end

-- A sprite of a loading-screen picture read straight from its file.
function KVFSplashLoader.makePicture(layer, id, file, x, y)
  local sprite = KVFSprite.new()
  sprite:init(id, KVFFactory:createImage(KVFAssets:getLoaderPicturePath(file), false, false), x, y)
  sprite:setVisible(false)
  layer:insertChild(sprite)
  return sprite
end

-- A scissor over the sprite's rectangle, placed at its top-left corner, so
-- a vertical scale below 1 shrinks it towards its top edge.
function KVFSplashLoader.makeCoverScissor(cover)
  local w, h = cover:getSize()
  local x, y = cover:getLoc()
  local scissor = KAMOScissorRect.new()
  scissor:setRect(0, 0, w, h)
  scissor:setLoc(x - w / 2, y - h / 2, 0)
  cover:setScissorRect(scissor)
  return scissor
end

function KVFSplashLoader:init()
  if self.isInitialised then return end
  self.isInitialised = true
  if not KVFAssets.fontsLoaded then KVFAssets:loadFonts() end
  if not KVFAssets.pScriptsLoaded then KVFAssets:loadParticleScripts() end
  if not KVFAssets.animsLoaded then KVFAssets:loadAnimations() end
  self.layer = self.makeProgressLayer()
  self.sprites = {}
  for _, id in ipairs(self.pictures) do
    local y = id == "tandro" and 384 or 340
    local sprite = self.makePicture(self.layer, id, "SPL__" .. id .. ".jpg", 512, y)
    sprite:setPriority(self.priorities[id])
    self.sprites[id] = sprite
  end
  self.scissor = self.makeCoverScissor(self.sprites.cover)
  self.sprites.kvf:setLoc(518, 556)
  self.sprites.kvf:setAlpha(0)
end

function KVFSplashLoader:start()
  self:init()
  KAMORenderMgr.clearRenderStack()
  KAMORenderMgr.setRenderTable({ self.layer })
  self.layer:show()
  local logo = self.sprites.tandro
  logo:setAlpha(0)
  logo:setVisible(true)
  logo:doAction({ alpha = 1 }, 0.8, 0.5, "SOFT_EASE_OUT", true, function()
    logo:doAction({ alpha = 0 }, 1, 2.5, "SOFT_EASE_IN", true, function() self:showCover() end)
  end)
end

function KVFSplashLoader:showCover()
  local cover = self.sprites.cover
  self.sprites.tandro:setVisible(false)
  cover:setAlpha(0)
  cover:setVisible(true)
  KVFAssets:addNewGroupToLoad("ZAZ")
  cover:doAction({ alpha = 1 }, 1, 0, "SOFT_EASE_OUT", true, function()
    self.scissor:setScl(1, 1, 1)
    self.sprites.bg:setVisible(true)
    cover:setVisible(true)
    self:startProgress()
    KVFAssets:loadAssets()
  end)
end

-- Each step until the load ends, loader:update() shows the progress; then
-- loader:onLoadingEnd().
function KVFSplashLoader.runProgress(loader)
  loader.progressCoroutine = KAMOCoroutine.new()
  loader.progressCoroutine:run(function()
    coroutine.yield()
    while not KVFAssets.allLoaded do
      kvfGuardedCall(loader.update, loader)
      coroutine.yield()
    end
    loader.progressCoroutine = nil
    kvfGuardedCall(loader.onLoadingEnd, loader)
  end)
end

-- Destroys a loader's pictures, read from their files, and its layer.
function KVFSplashLoader.destroyPictures(sprites, layer)
  for _, sprite in pairs(sprites) do
    local image = sprite.image
    sprite:setScissorRect(nil)
    sprite:destroy(false)
    image:release()
  end
  layer:destroy(false)
end

-- The teardown the loaders share. The progress stops first: a window closed
-- while loading tears the loader down with its progress still running, and
-- the next step would update a cover whose scissor is gone.
function KVFSplashLoader.teardown(loader)
  if loader.progressCoroutine then
    loader.progressCoroutine:stop()
    loader.progressCoroutine = nil
  end
  KVFSplashLoader.destroyPictures(loader.sprites, loader.layer)
  loader.sprites, loader.layer, loader.scissor = nil, nil, nil
end

function KVFSplashLoader:startProgress() self.runProgress(self) end

function KVFSplashLoader:update()
  local p = KVFAssets:getProgress()
  if p then self.scissor:setScl(1, 1 - p, 1) end
end

function KVFSplashLoader:onLoadingEnd()
  self.sprites.cover:setVisible(false)
  local logo = self.sprites.kvf
  logo:setVisible(true)
  logo:doAction({ alpha = 1 }, 0.5, 0, "SOFT_SMOOTH", true, function()
    performWithDelayTmp(self, 1.5, function()
      self.layer:fadeOut(1, "SOFT_EASE_OUT", self, function()
        KAMORenderMgr.clearRenderStack()
        KAMORenderMgr.setRenderTable({})
        self:destroy()
        KVFDirector:onInterfaceAssetsLoaded()
      end)
    end)
  end)
end

function KVFSplashLoader:destroy()
  if self.isDestroyed or not self.isInitialised then return end
  self.isDestroyed = true
  self.teardown(self)
end
