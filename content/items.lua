-- Every inventory item of the game (the picture of each is "CPN_INV__" + name).
-- The first group is what the close-ups and mini-games check for; the rest
-- are collected and handed on by the location pieces.
return {
  -- checked or handed out by the code
  "dragon charmer", "ladder", "pail", "fireplace", "letter", "hammer", "secateurs",
  "cargo key", "curry bowl", "forks", "oil lamp", "sabre", "tweezers", "postcard",
  "fishing rod", "coin eyes", "pouch", "watering can", "unclogger", "tuning key",
  "full watering can", "tavern matches", "bandera", "silver medallion", "compass",
  "needle", "kettle", "fishhook", "music box panel", "bug jar", "walnut hammer",
  "resurrection elixir", "matches",
  -- gathered along the way
  "bucket", "mirror shard", "rope", "lantern", "spyglass", "map piece", "anchor key",
  "rum bottle", "captain's seal", "parrot feather", "gold coin", "sea shell", "sea chart",
  "wax candle", "bone key", "rusty knife", "herb bundle", "moon stone", "fish scale",
  "pearl", "harpoon", "fishing net", "ink pot", "quill", "amulet", "crystal",
  "toadstool", "owl feather", "wand", "torch", "cage key", "salt jar", "honey spoon",
  "clay jar", "brass bell",
}
