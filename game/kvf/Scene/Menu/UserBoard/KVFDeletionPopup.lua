-- The question before a profile is deleted. Its class also makes the text
-- boxes, pictures and buttons every layer of the user board is built from.
KVFSceneLayer.extend("KVFDeletionPopup", function(interface, class, superInterface, superClass)
  -- A text box of the board's configuration, in the Leander font and the
  -- configured size, place, colour and rotation.
  function class.makeText(layer, cfg, id)
    local info = cfg.infos[id]
    local box = KVFFactory:createTextBox(id, KVFAssets:getText("MNU_USR__" .. id), "Leander", info.fs, nil, nil, nil,
      info.w, info.h)
    box:getStyle():setColor(info.cr, info.cg, info.cb, 1)
    box:setLoc(info.x, info.y)
    if info.r and info.r ~= 0 then box:setRot(info.r) end
    layer:insertChild(box)
    return box
  end

  local function place(cfg, id)
    for _, record in ipairs(cfg.images) do
      if record.id == id then return record.x, record.y end
    end
    return 512, 384
  end

  function class.makePicture(layer, cfg, id)
    local x, y = place(cfg, id)
    local sprite = KVFSprite.new()
    sprite:init(id, KVFAssets:getImage("MNU_USR__" .. id), x, y)
    layer:insertChild(sprite)
    return sprite
  end

  -- A pixel-perfect button "btn" + name whose clicks go to owner:onButton.
  function class.makeButton(layer, cfg, name, owner)
    local prefix = "MNU_USR__btn" .. name .. "_"
    local x, y = place(cfg, "btn" .. name .. "_mOut")
    local button = KVFFactory:createButton(name, prefix .. "mOut", prefix .. "mOver", prefix .. "mClick", x, y, true)
    button:addEventListener("mClick", owner, owner.onButton)
    layer:insertChild(button)
    return button
  end

  function interface:init(id, cfg)
    superInterface.init(self, id)
    class.makePicture(self, cfg, "browserBgd")
    self.buttons = { Yes = class.makeButton(self, cfg, "Yes", self), No = class.makeButton(self, cfg, "No", self) }
    class.makeText(self, cfg, "userDeletionHeader")
  end

  function interface:open(owner, callback)
    self.owner, self.callback = owner, callback
    for _, button in pairs(self.buttons) do button:enable() end
    self:enableMouse(true)
    self:fadeIn(0.2, "SOFT_EASE_OUT", nil, nil, true)
  end

  function interface:onButton(event)
    KVFAudio:playSound("GLB_CSR__click")
    for _, button in pairs(self.buttons) do button:disable() end
    self:enableMouse(false)
    local answer = event.target.id == "Yes"
    -- Opened again while it faded, the question is not answered yet.
    self:fadeOut(0.25, "SOFT_EASE_IN", self, function()
      if not self:wasActionStopped() then self.callback(self.owner, answer) end
    end, true)
  end
end)
