/*
 * Keeps a font's glyph sets, keyed by pixel size, and drives the reader and cache that fill them.
 * ReserveGlyph and PreloadGlyphs add pending glyphs to a set when the cache is dynamic.
 * ProcessGlyphs then opens the reader once; for each set with pending glyphs it sets the face
 * size, reads metrics, optionally kerns the new glyphs against the rendered ones, and moves each
 * glyph to the rendered list before the reader renders it. LoadFromBMFont instead fills sets and a
 * fresh static cache from a text description and drops the reader. SerializeState and
 * DeserializeState write and merge the sets as nested Lua tables, and the underscore functions
 * expose these calls to scripts.
 */
#include "text/KAMOFont.h"

#include <cmath>
#include <memory>

#include "gfx/KAMOImage.h"
#include "gfx/KAMOTexture.h"
#include "script/KAMOHold.h"
#include "script/KAMOLogMgr.h"
#include "script/KAMOLuaRuntime.h"
#include "text/KAMOBMFontParser.h"
#include "text/KAMOStaticGlyphCache.h"
#include "util/RKFileSys.h"
#include "util/RKUtf8.h"
#include "util/RKVfs.h"

namespace {

// Points to pixels: 12 points at 96 dpi give 16.
float sizeOf(float points, float dpi) { return points * dpi / 72.0f; }

// Collects kerning pairs up to the scratch table's size; pairs beyond it are
// dropped rather than written past the table.
class KernScratch {
 public:
  void Add(const KAMOKernVec& entry) {
    if (count_ < KAMOFont::KERN_SCRATCH_SIZE) entries_[count_++] = entry;
  }
  uint32_t Count() const { return count_; }
  const KAMOKernVec& operator[](uint32_t i) const { return entries_[i]; }
  // Only the count is cleared; old entries are overwritten by later Adds.
  void Reset() { count_ = 0; }

