-- The panel's background strip. Its class also places the pictures the
-- panel, the pop-ups and the tutorial take from their configurations.
KVFSceneLayer.extend("KVFCpnBackground", function(interface, class, superInterface, superClass)
  -- The image record with that id in a configuration's images, or nil.
  function class.recordOf(cfg, id)
    for _, record in ipairs(cfg.images or {}) do
      if record.id == id then return record end
    end
    return nil
  end

  -- A sprite of the catalogue image prefix .. id at its configured place,
  -- inserted into the layer when one is given.
  function class.picture(layer, cfg, prefix, id, priority)
    local record = class.recordOf(cfg, id) or { x = 512, y = 384 }
    local sprite = KVFSprite.new()
    sprite:init(prefix .. id, KVFAssets:getImage(prefix .. id), record.x, record.y)
    if priority then sprite:setPriority(priority) end
    if layer then layer:insertChild(sprite) end
    return sprite
  end

  function interface:init(id, priority, cfg)
    superInterface.init(self, id, priority)
    self.bg = class.picture(self, cfg, "CPN_BGD__", "Background", 1)
  end
end)
