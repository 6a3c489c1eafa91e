#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "script/KAMORetainedPtr.h"
#include "text/KAMOFontReader.h"
#include "text/KAMOGlyph.h"
#include "text/KAMOGlyphCacheBase.h"

class KAMOImage;
class KAMOTextureBase;
class KAMOStaticGlyphCache;

// One typeface as text drawing needs it: the file it comes from, a glyph set
// per size, a reader that measures and rasterises glyphs and a cache that
// keeps their bitmaps. Glyphs are requested at a size, wait as pending and are
// rendered in batches, each batch in one open and close of the font file.
class KAMOFont : public virtual KAMOLuaObject {
  KAMO_LUA_FACTORY_CLASS(KAMOFont)

 public:
  static constexpr uint32_t FONT_AUTOLOAD_KERNING = 1;
  static constexpr uint32_t DEFAULT_FLAGS = FONT_AUTOLOAD_KERNING;
  // Kerning pairs gathered for one glyph in one pass; the rest are dropped.
  static constexpr uint32_t KERN_SCRATCH_SIZE = 512;

  KAMOFont() = default;
  ~KAMOFont() override;

  void RegisterClassTable(KAMOLuaState& state) override;
  void RegisterInstanceMethods(KAMOLuaState& state) override;
  void SerializeState(KAMOLuaState& state, KAMOSerializer& serializer) override;
  void DeserializeState(KAMOLuaState& state, KAMODeserializer& deserializer) override;

  // The file, when it exists; a missing file changes nothing.
  void Load(const char* filename);
  const std::string& GetFilename() const { return mFilename; }
  void SetFilename(const std::string& filename) { mFilename = filename; }
  uint32_t GetFlags() const { return mFlags; }
  void SetFlags(uint32_t flags) { mFlags = flags; }
  float GetDefaultSize() const { return mDefaultSize; }
  void SetDefaultSize(float size) { mDefaultSize = size; }

  KAMOFontReader* GetReader() const { return mReader.Get(); }
  void SetReader(KAMOFontReader* reader) { mReader.Set(*this, reader); }
  KAMOGlyphCacheBase* GetCache() const { return mCache.Get(); }
  void SetCache(KAMOGlyphCacheBase* cache) { mCache.Set(*this, cache); }

  KAMOGlyphSet& AffirmGlyphSet(float size);
  // The set of that size, else the nearest (the smaller on a tie); size 0
  // means the default size.
  KAMOGlyphSet* GetGlyphSet(float size);
  const std::map<float, KAMOGlyphSet>& GetGlyphSets() const { return mGlyphSets; }
  // Requests a glyph; only a font with a dynamic cache takes requests.
  void ReserveGlyph(float size, uint32_t code);
  // Requests every UTF-8 character of the text, then renders the batch.
  void PreloadGlyphs(const char* text, float size);
  // Renders every pending glyph of every size in one open of the font file.
  void ProcessGlyphs();
  void RebuildKerning(float size);
  void RebuildAllKerning();
  // The page texture that draws the glyph, or none.
  KAMOTextureBase* GetGlyphTexture(const KAMOGlyph& glyph) const;

  // A BMFont text description read into a new static cache; textures[i]
  // stands in for page i's file when given. False when the file cannot be
  // read.
  bool LoadFromBMFont(const char* filename, const std::vector<KAMOTextureBase*>& textures);
  // Cuts the image into pages of a static cache (made when there is none).
  void SetImage(KAMOImage* image);

 private:
  KAMOStaticGlyphCache* MakeStaticCache();
  void BuildKerning(KAMOGlyph* oldGlyphs, KAMOGlyph* newGlyphs);
  void RebuildSetKerning(KAMOGlyphSet& set);

  static int _getDefaultSize(lua_State* L);
  static int _getFlags(lua_State* L);
  static int _getFilename(lua_State* L);
  static int _getImage(lua_State* L);
  static int _load(lua_State* L);
  static int _loadFromBMFont(lua_State* L);
  static int _preloadGlyphs(lua_State* L);
  static int _rebuildKerningTables(lua_State* L);
  static int _setCache(lua_State* L);
  static int _setDefaultSize(lua_State* L);
  static int _setFlags(lua_State* L);
  static int _setImage(lua_State* L);
  static int _setReader(lua_State* L);

  std::string mFilename;
  uint32_t mFlags = DEFAULT_FLAGS;
  KAMORetainedPtr<KAMOFontReader> mReader;
  KAMORetainedPtr<KAMOGlyphCacheBase> mCache;
  std::map<float, KAMOGlyphSet> mGlyphSets;
  float mDefaultSize = 0.0f;
};
