-- Stand-in until the content expander writes this location: two scenes
-- with one piece of each kind the profiles keep.
KVFMap_L02 = {
  type = "LOC",
  locationID = "L02",
  name = "Pirate Ship",
  scenes = {
    S01 = {
      id = "S01",
      name = "The Deck",
      actors = {
        BGD = { images = { { id = "bg" } }, music = {} },
        FGD = { images = {} },
        HST = { images = {}, activeFields = { goto_scene_R__S02 = true, open_COL__1 = true } },
        PFX = { scripts = {} },
        COL1 = { id = "COL1", noSlots = 3, itemsVisible = {}, active = true, foundIDs = {}, invItems = {}, images = {} },
        COL2 = { id = "COL2", noSlots = 2, itemsVisible = {}, active = true, foundIDs = {}, invItems = {}, images = {} },
        CAT1 = { id = "CAT1", visible = true, active = false, images = {} },
        ZOM1 = { id = "tap", active = true, images = {} },
        MNG = { images = {}, sounds = {}, games = { { id = "steps", lock = "key" }, { id = "pairs" } } },
      },
    },
    S02 = {
      id = "S02",
      name = "My Cabin",
      actors = {
        BGD = { images = { { id = "bg" } }, music = {} },
        FGD = { images = {} },
        HST = { images = {}, activeFields = { goto_scene_R__S01 = true, open_COL__1 = true } },
        PFX = { scripts = {} },
        COL1 = { id = "COL1", noSlots = 3, itemsVisible = {}, active = true, foundIDs = {}, invItems = {}, images = {} },
        HOS = { resultItem = "ring", images = {} },
      },
    },
  },
}
KVFMap_L02.__index = KVFMap_L02
