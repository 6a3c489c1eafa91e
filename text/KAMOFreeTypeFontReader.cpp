/*
 * Reads font outlines with FreeType through the virtual file layer and turns them into glyph
 * metrics and anti-aliased bitmaps. OpenFontFile builds a library, a stream over an RKVfsFile and
 * a face. CloseFontFile tears them down, and the other methods return early while no face is open.
 * SetFaceSize should come before RenderGlyph, which uses the line height it sets. RenderGlyph asks
 * the font's dynamic cache for a cell, then rasterises the outline straight into that page.
 */
#include "text/KAMOFreeTypeFontReader.h"

#include <cstdio>
#include <cstring>

#include FT_OUTLINE_H

#include "gfx/KAMOImage.h"
#include "script/KAMOLogMgr.h"
#include "text/KAMOFont.h"
#include "util/RKVfs.h"

namespace {

// Where the gray spans of one glyph go: its cell in the cache page.
struct SpanTarget {
  KAMOImage* image;
  int64_t penX, penY;
  int64_t xMin, xMax, yMin, yMax;  // the cell, max exclusive
};

// FreeType gives y upward from the pen origin, so row = penY - y flips it into image rows; with
// srcY 10 and bearingY 12, a span at y 12 lands on row 10, the cell's top. Pixels outside the cell
// are dropped, so ink beyond the metrics never reaches a neighbouring cell.
void writeSpans(int y, int count, const FT_Span* spans, void* user) {
  const SpanTarget& target = *static_cast<const SpanTarget*>(user);
  const int64_t row = target.penY - y;
  if (row < target.yMin || row >= target.yMax) return;
  for (int s = 0; s < count; ++s) {
    for (int64_t x = target.penX + spans[s].x, end = x + spans[s].len; x < end; ++x) {
      if (x < target.xMin || x >= target.xMax) continue;
      target.image->SetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(row), spans[s].coverage);
    }
  }
}

// A metric in 26.6 fixed point to whole pixels (an arithmetic shift).
long pixels(FT_Pos value) { return static_cast<long>(value >> 6); }

}  // namespace

// A zeroed stream has a null descriptor, so CloseStream on a reader that never opened closes
// nothing.
KAMOFreeTypeFontReader::KAMOFreeTypeFontReader() { std::memset(&stream_, 0, sizeof stream_); }

KAMOFreeTypeFontReader::~KAMOFreeTypeFontReader() { CloseFontFile(); }

unsigned long KAMOFreeTypeFontReader::ReadStream(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                                                 unsigned long count) {
  auto* file = static_cast<RKVfsFile*>(stream->descriptor.pointer);
  // FreeType treats a count of 0 as a seek, where nonzero means failure; for a read, the byte
  // count is returned. So a failed seek answers 1, and a failed read answers 0 bytes.
  if (!file || offset > stream->size) return count == 0 ? 1 : 0;
  if (rk_fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return count == 0 ? 1 : 0;
  if (count == 0) return 0;  // a seek: 0 is success
  return static_cast<unsigned long>(rk_fread(buffer, 1, count, file));
}

// Clearing the pointer makes a repeated close do nothing.
void KAMOFreeTypeFontReader::CloseStreamCallback(FT_Stream stream) {
  if (auto* file = static_cast<RKVfsFile*>(stream->descriptor.pointer)) rk_fclose(file);
  stream->descriptor.pointer = nullptr;
}

void KAMOFreeTypeFontReader::CloseStream() {
  CloseStreamCallback(&stream_);
  std::memset(&stream_, 0, sizeof stream_);
}

void KAMOFreeTypeFontReader::OpenFontFile(KAMOFont& font) {
  // Reopening first releases any earlier face, stream and library.
  CloseFontFile();
  const char* filename = font.GetFilename().c_str();
  RKVfsFile* file = rk_fopen(filename, "rb");
  long size = -1;
  // Size stays -1 for a missing or unseekable file; a size of 0 is refused below as well.
  if (file && rk_fseek(file, 0, SEEK_END) == 0) size = rk_ftell(file);
  if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  if (library_ && file && size > 0) {
    stream_.descriptor.pointer = file;
    stream_.size = static_cast<unsigned long>(size);
    stream_.read = &ReadStream;
    stream_.close = &CloseStreamCallback;
    // From here the stream owns the file.
    file = nullptr;  // the stream closes it from here on
    FT_Open_Args args;
    std::memset(&args, 0, sizeof args);
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream_;
    if (FT_Open_Face(library_, &args, 0, &face_) != 0) face_ = nullptr;
  }
  // The file is still set only when the stream never took it: no library, or no usable size.
  if (file) rk_fclose(file);
  // On any failure, the partial state is unwound and the filename is logged.
  if (face_) return;
  CloseStream();
  if (library_) FT_Done_FreeType(library_);
  library_ = nullptr;
  kamo_log(nullptr, KAMOFont_LoadError_S, filename);
}

void KAMOFreeTypeFontReader::CloseFontFile() {
  if (face_) FT_Done_Face(face_);
  face_ = nullptr;
  CloseStream();
  if (library_) FT_Done_FreeType(library_);
  library_ = nullptr;
}

void KAMOFreeTypeFontReader::GetFaceMetrics(KAMOGlyphSet& set) {
  if (!face_ || !face_->size) return;
  set.mAscent = static_cast<float>(pixels(face_->size->metrics.ascender));
  set.mHeight = static_cast<float>(pixels(face_->size->metrics.height));
}

bool KAMOFreeTypeFontReader::GetKernVec(const KAMOGlyph& glyph, const KAMOGlyph& next, KAMOKernVec& out) {
  out.mX = out.mY = 0.0f;
  if (!face_) return false;
  FT_Vector delta = {0, 0};
  // Codes are mapped to glyph indexes; a code the face lacks maps to index 0.
  if (FT_Get_Kerning(face_, FT_Get_Char_Index(face_, glyph.mCode), FT_Get_Char_Index(face_, next.mCode),
                     FT_KERNING_DEFAULT, &delta) != 0) {
    return false;
  }
  // A zero pair reports false, so callers store only real adjustments.
  if (delta.x == 0 && delta.y == 0) return false;
  out.mX = static_cast<float>(pixels(delta.x));
  out.mY = static_cast<float>(pixels(delta.y));
  out.mName = next.mCode;
  return true;
}

bool KAMOFreeTypeFontReader::HasKerning() { return face_ && FT_HAS_KERNING(face_); }

void KAMOFreeTypeFontReader::SetFaceSize(float size) {
  if (!face_) return;
  // Sizes beyond any sound use are clamped before the fixed-point conversion.
  if (!(size > 0.0f)) size = 0.0f;
  if (size > 4096.0f) size = 4096.0f;
  if (FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(size * 64.0f), 72, 72) != 0) return;
  const FT_Fixed yScale = face_->size->metrics.y_scale;
  // Line height spans the face's bounding box at this size, each edge floored: yMax 30.5 px gives
  // 30 and yMin -7.2 px gives -8, so the height is 38.
  mLineHeight =
      static_cast<float>(pixels(FT_MulFix(face_->bbox.yMax, yScale)) - pixels(FT_MulFix(face_->bbox.yMin, yScale)));
}

