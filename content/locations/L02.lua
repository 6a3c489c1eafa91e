-- L02, Pirate Ship: I wake on the pirates' deck. The cook wants a proper
-- meal, the captain hides a letter, and in the dark cargo an old shaman sits
-- in chains. Gaya's ragout wins the crew over, and they let me take the
-- wheel.
local P = require("pieces")
local give, popup, rec, found, on, onAt = P.give, P.popup, P.rec, P.found, P.on, P.onAt
local L = P.location("L02")
local GR = "GayasRagout"

------------------------------------------------------------------ S01
local s = L.scene("S01", { label = "The Deck" })
s:go("R", "S02", true)
s:go("L", "S03", true)
s:go("U", "S06", true)
s:go("D", "S05", false)
s:item("hatch", { x = 512, y = 560, w = 260, h = 120, label = "cargo hatch" })
s:item("sail", { x = 420, y = 160, w = 360, h = 260, anim = true, label = "sail in the wind" })
s:item("gulls", { x = 800, y = 120, w = 200, h = 120, anim = true, label = "gulls" })
s:pfxScript("spray")
s:game("steps", { x = 180, y = 250, info = "Clear the rigging, one knot next to the other.",
  result = { popup("The rigging is clear.\nThe pirates are watching me...", { csc = "pirates" }) } })
s:col(1, { parts = 3, inv = { "captain's seal" }, on = false, x = 720, y = 470, label = "cargo key",
  info = "I need to collect all the pieces.",
  result = { give("cargo key", "The <b>cargo key<b> is mine.") } })
s:col(2, { parts = 4, inv = { "postcard" }, on = false, x = 300, y = 470, label = "oil lamp",
  info = "I need to collect all the pieces.",
  result = { give("oil lamp", "An <b>oil lamp<b>. It will light the dark.") } })
s:zoom(1, "hold_opening", { x = 512, y = 560, info = "The hatch is locked.\nI need the <b>cargo key<b>.",
  result = { on("goto_scene_D__S05"), popup("The hatch is open.\nThe <b>cargo<b> smells of tar and secrets.") } })
s:game("pairs", { x = 820, y = 240, names = { "anchor", "knot", "shell", "star", "fish" },
  info = "Match every pair. One thing has no partner.",
  result = { rec(GR, { "coconut", "cocoa beans" }, "A <b>coconut<b> and <b>cocoa beans<b>\nfor the ragout.") } })
s:game("mensaRot", { on = false, x = 512, y = 330, info = "Set the symbols, then turn the <b>wheel<b>.",
  cfg = { indexToNumber = { 7, 3, 4, 8, 6, 1, 9, 5 }, disableSymbolRot = false },
  result = { popup("Full sail to the <b>Pirate Island<b>!", { route = { P.map() } }) } })

------------------------------------------------------------------ S02
s = L.scene("S02", { label = "My Cabin" })
s:go("D", "S01", true)
s:item("cover", { x = 300, y = 300, w = 140, h = 140, label = "cloth over the toy" })
s:item("lantern", { x = 760, y = 160, w = 80, h = 140, anim = true, label = "swinging lantern" })
s:pfxScript("dust")
s:zoom(1, "harlequin", { x = 300, y = 300, info = "A toy harlequin. It holds something tight.",
  result = { give("matches", "A box of <b>matches<b> from the harlequin.") } })
s:game("catchingItems", { x = 620, y = 260, info = "The storm throws everything around.\nCatch what falls!",
  result = { rec(GR, { "ship biscuit", "sour cherries", "pepper pods" },
    "<b>Ship biscuit<b>, <b>sour cherries<b>\nand <b>pepper pods<b> for the ragout.") } })
s:hog("HOS", { x = 820, y = 440, objects = { "boot", "pipe", "hat", "spoon", "dice", "bottle", "ring", "map" },
  result = { rec(GR, { "salted fish", "kelp" }, "<b>Salted fish<b> and a strip of <b>kelp<b>.") } })
s:cat(1, "rum bottle", { x = 160, y = 540, result = { give("rum bottle", "A <b>rum bottle<b>. Pirates love it.") } })

