-- L01, The Northern Island: the glade, the lodge, Gaya's chamber, my room,
-- the forest and the wastes. The little dragon guards the ladder; Gaya's
-- mirror is broken; the night bloom is brewed in the lodge's kettle, and
-- then the stone comes. The bells of the wastes call the ship that takes me
-- away.
local P = require("pieces")
local give, popup, rec, found, on, onAt = P.give, P.popup, P.rec, P.found, P.on, P.onAt
local L = P.location("L01")
local NB = "NightBloom"

------------------------------------------------------------------ S01
local s = L.scene("S01", { label = "The Enchanted Glade", petrified = true, stone = { "_s2" } })
s:go("U", "S02", false)
s:go("L", "S05", false)
s:item("bridge", { x = 520, y = 250, w = 300, h = 110, visible = false, label = "ladder across the gap" })
s:item("dragon", { x = 700, y = 360, w = 160, h = 140, label = "little dragon" })
s:item("ladder", { x = 760, y = 420, w = 80, h = 220, label = "ladder held by the dragon" })
s:item("mushrooms", { x = 180, y = 520, w = 140, h = 90 })
s:item("fireflies", { x = 380, y = 200, w = 300, h = 200, anim = true, label = "fireflies" })
s:pfxScript("smokiRprzezr")
s:pfxScript("leaves")
s:zoom(2, "ladder_bridge", { x = 520, y = 250, info = "The bridge is gone. I need something\nto <b>cross the gap<b>." ,
  result = { popup("The ladder holds. The path to the\n<b>lodge<b> is open now.",
    { route = { on("goto_scene_U__S02"), P.show("bridge") } }) } })
s:zoom(1, "ladder_dragon", { on = false, x = 720, y = 390,
  info = "The little dragon won't let go of the ladder.\nMaybe a <b>dragon charmer<b> will calm it.",
  result = { give("ladder", "The dragon gave me the <b>ladder<b>!") } })
s:col(1, { parts = 4, on = false, x = 300, y = 430, label = "dragon charmer",
  info = "I need to collect all the pieces.",
  result = { give("dragon charmer", "My <b>dragon charmer<b> is ready now!") } })

------------------------------------------------------------------ S02
s = L.scene("S02", { label = "The Lodge in the Heart of the Forest", petrified = true, stone = { "_s1", "_s2" } })
s:go("D", "S01", true)
s:go("L", "S04", true)
s:go("R", "S03", false)
s:item("mirror_broken", { x = 820, y = 260, w = 150, h = 220, label = "broken mirror" })
s:item("mirror", { x = 820, y = 260, w = 150, h = 220, visible = false, label = "Gaya's mirror" })
s:item("lid", { x = 210, y = 430, w = 120, h = 60, label = "well lid" })
s:item("bucket", { x = 260, y = 500, w = 90, h = 100, label = "bucket by the tap" })
s:item("web", { x = 960, y = 380, w = 120, h = 300, label = "spider web on the door" })
s:item("candle_light", { x = 520, y = 180, w = 200, h = 200, anim = true, blend = 1, label = "candle light" })
s:pfxScript("kettle")
s:pfxScript("klepsydra", false)
s:pfxScript("Gaya", false)
s:cat(1, "letter", { x = 610, y = 520, w = 70, h = 50,
  result = { give("letter", "A <b>letter<b> with Gaya's seal.\nIt is blank... or is it?") } })
s:zoom(2, "boiling_water", { x = 430, y = 330,
  info = "The kettle is empty and cold.\nI need <b>water<b> and <b>fire<b>.",
  result = { popup("The water is boiling.\nNow the old <b>glue<b> will melt.", { route = { on("open_MNG__puzzleGlue") } }) } })
s:zoom(1, "tap", { on = false, x = 220, y = 460, info = "Let me draw some water from the well.",
  result = { give("pail", "A <b>pail<b> full of fresh water.") } })