 private:
  KAMOKernVec entries_[KAMOFont::KERN_SCRATCH_SIZE];
  uint32_t count_ = 0;
};

// Grows the table by the scratch count and copies the pairs after the old entries. If the resize
// does not reach exactly the asked size (3 old entries plus 2 must give 5), nothing is copied.
void appendKerning(RKLeanArray<KAMOKernVec>& table, const KernScratch& scratch) {
  const uint32_t n = table.Size();
  table.Resize(n + scratch.Count());
  if (table.Size() != n + scratch.Count()) return;
  for (uint32_t i = 0; i < scratch.Count(); ++i) table[n + i] = scratch[i];
}

// The table's old entries are dropped in favour of the scratch pairs.
void replaceKerning(RKLeanArray<KAMOKernVec>& table, const KernScratch& scratch) {
  table.Init(scratch.Count());
  for (uint32_t i = 0; i < table.Size(); ++i) table[i] = scratch[i];
}

// Looks only at the first n entries, the ones the glyph had before this batch, for a pair already
// naming code.
bool kernedAlready(const KAMOGlyph& glyph, uint32_t n, uint32_t code) {
  for (uint32_t i = 0; i < n && i < glyph.mKernTable.Size(); ++i) {
    if (glyph.mKernTable[i].mName == code) return true;
  }
  return false;
}

// Serialized numbers: keys that are not numbers read as 0.
double keyNumber(KAMOLuaState& state, int index) {
  return lua_type(state, index) == LUA_TNUMBER ? lua_tonumber(state, index) : 0.0;
}

// NaN and negatives give 0 (the negated test catches NaN), large values saturate and the rest
// truncate: -3 gives 0, 5e9 gives 0xFFFFFFFF, 7.9 gives 7.
uint32_t toU32(double value) {
  if (!(value >= 0.0)) return 0;
  if (value >= 4294967295.0) return 0xFFFFFFFF;
  return static_cast<uint32_t>(value);
}

// Leaves one new table on the stack for the caller to store. mKernTable is written only when the
// glyph has pairs, as a 1-based array.
void writeGlyph(KAMOLuaState& state, const KAMOGlyph& glyph) {
  lua_newtable(state);
  state.SetFields({
      {"mCode", glyph.mCode},
      {"mPageID", glyph.mPageID},
      {"mWidth", glyph.mWidth},
      {"mHeight", glyph.mHeight},
      {"mAdvanceX", glyph.mAdvanceX},
      {"mBearingX", glyph.mBearingX},
      {"mBearingY", glyph.mBearingY},
      {"mSrcX", glyph.mSrcX},
      {"mSrcY", glyph.mSrcY},
  });
  if (glyph.mKernTable.Size() == 0) return;
  lua_newtable(state);
  for (uint32_t i = 0; i < glyph.mKernTable.Size(); ++i) {
    const KAMOKernVec& entry = glyph.mKernTable[i];
    lua_newtable(state);
    state.SetFields({{"mName", entry.mName}, {"mX", entry.mX}, {"mY", entry.mY}});
    lua_rawseti(state, -2, static_cast<int>(i + 1));
  }
  lua_setfield(state, -2, "mKernTable");
}

float fieldFloat(KAMOLuaState& state, const char* key, float current) {
  return static_cast<float>(state.GetFieldDouble(-1, key, current));
}

uint32_t fieldU32(KAMOLuaState& state, const char* key, uint32_t current) {
  // A missing or non-number field keeps current; the pushed value is popped so the glyph table
  // stays at -1.
  if (!state.PushFieldIfType(-1, key, LUA_TNUMBER)) return current;
  uint32_t value = toU32(lua_tonumber(state, -1));
  lua_pop(state, 1);
  return value;
}

// A kern table read back; entries that are not tables are left out.
void readKerning(KAMOLuaState& state, KAMOGlyph& glyph) {
  if (!state.PushFieldIfType(-1, "mKernTable", LUA_TTABLE)) return;
  const int count = static_cast<int>(lua_objlen(state, -1));
  std::vector<KAMOKernVec> entries;
  for (int i = 1; i <= count; ++i) {
    if (!state.PushIndexedFieldIfType(-1, i, LUA_TTABLE)) continue;
    KAMOKernVec entry;
    entry.mName = static_cast<uint32_t>(static_cast<int64_t>(state.GetFieldDouble(-1, "mName", 0.0)));
    entry.mX = static_cast<float>(state.GetFieldDouble(-1, "mX", 0.0));
    entry.mY = static_cast<float>(state.GetFieldDouble(-1, "mY", 0.0));
    entries.push_back(entry);
    // Each pushed entry is popped so that -1 keeps referring to the kern table on the next pass.
    lua_pop(state, 1);
  }
  lua_pop(state, 1);
  glyph.mKernTable.Init(static_cast<uint32_t>(entries.size()));
  for (uint32_t i = 0; i < glyph.mKernTable.Size(); ++i) glyph.mKernTable[i] = entries[i];
}

// Fields that are missing keep the glyph's current values, so a partial table edits rather than
// resets.
void readGlyph(KAMOLuaState& state, KAMOGlyph& glyph) {
  glyph.mCode = fieldU32(state, "mCode", glyph.mCode);
  glyph.mPageID = fieldU32(state, "mPageID", glyph.mPageID);
  glyph.mWidth = fieldFloat(state, "mWidth", glyph.mWidth);
  glyph.mHeight = fieldFloat(state, "mHeight", glyph.mHeight);
  glyph.mAdvanceX = fieldFloat(state, "mAdvanceX", glyph.mAdvanceX);
  glyph.mBearingX = fieldFloat(state, "mBearingX", glyph.mBearingX);
  glyph.mBearingY = fieldFloat(state, "mBearingY", glyph.mBearingY);
  glyph.mSrcX = fieldU32(state, "mSrcX", glyph.mSrcX);
  glyph.mSrcY = fieldU32(state, "mSrcY", glyph.mSrcY);
  readKerning(state, glyph);
}

// An object made here is bound at once, so the script side collects it once
// its holder lets it go.
void bindMadeObject(KAMOLuaObject* object) {
  // Without a runtime or a valid main state the object is left unbound.
  KAMOLuaRuntime* runtime = KAMOLuaRuntime::Get();
  if (!runtime || !runtime->GetMainState().IsValid()) return;
  KAMOScopedLuaState state = runtime->GetScopedState();
  object->PushUserdata(state);
}

}  // namespace

