-- The interface's texts in English (the other languages stay empty). Line
-- breaks are "\n"; a pair of "<b>" marks a highlighted span.
local T = {}

-- The user board and the menu.
T["MNU_USR__welcome"] = "Welcome"
T["MNU_USR__name"] = ""
T["MNU_USR__change"] = "Change the player"
T["MNU_USR__browserHeader"] = "Select the player"
T["MNU_USR__userInputHeader"] = "Enter your name:"
T["MNU_USR__userDeletionHeader"] = "Are you sure you want to delete the player? \n\n It can't be undone."
T["MNU_USR__userInputBox"] = ""
T["MNU_MNU__musicError"] = "If you can't hear any sound,\nturn on the speakers,\nand restart the game."

-- The hint with nothing left to do.
T["CPN_HNT__popup_noHint"] = "There is nothing to do here.\n<b>Let's go somewhere else.<b>"

-- Tutorial: the choice, the cursor explanation and the bubbles.
T["TUT_POP__choice"] = "Is this your first journey?\nWould you like me to <b>show you around<b>?"
T["TUT_CSR__tbA"] = "A <b>hand<b> means you can pick something up."
T["TUT_CSR__tbB"] = "A <b>magnifier<b> opens a closer view."
T["TUT_CSR__tbC"] = "<b>Arrows<b> lead to other places."
T["TUT_CSR__tbD"] = "<b>Gears<b> mean there is work to be done."
local bubbles = {
  Bridge_A = "The <b>ladder<b> will help me\ncross over there.",
  Bridge_B = "Let me put the <b>ladder<b>\nacross the gap.",
  Dragon_E = "The way is open now.\nOn I go!",
  Dragon_D = "A <b>ladder<b>! Take it\nbefore it falls.",
  Dragon_C = "Now use the <b>dragon charmer<b>\non the little dragon.",
  Dragon_B = "Take the <b>dragon charmer<b>\nfrom the inventory.",
  Dragon_A = "The <b>dragon charmer<b> is mine.\nThe dragon is waiting.",
  Mirror_A = "The mirror is broken.\nLet me glue it together.",
  Mirror_B = "Dip the brush in the <b>glue<b> first.",
  Mirror_C = "Good. Now put the right\n<b>piece<b> on the glue.",
  Mirror_D = "Drag the piece while\nthe glue is still wet.",
  Skip = "Too hard? After a while\nyou can <b>skip<b> the puzzle.",
  Reset = "The <b>reset<b> button puts\nthe pieces back.",
  Close = "You can <b>close<b> this view\nand come back later.",
  Info = "Look at the top of the screen\nfor <b>what to do<b>.",
  Locked = "Something is <b>locked<b>.\nFind the right item.",
  Collector_C = "Every piece I find\ngoes onto the <b>board<b>.",
  Collector_B = "Put the pieces on\ntheir <b>slots<b>.",
  Collector_A = "The glowing spot is a\n<b>collector<b>. Open it.",
  Diary = "My <b>diary<b> keeps the story\nand the recipes.",
  Menu = "The <b>menu<b> button takes you\nto the options.",
  Inventory = "Everything I carry lies\nin the <b>inventory<b>.",
  Hint = "Stuck? The <b>dragon<b>\nwill show the way.",
  Entrance = "The path to the lodge\nis <b>open<b> now.",
  Ckg_A = "This is my <b>cooking board<b>.",
  Ckg_C = "Choose an <b>ingredient<b>\non the left or right.",
  Ckg_D = "Then choose the <b>tool<b>\nthat prepares it.",
  Ckg_E = "Look at the <b>recipe<b>\nat the bottom.",
  Ckg_F = "The recipe tells which\n<b>tool<b> to use.",
  Ckg_G = "Now pick a <b>tool<b>.",
  Ckg_H = "Prepared! Next one.",
  Ckg_I = "Into the <b>kettle<b>,\nin the recipe's order.",
  HOS = "Find the things whose\n<b>shapes<b> are shown below.",
  HOF = "Find the things that\ncomplete the <b>picture<b>.",
  HON = "Find the things\n<b>named<b> below.",
  MNG_conc = "Turn the <b>rings<b> until\nthe picture is whole.",
}
for id, text in pairs(bubbles) do T["TUT_TUT__" .. id] = text end

-- The diary: cut-scene narration, recipe pages and the elixir notes.
local narration = {
  intro = { "The cards speak of a quiet island\nand a girl who listens to dragons.",
    "A shadow crosses the sea.\nIt wants what sleeps in the <b>glade<b>.",
    "Learn the old recipes, child.\nThey are your <b>only shield<b>." },
  preparation = { "First gather what the forest offers.",
    "The lodge hides more than dust.", "A careful hand finds the <b>hidden<b>." },
  elixir = { "A drop of night, a drop of dawn.", "Only a <b>pure heart<b> may stir it.",
    "Keep the bottle close." },
  pirates = { "Sails on the horizon, black as pitch.", "They take what glitters.",
    "But they fear the <b>sea itself<b>." },
  support = { "Not every sailor is your enemy.", "The cook remembers kindness.",
    "Trust the one who <b>shares bread<b>." },
  prisoner = { "Behind the bars a voice still sings.", "The key is rusted, not lost.",
    "Free him and he will <b>guide<b> you." },
  tribe = { "Drums under the palms.", "They guard the stone that speaks.",
    "Bring a <b>gift<b>, not a blade." },
  mission = { "The island sleeps in stone.", "Only the <b>elixir<b> can wake it.",
    "Go home, and go now." },
}
for id, lines in pairs(narration) do
  for phase, text in ipairs(lines) do T["DIA_CSC__" .. id .. "_" .. phase] = text end
end
T["DIA_CSC__Shaman"] = "The old shaman smiles.\n\"The fish knows the way,\" he says."
T["DIA_CSC__dragon"] = "The little dragon stretches its wings\nand the cage falls apart."
T["DIA_CSC__hesitate"] = "For a moment I doubt.\nThen I remember the <b>glade<b>."
T["DIA_CSC__Gaya"] = "Gaya's face in the mirror:\n\"Hurry. The stone is spreading.\""
T["DIA_CSC__fish"] = "The great fish opens its mouth\nand the sea goes dark."
T["DIA_CSC__final"] = "The stone cracks, the birds return,\nand the glade breathes again.\n<b>Thank you<b>."
for _, r in ipairs({ "NightBloom", "GayasRagout", "SleepingPotion", "EntranceGift" }) do
  T["DIA_REC__" .. r] = "A recipe for <b>" .. r .. "<b>.\nGather every ingredient."
  T["DIA_REC__" .. r .. "_cooked"] = "Cooked. The kettle is\n<b>clean<b> again."
end
T["DIA_ELI__title"] = "The Elixir of <b>Awakening<b>"
T["DIA_ELI__half"] = "Half of it is ready."
T["DIA_ELI__full"] = "The elixir is complete.\nOne drop is enough."

return T
