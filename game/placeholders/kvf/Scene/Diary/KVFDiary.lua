-- Stand-in until the diary is written: showing it closes it at once and runs
-- the route it was given (after the intro of a first run, the tutorial's
-- question); its save is empty.
KVFDiary = {}

function KVFDiary:new()
  local diary = KVFObject:new()
  function diary:init(priority) self.priority = priority end
  function diary:showDiary(id, route)
    for _, step in ipairs(route or {}) do
      if type(step) == "table" and step.action then KVFMessages:sendMessage(step.action, self, step, true) end
    end
    -- The opening of a first run ends with the tutorial's question.
    if id == "intro" and KVFDirector:isFirstRun() then
      KVFDirector:setFirstRun(false)
      if Tutorial then Tutorial:showPopup() end
    end
  end
  function diary:save() return { cutscenes = {}, recipes = {} } end
  function diary:resetAll() end
  function diary:destroy() end
  return diary
end
