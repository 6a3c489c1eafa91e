-- The menu's user board as a driver reads it. Loaded into the driver's
-- environment (tests/e2e/driver.lua) before the game has shown anything,
-- it records what every text box shows from the start on (the last string
-- it was given), waits for the menu and returns its user board and that
-- record ({box = text}).
local shown = {}
local textBoxes = KVFTextBox.getInterfaceTable()
local setString = textBoxes.setString
textBoxes.setString = function(self, text, ...)
  shown[self] = text
  return setString(self, text, ...)
end

local menu
waitUntil(function()
  menu = KVFDirector.sceneMenu
  return menu and KVFDirector.scene == menu and not KVFDirector.pointerLock
end, 60, "the menu")
return menu.layouts.userManager.board, shown
