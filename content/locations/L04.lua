-- L04, My Ship: the freed prisoner gives me his ship. Wild dragons attack
-- the deck, the flag must fly, the compass is broken, and in the captain's
-- cabin a dragon sleeps inside a silver seal.
local P = require("pieces")
local give, popup, on = P.give, P.popup, P.on
local L = P.location("L04")

------------------------------------------------------------------ S01
local s = L.scene("S01", { label = "The Deck" })
s:go("R", "S02", true)
s:go("L", "S03", false)
s:item("mast", { x = 512, y = 200, w = 120, h = 360 })
s:item("waves", { x = 512, y = 600, w = 1024, h = 120, anim = true, label = "waves" })
s:pfxScript("spray")
s:game("catchingDragons", { x = 300, y = 200, info = "Keep the wild dragons away from the mast.",
  result = { popup("The wild dragons fly away.\nThey left a mess on the deck...") } })
s:col(1, { parts = 4, on = false, x = 200, y = 480, label = "bandera", info = "I need to collect all the pieces.",
  result = { give("bandera", "My own <b>bandera<b>!") } })
s:col(2, { parts = 4, visible = false, x = 420, y = 520, label = "compass", info = "I need to collect all the pieces.",
  result = { give("compass", "The ship's <b>compass<b>. It has no needle.") } })
s:col(3, { parts = 3, visible = false, x = 640, y = 520, label = "needle", info = "I need to collect all the pieces.",
  result = { give("needle", "A compass <b>needle<b>.") } })
s:col(4, { parts = 4, visible = false, x = 820, y = 560, label = "silver medallion",
  info = "I need to collect all the pieces.",
  result = { give("silver medallion", "A <b>silver medallion<b> with a dragon on it.") } })
s:cat(1, "dragon scale", { x = 760, y = 360, visible = false,
  result = { popup("A scale of a wild dragon.\nAm I doing the right thing?", { csc = "hesitate" }) } })
s:zoom(1, "bandera", { x = 512, y = 120, info = "The mast is bare. A ship needs its flag.",
  result = { on("goto_scene_L__S03"), popup("The flag flies. The crew opens\nthe <b>captain's cabin<b> for me.") } })

------------------------------------------------------------------ S02
s = L.scene("S02", { label = "My Cabin" })
s:go("D", "S01", true)
s:item("hammock", { x = 300, y = 300, w = 300, h = 160 })
s:item("lamp", { x = 760, y = 160, w = 80, h = 140, anim = true, label = "swinging lamp" })
s:pfxScript("dust")
s:game("puzzleGlue", { x = 700, y = 420, pieces = 6, info = "Stitch the torn sail together.",
  result = { popup("The sail is whole. Now the wind\nis <b>ours<b>.") } })
s:hog("HOS", { x = 300, y = 480, objects = { "rope", "hook", "bucket", "boot", "star", "key", "cup", "shell" },
  result = { popup("The cabin is tidy at last.\nThe old captain left me a <b>drawing of a rosette<b>.") } })

------------------------------------------------------------------ S03
s = L.scene("S03", { label = "The Capitain's Cabin" })
s:go("R", "S01", true)
s:item("seal", { x = 760, y = 300, w = 160, h = 160, label = "silver seal on the wall" })
s:item("clock", { x = 200, y = 200, w = 100, h = 160, anim = true, label = "pendulum clock" })
s:pfxScript("dust")
s:zoom(2, "compass", { x = 512, y = 470, info = "The compass is broken.", info2 = "Now the <b>needle<b>.",
  result = { on("open_MNG__mensa"), popup("The needle points to the <b>Lost Island<b>.") } })
s:game("pairs", { on = false, x = 300, y = 300, names = { "rope", "anchor", "wheel", "sail", "oar" },
  info = "Match every pair. One thing has no partner.",
  result = { popup("A neat captain's cabin again.") } })
s:game("concentric", { on = false, x = 620, y = 200, rings = 4, info = "Turn the rings until the picture is whole.",
  result = { on("open_ZOM__2"), popup("The compass rose is clean and bright.\nNow it needs its <b>needle<b>.") } })
s:game("mensa", { on = false, x = 760, y = 300, pieces = 5, info = "Put every stone into its place.",
  result = { on("open_ZOM__1"), popup("The rosette clicks. The silver seal\n<b>opens<b>.") } })
s:zoom(1, "dragon_release", { on = false, x = 760, y = 300, info = "A dragon sleeps inside the seal.\nIt needs its <b>twin medallion<b>.",
  result = { popup("The dragon is free and it shows\nme the way!", { csc = "dragon", cscRoute = { P.map() } }) } })

return L.finish()
