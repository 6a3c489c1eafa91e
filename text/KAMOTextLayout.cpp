/*
 * Builds one placed glyph and appends it to the layout's sprites. Its texture comes from the
 * style's font and its colour from the style; with no style it has no texture and keeps its
 * default colour.
 */
#include "text/KAMOTextLayout.h"

#include "text/KAMOFont.h"
#include "text/KAMOTextStyle.h"

void KAMOTextLayout::PushSprite(uint32_t stringIndex, const KAMOGlyph& glyph, KAMOTextStyle* style, float x, float y,
                                float scale) {
  KAMOTextSprite sprite;
  sprite.mGlyph = &glyph;
  sprite.mStyle = style;
  // A style without a font also leaves the sprite without a texture.
  KAMOFont* font = style ? style->GetFont() : nullptr;
  sprite.mTexture = font ? font->GetGlyphTexture(glyph) : nullptr;
  sprite.mStringIndex = stringIndex;
  sprite.mX = x;
  sprite.mY = y;
  sprite.mScale = scale;
  if (style) sprite.mColor = style->GetColor();
  mSprites.Push(sprite);
}