KAMOFont::~KAMOFont() {
  // Going through the setters releases the held reader and cache the same way as when they are
  // replaced.
  SetReader(nullptr);
  SetCache(nullptr);
}

// A missing file is named in the log here: the reader, which would report it
// at the first batch, only ever sees the file kept before.
void KAMOFont::Load(const char* filename) {
  if (!filename) return;
  if (!RKFileSys::CheckFileExists(filename, true)) {
    kamo_log(nullptr, KAMO_FileNotFound_S, filename);
    return;
  }
  // Only a file that exists replaces mFilename, and it is stored as an absolute path.
  mFilename = RKFileSys::GetAbsoluteFilePath(filename, true);
}

KAMOGlyphSet& KAMOFont::AffirmGlyphSet(float size) {
  // The set is created on first use. The first size affirmed while there is no default becomes the
  // default.
  KAMOGlyphSet& set = mGlyphSets[size];
  set.mSize = size;
  if (mDefaultSize <= 0.0f) mDefaultSize = size;
  return set;
}

KAMOGlyphSet* KAMOFont::GetGlyphSet(float size) {
  // NaN would match no distance test, so it is answered with null up front.
  if (std::isnan(size)) return nullptr;
  // Size 0 asks for the default set, creating it if it was dropped; null when no default exists.
  if (size == 0.0f) return mDefaultSize > 0.0f ? &AffirmGlyphSet(mDefaultSize) : nullptr;
  // Negative sizes skip the exact lookup; the nearest then is the smallest key, e.g. -5 with sets
  // 10 and 20 gives 10.
  if (size > 0.0f) {
    auto exact = mGlyphSets.find(size);
    if (exact != mGlyphSets.end()) return &exact->second;
  }
  // Ascending order: on a tie the smaller size, met first, stays.
  KAMOGlyphSet* nearest = nullptr;
  float nearestDistance = 0.0f;
  for (auto& entry : mGlyphSets) {
    float distance = std::fabs(size - entry.first);
    if (!nearest || distance < nearestDistance) {
      nearest = &entry.second;
      nearestDistance = distance;
    }
  }
  return nearest;
}

void KAMOFont::ReserveGlyph(float size, uint32_t code) {
  // Static caches hold a fixed set of glyphs, so requests are ignored unless the cache is dynamic.
  if (!mCache || !mCache->IsDynamic()) return;
  AffirmGlyphSet(size).AffirmGlyph(code);
}

void KAMOFont::PreloadGlyphs(const char* text, float size) {
  if (!text) return;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
  uint32_t index = 0;
  // Decodes until rk_utf8_next_char returns 0, then renders the requests at once.
  for (uint32_t code = rk_utf8_next_char(bytes, index); code != 0; code = rk_utf8_next_char(bytes, index)) {
    ReserveGlyph(size, code);
  }
  ProcessGlyphs();
}

void KAMOFont::ProcessGlyphs() {
  KAMOFontReader* reader = mReader.Get();
  if (!reader) return;
  // The reader and cache stay alive through the batch even if a hook drops them.
  reader->RetainObject();
  bool opened = false;
  for (auto& entry : mGlyphSets) {
    KAMOGlyphSet& set = entry.second;
    KAMOGlyph* taken = set.TakePending();
    if (!taken) continue;
    // The file is opened only once, and only when some set has pending glyphs; closing below
    // follows the same flag.
    if (!opened) {
      reader->OpenFontFile(*this);
      opened = true;
    }
    // The face size is set before metrics and rendering, so each set's glyphs come out at that
    // set's size.
    reader->SetFaceSize(set.mSize);
    reader->GetFaceMetrics(set);
    // Kerning runs before any glyph is pushed, so GetRendered still lists only the earlier glyphs
    // and taken lists only the new ones.
    if ((mFlags & FONT_AUTOLOAD_KERNING) && reader->HasKerning()) BuildKerning(set.GetRendered(), taken);
    for (KAMOGlyph* glyph = taken; glyph;) {
      // The link is read first so the walk over the taken list does not depend on it after the
      // glyph joins the rendered list.
      KAMOGlyph* next = glyph->next;
      set.PushRendered(*glyph);
      reader->RenderGlyph(*this, *glyph);
      glyph = next;
    }
  }
  if (opened) reader->CloseFontFile();
  reader->ReleaseObject();
}

