-- The menu scene: an animated background with the buttons Play (Return once
-- play has started), Options, Credits and Exit, the options and credits
-- pages and the user board. It makes the cursor.
KVFMenu = {}

function KVFMenu:new()
  local menu = KVFObject:new()
  local super_init = menu.init
  menu.layouts = {}
  menu.layoutsNames = {}
  menu.msgTypes = { "show_curtain", "hide_curtain", "update_buttons", "disable_user_change" }
  menu.sceneCfg = nil
  menu.isDestroyed = false

  function menu:addLayout(name, class, priority, cfg, id)
    local layout = class:new()
    layout:init(id or self.id, priority, cfg)
    self.layouts[name] = layout
    self.layoutsNames[#self.layoutsNames + 1] = name
    return layout
  end

  function menu:init(sceneID)
    super_init(self, sceneID)
    self:setType("<KVFScene>")
    self.sceneCfg = KVFAssets:getSceneConfig(sceneID)
    if not Cursor then
      Cursor = KVFCursor:new()
      Cursor:init("CSR", 5000)
    end
    local actors = self.sceneCfg.actors
    self:addLayout("background", KVFBackground, 100, actors.BGD)
    self:addLayout("foreground", KVFForeground, 110, actors.FGD)
    self:addLayout("particles", KVFParticlesLayout, 150, actors.PFX)
    self:addLayout("buttons", KVFMenuButtons, 200, actors.BTN)
    self:addLayout("userManager", KVFUserManager, 500, actors.USR)
    self:addLayout("curtain", KVFBgdCurtain, 600, nil)
    self:addLayout("credits", KVFMenuCredits, 800, actors)
    self:addLayout("options", KVFMenuOptions, 800, actors)
    if KVFEnvironment.isDebugEnabled then self:addLayout("debug", KVFDebugInfo, 1600, self.sceneCfg) end
  end

  function menu:save() return {} end

  function menu:update()
    Cursor:update()
    for _, name in ipairs(self.layoutsNames) do self.layouts[name]:update() end
  end

  function menu:onEnter()
    KVFMessages:addListeners(self.msgTypes, self, self.onMessage, false)
    for _, name in ipairs(self.layoutsNames) do self.layouts[name]:onEnter() end
    if not KVFAssets.players then self:showUserInput() end
  end

  function menu:onExit()
    KVFMessages:removeListeners(self.msgTypes, self)
    for _, name in ipairs(self.layoutsNames) do self.layouts[name]:onExit() end
  end

  function menu:getRenderTable() return KVFScene.renderTableOf(self) end

  function menu:showUserInput() self.layouts.userManager:openUserInput(false) end
  function menu:showOptions() self.layouts.options:open() end
  function menu:showCredits() self.layouts.credits:open() end

  function menu:disableUserChange()
    self.layouts.userManager:disableUserChange()
    self.layouts.buttons:updateButtons()
  end

  function menu:onMessage(msg)
    local payload = msg.message or {}
    if msg.type == "show_curtain" then
      self.layouts.curtain:showCurtain(payload.time, payload.alpha)
    elseif msg.type == "hide_curtain" then
      self.layouts.curtain:hideCurtain(payload.time)
    elseif msg.type == "update_buttons" then
      self.layouts.buttons:updateButtons()
    elseif msg.type == "disable_user_change" then
      self:disableUserChange()
    end
  end

  function menu:destroy()
    if self.isDestroyed then return end
    self.isDestroyed = true
    for i = #self.layoutsNames, 1, -1 do self.layouts[self.layoutsNames[i]]:destroy(true) end
    self.layouts, self.layoutsNames = {}, {}
  end

  return menu
end