s:col(2, { parts = 5, on = false, x = 620, y = 500, label = "fireplace kit", info = "I need to collect all the pieces.",
  result = { give("fireplace", "Flint, tinder and kindling:\na whole <b>fireplace<b> in my pocket.") } })
s:game("puzzleGlue", { on = false, x = 820, y = 260, pieces = 6,
  info = "Glue the pieces of the mirror together.",
  lock = { key = "mirror shard", info = "One piece of the mirror is missing.\nI have to find the <b>mirror shard<b>." },
  result = { P.hide("mirror_broken", 0, true), P.show("mirror", 1), on("open_ZOM__3"),
    popup("The mirror is whole again.\nSomething <b>moves<b> behind the glass...") } })
s:col(1, { parts = 4, on = false, x = 760, y = 520, label = "mirror shard", info = "I need to collect all the pieces.",
  result = { give("mirror shard", "The last <b>mirror shard<b>.") } })
s:zoom(3, "mirror_letter", { on = false, x = 820, y = 260,
  info = "The mirror shows what paper hides.\nMaybe the <b>letter<b>...",
  result = { popup("Gaya's words appear in the mirror!", { csc = "GayasLetter", route = { on("open_MNG__steps") } }) } })
s:game("steps", { on = false, x = 960, y = 380, info = "Tear the web apart, strand by strand.",
  result = { on("goto_scene_R__S03"), P.hide("web", 0.5, true),
    popup("The web is gone. The door to\n<b>Gaya's chamber<b> is free.") } })
s:ckg(NB, { on = false, x = 430, y = 330, info = "Prepare every ingredient,\nthen put them into the <b>kettle<b>.",
  result = { P.cooked(NB), popup("The <b>night bloom<b> opens in the kettle.\nBut what is that cold wind?",
    { csc = "elixir", cscRoute = { P.petrify() }, route = { onAt("L01_S06", "open_MNG__melody") } }) } })

------------------------------------------------------------------ S03
s = L.scene("S03", { label = "The Chamber of Gaya", petrified = true, stone = { "_s2" } })
s:go("L", "S02", true)
s:item("mensa_result", { x = 512, y = 300, w = 260, h = 260, visible = false, label = "glowing rosette" })
s:item("anim_beam", { x = 512, y = 200, w = 200, h = 400, anim = true, visible = false, blend = 1, label = "beam of light" })
s:item("altar", { x = 512, y = 470, w = 300, h = 160 })
s:pfxScript("dust")
s:cat(1, "ginseng", { x = 180, y = 560,
  result = { rec(NB, { "ginseng" }, "A root of <b>ginseng<b>\nfor the night bloom.") } })
s:hog("HOS", { x = 780, y = 380, masks = { "cobweb" }, decor = { "feather", "bell" },
  objects = { "feather", "key", "spoon", "bottle", "shell", "crown", "acorn", "bell" },
  result = { rec(NB, { "rainbow root", "fire root", "frost berries" },
    "Roots and berries from Gaya's shelves:\n<b>rainbow root<b>, <b>fire root<b>, <b>frost berries<b>.") } })
s:game("mensa", { x = 512, y = 300, pieces = 5, info = "Put every stone into its place.",
  lock = { key = "moon stone", info = "The rosette needs a <b>moon stone<b>." },
  result = { P.show("mensa_result", 1), P.showAnim("anim_beam"), onAt("L01_S04", "open_ZOM__1"),
    rec(NB, { "moon powder" }, "The beam leaves a trace of <b>moon powder<b>.\nIt points to my <b>herbarium<b>.") } })

------------------------------------------------------------------ S04
s = L.scene("S04", { label = "My Room", petrified = true, stone = { "_s2" } })
s:go("R", "S02", true)
s:item("hole", { x = 300, y = 300, w = 90, h = 90, visible = false, label = "broken glass" })
s:item("bed", { x = 720, y = 470, w = 360, h = 200 })
s:item("curtain", { x = 880, y = 220, w = 160, h = 300, anim = true, label = "curtain in the wind" })
s:pfxScript("sunbeam")
s:cat(1, "moon stone", { x = 650, y = 560,
  result = { give("moon stone", "A <b>moon stone<b>! It glows even at noon.") } })
