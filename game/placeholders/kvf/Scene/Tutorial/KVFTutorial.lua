-- Stand-in until the tutorial is written: its save is empty.
KVFTutorial = {}

function KVFTutorial:new()
  local tutorial = KVFObject:new()
  function tutorial:init(priority) self.priority = priority end
  function tutorial:save() return {} end
  function tutorial:destroy() end
  return tutorial
end
