-- The strip a hidden-object game shows in the control panel in place of the
-- inventory: what is still to find (names, silhouettes, fragments or a
-- counter) over the kind's background, clipped to the strip's rectangle. It
-- is built 100 units above that rectangle; the panel slides it down into
-- view when it binds it and back up when it lets it go.
KVFSceneLayer.extend("KVFGameHOGinCPN", function(interface, class, superInterface, superClass)
  local KINDS = { "HON", "HOS", "HOF", "HOT" }

  function interface:init(id, layout, cfg, priority)
    superInterface.init(self, id, priority)
    self.layout = layout
    self.sceneCfg = cfg
    self.items = {}
    self.offsetY = 100
    -- How far below the place it was built at the strip stands, or is
    -- sliding to.
    self.slideOffset = 0
    -- entry -> its y at the place the strip was built at.
    self.builtYs = setmetatable({}, { __mode = "k" })
    self.isBusy = false
    self:createInterface()
  end

  function interface:getCPNRect() return self.CPNRect end
  function interface:getCentreLoc() return 556, self.CPNRect.y end
  function interface:getCPNLayerOffset() return self.offsetY end
  function interface:getMask() return self.mask end

  -- The kind named in the strip's id picks the background unless the game
  -- brings its own.
  local function backgroundID(self)
    if self.sceneCfg.hasOwnCpnBg then return self.sceneCfg.hasOwnCpnBg end
    for _, kind in ipairs(KINDS) do
      if string.find(self.id, "_" .. kind, 1, true) then return "CPN_" .. kind .. "__Background" end
    end
  end

  function interface:createInterface()
    local dims = self.sceneCfg.defCpnDims
    self.CPNRect = KVFRect:new(dims.x - dims.w / 2, dims.y - dims.h / 2, dims.w, dims.h)
    self.mask = KAMOScissorRect.new()
    self.mask:setRect(0, 0, dims.w, dims.h)
    self.mask:setLoc(self.CPNRect.x, self.CPNRect.y, 0)
    self.bg = KVFSprite.new()
    self.bgBuiltY = dims.y - self.offsetY
    self.bg:init("CPNLayerBG", KVFAssets:getImage(backgroundID(self)), dims.x, self.bgBuiltY)
    self.bg:setScissorRect(self.mask)
    self:insertChild(self.bg)
  end

  function interface:addItem(item)
    self:insertChild(item)
    self.items[#self.items + 1] = item
    local _, y = item:getLoc()
    self.builtYs[item] = y - self.slideOffset
  end

  function interface:removeItem(item)
    self:removeChild(item)
    self.builtYs[item] = nil
    for i, entry in ipairs(self.items) do
      if entry == item then
        table.remove(self.items, i)
        break
      end
    end
  end

  -- Slides the strip to offsetY below the place it was built at (0: back
  -- there), each entry to its own place whatever slide was under way; once
  -- the background has arrived, with autoremove the parent takes the strip
  -- out (not when a newer slide has taken over).
  function interface:slide(offsetY, duration, autoremove, parent)
    self.isBusy = true
    self.slideOffset = offsetY
    for _, item in ipairs(self.items) do
      item:doAction({ y = self.builtYs[item] + offsetY }, duration, 0, "SOFT_EASE_IN")
    end
    self.bg:doAction({ y = self.bgBuiltY + offsetY }, duration, 0, "SOFT_EASE_IN", true, function(bg)
      if bg:wasActionStopped() then return end
      self.isBusy = false
      if autoremove and parent then parent:removeLayer(self) end
    end)
  end

  function interface:destroy()
    if self.isDestroyed then return end
    self.items = {}
    self.bg = nil
    self.mask = nil
    self.layout = nil
    superInterface.destroy(self)
  end
end)
