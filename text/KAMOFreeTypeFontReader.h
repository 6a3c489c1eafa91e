#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "text/KAMOFontReader.h"

struct RKVfsFile;

// Reads TrueType (and every other outline format FreeType knows) through the
// virtual file layer, so fonts load from mounted archives too. The face is
// open only between OpenFontFile and CloseFontFile; every other operation
// does nothing while it is closed.
class KAMOFreeTypeFontReader : public KAMOFontReader {
  KAMO_LUA_FACTORY_CLASS(KAMOFreeTypeFontReader)

 public:
  KAMOFreeTypeFontReader();
  ~KAMOFreeTypeFontReader() override;

  void CloseFontFile() override;
  void GetFaceMetrics(KAMOGlyphSet& set) override;
  bool GetKernVec(const KAMOGlyph& glyph, const KAMOGlyph& next, KAMOKernVec& out) override;
  bool HasKerning() override;
  void OpenFontFile(KAMOFont& font) override;
  void RenderGlyph(KAMOFont& font, KAMOGlyph& glyph) override;
  void SetFaceSize(float size) override;

  bool IsOpen() const { return face_ != nullptr; }
  float GetLineHeight() const { return mLineHeight; }

 private:
  void CloseStream();
  static unsigned long ReadStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count);
  static void CloseStreamCallback(FT_Stream stream);

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  FT_StreamRec stream_;
  float mLineHeight = 0.0f;
};
