-- Makes the game's textures, text boxes and buttons, and the close-up and
-- mini-game classes by their ids.
KVFFactory = { id = "KVFFactory" }
KVFFactory.__index = KVFFactory

-- The characters every text box's font has ready.
KVFFactory.preloadedGlyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?()&/-"

function KVFFactory:createTextBox(id, text, fontID, size, dpi, hAlign, vAlign, width, height, glyphScale, lineSpacing)
  size, dpi = size or 20, dpi or 72
  local halfWidth = width and width / 2 or 100
  local halfHeight = height and height / 2 or 3 * size
  local font = KVFAssets:getFont(fontID or "Leander")
  font:preloadGlyphs(self.preloadedGlyphs, size, dpi)
  local box = KVFTextBox.new()
  box:init(id)
  box:setFont(font)
  box:setString(text or "")
  box:setGlyphScale(glyphScale or 1)
  box:setTextSize(size, dpi)
  box:setAlignment(hAlign or KAMOTextBox.CENTER_JUSTIFY, vAlign or KAMOTextBox.CENTER_JUSTIFY)
  box:revealAll()
  box:setRect(-halfWidth, -halfHeight, halfWidth, halfHeight)
  return box
end

-- A texture of the file: an image texture (premultiplied, readable for hit
-- tests) unless notImageTexture; fromBuffer reads the file whole and
-- decodes it from memory. A file that gives no pixels raises an error.
function KVFFactory:createImage(path, fromBuffer, notImageTexture)
  path = string.gsub(path, "\\", "/")
  local texture, flags
  if notImageTexture then
    texture = KAMOTexture.new()
  else
    texture = KAMOImageTexture.new()
    flags = KAMOImage.TRUECOLOR + KAMOImage.PREMULTIPLY_ALPHA
  end
  texture:setFilter(KAMOTexture.GL_LINEAR)
  if fromBuffer then
    local buffer = KAMODataBuffer.new()
    buffer:load(path)
    texture:loadFromBuffer(buffer, flags)
  else
    texture:load(path, flags)
  end
  local width, height = texture:getSize()
  if width == 0 or height == 0 then error("Texture not loaded! - " .. path, 2) end
  if not notImageTexture then texture:invalidate() end
  return texture
end

local ZOOM_IDS = { "ladder_dragon", "tap", "herbarium", "cut_ivy", "casket", "harlequin", "tweezers", "shaman_release",
  "unblocker", "matches", "smelting_key", "chimney_smoke", "chimney_water", "bandera", "totem", "entrance", "fishing",
  "music_box", "walnut_peeling", "fighting_ivy", "fishing_letter", "dragon_release", "dragon_in_the_cage",
  "lay_the_table", "compass", "dark_place", "hold_opening", "ladder_bridge", "boiling_water", "mirror_letter",
  "guard_tower", "elixir" }
local ZOOM_CLASS = { ["blue stone"] = "KVFZoom__exotic_fruit" }
for _, id in ipairs(ZOOM_IDS) do ZOOM_CLASS[id] = "KVFZoom__" .. id end

function KVFFactory:createZoom(zID)
  local name = ZOOM_CLASS[zID]
  if not name then error("KVFERROR: Wrong game id.", 2) end
  return _G[name]:new()
end

local MINI_GAME_CLASS = { steps = "KVFMiniGameSteps", mensa = "KVFMiniGameMensa", mensaRot = "KVFMiniGameMensaRot",
  melody = "KVFMiniGameMelody", concentric = "KVFMiniGameConcentric", differences = "KVFMiniGameDifferences",
  pairs = "KVFMiniGamePairs", catchingStars = "KVFMiniGameCatchingStars", catchingItems = "KVFMiniGameCatchingItems",
  catchingDragons = "KVFMiniGameCatchingDragons", medallions = "KVFMiniGameMedallions",
  puzzleGlue = "KVFMiniGamePuzzleGlue" }

function KVFFactory:createMiniGame(cfg)
  local name = MINI_GAME_CLASS[cfg.id]
  return name and _G[name]:new() or nil
end

-- A button of three catalogue images, mouse and mouse-over off until enabled.
function KVFFactory:createButton(id, outID, overID, clickID, x, y, pixelPerfect)
  local button = KVFButton.new()
  button:init(id, KVFAssets:getImage(outID), overID and KVFAssets:getImage(overID),
    clickID and KVFAssets:getImage(clickID), x, y)
  button:enableMouse(false)
  button:enableMouseOver(false)
  button:setVisible(true)
  button:setAlpha(1)
  button:setPixelPerfect(pixelPerfect == true)
  return button
end
