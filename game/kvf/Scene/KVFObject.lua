-- The root of the game's closure classes: an instance is a plain table that
-- carries its own operations, made by new and set up by a separate init.
KVFObject = {}

function KVFObject:new()
  local object = {
    type = "KVFObject",
    id = nil,
    active = true,
    visible = true,
  }

  function object:getType() return self.type end
  function object:getID() return self.id end
  function object:getVisible() return self.visible end
  function object:getActive() return self.active end
  function object:setType(name) self.type = name end
  function object:setID(id) self.id = id end

  function object:setVisible(b)
    if b == nil then b = true end
    self.visible = b
  end

  function object:setActive(b)
    if b == nil then b = true end
    self.active = b
  end

  function object:init(id)
    if id == nil then error("KVF ERROR: Nie podałem 'id' obiektu.", 2) end
    self.id = id
  end

  return object
end
