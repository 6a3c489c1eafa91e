-- The panel's three buttons: Menu (the menu, unless an item is carried,
-- which goes back to the inventory instead), Diary and the hint.
KVFSceneLayer.extend("KVFCpnButtons", function(interface, class, superInterface, superClass)
  class.msgTypes = { "csr_holds_item_respond", "return_hint_loc" }

  -- The images grouped by the part of their id before the last "_", in
  -- the order of the configuration: out, over and click.
  function class.groups(cfg)
    local names, groups = {}, {}
    for _, record in ipairs(cfg.images) do
      local name = string.match(record.id, "^(.*)_[^_]*$") or record.id
      if not groups[name] then
        groups[name] = {}
        names[#names + 1] = name
      end
      local group = groups[name]
      group[#group + 1] = record
    end
    return names, groups
  end

  function interface:init(id, priority, cfg, overlay, bgdCfg)
    superInterface.init(self, id, priority)
    self.buttons = {}
    local names, groups = class.groups(cfg)
    for _, name in ipairs(names) do
      local group = groups[name]
      local images = {}
      for n = 1, 3 do images[n] = group[n] and KVFAssets:getImage("CPN_BTN__" .. group[n].id) end
      local x, y = group[1].x, group[1].y
      local button
      if name == "Hint" then
        button = KVFHint.new()
        button:init(name, images[1], images[2], images[3], x, y, self, overlay, bgdCfg)
        self.hint = button
      else
        button = KVFButton.new()
        button:init(name, images[1], images[2], images[3], x, y)
      end
      button:setPriority(2)
      self:insertChild(button)
      self.buttons[name] = button
    end
  end

  function interface:onEnter()
    KVFMessages:addListeners(class.msgTypes, self, self.onMessage, false)
    for _, button in pairs(self.buttons) do
      button:addEventListener("mClick", self, self.onClick)
      button:addEventListener("mOver", self, self.onOver)
    end
    self.hint:resetHint()
  end

  function interface:onExit()
    KVFMessages:removeListeners(class.msgTypes, self)
    for _, button in pairs(self.buttons) do
      button:removeEventListener("mClick", self)
      button:removeEventListener("mOver", self)
    end
  end

  function interface:enableButtons()
    for _, button in pairs(self.buttons) do button:enable() end
  end

  -- The hint stays usable unless hintOff; hintLock keeps it off until the
  -- next enableButtons.
  function interface:disableButtons(hintOff, hintLock)
    for name, button in pairs(self.buttons) do
      if name ~= "Hint" then
        button:disable()
      elseif hintOff then
        button:disable(hintLock)
      end
    end
  end

  function interface:onOver() KVFAudio:playSound("GLB_GLB__menuOver") end

  function interface:onClick(event)
    KVFAudio:playSound("GLB_CSR__click")
    local name = event.target.id
    if name == "Menu" then
      KVFMessages:sendMessage("csr_holds_item", self, nil, true)
    elseif name == "Diary" then
      KVFMessages:sendMessage("show_DIA", self, nil, true)
    elseif name == "Hint" then
      KVFMessages:sendMessage("hide_TUT_bubble", self, nil, true)
      KVFMessages:sendMessage("get_hint_loc", self, nil, true)
    end
  end

  function interface:onMessage(msg)
    if msg.type == "return_hint_loc" then
      self.hint:showHint(msg.message or {})
    elseif msg.message == "yes" then
      KVFMessages:sendMessage("csr_return_item", self, nil, true)
    else
      KVFDirector:showMenu()
    end
  end
end)