void KAMOFont::BuildKerning(KAMOGlyph* oldGlyphs, KAMOGlyph* newGlyphs) {
  KAMOFontReader* reader = mReader.Get();
  if (!reader || !reader->HasKerning()) return;
  // Static and per-thread: the scratch table is reused across calls instead of living on the
  // stack, and it is reset before each glyph because both passes share it.
  static thread_local KernScratch scratch;
  KAMOKernVec kv;
  // First pass: each earlier glyph gains pairs with the new glyphs it does not yet name, appended
  // to its table.
  for (KAMOGlyph* a = oldGlyphs; a; a = a->next) {
    scratch.Reset();
    const uint32_t n = a->mKernTable.Size();
    for (KAMOGlyph* b = newGlyphs; b; b = b->next) {
      if (kernedAlready(*a, n, b->mCode)) continue;
      if (reader->GetKernVec(*a, *b, kv)) scratch.Add(kv);
    }
    if (scratch.Count()) appendKerning(a->mKernTable, scratch);
  }
  // Second pass: each new glyph gets a fresh table of pairs against all earlier and all new
  // glyphs, itself included.
  for (KAMOGlyph* b = newGlyphs; b; b = b->next) {
    scratch.Reset();
    for (KAMOGlyph* a = oldGlyphs; a; a = a->next) {
      if (reader->GetKernVec(*b, *a, kv)) scratch.Add(kv);
    }
    for (KAMOGlyph* c = newGlyphs; c; c = c->next) {
      if (reader->GetKernVec(*b, *c, kv)) scratch.Add(kv);
    }
    if (scratch.Count()) replaceKerning(b->mKernTable, scratch);
  }
}

// The reader must be non-null; both callers check it first. Every rendered glyph is paired with
// every other and itself, and each table is replaced even when no pair is found.
void KAMOFont::RebuildSetKerning(KAMOGlyphSet& set) {
  KAMOFontReader* reader = mReader.Get();
  static thread_local KernScratch scratch;
  KAMOKernVec kv;
  reader->SetFaceSize(set.mSize);
  for (KAMOGlyph* g = set.GetRendered(); g; g = g->next) {
    scratch.Reset();
    for (KAMOGlyph* h = set.GetRendered(); h; h = h->next) {
      if (reader->GetKernVec(*g, *h, kv)) scratch.Add(kv);
    }
    replaceKerning(g->mKernTable, scratch);
  }
}

void KAMOFont::RebuildKerning(float size) {
  KAMOFontReader* reader = mReader.Get();
  // Unlike GetGlyphSet, this needs the exact size key; HasKerning is asked only after the file is
  // opened.
  auto found = mGlyphSets.find(size);
  if (!reader || found == mGlyphSets.end()) return;
  reader->OpenFontFile(*this);
  if (reader->HasKerning()) RebuildSetKerning(found->second);
  reader->CloseFontFile();
}

void KAMOFont::RebuildAllKerning() {
  KAMOFontReader* reader = mReader.Get();
  if (!reader || mGlyphSets.empty()) return;
  reader->OpenFontFile(*this);
  if (reader->HasKerning()) {
    for (auto& entry : mGlyphSets) RebuildSetKerning(entry.second);
  }
  reader->CloseFontFile();
}

KAMOTextureBase* KAMOFont::GetGlyphTexture(const KAMOGlyph& glyph) const {
  return mCache ? mCache->GetGlyphTexture(glyph) : nullptr;
}

KAMOStaticGlyphCache* KAMOFont::MakeStaticCache() {
  KAMOStaticGlyphCache* cache = new KAMOStaticGlyphCache;
  SetCache(cache);
  bindMadeObject(cache);
  return cache;
}

