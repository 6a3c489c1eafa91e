-- What the game's code does on its own, beyond the result actions in the
-- maps: the inventory items each close-up checks, step by step (used up
-- unless `keep`), and the hotspots and catchers a piece switches on when it
-- opens (`onOpen`) or after a step. The solver plays the maps with it.
local function key(item, keep) return { key = "CPN_INV__" .. item, keep = keep or nil } end

return {
  zooms = {
    ladder_dragon = { onOpen = { "open_COL__1" }, steps = { key("dragon charmer") } },
    ladder_bridge = { onOpen = { "open_ZOM__1" }, steps = { key("ladder") } },
    tap = { steps = {} },
    boiling_water = { onOpen = { "open_ZOM__1", "open_COL__2" }, steps = { key("pail"), key("fireplace") } },
    mirror_letter = { steps = { key("letter") } },
    herbarium = { onOpenCAT = { "CAT2" }, steps = { key("hammer") } },
    cut_ivy = { onOpen = { "open_COL__1" }, steps = { key("secateurs") } },
    casket = { steps = {} },
    hold_opening = { steps = { key("cargo key") } },
    harlequin = { steps = {} },
    dark_place = { onOpen = { "open_COL__1" }, steps = { key("oil lamp") } },
    tweezers = { steps = {} },
    dragon_in_the_cage = { viewOnly = true, steps = {} },
    shaman_release = { onOpenSceneCAT = { { "L02_S03", "CAT3" } }, steps = { key("sabre") } },
    lay_the_table = { steps = {
      { key = "CPN_INV__curry bowl", sceneFields = { { "L02_S04", "open_HOT" } } },
      key("forks") } },
    fishing_letter = { steps = {} },
    guard_tower = { steps = { key("pouch") } },
    unblocker = { steps = { key("watering can"),
      { fields = { "open_COL__1" } }, key("unclogger") } },
    chimney_smoke = { steps = { key("tuning key") } },
    chimney_water = { steps = { key("full watering can") } },
    matches = { steps = {} },
    smelting_key = { steps = { key("tavern matches", true), key("tweezers") } },
    bandera = { steps = { key("bandera") } },
    dragon_release = { steps = { key("silver medallion") } },
    compass = { onOpen = { "open_MNG__pairs" }, steps = {
      { key = "CPN_INV__compass", fields = { "open_MNG__concentric" } }, key("needle") } },
    totem = { steps = { key("coin eyes") } },
    ["blue stone"] = { steps = {} },
    entrance = { steps = { key("kettle") } },
    fishing = { steps = { key("fishing rod"), key("fishhook") } },
    music_box = { steps = { key("music box panel"), key("pouch") } },
    fighting_ivy = { onOpen = { "open_HOS" }, steps = { key("bug jar") } },
    walnut_peeling = { steps = { key("walnut hammer") } },
    elixir = { steps = { key("resurrection elixir") } },
  },
  -- Mini-games that switch hotspots on when first opened, by scene and game
  -- ("*" for any scene), and what a finished game shows besides its result.
  games = {
    ["L05_S01:melody"] = { onOpen = { "open_COL__1" } },
    ["L06_S01:melody"] = { onOpen = { "open_COL__1", "open_COL__2", "open_COL__3" } },
    ["*:catchingDragons"] = { onOpen = { "open_COL__1" } },
    ["L04_S01:catchingDragons"] = { onDoneCAT = { "CAT1" }, onDoneItems = { "2", "3", "4" } },
  },
}
