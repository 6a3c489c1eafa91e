-- The signboard: the current player's name and a button to change the
-- player, gone once play has started in this run.
KVFSceneLayer.extend("KVFSignboard", function(interface, class, superInterface, superClass)
  function interface:init(id, cfg)
    superInterface.init(self, id)
    local make = KVFDeletionPopup
    local x, y = 150, 160
    for _, record in ipairs(cfg.images) do
      if record.id == "btnChange_mOut" then x, y = record.x, record.y end
    end
    self.button = KVFFactory:createButton("POPBtn", "MNU_USR__btnChange_mOut", "MNU_USR__btnChange_mOver",
      "MNU_USR__btnChange_mClick", x, y, true)
    self:insertChild(self.button)
    make.makeText(self, cfg, "welcome")
    self.name = make.makeText(self, cfg, "name")
    self.change = make.makeText(self, cfg, "change")
    self.changeEnabled = true
  end

  function interface:showName(playerID) self.name:setString(KVFAssets:getPlayerName(playerID or "")) end

  function interface:onEnter()
    if KVFAssets.players then self:showName(KVFAssets:getPlayerID()) end
    if self.changeEnabled then
      self.button:enable()
      self.button:addEventListener("mClick", self, self.onButton)
    end
  end

  function interface:onExit()
    self.button:removeEventListener("mClick", self)
    self.button:disable()
  end

  function interface:onButton()
    KVFAudio:playSound("GLB_CSR__click")
    self.owner:openBrowser()
  end

  function interface:disableUserChange()
    self.changeEnabled = false
    self:onExit()
    self.button:setVisible(false)
    self.change:setVisible(false)
  end
end)
