-- Stand-in until the menu is written: it makes the cursor and shows nothing.
KVFMenu = {}

function KVFMenu:new()
  local menu = KVFObject:new()
  function menu:init(sceneID)
    self.id = sceneID
    if not Cursor then
      Cursor = KVFCursor:new()
      Cursor:init("CSR", 5000)
    end
  end
  function menu:save() return {} end
  function menu:update() Cursor:update() end
  function menu:onEnter() end
  function menu:onExit() end
  function menu:getRenderTable() return { Cursor:getLayer() } end
  function menu:disableUserChange() end
  function menu:destroy() end
  return menu
end
