-- Stand-in until the content expander writes this location: two scenes
-- with one piece of each kind the profiles keep.
KVFMap_L07 = {
  type = "LOC",
  locationID = "L07",
  name = "The Northern Island",
  scenes = {
    S06 = {
      id = "S06",
      name = "The Forbidding Wastes",
      actors = {
        BGD = { images = { { id = "bg" } }, music = {} },
        FGD = { images = {} },
        HST = { images = {}, activeFields = { goto_scene_R__S05 = true, open_COL__1 = true } },
        PFX = { scripts = {} },
        COL1 = { id = "COL1", noSlots = 3, itemsVisible = {}, active = true, foundIDs = {}, invItems = {}, images = {} },
        COL2 = { id = "COL2", noSlots = 2, itemsVisible = {}, active = true, foundIDs = {}, invItems = {}, images = {} },
        CAT1 = { id = "CAT1", visible = true, active = false, images = {} },
        ZOM1 = { id = "tap", active = true, images = {} },
        MNG = { images = {}, sounds = {}, games = { { id = "steps", lock = "key" }, { id = "pairs" } } },
      },
    },
    S05 = {
      id = "S05",
      name = "The Enchanted Forest",
      actors = {
        BGD = { images = { { id = "bg" } }, music = {} },
        FGD = { images = {} },
        HST = { images = {}, activeFields = { goto_scene_R__S06 = true, open_COL__1 = true } },
        PFX = { scripts = {} },
        COL1 = { id = "COL1", noSlots = 3, itemsVisible = {}, active = true, foundIDs = {}, invItems = {}, images = {} },
        HOS = { resultItem = "ring", images = {} },
      },
    },
  },
}
KVFMap_L07.__index = KVFMap_L07
