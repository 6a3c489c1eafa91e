// Fuzzes the BMFont description loader: whatever the text, loading ends,
// and a glyph whose page is not (or no longer, after a later "common" line)
// among the cache's pages has no page to draw from.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzRequire.h"
#include "gfx/KAMOImage.h"
#include "gfx/KAMOTexture.h"
#include "text/KAMOFont.h"
#include "text/KAMOStaticGlyphCache.h"
#include "util/RKVfs.h"

namespace {

// The description alone in a folder of its own: no page file it names exists.
std::string scratchFile() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kamo-fuzz-bmfont-XXXXXX";
  REQUIRE(mkdtemp(&pattern[0]) != nullptr);
  static const std::string folder = pattern;
  std::atexit([] {
    unlink((folder + "/font.fnt").c_str());
    rmdir(folder.c_str());
  });
  return pattern + "/font.fnt";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = scratchFile();
  if (size > (1u << 20)) return 0;
  RKVfsFile* file = rk_fopen(path.c_str(), "wb");
  REQUIRE(file != nullptr);
  REQUIRE(rk_fwrite(data, 1, size, file) == size);
  REQUIRE(rk_fclose(file) == 0);

  // Pages 0 and 1 are given; any other page file is looked for next to the
  // description, where there is none.
  KAMOImage pixels[2];
  pixels[0].Init(32, 32, 5, 0);
  pixels[1].Init(8, 8, 0, 0);
  KAMOTexture given[2];
  given[0].Init(pixels[0], "page 0");
  given[1].Init(pixels[1], "page 1");
  std::vector<KAMOTextureBase*> pages = {&given[0], &given[1]};
  for (KAMOTexture& texture : given) texture.RetainObject();  // on the stack: never deleted by a release
  KAMOFont* font = new KAMOFont;
  REQUIRE(font->LoadFromBMFont(path.c_str(), pages));
  auto* cache = dynamic_cast<KAMOStaticGlyphCache*>(font->GetCache());
  REQUIRE(cache != nullptr);
  for (const auto& entry : font->GetGlyphSets()) {
    for (const auto& glyph : entry.second.GetGlyphMap()) {
      const KAMOGlyph& g = glyph.second;
      if (g.mPageID >= cache->GetPageCount()) REQUIRE(font->GetGlyphTexture(g) == nullptr);
    }
  }
  // Not bound to a script, so deleted here once released.
  cache->RetainObject();
  font->SetCache(nullptr);
  delete font;
  delete cache;
  return 0;
}
