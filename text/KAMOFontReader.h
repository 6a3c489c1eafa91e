#pragma once

#include "script/KAMOLuaClass.h"
#include "text/KAMOGlyph.h"

class KAMOFont;

// Turns character codes into glyph metrics and bitmaps for a font. The font
// opens the file once around each batch of glyphs it renders.
class KAMOFontReader : public virtual KAMOLuaObject {
 public:
  ~KAMOFontReader() override = default;

  virtual void CloseFontFile() = 0;
  // Fills the set's line height and ascent for the current size.
  virtual void GetFaceMetrics(KAMOGlyphSet& set) = 0;
  virtual bool GetKernVec(const KAMOGlyph& glyph, const KAMOGlyph& next, KAMOKernVec& out) = 0;
  virtual bool HasKerning() = 0;
  virtual void OpenFontFile(KAMOFont& font) = 0;
  // Fills the glyph's metrics and, with a dynamic cache, places and draws it.
  virtual void RenderGlyph(KAMOFont& font, KAMOGlyph& glyph) = 0;
  virtual void SetFaceSize(float size) = 0;
};
