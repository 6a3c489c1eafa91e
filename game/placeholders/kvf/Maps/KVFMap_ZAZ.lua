-- Stand-in until the content expander writes the interface map: the scenes
-- the profiles and the menu ask for, with the start inventories.
KVFMap_ZAZ = {
  type = "ZAZ",
  locationID = "ZAZ",
  name = "Interface",
  scenes = {
    CPN = {
      id = "CPN",
      actors = {
        INV = {
          onStart = {
            L01 = {},
            L02 = { "postcard" },
            L03 = { "postcard", "tweezers" },
            L04 = { "fishing rod", "coin eyes", "pouch" },
            L05 = { "fishing rod", "coin eyes", "pouch" },
            L06 = { "pouch" },
            L07 = {},
          },
          images = {},
        },
      },
    },
    MNU = { id = "MNU", actors = {} },
    CSR = { id = "CSR", actors = {} },
    POP = { id = "POP", actors = {} },
  },
}
KVFMap_ZAZ.__index = KVFMap_ZAZ
