-- What the game's code does on its own, beyond the result actions in the
-- maps: the inventory items each close-up checks, step by step (used up
-- unless `keep`), and the hotspots and catchers a piece switches on when it
-- opens (`onOpen`) or after a step (`fields`, `sceneFields`; `offSelf`: the
-- close-up switches its own hotspot off). The solver plays the maps with it.
-- `fgd` and `pfx` name the foreground items and particle scripts a piece's
-- code shows or hides by itself; the validator finds them in its scene.
local function key(item, keep) return { key = "CPN_INV__" .. item, keep = keep or nil } end

return {
  zooms = {
    ladder_dragon = { onOpen = { "open_COL__1" }, steps = { key("dragon charmer") }, fgd = { "dragon", "ladder" } },
    ladder_bridge = { onOpen = { "open_ZOM__1" }, steps = { key("ladder") } },
    tap = { steps = {}, fgd = { "lid", "bucket" } },
    boiling_water = { onOpen = { "open_ZOM__1", "open_COL__2" }, steps = { key("pail"), key("fireplace") } },
    mirror_letter = { steps = { key("letter") } },
    herbarium = { onOpenCAT = { "CAT2" }, steps = { key("hammer") }, fgd = { "hole" } },
    cut_ivy = { onOpen = { "open_COL__1" }, steps = { key("secateurs") }, fgd = { "bushes" } },
    casket = { steps = {}, fgd = { "sand" } },
    hold_opening = { steps = { key("cargo key") } },
    harlequin = { steps = {}, fgd = { "cover" } },
    dark_place = { onOpen = { "open_COL__1" }, steps = { key("oil lamp") }, fgd = { "hog_shadow", "hog_light" } },
    tweezers = { steps = {} },
    dragon_in_the_cage = { viewOnly = true, steps = {} },
    shaman_release = { onOpenSceneCAT = { { "L02_S03", "CAT3" } }, steps = { key("sabre") } },
    lay_the_table = { fgd = { "tureen" }, steps = {
      { key = "CPN_INV__curry bowl", sceneFields = { { "L02_S04", "open_HOT" } } },
      key("forks") } },
    fishing_letter = { steps = {} },
    guard_tower = { steps = { key("pouch") }, fgd = { "chain" } },
    unblocker = { steps = { key("watering can"),
      { fields = { "open_COL__1" } }, key("unclogger") } },
    chimney_smoke = { steps = { key("tuning key") }, fgd = { "flap" }, pfx = { "dym" } },
    chimney_water = { steps = { key("full watering can") } },
    matches = { steps = {} },
    smelting_key = { steps = { key("tavern matches", true), key("tweezers") }, fgd = { "candle" } },
    bandera = { steps = { key("bandera") } },
    dragon_release = { steps = { key("silver medallion") } },
    -- After the compass is placed the close-up switches its own hotspot
    -- off and opens the concentric game; something must switch it on again
    -- for the needle.
    compass = { onOpen = { "open_MNG__pairs" }, steps = {
      { key = "CPN_INV__compass", fields = { "open_MNG__concentric" }, offSelf = true }, key("needle") } },
    totem = { steps = { key("coin eyes") } },
    ["blue stone"] = { steps = {} },
    entrance = { steps = { key("kettle") } },
    fishing = { steps = { key("fishing rod"), key("fishhook") }, fgd = { "rod" } },
    music_box = { steps = { key("music box panel"), key("pouch") }, fgd = { "cover" } },
    fighting_ivy = { onOpen = { "open_HOS" }, steps = { key("bug jar") } },
    walnut_peeling = { steps = { key("walnut hammer") } },
    elixir = { steps = { key("resurrection elixir") } },
  },
  -- Mini-games that switch hotspots on when first opened, by scene and game
  -- ("*" for any scene), and what a finished game shows besides its result.
  games = {
    ["L01_S02:puzzleGlue"] = { onOpen = { "open_COL__1" } },
    ["L02_S01:steps"] = { onOpen = { "open_COL__1", "open_COL__2" } },
    ["L05_S01:melody"] = { onOpen = { "open_COL__1" } },
    ["L06_S01:melody"] = { onOpen = { "open_COL__1", "open_COL__2", "open_COL__3" } },
    ["*:catchingDragons"] = { onOpen = { "open_COL__1" } },
    ["L04_S01:catchingDragons"] = { onDoneCAT = { "CAT1" }, onDoneItems = { "2", "3", "4" } },
    ["L03_S02:melody"] = { fgd = { "bell" } },
  },
  -- What the story effects (turning the island to stone and back) change
  -- in a scene by their own ids.
  scenes = {
    L01_S01 = { pfx = { "smokiRprzezr" } },
    L01_S02 = { fgd = { "mirror" }, pfx = { "kettle", "klepsydra", "Gaya" } },
    L01_S03 = { fgd = { "mensa_result", "anim_beam" } },
    L03_S04 = { pfx = { "dym" } },
    L07_S02 = { pfx = { "Gaya" } },
  },
}
