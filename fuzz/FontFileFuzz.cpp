// Fuzzes a font file read through the virtual file layer: the face is opened
// over the layer's stream, a run of characters is rendered at two sizes into
// a dynamic glyph cache and kerned. A damaged file must leave its glyphs
// unplaced; every placed glyph must lie inside its page.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzRequire.h"
#include "gfx/KAMOImage.h"
#include "text/KAMOFont.h"
#include "text/KAMOFreeTypeFontReader.h"
#include "text/KAMOGlyphCache.h"
#include "util/RKVfs.h"

namespace {

// One file of its own for the whole run.
std::string scratchFile() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kamo-fuzz-font-XXXXXX";
  int fd = mkstemp(&pattern[0]);
  REQUIRE(fd >= 0);
  close(fd);
  static const std::string file = pattern;
  std::atexit([] { unlink(file.c_str()); });
  return pattern;
}

void checkPlaced(KAMOFont& font, KAMOGlyphCache& cache) {
  for (const auto& entry : font.GetGlyphSets()) {
    for (const auto& glyph : entry.second.GetGlyphMap()) {
      const KAMOGlyph& g = glyph.second;
      if (!g.IsPlaced()) continue;
      REQUIRE(g.mPageID < cache.GetPageCount());
      const KAMOImage* page = cache.GetGlyphImage(g);
      REQUIRE(page != nullptr);
      REQUIRE(g.mSrcX < page->GetWidth() && g.mSrcY < page->GetHeight());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = scratchFile();
  if (size > (1u << 20)) return 0;
  RKVfsFile* file = rk_fopen(path.c_str(), "wb");
  REQUIRE(file != nullptr);
  REQUIRE(rk_fwrite(data, 1, size, file) == size);
  REQUIRE(rk_fclose(file) == 0);

  KAMOFont* font = new KAMOFont;
  KAMOGlyphCache* cache = new KAMOGlyphCache;
  KAMOFreeTypeFontReader* reader = new KAMOFreeTypeFontReader;
  font->SetCache(cache);
  font->SetReader(reader);
  font->SetFilename(path);
  font->PreloadGlyphs("AVWag.\xC3\xA9\xE2\x82\xAC", 12.0f);
  font->PreloadGlyphs("Tj", 31.5f);
  font->RebuildAllKerning();
  checkPlaced(*font, *cache);
  KAMOImage* image = cache->GetImage();
  delete image;

  // Never bound to a script: the cache and the reader go with their last
  // release; the font, which nothing retains, is deleted here.
  font->SetCache(nullptr);
  font->SetReader(nullptr);
  delete font;
  return 0;
}