void KAMOFont::SetImage(KAMOImage* image) {
  // Any existing cache is kept whatever its kind; a null image still gets a static cache made.
  if (!mCache) MakeStaticCache();
  if (image) mCache->SetImage(*this, *image);
}

namespace {

// The whole description as text; false when it cannot be read or is beyond
// any sound size.
bool readDescription(const char* filename, std::string& text) {
  // 16 << 20 is 16777216 bytes.
  constexpr long kMaxBytes = 16 << 20;
  RKVfsFile* file = rk_fopen(filename, "rb");
  if (!file) return false;
  long size = -1;
  // A failed seek or tell leaves size at -1, which refuses the file.
  if (rk_fseek(file, 0, SEEK_END) == 0) size = rk_ftell(file);
  bool ok = size >= 0 && size <= kMaxBytes && rk_fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    text.resize(static_cast<size_t>(size));
    // An empty file is accepted with empty text and no read.
    ok = size == 0 || rk_fread(&text[0], 1, text.size(), file) == text.size();
  }
  rk_fclose(file);
  return ok;
}

// A page file of a description stays inside the description's folder.
const char* refusePageFile(const std::string& file) {
  if (file.empty()) return "no file named";
  if (file[0] == '/' || file[0] == '\\') return "an absolute path";
  size_t start = 0;
  while (start <= file.size()) {
    size_t end = file.find_first_of("/\\", start);
    if (end == std::string::npos) end = file.size();
    // Only a component that is exactly ".." is refused: "a/../b.png" and "a/.." fail, while
    // "..a.png" passes.
    if (file.compare(start, end - start, "..") == 0) return "a path out of the font's folder";
    start = end + 1;
  }
  return nullptr;
}

}  // namespace

