-- The content contract: every resource id the game's code names by itself
-- (not through a map record), grouped by the module that names it. The
-- validator refuses maps that lack one of them. Kinds: images, sounds, music,
-- anims, pScripts, texts (language "EN"), fonts, and files (paths below
-- "assets/" that a loader opens directly, checked once media exist).
local function states(prefix, names, sep)
  local out = {}
  for _, n in ipairs(names) do
    for _, s in ipairs({ "mOut", "mOver", "mClick" }) do out[#out + 1] = prefix .. n .. (sep or "_") .. s end
  end
  return out
end
local function list(prefix, names)
  local out = {}
  for i, n in ipairs(names) do out[i] = prefix .. n end
  return out
end
local function join(...)
  local out = {}
  for i = 1, select("#", ...) do for _, v in ipairs((select(i, ...))) do out[#out + 1] = v end end
  return out
end

local bubbles = { "Bridge_A", "Bridge_B", "Dragon_E", "Dragon_D", "Dragon_C", "Dragon_B", "Dragon_A", "Mirror_A",
  "Mirror_B", "Mirror_C", "Mirror_D", "Skip", "Reset", "Close", "Info", "Locked", "Collector_C", "Collector_B",
  "Collector_A", "Diary", "Menu", "Inventory", "Hint", "Entrance", "Ckg_A", "Ckg_C", "Ckg_D", "Ckg_E", "Ckg_F",
  "Ckg_G", "Ckg_H", "Ckg_I", "HOS", "HOF", "HON", "MNG_conc" }
local tools = { "mortar", "knife", "spoon", "water", "nutcracker", "grater", "kettle" }
local finalCards = { "bells", "children", "cage", "dragon", "dragons", "elixir", "eyedrop", "fish", "fishing", "Gaya",
  "GayaP", "guard", "Herera", "islands", "ivy", "pirateL", "pirateR", "Shaman", "ship", "TheFool", "wand" }
local frameButtons = join({ "MNG_ZAZ__frame" }, states("MNG_ZAZ__", { "close" }))

return {
  KVFFactory = { fonts = { "Leander" } },
  -- The word list and the title of two hidden-object kinds.
  KVFGameHON = { fonts = { "AquilineTwo" } },
  KVFGameHOT = { fonts = { "AquilineTwo" } },
  KVFDirector = { images = { "POP_BGD__Curtain" } },
  KVFSplashLoader = { files = { "images/LDR/SPL__tandro.jpg", "images/LDR/SPL__bg.jpg",
    "images/LDR/SPL__cover.jpg", "images/LDR/SPL__kvf.jpg" } },
  KVFUserLoader = { files = { "images/LDR/USR__bg.jpg", "images/LDR/USR__cover.jpg" } },
  KVFLocationLoader = { images = list("LDR_LOC__", { "Bg", "Pointer", "Dot", "L02", "L02_s", "L03", "L03_s",
    "L05", "L05_s", "L06", "L06_s" }) },
  KVFSkipTimer = { images = { "MNG_ZAZ__skip_mask" } },
  KVFPetrification = {
    images = { "L01_S02_BGD__Background_s1", "L01_S02_BGD__Background_s2", "L01_S01_BGD__Background_s2",
      "L01_S03_BGD__Background_s2", "L01_S04_BGD__Background_s2" },
    pScripts = { "DIA_CSC__trail_good", "DIA_CSC__trail_evil", "L01_S02_PFX__Gaya" },
    sounds = { "GLB_GLB__petrificate" },
  },
  KVFResurrection = {
    images = { "L07_S02_BGD__Background_s1" },
    pScripts = { "DIA_CSC__trail_good", "DIA_CSC__trail_evil", "L07_S02_PFX__Gaya", "L07_S02_ZOM2__exploder" },
    sounds = { "GLB_GLB__ressurect" },
  },
  KVFCursor = {
    images = list("CSR_STA__", { "withItem", "grab", "zoom", "goto_U", "goto_D", "goto_R", "goto_L", "make", "default" }),
    sounds = { "GLB_CSR__itemIntake", "GLB_CSR__itemReturn", "GLB_CSR__freeze" },
  },
  KVFControlPanel = {
    images = join(states("CPN_BTN__", { "Menu", "Hint", "Diary" }), { "CPN_BGD__Background",
      "CPN_BGD__dragon_outline", "CPN_BGD__dragon_outline_glow", "CPN_INV__Background", "CPN_INV__Frame",
      "CPN_IFO__Background", "CPN_SCR__scroll_centre", "CPN_HNT__popup_result", "CPN_INV__dragon charmer",
      "CPN_INV__ladder", "POP_BGD__Curtain" }),
    anims = { "CPN_SCR__anim_scroll_show", "CPN_SCR__anim_scroll_hide" },
    pScripts = { "CPN_BGD__hint", "CPN_BGD__hint_sparkles", "CPN_BGD__diaryNew" },
    sounds = { "GLB_CSR__click", "GLB_GLB__menuOver", "GLB_GLB__itemTOinv", "GLB_GLB__hint", "GLB_ZOM__opening" },
    texts = { "CPN_HNT__popup_noHint" },
  },
  KVFMessages = { images = { "DIA_POP__recipe_update", "DIA_POP__ingredients_update" } },
  KVFPopUps = {
    images = { "POP_BGD__Background", "POP_BTN__mOut", "POP_BTN__mOver", "POP_BTN__mClick" },
    sounds = { "GLB_ZOM__opening", "GLB_CSR__click" },
  },
  KVFTutorial = {
    images = join({ "TUT_POP__ChoiceBgd", "TUT_CSR__CursorsBgd" }, states("TUT_POP__", { "btnNo", "btnYes" }),
      list("TUT_TUT__", bubbles)),
    texts = join({ "TUT_POP__choice", "TUT_CSR__tbA", "TUT_CSR__tbB", "TUT_CSR__tbC", "TUT_CSR__tbD" },
      list("TUT_TUT__", bubbles)),
    sounds = { "GLB_CSR__click" },
  },
  KVFBgdCurtain = { images = { "POP_BGD__Curtain" }, sounds = { "GLB_GLB__wrongItem" } },
  KVFHotspots = { sounds = { "GLB_CSR__click", "GLB_CSR__itemIntake" } },
  KVFCollectors = {
    images = { "POP_COL__slot", "POP_COL__centre" },
    pScripts = { "HOG__found_item_trail" },
    sounds = { "GLB_GLB__sparkles", "GLB_GLB__itemTOinv", "GLB_CSR__click", "GLB_COL__opening",
      "GLB_COL__matchingItem", "GLB_COL__success", "GLB_COL__closing" },
  },
  KVFCatchers = { sounds = { "GLB_ZOM__success" } },
  KVFGameHOBase = {
    images = { "CPN_HON__Background", "CPN_HOS__Background", "CPN_HOF__Background", "CPN_HOT__Background" },
    pScripts = { "HOG__found_item_trail" },
    sounds = { "GLB_HOG__itemFound", "GLB_GLB__sparkles", "GLB_GLB__itemTOinv", "GLB_HOG__remover",
      "GLB_GLB__menuOver", "GLB_CSR__click", "GLB_HOG__success" },
  },
  KVFMiniGameBase = {
    images = join(frameButtons, states("MNG_ZAZ__", { "reset", "skip" })),
    sounds = { "GLB_MNG__reset", "GLB_MNG__skip", "GLB_MNG__opening", "GLB_MNG__closing", "GLB_MNG__success",
      "GLB_GLB__wrongItem", "GLB_GLB__unlocked", "GLB_GLB__diaryNew" },
  },
  KVFMiniGames = {
    sounds = { "GLB_MNG__rosette", "GLB_ZOM__key", "GLB_CSR__itemIntake", "GLB_MNG__mirrPuzCatch",
      "GLB_MNG__mirrPuzDrop", "GLB_MNG__glue", "GLB_MNG__steer", "GLB_ZOM__rustle", "GLB_ZOM__turningStone",
      "GLB_MNG__spider", "GLB_GLB__matchingItem", "GLB_CSR__itemReturn", "GLB_MNG__needle", "GLB_GLB__dragon",
      "GLB_MNG__hole", "GLB_ZOM__earthquake", "GLB_ZOM__glass", "GLB_MNG__coin", "GLB_MNG__stitch",
      "GLB_MNG__stuck", "GLB_MNG__up", "GLB_CSR__click", "GLB_CKG__mortar", "GLB_ZOM__chain", "GLB_ZOM__success",
      "GLB_GLB__itemTOinv", "GLB_MNG__skip", "GLB_MNG__success", "GLB_MNG__closing" },
  },
  KVFZoomBase = {
    images = frameButtons,
    sounds = { "GLB_ZOM__opening", "GLB_ZOM__closing", "GLB_ZOM__success", "GLB_GLB__wrongItem" },
  },
  KVFZooms = {
    sounds = { "GLB_GLB__dragon", "GLB_ZOM__lid", "GLB_ZOM__wheel", "GLB_ZOM__water", "GLB_GLB__fire",
      "GLB_GLB__matchingItem", "GLB_ZOM__rustle", "GLB_ZOM__GayaMirror", "GLB_ZOM__glass", "GLB_ZOM__scissors",
      "GLB_ZOM__sand", "GLB_ZOM__key", "GLB_MNG__hole", "GLB_ZOM__match", "GLB_ZOM__sabre", "GLB_ZOM__tureen",
      "GLB_ZOM__forks", "GLB_ZOM__spirits", "GLB_ZOM__fishing", "GLB_MNG__coin", "GLB_ZOM__chain",
      "GLB_CSR__block", "GLB_ZOM__stuck", "GLB_MNG__glue", "GLB_ZOM__turningStone", "GLB_MNG__stitch",
      "GLB_MNG__stuck", "GLB_MNG__up", "GLB_ZOM__fallingMatches", "GLB_HOG__remover", "GLB_ZOM__sss",
      "GLB_COL__matchingItem", "GLB_COL__opening", "GLB_CKG__mortar", "GLB_ZOM__earthquake",
      "GLB_CKG__kettleMismatch", "GLB_CKG__kettle", "GLB_ZOM__melody", "GLB_ZOM__odbluszczacz", "GLB_ZOM__nut",
      "GLB_GLB__unlocked", "GLB_GLB__sparkles", "GLB_GLB__itemTOinv", "GLB_CSR__click", "GLB_ZOM__success" },
    pScripts = { "L01_S01_ZOM1__magic_smoke", "L01_S01_ZOM1__magic_fire", "L01_S01_ZOM1__magic_dragons",
      "L01_S02_ZOM2__water", "L03_S04_ZOM1__smokeA", "L03_S04_ZOM1__smokeB", "L03_S04_ZOM1__smokeC",
      "L03_S04_ZOM2__water", "L03_S05_ZOM2__match", "L03_S05_ZOM2__candle_fire", "L04_S03_ZOM1__mist",
      "L05_S01_ZOM1__head_smoke", "L05_S01_ZOM3__kettle", "L05_S01_ZOM3__circle", "L07_S02_ZOM1__magic_smoke",
      "L07_S02_ZOM1__magic_fire", "L07_S02_ZOM1__magic_bugs", "L07_S02_ZOM2__exploder",
      "DIA_CSC__trail_good", "DIA_CSC__trail_evil", "L03_S02_ZOM1__bubbles", "L03_S05_ZOM1__ring" },
    texts = { "L02_S06_ZOM1__info2", "L03_S05_ZOM2__info2", "L04_S03_ZOM2__info2", "L05_S01_ZOM1__info2",
      "L05_S01_ZOM3__info2", "L05_S03_ZOM1__info2" },
  },
  KVFCooking = {
    images = join(list("CKG_ZAZ__", { "Background", "frame", "slot", "slot_selected", "recipe_hst",
      "NightBloom_hint", "GayasRagout_hint", "SleepingPotion_hint", "EntranceGift_hint" }),
      states("CKG_ZAZ__", { "close", "skip" }), list("CKG_TLS__", tools), list("CKG_TLS__", (function()
        local hl = {}
        for i, t in ipairs(tools) do hl[i] = t .. "_hl" end
        return hl
      end)()), { "CKG_ANI__Background" }),
    anims = list("CKG_ANI__", tools),
    pScripts = list("CKG_ANI__", { "kettle_bubbles", "kettle_cooking", "kettle_inside", "kettle_explosion",
      "kettle_bubbles_phaseB", "trail" }),
    sounds = { "GLB_CKG__grater", "GLB_CKG__kettle", "GLB_CKG__knife", "GLB_CKG__water", "GLB_CKG__spoon",
      "GLB_CKG__nutcracker", "GLB_CKG__mortar", "GLB_CKG__kettleMismatch", "GLB_CKG__boiling",
      "GLB_CKG__recipe_open", "GLB_CKG__recipe_close", "GLB_CKG__final", "GLB_COL__opening", "GLB_COL__closing",
      "GLB_GLB__sparkles", "GLB_GLB__itemTOinv", "GLB_GLB__wrongItem", "GLB_ZOM__success", "GLB_MNG__skip",
      "GLB_CSR__click" },
  },
  KVFDiary = {
    images = join(states("DIA_CSC__", { "btn_L", "btn_R", "btn_Close", "btn_Play", "btn_Skip" }),
      list("DIA_CSC__bm_", { "Diary_ds", "Diary_hl", "Diary_sl", "Recipes_ds", "Recipes_hl", "Recipes_sl" }),
      { "DIA_CSC__frame", "DIA_CSC__bg_table", "DIA_CSC__table_dark", "DIA_CSC__card_back", "DIA_CSC__card_glow",
        "DIA_CSC__hand", "DIA_CSC__hand_shadow", "DIA_CSC__candle", "DIA_CSC__light" },
      list("DIA_CSC__card_", finalCards),
      -- The stills of the info pages, which play nothing but are browsed.
      list("DIA_CSC__trailer_", { "GayasLetter", "ElixirBottle", "CaptainsLetter", "NavigationCode", "TavernCipher",
        "FishLetter" })),
    sounds = { "DIA_CSC__cards", "DIA_CSC__candle_psst", "GLB_GLB__diaryNew" },
    music = { "DIA_CSC__final_ambient" },
    pScripts = { "DIA_CSC__candle_fire", "DIA_CSC__trail_good", "DIA_CSC__trail_evil", "DIA_CSC__trail_neutral",
      "DIA_CSC__card_hint_good", "DIA_CSC__card_hint_evil", "DIA_CSC__card_hint_neutral" },
  },
  KVFMenu = {
    images = join({ "MNU_BGD__Background", "MNU_BGD__Background_options", "MNU_BGD__Background_credits",
      "MNG_ZAZ__frame", "MNU_BTN__Fullscreen", "MNU_BTN__AspectRatio", "MNU_BTN__Dinks", "MNU_BTN__Mark",
      "MNU_BTN__Return__mOut", "MNU_BTN__Return__mOver" },
      states("MNU_BTN__", { "Exit", "Credits", "Options", "Play", "Close" }, "__"),
      list("MNU_USR__", { "browserBgd", "selector1", "selector2", "selector3", "inputBg" }),
      states("MNU_USR__", { "btnChange" }),
      states("MNU_USR__btn", { "New", "Delete", "Select", "Ok", "Skip", "Yes", "No" })),
    texts = { "MNU_USR__welcome", "MNU_USR__name", "MNU_USR__change", "MNU_USR__browserHeader",
      "MNU_USR__userInputHeader", "MNU_USR__userDeletionHeader", "MNU_USR__userInputBox", "MNU_MNU__musicError" },
    sounds = { "GLB_GLB__menuOver", "GLB_CSR__click", "GLB_ZOM__opening", "GLB_ZOM__closing" },
  },
}
