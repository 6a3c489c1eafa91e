-- L06, In the Fish: the great fish has swallowed my ship. In its belly lies
-- a music box from another swallowed ship; in its head, Gaya's voice shows
-- the way home.
local P = require("pieces")
local give, popup, on = P.give, P.popup, P.on
local L = P.location("L06")

------------------------------------------------------------------ S01
local s = L.scene("S01", { label = "The Belly" })
s:go("U", "S02", false)
s:item("cover", { x = 700, y = 420, w = 180, h = 140, label = "seaweed over the music box" })
s:item("wreck", { x = 250, y = 300, w = 380, h = 300 })
s:item("bubbles", { x = 512, y = 200, w = 300, h = 300, anim = true, label = "rising bubbles" })
s:pfxScript("glow")
s:game("melody", { x = 860, y = 200, info = "Hang the bells, then play the melody.",
  cfg = { startSpan = 0.8, finalSpan = 0.5, sequence = { 3, 5, 2, 1, 7, 4, 6, 8 } },
  result = { popup("The fish shivers at the sound\nand opens its <b>eyes<b>.") } })
s:col(1, { parts = 4, on = false, x = 200, y = 540, label = "music box panel", info = "I need to collect all the pieces.",
  result = { give("music box panel", "The <b>music box panel<b>.") } })
s:col(2, { parts = 4, on = false, x = 420, y = 560, label = "old portrait", info = "I need to collect all the pieces.",
  result = { popup("A portrait of the fish's first captain.", { csc = "fish" }) } })
s:col(3, { parts = 3, on = false, x = 620, y = 560, label = "wreck plank", info = "I need to collect all the pieces.",
  result = { on("open_HOF"), popup("Behind the plank: the wreck's\n<b>cargo<b>.") } })
s:hog("HOF", { on = false, x = 260, y = 320, name = "shard", count = 6,
  result = { on("open_ZOM__1"), popup("Under the cargo: a <b>music box<b>.") } })
s:zoom(1, "music_box", { on = false, x = 700, y = 420, info = "A music box without its panel.",
  result = { popup("A letter was hidden in the music box.",
    { csc = "FishLetter", route = { on("goto_scene_U__S02") } }) } })

------------------------------------------------------------------ S02
s = L.scene("S02", { label = "The Head" })
s:go("D", "S01", true)
s:pfxScript("glow")
s:game("medallions", { x = 300, y = 300, info = "Turn every tile to its bright side.",
  cfg = { columns = 5, rows = 4, pattern = { 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1 } },
  result = { on("open_MNG__mensa"), popup("The fish's eye <b>opens<b> like a door.") } })
s:game("mensa", { on = false, x = 700, y = 300, pieces = 6, info = "Put every stone into its place.",
  result = { popup("Gaya's voice: \"Come home.\nThe elixir is <b>ready to brew<b>.\"", { csc = "Gaya", cscRoute = { P.map() } }) } })

return L.finish()