void KAMOFreeTypeFontReader::RenderGlyph(KAMOFont& font, KAMOGlyph& glyph) {
  if (!face_) return;
  KAMOGlyphCacheBase* cache = font.GetCache();
  const bool dynamic = cache && cache->IsDynamic();
  // FT_LOAD_NO_BITMAP skips embedded bitmaps so the slot holds an outline; other formats leave the
  // glyph's metrics as they were.
  if (FT_Load_Glyph(face_, FT_Get_Char_Index(face_, glyph.mCode), FT_LOAD_NO_BITMAP) != 0) return;
  FT_GlyphSlot slot = face_->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
  const long bearingX = pixels(slot->metrics.horiBearingX);
  const long bearingY = pixels(slot->metrics.horiBearingY);
  glyph.mWidth = static_cast<float>(pixels(slot->metrics.width));
  glyph.mAdvanceX = static_cast<float>(pixels(slot->metrics.horiAdvance));
  glyph.mBearingX = static_cast<float>(bearingX);
  glyph.mBearingY = static_cast<float>(bearingY);
  glyph.mHeight = mLineHeight;  // every glyph of a set is one line high
  if (!dynamic) return;
  cache->PlaceGlyph(font, glyph);
  // The cache may leave the glyph unplaced; then no image comes back and nothing is drawn.
  KAMOImage* image = cache->GetGlyphImage(glyph);
  if (!image || !image->HasBitmap()) return;

  SpanTarget target;
  target.image = image;
  // The origin makes the ink's left and top edges meet the cell's top left: with srcX 40 and
  // bearingX 2, penX is 38, and ink at x 2 lands in column 40.
  target.penX = int64_t(glyph.mSrcX) - bearingX;
  target.penY = int64_t(glyph.mSrcY) + bearingY;
  target.xMin = glyph.mSrcX;
  target.yMin = glyph.mSrcY;
  // The +2 matches the two extra pixels the cache reserves per cell, so drawing stays inside the
  // reserved cell.
  target.xMax = target.xMin + static_cast<int64_t>(glyph.mWidth) + 2;
  target.yMax = target.yMin + (glyph.mHeight > 0.0f ? static_cast<int64_t>(glyph.mHeight) : 0) + 2;
  FT_Raster_Params params;
  std::memset(&params, 0, sizeof params);
  // In direct mode there is no target bitmap; each span's coverage goes straight into the page
  // through writeSpans.
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT;
  params.gray_spans = &writeSpans;
  params.user = &target;
  FT_Outline_Render(library_, &slot->outline, &params);
}
