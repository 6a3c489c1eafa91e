-- A text box of the game: the engine's text box with two-dimensional
-- transform operations, an id, colour helpers and the action and event
-- modules (the game never enables its mouse).
KAMOTextBox.extend("KVFTextBox", function(interface, class, superInterface, superClass)
  -- Each forwards to the three-dimensional operation with z 0 (z scale 1).
  local function two(result)
    return function(self, ...)
      local a, b = superInterface[result](self, ...)
      return a, b
    end
  end
  interface.getLoc, interface.getPiv, interface.getScl = two("getLoc"), two("getPiv"), two("getScl")

  function interface:getRot()
    local _, _, r = superInterface.getRot(self)
    return r
  end
  function interface:setLoc(x, y) superInterface.setLoc(self, x, y, 0) end
  function interface:setPiv(x, y) superInterface.setPiv(self, x, y, 0) end
  function interface:setRot(r) superInterface.setRot(self, 0, 0, r) end
  function interface:setScl(x, y) superInterface.setScl(self, x, y, 1) end
  function interface:addLoc(x, y) superInterface.addLoc(self, x, y, 0) end
  function interface:addPiv(x, y) superInterface.addPiv(self, x, y, 0) end
  function interface:addRot(r) superInterface.addRot(self, 0, 0, r) end
  function interface:addScl(x, y) superInterface.addScl(self, x, y, 0) end

  function interface:modelToWorld(x, y)
    local wx, wy = superInterface.modelToWorld(self, x, y, 0)
    return wx, wy
  end

  function interface:worldToModel(x, y)
    local mx, my = superInterface.worldToModel(self, x, y, 0)
    return mx, my
  end

  function interface:move(x, y, r, sx, sy, length, mode)
    return superInterface.move(self, x, y, 0, 0, 0, r, sx, sy, 0, length, mode)
  end
  function interface:moveLoc(x, y, length, mode) return superInterface.moveLoc(self, x, y, 0, length, mode) end
  function interface:movePiv(x, y, length, mode) return superInterface.movePiv(self, x, y, 0, length, mode) end
  function interface:moveRot(r, length, mode) return superInterface.moveRot(self, 0, 0, r, length, mode) end
  function interface:moveScl(x, y, length, mode) return superInterface.moveScl(self, x, y, 0, length, mode) end

  function interface:seek(x, y, r, sx, sy, length, mode)
    return superInterface.seek(self, x, y, 0, 0, 0, r, sx, sy, 1, length, mode)
  end
  function interface:seekLoc(x, y, length, mode) return superInterface.seekLoc(self, x, y, 0, length, mode) end
  function interface:seekPiv(x, y, length, mode) return superInterface.seekPiv(self, x, y, 0, length, mode) end
  function interface:seekRot(r, length, mode) return superInterface.seekRot(self, 0, 0, r, length, mode) end
  function interface:seekScl(x, y, length, mode) return superInterface.seekScl(self, x, y, 1, length, mode) end

  KVFSprite.addCommonOperations(interface, superInterface)

  function interface:init(id)
    self.type = "<KVFTextBox>"
    self.id = id
    self.visible = true
    self.width, self.height = 0, 0
    self.pixelPerfect = false
    self.isDestroyed = false
    self.events = KVFEventModule:new()
    self.events:init(self)
    self.events:bindCallbacks()
    self.actions = KVFActionModule:new()
    self.actions:init(self)
  end

  function interface:getSize() return self.width, self.height end

  -- The frame, remembered for getSize.
  function interface:setRect(x0, y0, x1, y1)
    self.width, self.height = math.abs(x1 - x0), math.abs(y1 - y0)
    superInterface.setRect(self, x0, y0, x1, y1)
  end

  function interface:setID(id) self.id = id end

  function interface:setAlpha(v) self:setAttr(KAMOColor.ATTR_A_COL, v) end

  -- The text without its "<b>" markers, the marked spans in the colour given.
  function interface:setMarkedString(text, r, g, b, a)
    local plain, spans = getHighlightCfg(text or "")
    self.markedText, self.marks = plain, spans
    self:setString(plain)
    self:clearHighlights()
    for _, span in ipairs(spans) do
      if span.lenght > 0 then self:setHighlight(span.start, span.lenght, r, g, b, a or 1) end
    end
  end

  function interface:destroy()
    if self.isDestroyed then return end
    self.isDestroyed = true
    self:stopAllActions()
    self:removeAllListeners()
    self:setParent(nil)
  end
end)