s:cat(2, "hammer", { x = 860, y = 560, active = false,
  result = { give("hammer", "A small <b>hammer<b>.") } })
s:zoom(1, "herbarium", { on = false, x = 300, y = 300,
  info = "My herbarium is locked and the key is long lost.\nThe glass will have to <b>break<b>.",
  result = { found(NB, { "shell flower" }, "The recipe for the <b>night bloom<b>!",
    { csc = "preparation", route = { onAt("L01_S01", "goto_scene_L__S05") } }) } })
s:game("differences", { x = 520, y = 200, count = 7, info = "Find what the mirror image hides.",
  result = { rec(NB, { "pinky walnut" }, "A <b>pinky walnut<b> rolled out of the picture.") } })

------------------------------------------------------------------ S05
s = L.scene("S05", { label = "The Enchanted Forest" })
s:go("R", "S01", true)
s:go("U", "S06", false)
s:item("bushes", { x = 512, y = 200, w = 360, h = 260, label = "ivy over the path" })
s:item("owl", { x = 150, y = 180, w = 90, h = 120, anim = true, label = "owl" })
s:pfxScript("fireflies")
s:zoom(1, "cut_ivy", { x = 512, y = 220, info = "The ivy blocks the path.\nI need something <b>sharp<b>.",
  result = { on("goto_scene_U__S06"), popup("The path to the <b>wastes<b> is free.") } })
s:col(1, { parts = 4, on = false, x = 760, y = 480, label = "secateurs", info = "I need to collect all the pieces.",
  result = { give("secateurs", "My <b>secateurs<b> are sharp enough now.") } })
s:cat(1, "wasp comb", { x = 260, y = 540,
  result = { rec(NB, { "wasp comb" }, "An empty <b>wasp comb<b>. Nobody is home.") } })

------------------------------------------------------------------ S06
s = L.scene("S06", { label = "The Forbidding Wastes" })
s:go("D", "S05", true)
s:item("sand", { x = 300, y = 520, w = 200, h = 100, label = "sand dune" })
s:item("bells", { x = 780, y = 220, w = 220, h = 160, label = "empty bell frame" })
s:item("dust_devil", { x = 600, y = 300, w = 140, h = 260, anim = true, label = "dust devil" })
s:pfxScript("sandstorm")
s:zoom(1, "casket", { x = 300, y = 520, info = "Something is buried in the sand.",
  result = { rec(NB, { "old nail", "clock springs" }, "An <b>old nail<b> and <b>clock springs<b>\nfrom the casket.",
    { route = { on("open_HON") } }) } })
s:hog("HON", { on = false, x = 500, y = 420,
  objects = { "wooden leg", "horseshoe", "hourglass", "bent hook", "lantern", "compass rose" },
  result = { rec(NB, { "bent hook" }, "A <b>bent hook<b>, just what the recipe asks for.", { route = { on("open_HOF") } }) } })
s:hog("HOF", { on = false, x = 700, y = 470, name = "stone", count = 5,
  result = { rec(NB, { "blue stone" }, "The pieces make a <b>blue stone<b>.\nNow I can cook the night bloom!",
    { route = { onAt("L01_S02", "open_CKG") } }) } })
s:game("melody", { on = false, x = 780, y = 220, info = "Hang the bells, then play the melody.",
  cfg = { startSpan = 0.8, finalSpan = 0.5, sequence = { 3, 5, 2, 1, 7, 4, 6, 8 } },
  result = { popup("The bells ring over the sea.\nA <b>ship<b> answers from the fog!", { route = { P.map() } }) } })

return L.finish()
