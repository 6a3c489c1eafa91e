-- An image prop: one textured quad the size of its texture, placed by its
-- centre. It takes mouse events through its event module (off until
-- enableMouse) and tweens through its action module. Textures are
-- premultiplied, so alpha scales all four colour channels.
KAMOProp2D.extend("KVFSprite", function(interface, class, superInterface, superClass)
  -- The operations sprites, layers and text boxes share: their type, id,
  -- flags and colour channels.
  function class.addCommonOperations(target, super)
    function target:getType() return self.type end
    function target:getID() return self.id end
    function target:getVisible() return self.visible end
    function target:getActive() return self.active end
    function target:getRed() return self:getAttr(KAMOColor.ATTR_R_COL) end
    function target:getGreen() return self:getAttr(KAMOColor.ATTR_G_COL) end
    function target:getBlue() return self:getAttr(KAMOColor.ATTR_B_COL) end
    function target:getAlpha() return self:getAttr(KAMOColor.ATTR_A_COL) end
    function target:getColor() return self:getRed(), self:getGreen(), self:getBlue(), self:getAlpha() end
    function target:setRed(v) self:setAttr(KAMOColor.ATTR_R_COL, v) end
    function target:setGreen(v) self:setAttr(KAMOColor.ATTR_G_COL, v) end
    function target:setBlue(v) self:setAttr(KAMOColor.ATTR_B_COL, v) end

    function target:setVisible(b)
      if b == nil then b = true end
      self.visible = b
      super.setVisible(self, b)
    end

    function target:setActive(b)
      if b == nil then b = true end
      self.active = b
    end
  end
  class.addCommonOperations(interface, superInterface)

  -- The quad deck of a texture: model space runs from the top-left pixel.
  function class.makeDeck(image, width, height)
    local deck = KAMOGfxQuad2D.new()
    deck:setTexture(image)
    deck:setRect(0, 0, width, height)
    deck:setUVRect(0, 0, 1, 1)
    return deck
  end

  function interface:init(id, image, x, y, scaleX, scaleY)
    self.type = "KVFSprite"
    self.id = id
    self.image = image
    self.width, self.height = 0, 0
    if image then self.width, self.height = image:getSize() end
    self.visible = true
    self.active = true
    self.pixelPerfect = false
    self.isDestroyed = false
    self.deck = class.makeDeck(image, self.width, self.height)
    self:setDeck(self.deck)
    self:setBlendMode(KAMOProp.BLEND_NORMAL)
    self:setPiv(self.width / 2, self.height / 2)
    self:setLoc(x or 0, y or 0)
    self:setScl(scaleX or 1, scaleY or 1)
    self.events = KVFEventModule:new()
    self.events:init(self)
    self.events:bindCallbacks()
    self.actions = KVFActionModule:new()
    self.actions:init(self)
  end

  function interface:getSize() return self.width, self.height end
  function interface:getWidth() return self.width end
  function interface:getHeight() return self.height end

  function interface:getX()
    local x = self:getLoc()
    return x
  end

  function interface:getY()
    local _, y = self:getLoc()
    return y
  end

  function interface:setID(v) self.id = v or "anonymous" end
  function interface:setAlpha(v) self:setColor(v, v, v, v) end

  -- 0 to 255 values; alpha kept when not given.
  function interface:setRGBA(r, g, b, a)
    self:setColor(r / 255, g / 255, b / 255, a and a / 255 or self:getAlpha())
  end

  function interface:setRGB(r, g, b) self:setRGBA(r, g, b) end

  function interface:setX(x)
    local _, y = self:getLoc()
    self:setLoc(x, y)
  end

  function interface:setY(y)
    local x = self:getLoc()
    self:setLoc(x, y)
  end

  function interface:setPixelPerfect(b) self.pixelPerfect = b end

  -- Pixel-exact when asked: hit where the texture's alpha is at least 0.5.
  function interface:isInside(x, y)
    if not self.pixelPerfect then return superInterface.inside(self, x, y) end
    local mx, my = self:worldToModel(x, y)
    mx, my = math.floor(mx), math.floor(my)
    if mx < 0 or my < 0 or mx >= self.width or my >= self.height then return false end
    local _, _, _, alpha = self.image:getRGBA(mx, my)
    return alpha >= 0.5
  end

  function interface:destroy(releaseImage)
    if self.isDestroyed then return end
    self.isDestroyed = true
    self:stopAllActions()
    self:removeAllListeners()
    self:setParent(nil)
    if releaseImage and self.image then KVFAssets:releaseImageTexture(self.image) end
    self:setDeck(nil)
    self.deck = nil
    self.image = nil
  end
end)