// Lines that cannot be used are logged and skipped; the rest is kept.
bool KAMOFont::LoadFromBMFont(const char* filename, const std::vector<KAMOTextureBase*>& textures) {
  std::string text;
  if (!filename || !readDescription(filename, text)) {
    kamo_log(nullptr, KAMOFont_BMFontUnreadable_S, filename ? filename : "");
    return false;
  }
  const std::string abs = RKFileSys::GetAbsoluteFilePath(filename, true);
  const std::string dir = RKFileSys::GetAbsoluteDirectoryPath(abs.c_str());
  // A fresh static cache replaces any cache, and dropping the reader makes ProcessGlyphs return at
  // once, so these glyphs stay as the description gives them.
  KAMOStaticGlyphCache* cache = MakeStaticCache();
  SetReader(nullptr);

  KAMOGlyphSet* set = nullptr;
  KAMOBMFontParser parser(text);
  KAMOBMFontParser::Line line;
  auto skip = [&](const char* why) { kamo_log(nullptr, KAMOFont_BMFontBadLine_SDS, filename, line.number, why); };
  while (parser.Next(line)) {
    const std::string& tag = line.tag;
    if (tag == "info") {
      const double size = line.GetReal("size");
      if (size > 0.0 && size <= 4096.0) {
        set = &AffirmGlyphSet(static_cast<float>(size));
      } else {
        skip("no size from 1 to 4096");
      }
      continue;
    }
    // Other tags, such as chars and kernings, are passed over without a log.
    if (tag != "common" && tag != "page" && tag != "char" && tag != "kerning") continue;
    if (!set) {
      skip("no info line with a positive size before it");
      continue;
    }
    if (tag == "common") {
      // Heights are set before the page count is checked, so they stay even when that count is
      // refused; the reserved count is what later page and char lines are checked against.
      set->mHeight = static_cast<float>(line.GetReal("lineHeight"));
      set->mAscent = static_cast<float>(line.GetReal("base"));
      const int count = line.GetInt("pages");
      if (count < 0 || !cache->ReserveTextures(static_cast<uint32_t>(count))) skip("page count out of range");
    } else if (tag == "page") {
      // "id" must match case here, unlike on char lines.
      const int id = line.GetInt("id", true);
      if (id < 0 || static_cast<uint32_t>(id) >= cache->GetPageCount()) {
        skip("page id outside the pages");
        continue;
      }
      // A supplied texture for this id wins, and the description's file name is not checked at
      // all.
      if (static_cast<size_t>(id) < textures.size() && textures[id]) {
        cache->SetTexture(static_cast<uint32_t>(id), textures[id]);
        continue;
      }
      const std::string* file = line.Find("file", true);
      const std::string name = file ? *file : std::string();
      if (const char* refusal = refusePageFile(name)) {
        kamo_log(nullptr, KAMOFont_BMFontPageRefused_SSS, filename, name.c_str(), refusal);
        continue;
      }
      // The page file is read now, so a page that does not load (logged by
      // the image) stays empty rather than failing at its first draw.
      KAMOImage image;
      if (!image.Load((dir + name).c_str(), KAMOTexture::DEFAULT_TRANSFORM)) continue;
      KAMOTexture* texture = new KAMOTexture;
      texture->Init(image, (dir + name).c_str());
      cache->SetTexture(static_cast<uint32_t>(id), texture);
      bindMadeObject(texture);
    } else if (tag == "char") {
      const int page = line.GetInt("page");
      const double width = line.GetReal("width"), height = line.GetReal("height");
      const int x = line.GetInt("x"), y = line.GetInt("y");
      if (page < 0 || static_cast<uint32_t>(page) >= cache->GetPageCount()) {
        skip("char on a page that was never given");
        continue;
      }
      if (!(width >= 0.0 && width <= KAMOImage::MAX_SIDE && height >= 0.0 && height <= KAMOImage::MAX_SIDE) || x < 0 ||
          y < 0 || x > int(KAMOImage::MAX_SIDE) || y > int(KAMOImage::MAX_SIDE)) {
        skip("char size or place out of range");
        continue;
      }
      // The bearing uses the ascent known when this line is read, so a common line after chars
      // does not change them.
      KAMOGlyph& glyph = set->AffirmLoadedGlyph(static_cast<uint32_t>(line.GetInt("id")));
      glyph.mWidth = static_cast<float>(width);
      glyph.mHeight = static_cast<float>(height);
      glyph.SetSrc(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      glyph.mAdvanceX = static_cast<float>(line.GetReal("xadvance"));
      glyph.mPageID = static_cast<uint32_t>(page);
      glyph.mBearingX = static_cast<float>(line.GetReal("xoffset"));
      // For example base 26 and yoffset 4 give a bearing of 22.
      glyph.mBearingY = set->mAscent - static_cast<float>(line.GetReal("yoffset"));
    } else {
      const int first = line.GetInt("first"), second = line.GetInt("second");
      const double amount = line.GetReal("amount");
      // Pairs with a zero code or no amount add nothing.
      if (first == 0 || second == 0 || amount == 0.0) continue;
      KAMOGlyph& glyph = set->AffirmLoadedGlyph(static_cast<uint32_t>(first));
      RKLeanArray<KAMOKernVec>& table = glyph.mKernTable;
      const uint32_t n = table.Size();
      if (n >= 65536) continue;  // no sound description kerns one glyph this often
      // Pairs are appended one by one; a repeated pair is not merged.
      table.Resize(n + 1);
      if (table.Size() != n + 1) continue;
      table[n].mX = static_cast<float>(amount);
      table[n].mY = 0.0f;
      table[n].mName = static_cast<uint32_t>(second);
    }
  }
  // True whenever the text could be read, even if every line was skipped.
  return true;
}

void KAMOFont::SerializeState(KAMOLuaState& state, KAMOSerializer&) {
  // Writes into the table on top of the stack; it writes nothing otherwise.
  if (!lua_istable(state, -1)) return;
  state.PushString(mFilename);
  lua_setfield(state, -2, "mFilename");
  state.SetFields({{"mFlags", mFlags}, {"mDefaultSize", mDefaultSize}});
  lua_newtable(state);
  for (const auto& entry : mGlyphSets) {
    const KAMOGlyphSet& set = entry.second;
    state.PushFloat(entry.first);
    lua_newtable(state);
    state.SetFields({{"mSize", set.mSize}, {"mHeight", set.mHeight}, {"mAscent", set.mAscent}});
    lua_newtable(state);
    for (const auto& glyphEntry : set.GetGlyphMap()) {
      state.PushU32(glyphEntry.first);
      writeGlyph(state, glyphEntry.second);
      // Stores the glyph table in the glyph map under its code, which sits beneath it at -3.
      lua_rawset(state, -3);
    }
    lua_setfield(state, -2, "mGlyphMap");
    lua_rawset(state, -3);
  }
  lua_setfield(state, -2, "mGlyphSets");
}

void KAMOFont::DeserializeState(KAMOLuaState& state, KAMODeserializer&) {
  if (!lua_istable(state, -1)) return;
  state.PushField(-1, "mFilename");
  // GetPath is given the current name as its default.
  if (const char* path = state.GetPath(-1, mFilename.c_str())) mFilename = path;
  state.PopValues(1);
  mFlags = fieldU32(state, "mFlags", mFlags);
  mDefaultSize = fieldFloat(state, "mDefaultSize", mDefaultSize);
  if (!state.PushFieldIfType(-1, "mGlyphSets", LUA_TTABLE)) return;
  lua_pushnil(state);
  while (lua_next(state, -2)) {
    if (lua_istable(state, -1)) {
      // Sets merge into existing ones. A key that is not a number reads as 0 and so lands in the
      // size-0 set.
      KAMOGlyphSet& set = mGlyphSets[static_cast<float>(keyNumber(state, -2))];
      set.mSize = fieldFloat(state, "mSize", set.mSize);
      set.mHeight = fieldFloat(state, "mHeight", set.mHeight);
      set.mAscent = fieldFloat(state, "mAscent", set.mAscent);
      if (state.PushFieldIfType(-1, "mGlyphMap", LUA_TTABLE)) {
        lua_pushnil(state);
        while (lua_next(state, -2)) {
          // EditGlyph then readGlyph, so fields the table lacks keep the glyph's values.
          if (lua_istable(state, -1)) readGlyph(state, set.EditGlyph(toU32(keyNumber(state, -2))));
          lua_pop(state, 1);
        }
        lua_pop(state, 1);
      }
      // Lists are rebuilt once per set, after all its glyphs are read.
      set.RebuildLists();
    }
    // The value is popped and the key kept, as lua_next needs for the next step.
    lua_pop(state, 1);
  }
  lua_pop(state, 1);
}

void KAMOFont::RegisterClassTable(KAMOLuaState& state) {
  state.SetFields({{"DEFAULT_FLAGS", DEFAULT_FLAGS}, {"FONT_AUTOLOAD_KERNING", FONT_AUTOLOAD_KERNING}});
}

void KAMOFont::RegisterInstanceMethods(KAMOLuaState& state) {
  KAMOLuaObject::RegisterInstanceMethods(state);
  static const luaL_Reg methods[] = {
      {"getDefaultSize", &_getDefaultSize},
      {"getFlags", &_getFlags},
      {"getFilename", &_getFilename},
      {"getImage", &_getImage},
      {"load", &_load},
      {"loadFromBMFont", &_loadFromBMFont},
      {"preloadGlyphs", &_preloadGlyphs},
      {"rebuildKerningTables", &_rebuildKerningTables},
      {"setCache", &_setCache},
      {"setDefaultSize", &_setDefaultSize},
      {"setFlags", &_setFlags},
      {"setImage", &_setImage},
      {"setReader", &_setReader},
      {nullptr, nullptr},
  };
  luaL_register(state, nullptr, methods);
}

// getDefaultSize() -> size
int KAMOFont::_getDefaultSize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFont, "U")
  state.PushFloat(self->GetDefaultSize());
  return 1;
}

