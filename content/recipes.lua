-- The four recipes of the cooking board: each ingredient is prepared with one
-- of the six preparing tools (the seventh, the kettle, takes the prepared
-- ingredients in `kettle` order). `front` draws the tool's animation in front
-- of the ingredient.
local function ing(name, tool, result, front)
  return { name = name, tool = tool, result = result, front = front or nil }
end

return {
  tools = { "mortar", "knife", "spoon", "water", "nutcracker", "grater", "kettle" },
  order = { "NightBloom", "GayasRagout", "SleepingPotion", "EntranceGift" },
  NightBloom = {
    ingredients = {
      ing("shell flower", "knife", "flower"),
      ing("ginseng", "grater", "yellow shavings bowl"),
      ing("blue stone", "water", "shining rock", true),
      ing("pinky walnut", "nutcracker", "brain"),
      ing("moon powder", "mortar", "silver powder spoon"),
      ing("old nail", "nutcracker", "twisted nail"),
      ing("clock springs", "knife", "springs heap"),
      ing("rainbow root", "grater", "colorful shavings bowl"),
      ing("fire root", "grater", "red shavings bowl"),
      ing("frost berries", "spoon", "blue fluid spoon"),
      ing("wasp comb", "mortar", "black-yellow powder heap"),
      ing("bent hook", "water", "shining hook", true),
    },
    kettle = { "brain", "shining rock", "flower", "twisted nail", "silver powder spoon",
      "springs heap", "colorful shavings bowl", "yellow shavings bowl", "red shavings bowl",
      "blue fluid spoon", "black-yellow powder heap", "shining hook" },
  },
  GayasRagout = {
    ingredients = {
      ing("sea onion", "knife", "onion rings"),
      ing("salted fish", "water", "soaked fish", true),
      ing("ship biscuit", "mortar", "biscuit crumbs"),
      ing("coconut", "nutcracker", "coconut halves"),
      ing("pepper pods", "mortar", "pepper powder"),
      ing("turnip", "grater", "turnip shavings bowl"),
      ing("kelp", "knife", "kelp strips"),
      ing("lamp oil", "spoon", "oil spoon"),
      ing("cocoa beans", "nutcracker", "cocoa nibs"),
      ing("sour cherries", "spoon", "cherry syrup spoon"),
      ing("ship rat tail", "water", "rinsed tail", true),
    },
    kettle = { "soaked fish", "onion rings", "kelp strips", "turnip shavings bowl", "coconut halves",
      "oil spoon", "pepper powder", "biscuit crumbs", "cocoa nibs", "cherry syrup spoon",
      "rinsed tail" },
  },
  SleepingPotion = {
    ingredients = {
      ing("poppy head", "nutcracker", "poppy seeds"),
      ing("valerian", "knife", "valerian slices"),
      ing("chalk", "mortar", "white powder heap"),
      ing("lavender", "mortar", "lavender dust"),
      ing("snail shell", "water", "clean shell", true),
      ing("night moth", "spoon", "moth wing spoon"),
      ing("willow bark", "grater", "bark shavings bowl"),
      ing("mandrake", "knife", "mandrake slices"),
      ing("dream pearl", "water", "glowing pearl", true),
      ing("hazelnut", "nutcracker", "hazel kernel"),
      ing("honey comb", "spoon", "honey drop spoon"),
    },
    kettle = { "white powder heap", "valerian slices", "poppy seeds", "lavender dust", "clean shell",
      "mandrake slices", "bark shavings bowl", "moth wing spoon", "hazel kernel", "glowing pearl",
      "honey drop spoon" },
  },
  EntranceGift = {
    ingredients = {
      ing("moon powder", "mortar", "silver powder spoon"),
      ing("blue stone", "water", "shining rock", true),
      ing("pinky walnut", "nutcracker", "brain"),
      ing("coconut", "nutcracker", "coconut halves"),
      ing("sea salt", "mortar", "white powder heap"),
      ing("jungle fig", "knife", "fig halves"),
      ing("parrot egg", "spoon", "yolk spoon"),
      ing("star fruit", "knife", "star slices"),
      ing("volcano glass", "grater", "glass shavings bowl"),
      ing("tiger lily", "water", "lily petals", true),
      ing("totem moss", "grater", "moss shavings bowl"),
    },
    kettle = { "shining rock", "brain", "coconut halves", "fig halves", "white powder heap",
      "star slices", "silver powder spoon", "yolk spoon", "glass shavings bowl", "lily petals",
      "moss shavings bowl" },
  },
}
