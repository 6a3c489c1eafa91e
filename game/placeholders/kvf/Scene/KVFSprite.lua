-- Stand-in until sprites are written: a sprite is a plain object with an id
-- and the image it shows.
KVFSprite = {}

function KVFSprite.new()
  local sprite = KVFObject:new()
  sprite:setType("KVFSprite")
  function sprite:init(id, imageID)
    KVFObject:new().init(self, id)
    self.imageID = imageID
  end
  return sprite
end
