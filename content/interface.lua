-- The interface map: everything that is not a location. Loading screens,
-- global sounds, cursor, control panel, diary, menu, pop-up, the mini-game
-- frame, the cooking board, particle textures and the tutorial.
local dsl = require("dsl")
local items = require("items")
local recipes = require("recipes")
local texts = require("texts")

local img, button, append, round = dsl.img, dsl.button, dsl.append, dsl.round

local function sounds(list)
  local out = {}
  for i, id in ipairs(list) do out[i] = { id = id } end
  return out
end

------------------------------------------------------------------ LDR
-- The travel map: the islands already visited are shown with their shadows;
-- a pointer travels along a route to the next one while it loads.
local islands = {
  L01 = { 170, 190 }, L02 = { 330, 300 }, L03 = { 520, 250 }, L04 = { 600, 420 },
  L05 = { 800, 330 }, L06 = { 860, 560 }, L07 = { 190, 230 },
}
local ldrImages = { img("Bg", 512, 384, 1024, 768, { jpg = true, role = "background", label = "Travel map" }) }
for _, isl in ipairs({ "L06", "L05", "L03", "L02" }) do
  local p = islands[isl]
  ldrImages[#ldrImages + 1] = img(isl .. "_s", p[1] + 6, p[2] + 8, 180, 120, { role = "shadow", label = "Island " .. isl .. " shadow" })
  ldrImages[#ldrImages + 1] = img(isl, p[1], p[2], 180, 120, { role = "picture", label = "Island " .. isl })
end
ldrImages[#ldrImages + 1] = img("Dot", 0, 0, 8, 8, { role = "marker", label = "Route dot" })
ldrImages[#ldrImages + 1] = img("Pointer", islands.L01[1], islands.L01[2], 40, 56, { role = "marker", label = "Ship pointer" })

-- Each route bends through one waypoint between the two islands.
local function travel(from, to, bendX, bendY)
  local a, b = islands[from], islands[to]
  local mid = { (a[1] + b[1]) / 2 + bendX, (a[2] + b[2]) / 2 + bendY }
  return dsl.route({ a, mid, b }, 120)
end
local routes = {
  L02 = travel("L01", "L02", -30, 60),
  L03 = travel("L02", "L03", 10, -70),
  L04 = travel("L03", "L04", 80, 20),
  L05 = travel("L04", "L05", 20, -60),
  L06 = travel("L05", "L06", 90, 20),
  L07 = travel("L06", "L07", -60, 160),
}

local LDR = {
  id = "LDR", name = "Loaders",
  actors = {
    LOC = { images = ldrImages, routes = routes },
    USR = { images = {
      img("bg", 530, 340, 760, 520, { jpg = true, role = "background", label = "Player loading" }),
      img("cover", 530, 340, 760, 520, { jpg = true, role = "cover", label = "Player loading cover" }),
    } },
  },
}

------------------------------------------------------------------ GLB
-- Every sound the game's code plays by a fixed id, grouped by who plays it.
local GLB = {
  id = "GLB", name = "Global sounds",
  actors = {
    GLB = { sounds = sounds({ "diaryNew", "dragon", "fire", "hint", "itemTOinv", "matchingItem",
      "menuOver", "petrificate", "ressurect", "sparkles", "unlocked", "wrongItem", "pageTurn" }) },
    CSR = { sounds = sounds({ "block", "click", "freeze", "itemIntake", "itemReturn" }) },
    COL = { sounds = sounds({ "closing", "matchingItem", "opening", "success" }) },
    ZOM = { sounds = sounds({ "GayaMirror", "chain", "closing", "earthquake", "fallingMatches", "fishing",
      "forks", "glass", "key", "lid", "match", "melody", "nut", "odbluszczacz", "opening", "rustle",
      "sabre", "sand", "scissors", "spirits", "sss", "stuck", "success", "tureen", "turningStone",
      "water", "wheel" }) },
    MNG = { sounds = sounds({ "closing", "coin", "glue", "hole", "mirrPuzCatch", "mirrPuzDrop", "needle",
      "opening", "reset", "rosette", "skip", "spider", "steer", "stitch", "stuck", "success", "up" }) },
    HOG = { sounds = sounds({ "itemFound", "remover", "success" }) },
    CKG = { sounds = sounds({ "boiling", "final", "grater", "kettle", "kettleMismatch", "knife", "mortar",
      "nutcracker", "recipe_close", "recipe_open", "spoon", "water" }) },
    HNT = { sounds = sounds({ "charged" }) },
  },
}

------------------------------------------------------------------ CSR
local cursorImages = {}
for _, id in ipairs({ "withItem", "grab", "zoom", "goto_U", "goto_D", "goto_R", "goto_L", "make", "default" }) do
  cursorImages[#cursorImages + 1] = img(id, 32, 32, 64, 64, { role = "cursor", label = "Cursor " .. id })
end
local CSR = {
  id = "CSR", name = "Cursor",
  msgTypes = { "csr_change_state", "csr_catch_item", "csr_return_item", "csr_check_item", "csr_remove_item",
    "csr_holds_item", "csr_holds_item_respond", "csr_item_caught", "csr_item_checked", "csr_item_returned" },
  states = { "default", "grab", "zoom", "goto_U", "goto_D", "goto_L", "goto_R", "make", "hidden" },
  actors = { STA = { images = cursorImages } },
}

------------------------------------------------------------------ CPN
local invImages = {
  img("Background", 556, 716, 520, 78, { role = "panel", label = "Inventory strip" }),
  img("Frame", 556, 716, 540, 92, { role = "frame", label = "Inventory frame" }),
}
for _, name in ipairs(items) do
  invImages[#invImages + 1] = img(name, 339, 716, 64, 64, { role = "item", label = name })
end
local function stripBg(label)
  return { images = { img("Background", 556, 717, 520, 76, { role = "panel", label = label }) } }
end
local CPN = {
  id = "CPN", name = "Control panel",
  actors = {
    BGD = {
      images = {
        img("Background", 512, 708, 1024, 120, { role = "panel", label = "Control panel" }),
        img("dragon_outline", 150, 700, 150, 110, { role = "outline", label = "Dragon outline" }),
        img("dragon_outline_glow", 150, 700, 170, 130, { role = "glow", label = "Dragon outline glow" }),
      },
      pScripts = { "hint", "hint_sparkles", "diaryNew" },
    },
    INV = {
      onStart = {
        L01 = {}, L02 = { "postcard" }, L03 = { "postcard", "tweezers" },
        L04 = { "fishing rod", "coin eyes", "pouch" }, L05 = { "fishing rod", "coin eyes", "pouch" },
        L06 = { "pouch" }, L07 = {},
      },
      images = invImages,
    },
    HON = stripBg("Words strip"), HOS = stripBg("Shapes strip"),
    HOF = stripBg("Fragments strip"), HOT = stripBg("Counter strip"),
    BTN = { images = append({},
      button("Menu", 52, 730, 84, 56),
      button("Hint", 150, 712, 96, 96),
      button("Diary", 974, 690, 88, 88)) },
    IFO = {
      textColor = { 1, 1, 1, 1 }, textHlColor = { 0, 1, 1, 1 },
      images = { img("Background", 512, 25, 1024, 50, { role = "darkpanel", label = "Information bar" }) },
    },
    SCR = {
      images = {
        img("scroll_centre", 512, 360, 700, 520, { role = "picture", label = "Scroll" }),
        img("anim_scroll_show", 512, 360, 1024, 256, { role = "anim", label = "Scroll opening" }),
        img("anim_scroll_hide", 512, 360, 1024, 256, { role = "anim", label = "Scroll closing" }),
      },
      anims = { { id = "anim_scroll_show" }, { id = "anim_scroll_hide" } },
    },
    HNT = { images = { img("popup_result", 512, 230, 160, 160, { role = "picture", label = "Sleeping dragon" }) } },
  },
}

------------------------------------------------------------------ DIA
-- Recipes: three backgrounds per recipe and a picture per ingredient.
local recImages = {}
for _, r in ipairs(recipes.order) do
  recImages[#recImages + 1] = img(r .. "_Bg_half", 512, 384, 640, 480, { role = "page", label = r .. " (half)" })
  recImages[#recImages + 1] = img(r .. "_Bg_full", 512, 384, 640, 480, { role = "page", label = r .. " (full)" })
  recImages[#recImages + 1] = img(r .. "_Bg_cooked", 520, 377, 640, 480, { role = "page", label = r .. " (cooked)" })
  local pts = dsl.grid(#recipes[r].ingredients, 3, 340, 200, 170, 90)
  for i, ing in ipairs(recipes[r].ingredients) do
    recImages[#recImages + 1] = img(r .. "_" .. ing.name, pts[i][1], pts[i][2], 90, 70, { role = "item", label = ing.name })
  end
end

-- Cut-scenes in story order. Cards pages tell the fortune with three cards;
-- info pages are still letters; character pages show one figure.
local function cards(id, c1, n1, c2, n2, c3, n3, startDelay)
  return { id = id, type = "cards", startDelay = startDelay, phases = {
    { card = 1, cardID = c1, nature = n1 }, { card = 2, cardID = c2, nature = n2 },
    { card = 3, cardID = c3, nature = n3 } } }
end
local function info(id, bg) return { id = id, type = "info", bg = bg } end
local function character(id, nature, bg, x, y)
  return { id = id, type = "character", nature = nature, bg = bg,
    px = { id = "px_" .. nature, x = x, y = y },
    gl = { id = "gl_" .. id, x = x, y = y },
    ch = { id = "ch_" .. id, x = x, y = y } }
end
local cutscenes = {
  cards("intro", "islands", "neutral", "Gaya", "good", "ship", "evil", 2),
  info("GayasLetter", "letter"),
  cards("preparation", "wand", "good", "ivy", "neutral", "cage", "evil"),
  info("ElixirBottle", "letter"),
  cards("elixir", "elixir", "good", "eyedrop", "neutral", "TheFool", "evil"),
  cards("pirates", "pirateL", "evil", "pirateR", "evil", "guard", "neutral"),
  cards("support", "children", "good", "fishing", "neutral", "bells", "good"),
  info("CaptainsLetter", "letter"),
  cards("prisoner", "cage", "evil", "Herera", "neutral", "dragon", "good"),
  character("Shaman", "good", "vision", 517, 300),
  info("NavigationCode", "letter"),
  cards("tribe", "Shaman", "neutral", "dragons", "good", "guard", "evil"),
  info("TavernCipher", "letter"),
  character("dragon", "good", "vision", 517, 290),
  character("hesitate", "neutral", "vision", 517, 310),
  cards("mission", "GayaP", "good", "fish", "neutral", "islands", "good"),
  character("Gaya", "good", "vision", 517, 300),
  character("fish", "evil", "vision", 517, 320),
  info("FishLetter", "letter"),
  { id = "final", type = "final" },
}

local cscImages = append({},
  button("btn_L", 250, 560, 70, 60), button("btn_R", 784, 560, 70, 60),
  button("btn_Close", 845, 110, 60, 60), button("btn_Play", 517, 311, 120, 120),
  button("btn_Skip", 880, 660, 140, 50))
for _, bm in ipairs({ { "Diary", 900 }, { "Recipes", 960 } }) do
  for _, st in ipairs({ "ds", "hl", "sl" }) do
    cscImages[#cscImages + 1] = img("bm_" .. bm[1] .. "_" .. st, bm[2], 70, 56, 110, { role = "button", label = bm[1] .. " bookmark (" .. st .. ")" })
  end
end
append(cscImages, {
  img("frame", 517, 311, 640, 420, { role = "frame", label = "Diary frame" }),
  img("bg_table", 517, 311, 600, 378, { jpg = true, role = "page", label = "Fortune teller's table" }),
  img("bg_letter", 517, 311, 600, 378, { jpg = true, role = "page", label = "Letter" }),
  img("bg_vision", 517, 311, 600, 378, { jpg = true, role = "page", label = "Vision" }),
  img("table_dark", 517, 311, 600, 378, { role = "cover", label = "Dark table" }),
  img("card_back", 0, 0, 110, 170, { role = "card", label = "Card back" }),
  img("card_glow", 0, 0, 150, 210, { role = "glow", label = "Card glow" }),
  img("hand", 410, 20, 200, 260, { role = "figure", label = "Fortune teller's hand" }),
  img("hand_shadow", 420, 40, 200, 260, { role = "shadow", label = "Hand shadow" }),
  img("candle", 761, 193, 60, 160, { role = "figure", label = "Candle" }),
  img("light", 765, 184, 256, 256, { role = "glow", label = "Candle light" }),
  img("px_good", 0, 0, 32, 32, { role = "particle", label = "Good spark" }),
  img("px_evil", 0, 0, 32, 32, { role = "particle", label = "Evil spark" }),
  img("px_neutral", 0, 0, 32, 32, { role = "particle", label = "Neutral spark" }),
})
local cardNames = { "bells", "children", "cage", "dragon", "dragons", "elixir", "eyedrop", "fish", "fishing",
  "Gaya", "GayaP", "guard", "Herera", "islands", "ivy", "pirateL", "pirateR", "Shaman", "ship", "TheFool", "wand" }
for _, c in ipairs(cardNames) do
  cscImages[#cscImages + 1] = img("card_" .. c, 512, 345, 110, 170, { role = "card", label = "Card: " .. c })
end
for _, cs in ipairs(cutscenes) do
  cscImages[#cscImages + 1] = img("text_" .. cs.id, 517, 130, 360, 60, { role = "label", label = cs.id })
  -- Every page shows its still while browsing, info pages too.
  cscImages[#cscImages + 1] = img("trailer_" .. cs.id, 517, 311, 600, 378, { jpg = true, role = "picture", label = cs.id })
  if cs.type == "character" then
    cscImages[#cscImages + 1] = img(cs.gl.id, cs.gl.x, cs.gl.y, 300, 340, { role = "glow", label = cs.id .. " glow" })
    cscImages[#cscImages + 1] = img(cs.ch.id, cs.ch.x, cs.ch.y, 260, 320, { role = "figure", label = cs.id })
  end
end

-- Music: each cards page has an ambient track and a voice per card, each
-- character page one track, the final page its ambient.
local cscMusic = {}
for _, cs in ipairs(cutscenes) do
  if cs.type == "cards" then
    cscMusic[#cscMusic + 1] = { id = cs.id .. "_ambient", volume = 0.6 }
    for ph = 1, 3 do cscMusic[#cscMusic + 1] = { id = cs.id .. "_voc_" .. ph, volume = 1 } end
  elseif cs.type == "character" then
    cscMusic[#cscMusic + 1] = { id = cs.id, volume = 1 }
  elseif cs.type == "final" then
    cscMusic[#cscMusic + 1] = { id = "final_ambient", volume = 0.6 }
  end
end

local DIA = {
  id = "DIA", name = "Diary",
  actors = {
    POP = { images = {
      img("recipe_update", 512, 230, 160, 160, { role = "picture", label = "Recipe found" }),
      img("ingredients_update", 512, 230, 160, 160, { role = "picture", label = "Ingredients found" }),
    } },
    REC = { recipes = recipes.order, images = recImages },
    CSC = {
      images = cscImages,
      music = cscMusic,
      sounds = { { id = "cards" }, { id = "candle_psst" } },
      cutscenes = cutscenes,
      pScripts = { "candle_fire", "trail_good", "trail_evil", "trail_neutral",
        "card_hint_good", "card_hint_evil", "card_hint_neutral" },
    },
  },
}

------------------------------------------------------------------ MNU
local function fgdAnim(id, x, y, loop)
  return img(id, x, y, 256, 256, { anim = true, flipbook = false, visible = true, loop = loop,
    autostart = true, autoremove = false, rTime = 0, blend = 0, role = "anim", label = id })
end
local menuButtons = append({},
  button("Return", 763, 160, 220, 70, "__", { "mOut", "mOver" }),
  button("Exit", 763, 400, 220, 70, "__"),
  button("Credits", 763, 320, 220, 70, "__"),
  button("Options", 763, 240, 220, 70, "__"),
  button("Play", 763, 160, 220, 70, "__"),
  button("Close", 512, 585, 160, 56, "__"),
  { img("Fullscreen", 744, 279, 40, 40, { role = "checkbox", label = "Full screen box" }),
    img("AspectRatio", 744, 342, 40, 40, { role = "checkbox", label = "Aspect ratio box" }),
    img("Dinks", 614, 415, 30, 44, { role = "knob", label = "Slider knob" }),
    img("Mark", 750, 276, 36, 36, { role = "mark", label = "Tick" }),
    img("Slider", 614, 452, 300, 16, { role = "panel", label = "Slider track" }) })

local function info(x, y, w, h, fs, cr, cg, cb, r)
  return { x = x, y = y, w = w, h = h, fs = fs, cr = cr, cg = cg, cb = cb, r = r }
end
local boardImages = {
  img("browserBgd", 512, 384, 420, 360, { role = "panel", label = "Player browser" }),
  img("inputBg", 512, 400, 300, 50, { role = "field", label = "Name entry box" }),
}
for i, p in ipairs(dsl.column(3, 512, 330, 56)) do
  boardImages[#boardImages + 1] = img("selector" .. i, p[1], p[2], 300, 50, { role = "selector", label = "Selector " .. i })
end
-- The "change" text is written on this button.
for _, record in ipairs(button("btnChange", 150, 160, 150, 40)) do
  record.media.role = "textbutton"
  boardImages[#boardImages + 1] = record
end
for _, b in ipairs({ { "New", 412, 510 }, { "Delete", 512, 510 }, { "Select", 612, 510 },
  { "Ok", 452, 480 }, { "Skip", 572, 480 }, { "Yes", 452, 470 }, { "No", 572, 470 } }) do
  append(boardImages, button("btn" .. b[1], b[2], b[3], 90, 40))
end

local MNU = {
  id = "MNU", name = "Menu",
  actors = {
    BGD = {
      images = {
        img("Background", 512, 685, 1024, 165, { role = "background", label = "Menu strip" }),
        img("Background_options", 512, 372, 640, 480, { role = "options", label = "Options" }),
        img("Background_credits", 512, 372, 640, 480, { role = "page", label = "Credits page" }),
      },
      music = { { id = "track", volume = 0.8, seekVolume = 2 }, { id = "ambient", volume = 0.5, seekVolume = 2 } },
    },
    FGD = { images = {
      fgdAnim("anim_clouds", 512, 120, true), fgdAnim("anim_birds", 300, 200, true),
      fgdAnim("anim_water", 512, 600, true), fgdAnim("anim_leaves", 120, 500, true),
      fgdAnim("anim_title", 512, 300, false),
    } },
    PFX = { scripts = { { id = "candle_left", autostart = true }, { id = "candle_right", autostart = true } } },
    BTN = { images = menuButtons },
    USR = {
      infos = {
        -- The menu is dark behind the greeting and the name.
        welcome = info(150, 100, 200, 30, 20, 0.95, 0.85, 0.62, -4),
        name = info(150, 128, 200, 30, 22, 1, 0.93, 0.75, -4),
        change = info(150, 160, 200, 30, 16, 0.35, 0.2, 0.05, -4),
        browserHeader = info(512, 250, 360, 40, 24, 0.3, 0.15, 0.05, 0),
        userInputHeader = info(512, 340, 360, 40, 24, 0.3, 0.15, 0.05, 0),
        userInputBox = info(512, 400, 280, 40, 22, 0.1, 0.1, 0.1, 0),
        userDeletionHeader = info(512, 360, 360, 120, 20, 0.3, 0.15, 0.05, 0),
        user1 = info(512, 330, 280, 40, 22, 0.2, 0.1, 0.02, 0),
        user2 = info(512, 386, 280, 40, 22, 0.2, 0.1, 0.02, 0),
        user3 = info(512, 442, 280, 40, 22, 0.2, 0.1, 0.02, 0),
      },
      images = boardImages,
    },
  },
}

------------------------------------------------------------------ POP
local POP = {
  id = "POP", name = "Pop-up",
  fontSize = 18,
  bgLoc = { x = 512, y = 300 }, btnLoc = { x = 512, y = 471 }, resultLoc = { x = 512, y = 230 },
  textLoc = { x = 512, y = 380 }, textDim = { w = 310, h = 80 },
  textColor = { 0.7, 0.78, 0.35, 1 }, textHlColor = { 0.7, 0.25, 0.53, 1 },
  actors = {
    BGD = { images = {
      img("Background", 512, 300, 420, 400, { role = "darkpanel", label = "Pop-up card" }),
      img("Curtain", 512, 384, 1024, 768, { role = "curtain", label = "Curtain" }),
    } },
    BTN = { images = {
      img("mOut", 512, 471, 120, 48, { role = "button", label = "OK (mOut)" }),
      img("mOver", 512, 471, 120, 48, { role = "button", label = "OK (mOver)" }),
      img("mClick", 512, 471, 120, 48, { role = "button", label = "OK (mClick)" }),
    } },
    COL = { images = {
      img("centre", 512, 384, 144, 144, { role = "board", label = "Collector centre" }),
      img("slot", 512, 384, 82, 82, { role = "board", label = "Collector slot" }),
    } },
  },
}

------------------------------------------------------------------ MNG
local MNG = {
  id = "MNG", name = "Mini-game frame",
  actors = { ZAZ = { images = append(
    { img("frame", 512, 332, 696, 562, { role = "frame", label = "Puzzle frame" }) },
    button("close", 512, 585, 120, 44), button("reset", 191, 561, 110, 44), button("skip", 834, 561, 110, 44),
    { img("skip_mask", 834, 561, 30, 24, { role = "mask", label = "Skip countdown" }) }) } },
}

------------------------------------------------------------------ CKG
local ckgZaz = append(
  { img("Background", 512, 320, 640, 480, { jpg = true, role = "background", label = "Kitchen board" }),
    img("frame", 512, 339, 696, 562, { role = "frame", label = "Kitchen frame" }) },
  button("close", 512, 585, 120, 44), button("skip", 834, 561, 110, 44),
  { img("slot", 124, 115, 102, 78, { role = "board", label = "Ingredient slot" }),
    img("slot_selected", 124, 115, 102, 78, { role = "board", label = "Selected slot" }),
    img("recipe_hst", 516, 540, 200, 60, { role = "hotspot", label = "Recipe card spot" }),
    img("skip_mask", 834, 561, 30, 24, { role = "mask", label = "Skip countdown" }),
    img("kettle_glow", 280, 480, 180, 180, { role = "glow", label = "Kettle glow" }),
    img("recipe_shadow", 512, 336, 606, 468, { role = "shadow", label = "Recipe card shadow" }) })
for _, r in ipairs(recipes.order) do
  ckgZaz[#ckgZaz + 1] = img(r .. "_hint", 512, 330, 606, 468, { role = "card", label = r .. " recipe card" })
end
local toolPts = dsl.row(6, 420, 470, 76)
local ckgTools = {}
for i, tool in ipairs(recipes.tools) do
  local x, y = 280, 480
  if tool ~= "kettle" then x, y = toolPts[i][1], toolPts[i][2] - 140 end
  ckgTools[#ckgTools + 1] = img(tool, x, y, 72, 72, { role = "tool", label = tool })
  ckgTools[#ckgTools + 1] = img(tool .. "_hl", x, y, 80, 80, { role = "glow", label = tool .. " highlight" })
end
-- Each ingredient's picture, raw and prepared; a name shared by two recipes
-- has one picture.
local ckgIng, seenIng = {}, {}
for _, r in ipairs(recipes.order) do
  for _, ing in ipairs(recipes[r].ingredients) do
    for _, name in ipairs({ ing.name, ing.result }) do
      if not seenIng[name] then
        seenIng[name] = true
        ckgIng[#ckgIng + 1] = img(name, 124, 115, 76, 62, { role = "item", label = name })
      end
    end
  end
end
local ckgAni = { img("Background", 512, 310, 550, 410, { role = "panel", label = "Preparation frame" }) }
local ckgAnims = {}
for _, tool in ipairs(recipes.tools) do
  ckgAni[#ckgAni + 1] = img(tool, 512, 320, 256, 256, { role = "anim", label = tool .. " at work" })
  ckgAnims[#ckgAnims + 1] = { id = tool }
end
local CKG = {
  id = "CKG", name = "Cooking board",
  actors = {
    ZAZ = { images = ckgZaz },
    TLS = { images = ckgTools },
    ING = { images = ckgIng },
    ANI = { images = ckgAni, anims = ckgAnims,
      pScripts = { "kettle_bubbles", "kettle_cooking", "kettle_inside", "kettle_explosion",
        "kettle_bubbles_phaseB", "trail" } },
  },
}

------------------------------------------------------------------ PFX
local ptx = {}
for _, t in ipairs({ "spark", "star", "glow", "smoke", "flame", "bubble", "drop", "dust", "leaf", "ring",
  "streak", "heart", "mist", "shard", "dot" }) do
  ptx[#ptx + 1] = img(t, 0, 0, 32, 32, { role = "particle", label = t })
end
local PFX = {
  id = "PFX", name = "Particle textures",
  actors = { PTX = { images = ptx } },
}

------------------------------------------------------------------ TUT
-- Bubbles sit where their moment happens; the text box fills the bubble but
-- for a margin and the tail at the bottom.
local function bubble(id, x, y, w, h)
  w, h = w or 300, h or 130
  return { id = id, x = round(x), y = round(y), w = w, h = h,
    ix = round(x), iy = round(y - 10), iw = w - 40, ih = h - 50,
    media = { role = "bubble", label = "Bubble " .. id } }
end
local bubbleList = {
  bubble("Bridge_A", 560, 560), bubble("Bridge_B", 512, 200), bubble("Dragon_E", 512, 200),
  bubble("Dragon_D", 640, 220), bubble("Dragon_C", 560, 560), bubble("Dragon_B", 512, 200),
  bubble("Dragon_A", 560, 560), bubble("Mirror_A", 512, 160), bubble("Mirror_B", 360, 200),
  bubble("Mirror_C", 660, 200), bubble("Mirror_D", 512, 160), bubble("Skip", 834, 470),
  bubble("Reset", 191, 470), bubble("Close", 512, 495), bubble("Info", 512, 120),
  bubble("Locked", 512, 200), bubble("Collector_C", 512, 180), bubble("Collector_B", 512, 180),
  bubble("Collector_A", 512, 300), bubble("Diary", 900, 580), bubble("Menu", 160, 600),
  bubble("Inventory", 556, 600), bubble("Hint", 240, 580), bubble("Entrance", 512, 240),
  bubble("Ckg_A", 512, 200), bubble("Ckg_C", 330, 200), bubble("Ckg_D", 620, 330),
  bubble("Ckg_E", 512, 440), bubble("Ckg_F", 700, 200), bubble("Ckg_G", 620, 330),
  bubble("Ckg_H", 512, 160), bubble("Ckg_I", 400, 380), bubble("HOS", 556, 560),
  bubble("HOF", 556, 560), bubble("HON", 556, 560), bubble("MNG_conc", 512, 160),
}
local TUT = {
  id = "TUT", name = "Tutorial",
  actors = {
    TUT = { images = bubbleList },
    POP = { images = append(
      { img("ChoiceBgd", 512, 330, 460, 300, { tx = 512, ty = 300, role = "darkpanel", label = "Tutorial question" }) },
      button("btnNo", 432, 440, 110, 44), button("btnYes", 592, 440, 110, 44)) },
    CSR = { images = { img("CursorsBgd", 512, 330, 640, 500, { role = "tanpanel", label = "Cursor shapes" }) } },
  },
}

return {
  type = "ZAZ", locationID = "ZAZ", name = "Interface",
  scenes = { LDR = LDR, GLB = GLB, CSR = CSR, CPN = CPN, DIA = DIA, MNU = MNU, POP = POP, MNG = MNG,
    CKG = CKG, PFX = PFX, TUT = TUT },
  -- Files the code loads straight from the loaders' folder, outside the maps.
  extraMedia = {
    { "image", "SPL__tandro", "images/LDR/SPL__tandro.jpg", 600, 300, "logo", "Publisher logo" },
    { "image", "SPL__bg", "images/LDR/SPL__bg.jpg", 800, 520, "background", "Title" },
    { "image", "SPL__cover", "images/LDR/SPL__cover.jpg", 800, 520, "cover", "Title cover" },
    { "image", "SPL__kvf", "images/LDR/SPL__kvf.jpg", 300, 120, "logo", "Studio logo" },
  },
  texts = texts,
}
