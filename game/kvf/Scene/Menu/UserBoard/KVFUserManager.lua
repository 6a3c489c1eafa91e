-- The user board: signboard, browser, name entry and deletion question over
-- its own curtain. Profiles can change only until play starts in this run.
KVFUserManager = {}

function KVFUserManager:new()
  local layout = KVFLayout:new()
  local super_init, super_onEnter, super_onExit = layout.init, layout.onEnter, layout.onExit
  layout.layers = {}
  layout.hashTag = "__#"
  layout.isBusy = false
  layout.closeTime = 0.25

  function layout:init(sceneID, priority, cfg)
    super_init(self, "UserManagerLayout", priority, cfg)
    self.board = {}
    for _, entry in ipairs({ { "signboard", KVFSignboard }, { "curtain", KVFUserCurtain }, { "browser", KVFUserBrowser },
      { "input", KVFUserInput }, { "popup", KVFDeletionPopup } }) do
      local layer = entry[2].new()
      layer:init(entry[1], cfg)
      layer.owner = self
      self:assignLayerPriority(layer)
      self:addLayer(layer, nil, false, false, false)
      self.board[entry[1]] = layer
    end
  end

  function layout:onEnter()
    local signboard = self.board.signboard
    signboard:show()
    signboard:setActive(true)
    signboard:enableMouse(true)
    signboard:onEnter()
  end

  function layout:onExit() self.board.signboard:onExit() end

  function layout:disableUserChange() self.board.signboard:disableUserChange() end

  function layout:openBrowser()
    local users, selected = KVFAssets:getSavedUsers()
    self.board.curtain:showCurtain(0.1, 0.95)
    self.board.browser:open(self, users, selected or 1)
  end

  function layout:closeBrowser(users, selected)
    self.board.curtain:hideCurtain(2 * self.closeTime)
    self:updateUserList(users, selected)
  end

  function layout:openUserInput(fromBrowser)
    local input = self.board.input
    if fromBrowser then
      input:open(self, nil, self.onBrowserName)
      return
    end
    self.board.curtain:showCurtain(0.1, 0.95)
    input:open(self, self.onFirstName, self.onFirstNameShown)
  end

  -- From the browser the name is one more entry of its list, which Select
  -- applies.
  function layout:onBrowserName(name) self.board.browser:addUser(name) end

  -- The first start's name makes its profile as it is confirmed: a window
  -- closed while the entry fades out then saves it.
  function layout:onFirstName(name)
    KVFAssets:updateUsers({ name and KVFAssets:makePlayerID(name) or KVFAssets.defaultPlayerID }, 1)
  end

  -- Once the entry has gone, the board shows that name.
  function layout:onFirstNameShown()
    self.board.curtain:hideCurtain(2 * self.closeTime)
    self.board.signboard:showName(KVFAssets:getPlayerID())
  end

  function layout:openDeletionPopup(owner, callback) self.board.popup:open(owner, callback) end

  function layout:updateUserList(list, selected)
    if #list == 0 then list, selected = { KVFAssets.defaultPlayerID }, 1 end
    self.board.signboard:showName(list[selected])
    KVFAssets:updateUsers(list, selected)
  end

  return layout
end
