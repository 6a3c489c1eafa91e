-- L07, The Northern Island again: I land in the wastes and walk home
-- through the forest. The glade and the lodge are stone; the night bloom is
-- brewed once more, this time into the resurrection elixir, and one drop of
-- it wakes the island.
local P = require("pieces")
local give, popup, rec, on, onAt = P.give, P.popup, P.rec, P.on, P.onAt
local L = P.location("L07")
local NB = "NightBloom"

------------------------------------------------------------------ S06
local s = L.scene("S06", { label = "The Forbidding Wastes" })
s:go("U", "S05", true)
s:item("boat", { x = 250, y = 560, w = 300, h = 140, label = "my boat on the sand" })
s:item("dust_devil", { x = 700, y = 300, w = 140, h = 260, anim = true, label = "dust devil" })
s:pfxScript("sandstorm")
s:col(1, { parts = 4, x = 600, y = 520, label = "walnut hammer", info = "I need to collect all the pieces.",
  result = { give("walnut hammer", "A <b>walnut hammer<b>.") } })
s:cat(1, "recipe page", { x = 860, y = 560,
  result = { P.renew(NB), popup("A page of my recipe book.\nThe <b>night bloom<b> again, but stronger.") } })

------------------------------------------------------------------ S05
s = L.scene("S05", { label = "The Enchanted Forest" })
s:go("D", "S06", true)
s:go("R", "S01", false)
s:item("stone_edge", { x = 920, y = 380, w = 200, h = 500, label = "where the stone begins" })
s:item("owl", { x = 150, y = 180, w = 90, h = 120, anim = true, label = "owl" })
s:pfxScript("fireflies")
s:game("medallions", { x = 880, y = 300, info = "Turn every tile to its bright side.",
  cfg = { columns = 4, rows = 4, pattern = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 } },
  result = { on("goto_scene_R__S01"), popup("The stone gate gives way.\nThe <b>glade<b> lies ahead.") } })
s:hog("HOS", { x = 300, y = 300, objects = { "acorn", "mushroom", "feather", "pine cone", "snail", "leaf", "berry", "stone" },
  result = { rec(NB, { "shell flower", "ginseng", "moon powder" },
    "<b>Shell flower<b>, <b>ginseng<b> and <b>moon powder<b>.") } })
s:col(1, { parts = 4, x = 320, y = 540, label = "bug jar", info = "I need to collect all the pieces.",
  result = { give("bug jar", "A <b>bug jar<b> full of ivy beetles.") } })
s:col(2, { parts = 4, x = 700, y = 520, label = "old clock", info = "I need to collect all the pieces.",
  result = { rec(NB, { "old nail", "clock springs" }, "An <b>old nail<b> and <b>clock springs<b>.") } })

------------------------------------------------------------------ S01
s = L.scene("S01", { label = "The Enchanted Glade", petrified = true, stone = { "_s2" } })
s:go("L", "S05", true)
s:go("U", "S02", true)
s:item("dragon_statue", { x = 700, y = 360, w = 160, h = 140, label = "the little dragon, in stone" })
s:item("bridge", { x = 520, y = 250, w = 300, h = 110, label = "ladder across the gap" })
s:pfxScript("dust")
s:cat(1, "roots", { x = 220, y = 540, result = { rec(NB, { "rainbow root", "fire root" }, "<b>Rainbow root<b> and <b>fire root<b>.") } })
s:cat(2, "berries", { x = 860, y = 560, result = { rec(NB, { "frost berries", "wasp comb" }, "<b>Frost berries<b> and a <b>wasp comb<b>.") } })
s:ckg(NB, { on = false, x = 400, y = 420, info = "Prepare every ingredient,\nthen put them into the <b>kettle<b>.",
  result = { P.cooked(NB), give("resurrection elixir", "The <b>resurrection elixir<b>!\nOne drop is enough.") } })

------------------------------------------------------------------ S02
s = L.scene("S02", { label = "The Lodge in the Heart of the Forest", petrified = true, stone = { "_s1", "_s2" } })
s:go("D", "S01", true)
s:item("ivy", { x = 512, y = 300, w = 400, h = 360, label = "stone ivy over the lodge" })
s:item("mirror", { x = 820, y = 260, w = 150, h = 220, label = "Gaya's mirror, in stone" })
s:pfxScript("Gaya", false)
s:pfxScript("dust")
s:zoom(1, "fighting_ivy", { x = 512, y = 300, info = "The stone ivy holds the lodge tight.",
  result = { on("open_ZOM__2"), P.hide("ivy", 1, true), popup("The beetles ate the ivy.\nThe lodge is <b>open<b>.") } })
s:hog("HOS", { on = false, x = 300, y = 480, objects = { "cup", "spoon", "candle", "book", "key", "hook", "stone", "quill" },
  result = { rec(NB, { "bent hook", "blue stone" }, "A <b>bent hook<b> and a <b>blue stone<b>.") } })
s:zoom(2, "walnut_peeling", { on = false, x = 700, y = 500, info = "A walnut of stone. Let me peel it.",
  result = { rec(NB, { "pinky walnut" }, "The <b>pinky walnut<b>! Now to the kettle in the <b>glade<b>.",
    { route = { onAt("L07_S01", "open_CKG") } }) } })
s:game("mensaRot", { x = 820, y = 260, info = "Set the symbols, then turn the knob of the mirror.",
  cfg = { indexToNumber = { 7, 3, 4, 8, 6, 1, 9, 5 }, disableSymbolRot = true },
  result = { on("open_ZOM__3"), popup("The mirror's frame opens.\nThere is a place for the <b>elixir<b>.") } })
s:zoom(3, "elixir", { on = false, x = 820, y = 260, info = "One drop of the elixir...",
  result = { P.resurrect() } })

return L.finish()
