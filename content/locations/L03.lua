-- L03, The Pirate Island: a guarded shore, a port with a broken pump, a
-- square, a smoky kitchen, a tavern of riddles and a prison. A sleeping
-- potion puts the guards to sleep, and the prisoner tells of a tribe on a
-- lost island.
local P = require("pieces")
local give, popup, rec, found, on, onAt = P.give, P.popup, P.rec, P.found, P.on, P.onAt
local L = P.location("L03")
local SP = "SleepingPotion"

------------------------------------------------------------------ S01
local s = L.scene("S01", { label = "The Pirates' Island" })
s:go("U", "S02", false)
s:item("chain", { x = 760, y = 300, w = 140, h = 240, label = "chain across the gate" })
s:item("waves", { x = 300, y = 560, w = 500, h = 120, anim = true, label = "waves" })
s:pfxScript("spray")
s:cat(1, "pouch", { x = 200, y = 520, result = { give("pouch", "A <b>pouch<b> of coins.") } })
s:zoom(1, "fishing_letter", { x = 380, y = 470, info = "A bottle bobs on the water.\nSomething is inside.",
  result = { popup("A message from a friend at sea.", { csc = "NavigationCode" }) } })
s:zoom(2, "guard_tower", { x = 760, y = 300, info = "The guard wants to be paid.\nA <b>pouch<b> of coins will do.",
  result = { on("goto_scene_U__S02"), popup("The chain falls. The way to the <b>port<b> is open.") } })

------------------------------------------------------------------ S02
s = L.scene("S02", { label = "The Unassailable Port" })
s:go("D", "S01", true)
s:go("U", "S03", false)
s:item("bell", { x = 860, y = 170, w = 80, h = 100, visible = false, label = "port bell" })
s:item("flag", { x = 200, y = 140, w = 120, h = 160, anim = true, label = "flag" })
s:pfxScript("gulls")
s:zoom(1, "unblocker", { x = 380, y = 420, info = "The pump is clogged. Let me fill a <b>watering can<b>.",
  result = { give("full watering can", "A <b>full watering can<b>.") } })
s:col(1, { parts = 4, on = false, x = 520, y = 520, label = "unclogger", info = "I need to collect all the pieces.",
  result = { give("unclogger", "An <b>unclogger<b>. Just the thing for a pipe.") } })
s:col(2, { parts = 4, x = 700, y = 480, label = "watering can", info = "I need to collect all the pieces.",
  result = { give("watering can", "A <b>watering can<b>, empty.") } })
s:hog("HON", { x = 180, y = 300, objects = { "anchor", "barrel", "parrot", "spyglass", "oar", "net" },
  result = { found(SP, { "poppy head", "valerian" }, "A recipe for a <b>sleeping potion<b>!") } })
s:hog("HOT", { x = 620, y = 250, name = "bell", count = 7,
  result = { give("brass bell", "The <b>brass bell<b> for the port.") } })
s:game("melody", { x = 860, y = 200, info = "Hang the bells, then play the melody.",
  lock = { key = "brass bell", info = "The bell frame is empty.\nI need a <b>brass bell<b>." },
  cfg = { startSpan = 0.8, finalSpan = 0.5, sequence = { 3, 5, 2, 1, 7, 4, 6, 8 } },
  result = { on("goto_scene_U__S03"), popup("The gate to the <b>square<b> opens to the bells.") } })

------------------------------------------------------------------ S03
s = L.scene("S03", { label = "The Pirates' Square" })
s:go("D", "S02", true)
s:go("L", "S04", true)
s:go("R", "S05", true)
s:go("U", "S06", false)
s:item("fountain", { x = 512, y = 420, w = 240, h = 200, anim = true, label = "fountain" })
s:item("guards", { x = 512, y = 200, w = 220, h = 180, label = "guards at the prison gate" })
s:pfxScript("dust")
s:game("steps", { x = 180, y = 220, info = "Break the web one thread after its neighbour.",
  result = { rec(SP, { "chalk", "lavender" }, "<b>Chalk<b> and <b>lavender<b> for the potion.") } })
s:game("medallions", { x = 780, y = 200, info = "Turn every tile to its bright side.",
  cfg = { columns = 4, rows = 4, pattern = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 } },
  result = { rec(SP, { "snail shell", "night moth" }, "A <b>snail shell<b> and a <b>night moth<b>.") } })
s:cat(1, "willow bark", { x = 300, y = 560, result = { rec(SP, { "willow bark" }, "A strip of <b>willow bark<b>.") } })

