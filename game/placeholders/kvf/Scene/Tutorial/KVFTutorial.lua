-- Stand-in until the tutorial is written: an empty layout; its save is empty.
KVFTutorial = {}

function KVFTutorial:new()
  local tutorial = KVFLayout:new()
  local super_init = tutorial.init
  tutorial.phases = { cooking = false, collector = false, collOpen = false, ladder = false, panel = false, mng = false }
  function tutorial:init(priority) super_init(self, "Tutorial", priority) end
  function tutorial:save() return {} end
  return tutorial
end
