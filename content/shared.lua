-- Resources that belong to no scene: particle configurations the code names
-- itself, and the two fonts (on free DejaVu faces).
return {
  pScripts = { "HOG__found_item_trail" },
  fonts = { AquilineTwo = "DejaVuSerif-Bold.ttf", Leander = "DejaVuSans.ttf" },
}
