-- The profile browser: up to three profiles, the selected one first, with
-- New (not with three), Delete (not with one) and Select.
KVFSceneLayer.extend("KVFUserBrowser", function(interface, class, superInterface, superClass)
  class.maxUsers = 3

  function interface:init(id, cfg)
    superInterface.init(self, id)
    local make = KVFDeletionPopup
    make.makePicture(self, cfg, "browserBgd")
    self.buttons = {}
    for _, name in ipairs({ "New", "Delete", "Select" }) do self.buttons[name] = make.makeButton(self, cfg, name, self) end
    self.selectors, self.labels = {}, {}
    for n = 1, class.maxUsers do
      local selector = make.makePicture(self, cfg, "selector" .. n)
      selector.slot = n
      selector:addEventListener("mClick", self, self.onSelector)
      self.selectors[n] = selector
      self.labels[n] = make.makeText(self, cfg, "user" .. n)
    end
    make.makeText(self, cfg, "browserHeader")
  end

  function interface:open(owner, users, selected)
    self.owner = owner
    self.users = { users[selected] }
    for i, id in ipairs(users) do
      if i ~= selected then self.users[#self.users + 1] = id end
    end
    self.selected = 1
    self:refresh()
    KVFDirector:enablePointerLock(true)
    self:enableMouse(true)
    self:fadeIn(0.2, "SOFT_EASE_OUT", self, function() KVFDirector:enablePointerLock(false) end, true)
  end

  function interface:refresh()
    local count = #self.users
    for n = 1, class.maxUsers do
      local id = self.users[n]
      self.labels[n]:setString(id and KVFAssets:getPlayerName(id) or "")
      self.selectors[n]:setAlpha(n == self.selected and 1 or 0)
      self.selectors[n]:enableMouse(id ~= nil)
    end
    for name, button in pairs(self.buttons) do
      local shown = not (name == "New" and count >= class.maxUsers) and not (name == "Delete" and count <= 1)
      button:setVisible(shown)
      if shown then button:enable() else button:disable() end
    end
  end

  function interface:onSelector(event)
    self.selected = event.target.slot
    self:refresh()
  end

  local function leave(self, then_)
    for _, button in pairs(self.buttons) do button:disable() end
    self:enableMouse(false)
    -- Opened again while it faded, the browser has not been left.
    self:fadeOut(0.25, "SOFT_EASE_IN", self, function()
      if not self:wasActionStopped() then then_() end
    end, true)
  end

  function interface:onButton(event)
    KVFAudio:playSound("GLB_CSR__click")
    local name = event.target.id
    if name == "New" then
      leave(self, function() self.owner:openUserInput(true) end)
    elseif name == "Delete" then
      leave(self, function() self.owner:openDeletionPopup(self, self.onDeletion) end)
    else
      leave(self, function() self.owner:closeBrowser(self.users, self.selected) end)
    end
  end

  -- Yes removes the selected profile and selects the first.
  function interface:onDeletion(answer)
    if answer then
      table.remove(self.users, self.selected)
      self.selected = 1
    end
    self:reopen()
  end

  -- Back from the name entry: a name adds a profile and selects it.
  function interface:addUser(name)
    if name then
      local taken = {}
      for _, id in ipairs(self.users) do taken[id] = true end
      self.users[#self.users + 1] = KVFAssets:makePlayerID(name, taken)
      self.selected = #self.users
    end
    self:reopen()
  end

  function interface:reopen()
    self:refresh()
    self:enableMouse(true)
    self:fadeIn(0.2, "SOFT_EASE_OUT", nil, nil, true)
  end
end)
