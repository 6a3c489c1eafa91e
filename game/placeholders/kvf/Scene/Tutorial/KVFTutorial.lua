-- Stand-in until the tutorial is written: an empty layout; its save is empty.
KVFTutorial = {}

function KVFTutorial:new()
  local tutorial = KVFLayout:new()
  local super_init = tutorial.init
  function tutorial:init(priority) super_init(self, "Tutorial", priority) end
  function tutorial:save() return {} end
  function tutorial:showPopup() end
  return tutorial
end
