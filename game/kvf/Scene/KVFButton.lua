-- A sprite with an over and a click image: while enabled it switches its
-- deck as the pointer moves over it, presses and releases it.
KVFSprite.extend("KVFButton", function(interface, class, superInterface, superClass)
  function interface:init(id, imgOut, imgOver, imgClick, x, y, sx, sy)
    superInterface.init(self, id, imgOut, x, y, sx, sy)
    self.type = "KVFButton"
    self.isEnabled = false
    self.imgOut, self.imgOver, self.imgClick = imgOut, imgOver, imgClick
    self.deckOut = self.deck
    if imgOver then self.deckOver = KVFSprite.makeDeck(imgOver, self.width, self.height) end
    if imgClick then self.deckClick = KVFSprite.makeDeck(imgClick, self.width, self.height) end
  end

  function interface:onOver() self:setDeck(self.deckOver) end
  function interface:onOut() self:setDeck(self.deckOut) end
  function interface:onPressed() self:setDeck(self.deckClick) end
  function interface:onReleased() self:setDeck(self.deckOut) end

  local function listeners(self)
    local list = {}
    if self.deckClick then
      list[#list + 1] = { "mPressed", self.onPressed }
      list[#list + 1] = { "mReleased", self.onReleased }
    end
    if self.deckOver then
      list[#list + 1] = { "mOver", self.onOver }
      list[#list + 1] = { "mOut", self.onOut }
    end
    return list
  end

  function interface:enable()
    self.isEnabled = true
    self:setActive(true)
    self:enableMouse(true)
    self:enableMouseOver(true)
    for _, entry in ipairs(listeners(self)) do self:addEventListener(entry[1], self, entry[2]) end
  end

  function interface:disable()
    self.isEnabled = false
    self:setActive(false)
    self:enableMouse(false)
    self:enableMouseOver(false)
    for _, entry in ipairs(listeners(self)) do self:removeEventListener(entry[1], self) end
    self:setDeck(self.deckOut)
  end

  function interface:destroy(releaseImages)
    if self.isDestroyed then return end
    if releaseImages then
      if self.imgOver then KVFAssets:releaseImageTexture(self.imgOver) end
      if self.imgClick then KVFAssets:releaseImageTexture(self.imgClick) end
    end
    self.deckOut, self.deckOver, self.deckClick = nil, nil, nil
    superInterface.destroy(self, releaseImages)
  end
end)
