-- The name entry: letters, digits, blanks and "-", capitals while Shift is
-- held, at most 24 characters and no wider than the entry box shows. The
-- name kept is the start of what was typed: once a character did not fit,
-- none is added until one is removed.
KVFSceneLayer.extend("KVFUserInput", function(interface, class, superInterface, superClass)
  class.KEY_SHIFT = 481
  class.KEY_BACKSPACE = 8
  class.KEY_ENTER = 13
  class.maxLength = 24
  class.maxRight = 70
  class.cursorMark = "_"

  -- The character a key adds, or nil for keys the entry ignores.
  function class.characterOf(key, shift)
    if key >= 256 then return nil end
    local c = string.char(key)
    if not string.match(c, "^[%w %-]$") then return nil end
    return shift and string.upper(c) or c
  end

  function interface:init(id, cfg)
    superInterface.init(self, id)
    local make = KVFDeletionPopup
    make.makePicture(self, cfg, "inputBg")
    make.makePicture(self, cfg, "browserBgd")
    self.buttons = { Ok = make.makeButton(self, cfg, "Ok", self), Skip = make.makeButton(self, cfg, "Skip", self) }
    make.makeText(self, cfg, "userInputHeader")
    self.box = make.makeText(self, cfg, "userInputBox")
    self.defaultText = KVFAssets:getText("MNU_USR__userInputBox") or ""
    self:addEventListener("kPressed", self, self.onKeyDown)
    self:addEventListener("kReleased", self, self.onKeyUp)
  end

  function interface:showText() self.box:setString(self.text .. class.cursorMark) end

  -- onConfirmed(owner, name) runs as the entry closes, onClosed(owner, name)
  -- once it has faded out; name is nil when none was given.
  function interface:open(owner, onConfirmed, onClosed)
    self.owner, self.onConfirmed, self.onClosed = owner, onConfirmed, onClosed
    self.text, self.isDefault, self.shift, self.full = self.defaultText, true, false, false
    self:showText()
    for _, button in pairs(self.buttons) do button:enable() end
    self:enableMouse(true)
    self:enableKeyboard(true)
    self:fadeIn(0.2, "SOFT_EASE_OUT", nil, nil, true)
  end

  -- Whether the text's right edge, in the box's own coordinates, stays left
  -- of the limit.
  function interface:fits(text)
    self.box:setString(text)
    local _, _, xMax = self.box:getStringBounds(1, #text)
    return xMax == nil or xMax < class.maxRight
  end

  function interface:onKeyDown(event)
    local key = event.keyCode
    if self.isDefault then
      self.text, self.isDefault = "", false
    end
    if key == class.KEY_SHIFT then
      self.shift = true
    elseif key == class.KEY_BACKSPACE then
      self.text, self.full = string.sub(self.text, 1, -2), false
    elseif key == class.KEY_ENTER then
      self:close(self.text)
      return
    else
      self:add(class.characterOf(key, self.shift))
    end
    self:showText()
  end

  -- A narrower character typed after one that did not fit would make a
  -- name the player never typed.
  function interface:add(c)
    if c == nil or self.full or #self.text >= class.maxLength then return end
    if self:fits(self.text .. c) then
      self.text = self.text .. c
    else
      self.full = true
    end
  end

  function interface:onKeyUp(event)
    if event.keyCode == class.KEY_SHIFT then self.shift = false end
  end

  function interface:onButton(event)
    KVFAudio:playSound("GLB_CSR__click")
    self:close(event.target.id == "Ok" and self.text or nil)
  end

  -- A name counts only when typed and not empty; blanks around it are not
  -- part of it, so one of blanks alone is no name.
  function interface:close(name)
    name = name and string.match(name, "^%s*(.-)%s*$")
    if name == "" or name == self.defaultText then name = nil end
    for _, button in pairs(self.buttons) do button:disable() end
    self:enableMouse(false)
    self:enableKeyboard(false)
    if self.onConfirmed then self.onConfirmed(self.owner, name) end
    -- Opened again while it faded, the entry is not closed.
    self:fadeOut(0.25, "SOFT_EASE_IN", self, function()
      if not self:wasActionStopped() then self.onClosed(self.owner, name) end
    end, true)
  end
end)