------------------------------------------------------------------ S04
s = L.scene("S04", { label = "The Pirates' Kitchen" })
s:go("R", "S03", true)
s:item("flap", { x = 300, y = 160, w = 160, h = 100, label = "chimney flap" })
s:item("fire", { x = 300, y = 460, w = 200, h = 140, anim = true, blend = 1, label = "stove fire" })
s:pfxScript("dym")
s:cat(1, "mandrake", { x = 760, y = 560, result = { rec(SP, { "mandrake" }, "A <b>mandrake<b> root. It is quiet, luckily.") } })
s:cat(2, "dream pearl", { x = 900, y = 300, result = { rec(SP, { "dream pearl" }, "A <b>dream pearl<b>!") } })
s:zoom(1, "chimney_smoke", { x = 300, y = 200, info = "The chimney smokes the kitchen out.\nThe flap is stuck.",
  result = { on("open_ZOM__2"), popup("The smoke is gone.\nBut the stove fire is far too <b>wild<b>.") } })
s:zoom(2, "chimney_water", { on = false, x = 300, y = 460, info = "Water will tame the fire.",
  result = { rec(SP, { "hazelnut", "honey comb" }, "Under the ashes: a <b>hazelnut<b>\nand a <b>honey comb<b>.",
    { route = { on("open_CKG") } }) } })
s:ckg(SP, { on = false, x = 600, y = 400, info = "Prepare every ingredient,\nthen put them into the <b>kettle<b>.",
  result = { P.cooked(SP), popup("The guards drink the potion\nand fall fast <b>asleep<b>.",
    { route = { onAt("L03_S03", "goto_scene_U__S06") } }) } })

------------------------------------------------------------------ S05
s = L.scene("S05", { label = "The Tavern of Revellers" })
s:go("L", "S03", true)
s:item("candle", { x = 620, y = 260, w = 60, h = 160, label = "candle with a key in its wax" })
s:item("revellers", { x = 260, y = 360, w = 300, h = 260, anim = true, label = "revellers" })
s:pfxScript("pipe_smoke")
s:col(1, { parts = 4, x = 820, y = 520, label = "tavern matches", info = "I need to collect all the pieces.",
  result = { give("tavern matches", "A box of <b>tavern matches<b>.") } })
s:zoom(1, "matches", { x = 440, y = 520, info = "Take away three matches\nto read the riddle.",
  result = { popup("The riddle speaks of a key\nhidden in <b>wax<b>.", { csc = "TavernCipher", route = { on("open_ZOM__2") } }) } })
s:zoom(2, "smelting_key", { on = false, x = 620, y = 260, info = "A key sits deep in the candle's wax.",
  info2 = "The key is hot. I need <b>tweezers<b>.",
  result = { give("cage key", "The <b>cage key<b>!") } })
s:game("mensaRot", { x = 880, y = 250, info = "Set the symbols, then turn the knob.",
  cfg = { indexToNumber = { 7, 3, 4, 8, 6, 1, 9, 5 }, disableSymbolRot = false },
  result = { give("tuning key", "A <b>tuning key<b> was behind the panel.") } })

------------------------------------------------------------------ S06
s = L.scene("S06", { label = "The Appalling Prison" })
s:go("D", "S03", true)
s:item("bars", { x = 512, y = 300, w = 500, h = 360, label = "cell bars" })
s:item("torch", { x = 150, y = 200, w = 80, h = 160, anim = true, blend = 1, label = "torch" })
s:pfxScript("drips")
s:hog("HON", { x = 860, y = 300, objects = { "bone", "spoon", "chain", "boot", "candle", "rat" },
  result = { popup("Scratched on the wall: a game of <b>pairs<b>.", { route = { on("open_MNG__pairs") } }) } })
s:game("pairs", { on = false, x = 820, y = 250, names = { "moon", "sun", "key", "bird", "fish" },
  info = "Match every pair. One thing has no partner.",
  result = { popup("The prisoner nods: \"The last lock\nopens with a <b>friend's word<b>.\"") } })
s:col(1, { parts = 3, inv = { "cage key" }, x = 400, y = 520, label = "cell lock",
  info = "I need to collect all the pieces.",
  result = { on("open_COL__2"), popup("The cell door gives way.") } })
s:col(2, { parts = 4, on = false, x = 720, y = 520, label = "chains", info = "I need to collect all the pieces.",
  result = { on("open_COL__3"), popup("The chains fall from the prisoner's hands.") } })
s:col(3, { parts = 3, inv = { "postcard" }, on = false, x = 512, y = 380, label = "ship's papers",
  info = "I need to collect all the pieces.",
  result = { popup("The prisoner is free. He knows\nthe way to the <b>Lost Island<b>.",
    { csc = "tribe", cscRoute = { P.map() } }) } })

return L.finish()
