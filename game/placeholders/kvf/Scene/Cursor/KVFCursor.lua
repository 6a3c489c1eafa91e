-- Stand-in until the cursor is written: an empty layer and no states.
KVFCursor = {}

function KVFCursor:new()
  local cursor = KVFLayout:new()
  local super_init = cursor.init
  function cursor:init(id, priority)
    super_init(self, id .. "_CSR", priority)
    self.csrLayer = KVFSceneLayer.new()
    self.csrLayer:init(self.id .. "_csrLayer")
    self:addLayer(self.csrLayer, nil, true, true, false)
  end
  function cursor:getLayer() return self.csrLayer end
  function cursor:freeze() end
  return cursor
end