------------------------------------------------------------------ S03
s = L.scene("S03", { label = "The Capitain's Cabin" })
s:go("R", "S01", true)
s:item("desk", { x = 512, y = 480, w = 320, h = 160 })
s:item("candles", { x = 360, y = 300, w = 120, h = 160, anim = true, blend = 1, label = "candle flames" })
s:pfxScript("smoke")
s:cat(1, "lamp oil", { x = 180, y = 520, result = { rec(GR, { "lamp oil" }, "A flask of <b>lamp oil<b>.") } })
s:cat(2, "ship rat tail", { x = 880, y = 560, result = { rec(GR, { "ship rat tail" }, "A <b>ship rat tail<b>. Yuck.") } })
s:cat(3, "sabre", { x = 900, y = 220, active = false, result = { give("sabre", "The captain's <b>sabre<b>.") } })
s:game("puzzleGlue", { x = 520, y = 420, pieces = 6, info = "Glue the torn letter together.",
  lock = { key = "matches", info = "The glue is hard as stone.\nI need <b>matches<b> to warm it." },
  result = { popup("The captain's letter is whole again.", { csc = "CaptainsLetter" }) } })
s:zoom(1, "tweezers", { x = 700, y = 500, info = "Something shiny lies on the desk.",
  result = { give("tweezers", "Fine <b>tweezers<b>. They may come in handy.") } })
s:zoom(2, "dragon_in_the_cage", { x = 220, y = 250, info = "A little dragon in a cage.\nI will come back for you." })

------------------------------------------------------------------ S04
s = L.scene("S04", { label = "The Galley" })
s:go("R", "S06", true)
s:item("pots", { x = 300, y = 200, w = 260, h = 120 })
s:item("steam", { x = 600, y = 300, w = 160, h = 260, anim = true, label = "steam" })
s:pfxScript("stove")
s:hog("HOS", { x = 260, y = 420, objects = { "ladle", "onion", "pepper", "cup", "knife", "pot", "bread", "cheese" },
  result = { found(GR, { "sea onion" }, "The cook's recipe: <b>Gaya's ragout<b>!") } })
s:hog("HOT", { on = false, x = 760, y = 440, name = "fork", count = 8, masks = { "sack", "net" },
  result = { give("forks", "Eight <b>forks<b>, one for every pirate.") } })
s:ckg(GR, { on = false, x = 600, y = 330, info = "Prepare every ingredient,\nthen put them into the <b>kettle<b>.",
  result = { P.cooked(GR), give("curry bowl", "A <b>curry bowl<b> full of Gaya's ragout.") } })

------------------------------------------------------------------ S05
s = L.scene("S05", { label = "The Forsaken Cargo" })
s:go("U", "S01", true)
s:item("hog_shadow", { x = 512, y = 380, w = 900, h = 500, label = "darkness" })
s:item("hog_light", { x = 512, y = 380, w = 900, h = 500, visible = false, blend = 1, label = "lamp light" })
s:item("drip", { x = 840, y = 160, w = 40, h = 200, anim = true, label = "dripping water" })
s:pfxScript("dust")
s:zoom(2, "dark_place", { x = 512, y = 380, info = "It is too dark in here.\nI need some <b>light<b>.",
  result = { popup("Somebody is chained in the corner!", { csc = "prisoner", route = { on("open_ZOM__1") } }) } })
s:col(1, { parts = 5, on = false, x = 300, y = 500, label = "turnip sack", info = "I need to collect all the pieces.",
  result = { rec(GR, { "turnip" }, "A <b>turnip<b> from the sack.") } })
s:zoom(1, "shaman_release", { on = false, x = 780, y = 420, info = "The chains are thick.\nOnly a <b>sabre<b> will cut them.",
  result = { popup("The shaman is free. He whispers\nthe secret of the <b>ragout<b>.",
    { csc = "Shaman", route = { onAt("L02_S04", "open_CKG") } }) } })

------------------------------------------------------------------ S06
s = L.scene("S06", { label = "The Pirates' Hall" })
s:go("D", "S01", true)
s:go("L", "S04", true)
s:item("tureen", { x = 512, y = 420, w = 160, h = 110, visible = false, label = "tureen on the table" })
s:item("torches", { x = 512, y = 150, w = 700, h = 120, anim = true, blend = 1, label = "torch light" })
s:pfxScript("smoke")
s:zoom(1, "lay_the_table", { x = 512, y = 420, info = "The pirates are hungry.\nThey want a <b>hot meal<b>.",
  info2 = "Now the pirates need <b>forks<b>.",
  result = { popup("The crew cheers. They will let me\nsteer the ship!",
    { csc = "support", route = { onAt("L02_S01", "open_MNG__mensaRot") } }) } })
s:game("differences", { x = 820, y = 260, count = 7, info = "Spot what the portrait changes.",
  lock = { key = "rum bottle", info = "The pirates guard the painting.\nMaybe a <b>rum bottle<b> will distract them." },
  result = { popup("Behind the painting: a map of the\n<b>Pirate Island<b>.") } })
s:cat(1, "captain's seal", { x = 200, y = 560,
  result = { give("captain's seal", "The <b>captain's seal<b>.") } })

return L.finish()