// getFlags() -> flags
int KAMOFont::_getFlags(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFont, "U")
  state.PushU32(self->GetFlags());
  return 1;
}

// getFilename() -> absolute path, "" before a load
int KAMOFont::_getFilename(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFont, "U")
  state.PushString(self->GetFilename());
  return 1;
}

// getImage() -> a new image of every cache page, or nothing
int KAMOFont::_getImage(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFont, "U")
  KAMOGlyphCacheBase* cache = self->GetCache();
  KAMOImage* image = cache ? cache->GetImage() : nullptr;
  if (!image) return 0;
  image->PushUserdata(state);
  return 1;
}

// load(filename): remembers the file when it exists
int KAMOFont::_load(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFont, "US")
  if (const char* path = state.GetPath(2, nullptr)) self->Load(path);
  return 0;
}

// loadFromBMFont(filename [, textures]): textures is an array by page
// (index 1 is page 0) that stands in for the description's page files; an
// image there becomes a texture of its own, anything else counts as none
int KAMOFont::_loadFromBMFont(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFont, "US")
  std::vector<KAMOTextureBase*> textures;
  std::vector<std::unique_ptr<KAMOHold<KAMOTexture>>> made;  // held until the cache takes them
  if (lua_istable(state, 3)) {
    const int count = static_cast<int>(lua_objlen(state, 3));
    for (int i = 1; i <= count; ++i) {
      lua_rawgeti(state, 3, i);
      // A texture entry is used as it is. An image with a bitmap becomes a texture of its own. Any
      // other value leaves a null entry, so that page falls back to its file.
      KAMOTextureBase* texture = state.GetObject<KAMOTextureBase>(-1, false);
      KAMOImage* image = texture ? nullptr : state.GetObject<KAMOImage>(-1, false);
      lua_pop(state, 1);
      if (image && image->HasBitmap()) {
        KAMOTexture* own = new KAMOTexture;
        own->Init(*image, "");
        // Pushing binds the new texture to the script side; the pop leaves the stack as before.
        own->PushUserdata(state);
        lua_pop(state, 1);
        made.push_back(std::make_unique<KAMOHold<KAMOTexture>>(own));
        texture = own;
      }
      textures.push_back(texture);
    }
  }
  if (const char* path = state.GetPath(2, "")) self->LoadFromBMFont(path, textures);
  return 0;
}

