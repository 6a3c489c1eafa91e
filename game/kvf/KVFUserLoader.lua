-- The loading screen shown when play starts: the player's location loads
-- while a picture is uncovered from below.
KVFUserLoader = {
  id = "KVFUserLoader",
  isInitialised = false,
  isDestroyed = false,
}
KVFUserLoader.__index = KVFUserLoader

function KVFUserLoader:init()
  if self.isInitialised then return end
  self.isInitialised = true
  self.layer = KVFSplashLoader.makeProgressLayer()
  self.sprites = {}
  for priority, id in ipairs({ "bg", "cover" }) do
    local sprite = KVFSplashLoader.makePicture(self.layer, id, "USR__" .. id .. ".jpg", 530, 340)
    sprite:setPriority(priority)
    self.sprites[id] = sprite
  end
  self.scissor = KVFSplashLoader.makeCoverScissor(self.sprites.cover)
end

function KVFUserLoader:start()
  self.scissor:setScl(1, 1, 1)
  self.sprites.bg:setVisible(true)
  self.sprites.cover:setVisible(true)
  KVFAssets:addNewGroupToLoad(KVFAssets.locationID)
  KAMORenderMgr.clearRenderStack()
  KAMORenderMgr.setRenderTable({ self.layer })
  self.layer:fadeIn(0.75, "SOFT_EASE_OUT", self, function()
    self:startProgress()
    KVFAssets:loadAssets()
  end)
end

function KVFUserLoader:startProgress() KVFSplashLoader.runProgress(self) end

function KVFUserLoader:update()
  local p = KVFAssets:getProgress()
  if p then self.scissor:setScl(1, 1 - p, 1) end
end

function KVFUserLoader:onLoadingEnd()
  self.sprites.cover:setVisible(false)
  performWithDelayTmp(self, 1.5, function()
    self.layer:fadeOut(1.5, "SOFT_EASE_OUT", self, function()
      KAMORenderMgr.clearRenderStack()
      KAMORenderMgr.setRenderTable({})
      KVFDirector:onUserAssetsLoaded(true)
    end)
  end)
end

function KVFUserLoader:destroy()
  if self.isDestroyed or not self.isInitialised then return end
  self.isDestroyed = true
  KVFSplashLoader.teardown(self)
end
