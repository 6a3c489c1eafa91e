-- L05, The Lost Island: a totem guards the shaman's hut, the mythical cave
-- is full of falling stars, and the island's sacred circle opens only to a
-- kettle of the entrance gift. Beyond it waits the great fish.
local P = require("pieces")
local give, popup, rec, found, on, onAt = P.give, P.popup, P.rec, P.found, P.on, P.onAt
local L = P.location("L05")
local EG = "EntranceGift"

------------------------------------------------------------------ S01
local s = L.scene("S01", { label = "The Lost Island" })
s:go("U", "S02", false)
s:item("palms", { x = 150, y = 250, w = 260, h = 420, anim = true, label = "palms in the wind" })
s:item("drums", { x = 860, y = 520, w = 160, h = 120 })
s:pfxScript("butterflies")
s:game("melody", { x = 820, y = 200, info = "Hang the bells, then play the tribe's melody.",
  cfg = { startSpan = 0.8, finalSpan = 0.5, sequence = { 3, 5, 2, 1, 7, 4, 6, 8 } },
  result = { on("open_ZOM__1"), popup("The totem's eyes are empty.\nIt is <b>waiting<b> for something.") } })
s:col(1, { parts = 4, on = false, x = 300, y = 540, label = "fishhook", info = "I need to collect all the pieces.",
  result = { give("fishhook", "A strong <b>fishhook<b>.") } })
s:zoom(1, "totem", { on = false, x = 512, y = 240, info = "The totem has no eyes.",
  info2 = "Now the <b>crock<b> on its head.",
  result = { on("goto_scene_U__S02"), popup("The totem bows. The path to the\n<b>shaman's hut<b> is open.") } })
s:zoom(2, "blue stone", { x = 660, y = 470, info = "A strange fruit hangs from the branch.",
  result = { rec(EG, { "blue stone" }, "Inside the fruit: a <b>blue stone<b>.") } })
s:zoom(3, "entrance", { on = false, x = 400, y = 380, info = "The sacred circle. It wants a <b>gift<b>.",
  info2 = "Now turn the circle until it <b>fits<b>.",
  result = { popup("The circle opens and the sea\nbegins to <b>move<b>...", { csc = "mission", cscRoute = { P.map() } }) } })

------------------------------------------------------------------ S02
s = L.scene("S02", { label = "The Shaman's Hut" })
s:go("D", "S01", true)
s:go("R", "S03", false)
s:item("masks", { x = 512, y = 160, w = 400, h = 140 })
s:item("fire", { x = 512, y = 500, w = 160, h = 140, anim = true, blend = 1, label = "hearth fire" })
s:pfxScript("smoke")
s:hog("HON", { x = 220, y = 380, objects = { "feather", "drum", "spear", "gourd", "mask", "shell" },
  masks = { "leaves" }, decor = { "drum" },
  result = { found(EG, { "jungle fig", "star fruit" }, "The shaman's recipe: the <b>entrance gift<b>.") } })
s:hog("HOF", { x = 780, y = 400, name = "totem", count = 5,
  result = { rec(EG, { "parrot egg", "tiger lily" }, "A <b>parrot egg<b> and a <b>tiger lily<b>.") } })
s:game("mensa", { x = 512, y = 300, pieces = 5, info = "Put every stone into its place.",
  result = { on("goto_scene_R__S03"), rec(EG, { "moon powder" }, "<b>Moon powder<b>, and the way to the <b>cave<b>.") } })
s:ckg(EG, { on = false, x = 512, y = 480, info = "Prepare every ingredient,\nthen put them into the <b>kettle<b>.",
  result = { P.cooked(EG), give("kettle", "The <b>kettle<b> with the entrance gift.",
    { onAt("L05_S01", "open_ZOM__3") }) } })

------------------------------------------------------------------ S03
s = L.scene("S03", { label = "The Mythical Cave" })
s:go("L", "S02", true)
s:item("rod", { x = 420, y = 420, w = 60, h = 260, visible = false, label = "my fishing rod" })
s:item("glow", { x = 700, y = 200, w = 300, h = 200, anim = true, blend = 1, label = "glowing crystals" })
s:pfxScript("stars")
s:zoom(1, "fishing", { x = 420, y = 520, info = "Something glitters in the cave's pool.",
  info2 = "I need a <b>hook<b> on the line.",
  result = { rec(EG, { "coconut" }, "A <b>coconut<b> on the hook!", { route = { on("open_COL__1") } }) } })
s:game("catchingStars", { x = 760, y = 200, info = "Catch the falling stars.",
  result = { rec(EG, { "volcano glass", "sea salt" }, "<b>Volcano glass<b> and <b>sea salt<b>\nfrom the stars.") } })
s:cat(1, "totem moss", { x = 200, y = 560, result = { rec(EG, { "totem moss" }, "A tuft of <b>totem moss<b>.") } })
s:col(1, { parts = 4, on = false, x = 620, y = 520, label = "walnut shells", info = "I need to collect all the pieces.",
  result = { rec(EG, { "pinky walnut" }, "A <b>pinky walnut<b>. Everything is ready!",
    { route = { onAt("L05_S02", "open_CKG") } }) } })

return L.finish()