// preloadGlyphs(charCodes, points, dpi = 72): requests and renders them
int KAMOFont::_preloadGlyphs(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFont, "USNn")
  self->PreloadGlyphs(state.GetCString(2, ""), sizeOf(state.GetFloat(3, 0.0f), state.GetFloat(4, 72.0f)));
  return 0;
}

// rebuildKerningTables([points, dpi = 72]): one size, or every size
int KAMOFont::_rebuildKerningTables(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFont, "Unn")
  if (!self->GetReader()) return 0;
  // A number rebuilds one size, which must equal a set's key exactly; anything else rebuilds every
  // size.
  if (lua_type(state, 2) == LUA_TNUMBER) {
    self->RebuildKerning(sizeOf(state.GetFloat(2, 0.0f), state.GetFloat(3, 72.0f)));
  } else {
    self->RebuildAllKerning();
  }
  return 0;
}

// setCache(cache or nil)
int KAMOFont::_setCache(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFont, "U")
  self->SetCache(state.GetObject<KAMOGlyphCacheBase>(2, true));
  return 0;
}

// setDefaultSize(points = 0, dpi = 72)
int KAMOFont::_setDefaultSize(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFont, "Unn")
  self->SetDefaultSize(sizeOf(state.GetFloat(2, 0.0f), state.GetFloat(3, 72.0f)));
  return 0;
}

// setFlags(flags = 1)
int KAMOFont::_setFlags(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFont, "Un")
  self->SetFlags(state.GetU32(2, DEFAULT_FLAGS));
  return 0;
}

// setImage(image): the image's bands become the pages of a static cache
int KAMOFont::_setImage(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFont, "UU")
  KAMOImage* image = state.GetObject<KAMOImage>(2, true);
  self->SetImage(image);
  return 0;
}

// setReader(reader or nil)
int KAMOFont::_setReader(lua_State* L) {
  KAMO_LUA_SETUP(KAMOFont, "U")
  self->SetReader(state.GetObject<KAMOFontReader>(2, true));
  return 0;
}
