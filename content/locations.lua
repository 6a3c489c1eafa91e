-- The seven locations and their scenes, in play order. Scene names are shown
-- in the "Go to" hints of the hotspots. The pieces of each scene (collectors,
-- close-ups, mini-games ...) are added by the location sources.
return {
  { id = "L01", name = "The Northern Island", scenes = {
    { "S01", "The Enchanted Glade" },
    { "S02", "The Lodge in the Heart of the Forest" },
    { "S03", "The Chamber of Gaya" },
    { "S04", "My Room" },
    { "S05", "The Enchanted Forest" },
    { "S06", "The Forbidding Wastes" },
  } },
  { id = "L02", name = "Pirate Ship", scenes = {
    { "S01", "The Deck" },
    { "S02", "My Cabin" },
    { "S03", "The Capitain's Cabin" },
    { "S04", "The Galley" },
    { "S05", "The Forsaken Cargo" },
    { "S06", "The Pirates' Hall" },
  } },
  { id = "L03", name = "The Pirate Island", scenes = {
    { "S01", "The Pirates' Island" },
    { "S02", "The Unassailable Port" },
    { "S03", "The Pirates' Square" },
    { "S04", "The Pirates' Kitchen" },
    { "S05", "The Tavern of Revellers" },
    { "S06", "The Appalling Prison" },
  } },
  { id = "L04", name = "My Ship", scenes = {
    { "S01", "The Deck" },
    { "S02", "My Cabin" },
    { "S03", "The Capitain's Cabin" },
  } },
  { id = "L05", name = "The Lost Island", scenes = {
    { "S01", "The Lost Island" },
    { "S02", "The Shaman's Hut" },
    { "S03", "The Mythical Cave" },
  } },
  { id = "L06", name = "In the Fish", scenes = {
    { "S01", "The Belly" },
    { "S02", "The Head" },
  } },
  { id = "L07", name = "The Northern Island", scenes = {
    { "S06", "The Forbidding Wastes" },
    { "S05", "The Enchanted Forest" },
    { "S01", "The Enchanted Glade" },
    { "S02", "The Lodge in the Heart of the Forest" },
  } },
}
