-- A view only: the caged little dragon. Nothing to do here; it never
-- completes and can only be closed.
KVFZoom__dragon_in_the_cage = {}

function KVFZoom__dragon_in_the_cage:new()
  local zoom = KVFZoomBase:new()
  local super_init, super_hide = zoom.init, zoom.hide

  function zoom:init(sceneID, priority, cfg, zomID)
    super_init(self, sceneID, priority, cfg, zomID)
    self:setType("<KVFZoom__dragon_in_the_cage>")
    self:createItem("dragon")
    self:createAnimation("anim_dragon", false, true)
  end

  function zoom:armStep()
    self:showOnly("dragon")
    self:showAnim("anim_dragon")
    self:playAnim("anim_dragon", true)
  end

  function zoom:hide(closingTime)
    if not self.isOpened then return end
    self.items.dragon:doAction({ alpha = 0 }, 0.3)
    self:hideAnim("anim_dragon", 0.3)
    super_hide(self, closingTime)
  end

  return zoom
end
