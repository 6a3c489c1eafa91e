-- The panel's top layer: the inventory's frame, and the place where the
-- panel's particle effects and the hint's dragon outline are drawn.
KVFSceneLayer.extend("KVFCpnOverlay", function(interface, class, superInterface, superClass)
  function interface:init(id, priority, invCfg)
    superInterface.init(self, id, priority)
    self.frame = KVFCpnBackground.picture(self, invCfg, "CPN_INV__", "Frame", 1)
  end
end)
