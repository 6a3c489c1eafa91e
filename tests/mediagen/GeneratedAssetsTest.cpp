// The assets the build generated from its manifest: the same bytes on a
// second run, every image at its declared size with its role's alpha rules,
// every sound as long as the audio-length module says, and the icon as the
// window system reads it. The configuration files are checked by a script.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/mediagen/AnimationConfig.h"
#include "tools/mediagen/Canvas.h"
#include "tools/mediagen/MediaGenerator.h"
#include "tools/mediagen/MediaIndex.h"

namespace fs = std::filesystem;

namespace mediagen {
namespace {

// A generated tree: the build's (from its manifest) or the sample's (every
// role and kind at least once).
struct Tree {
  // The manifest path is also the key Entries caches a tree's entries under.
  const char* manifest;
  const char* assets;
  const char* lengths;
};
// Both trees take their paths from MEDIAGEN_ macros. The build tree is what the build generated,
// and the sample tree covers every role and kind.
const Tree kBuildTree{MEDIAGEN_MANIFEST, MEDIAGEN_ASSETS_DIR, MEDIAGEN_AUDIO_LENGTHS};
const Tree kSampleTree{MEDIAGEN_SAMPLE_MANIFEST, MEDIAGEN_SAMPLE_ASSETS_DIR, MEDIAGEN_SAMPLE_AUDIO_LENGTHS};

// The entries of a tree's run, built-in pictures included.
const std::vector<MediaEntry>& Entries(const Tree& tree) {
  // A process-wide cache keyed by manifest path. Each manifest is parsed once and shared by every
  // test, so a failed load is reported only in the first test that asks for it.
  static std::map<std::string, std::vector<MediaEntry>> cache;
  auto it = cache.find(tree.manifest);
  if (it == cache.end()) {
    GeneratorOptions options;
    options.manifestPath = tree.manifest;
    options.outDir = tree.assets;
    // The generator is used only to parse the manifest. Of it, this code calls only LoadManifest
    // and entries().
    MediaGenerator generator(options);
    EXPECT_TRUE(generator.LoadManifest());
    // The map holds its own vector, so the reference returned below stays valid after the local
    // generator is gone.
    it = cache.emplace(tree.manifest, generator.entries()).first;
  }
  return it->second;
}

// An entry's path is relative to the tree's assets folder and is joined to it with a slash.
std::string AssetPath(const Tree& tree, const MediaEntry& entry) { return std::string(tree.assets) + "/" + entry.path; }

// Binary mode keeps the bytes unchanged for hashing and comparison. A file that cannot be opened
// reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Uses libpng's simplified API. The format is set to RGBA after the header is read and before the
// size is computed, so grey, palette and RGB files all come out as 4 bytes per pixel.
bool DecodePng(const std::string& path, Canvas* canvas) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, width * 4 bytes each.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
  *canvas = Canvas(int(image.width), int(image.height));
  for (int y = 0; y < canvas->height(); ++y) {
    for (int x = 0; x < canvas->width(); ++x) {
      // For a width of 8, pixel (3, 2) starts at byte (2 * 8 + 3) * 4 = 76.
      const uint8_t* p = &pixels[(size_t(y) * image.width + x) * 4];
      canvas->Set(x, y, {p[0], p[1], p[2], p[3]});
    }
  }
  return true;
}

// The libjpeg manager comes first, so the pointer libjpeg keeps in info->err can be cast back to
// the whole struct to reach jump.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Replaces libjpeg's default error_exit, which ends the process, with a jump back to the setjmp in
// DecodeJpeg.
void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

bool DecodeJpeg(const std::string& path, Canvas* canvas) {
  // The whole file is read first because jpeg_mem_src decodes from this buffer, which has to
  // outlive decompression.
  std::string bytes = ReadAll(path);
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegFail;
  // setjmp returns 0 on the way in. After JpegFail jumps here it returns 1, and the decoder is
  // destroyed and false returned. The canvas may already have been replaced and partly filled by
  // then.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&info, TRUE);
  // Set between reading the header and starting decompression, so greyscale files also come out as
  // three components per pixel.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  *canvas = Canvas(int(info.output_width), int(info.output_height));
  std::vector<uint8_t> row(size_t(info.output_width) * 3);
  while (info.output_scanline < info.output_height) {
    // output_scanline is read before jpeg_read_scanlines advances it, so y is the row this pass
    // fills.
    int y = int(info.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    // JPEG has no alpha, so every pixel is stored at 255. The opaque-role checks rely on this for
    // JPEG assets.
    for (int x = 0; x < canvas->width(); ++x) canvas->Set(x, y, {row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255});
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// The extension is lowercased, so ".PNG" counts as PNG. Any extension other than ".png" is decoded
// as JPEG.
bool Decode(const Tree& tree, const MediaEntry& entry, Canvas* canvas) {
  std::string path = AssetPath(tree, entry);
  std::string lower = fs::path(path).extension().string();
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower == ".png" ? DecodePng(path, canvas) : DecodeJpeg(path, canvas);
}

// Checksums of every file below a folder, by path relative to it.
std::map<std::string, uint64_t> Checksums(const std::string& root) {
  std::map<std::string, uint64_t> sums;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    // Keys are paths relative to the root, so two trees in different folders compare equal as maps
    // when they hold the same files and bytes.
    if (item.is_regular_file()) sums[fs::relative(item.path(), root).string()] = HashId(ReadAll(item.path().string()));
  }
  return sums;
}

// A scratch folder that is removed with everything in it when the object goes out of scope.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "mediagen-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in the buffer in place. If it fails, path_ stays empty, and the
    // destructor then removes nothing.
    path_ = mkdtemp(&pattern[0]) ? pattern : "";
  }
  ~TempFolder() {
    std::error_code code;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) fs::remove_all(path_, code);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs the generator through the shell, with its arguments pasted in as given. 2>&1 puts stderr
// into the captured output. The result is the exit code, or -1 if the pipe failed or the process
// did not exit normally.
int RunGenerator(const std::string& arguments, std::string* output) {
  std::string command = std::string(MEDIAGEN_EXE) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  output->clear();
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output->append(buffer, n);
  int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GeneratedAssets, SecondRunGivesTheSameBytes) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  std::string output;
  // Regenerates the build's manifest into the temp folder with three jobs. Below, every file must
  // match the build's own tree.
  ASSERT_EQ(RunGenerator("--manifest '" + std::string(MEDIAGEN_MANIFEST) + "' --out " + temp.path() +
                             "/assets --audio-lengths " + temp.path() + "/lengths.lua --jobs 3",
                         &output),
            0)
      << output;
  // The summary has to end with a time such as " in 12.34 s": digits, a dot, then exactly two
  // decimals.
  EXPECT_TRUE(std::regex_search(output, std::regex(" in [0-9]+\\.[0-9]{2} s"))) << "prints its run time: " << output;
  auto first = Checksums(MEDIAGEN_ASSETS_DIR), second = Checksums(temp.path() + "/assets");
  // The build folder must hold more files than half the entry count. This keeps an empty or nearly
  // empty folder from passing the equality check.
  EXPECT_GT(first.size(), Entries(kBuildTree).size() / 2);
  EXPECT_EQ(first, second);
  EXPECT_EQ(ReadAll(MEDIAGEN_AUDIO_LENGTHS), ReadAll(temp.path() + "/lengths.lua"));
}

// Two runs share one cache folder but write to different output folders.
TEST(GeneratedAssets, CachedSoundsGiveTheSameBytes) {
  TempFolder temp;
  std::string common =
      "--manifest '" + std::string(MEDIAGEN_SAMPLE_MANIFEST) + "' --cache " + temp.path() + "/cache --out ";
  std::string first, second;
  ASSERT_EQ(RunGenerator(common + temp.path() + "/one", &first), 0) << first;
  ASSERT_EQ(RunGenerator(common + temp.path() + "/two", &second), 0) << second;
  // The first run starts with an empty cache and must report 0 sounds taken from it. The second
  // run must report otherwise.
  EXPECT_NE(first.find("(0 sounds from the cache"), std::string::npos) << first;
  EXPECT_EQ(second.find("(0 sounds from the cache"), std::string::npos) << second;
  EXPECT_EQ(Checksums(temp.path() + "/one"), Checksums(temp.path() + "/two"));
  // Output built from the cache must also match the sample tree byte for byte.
  EXPECT_EQ(Checksums(temp.path() + "/two"), Checksums(MEDIAGEN_SAMPLE_ASSETS_DIR));
}

TEST(GeneratedAssets, FaultyManifestStopsTheRunNamingTheLine) {
  TempFolder temp;
  std::string manifest = temp.path() + "/bad.tsv";
  std::ofstream(manifest) << "# comment\nimage\tA\timages/a.png\t-\t-\t-\t-\nimage\tB\timages/../b.png\t-\t-\t-\t-\n";
  std::string output;
  EXPECT_EQ(RunGenerator("--manifest " + manifest + " --out " + temp.path() + "/assets", &output), 1);
  EXPECT_NE(output.find("bad.tsv:3: path \"images/../b.png\" steps out"), std::string::npos) << output;
  // The valid line before the fault is not written either, so the whole manifest is checked before
  // anything is generated.
  EXPECT_FALSE(fs::exists(temp.path() + "/assets/images/a.png"));
}

TEST(GeneratedAssets, FilesNoLongerNamedAreRemovedAndOthersKept) {
  TempFolder temp;
  std::string manifest = temp.path() + "/m.tsv", out = temp.path() + "/assets";
  std::ofstream(manifest) << "image\tA\timages/a.png\t8\t8\t-\t-\nimage\tB\timages/b.png\t8\t8\t-\t-\n";
  std::string output;
  ASSERT_EQ(RunGenerator("--manifest " + manifest + " --out " + out, &output), 0) << output;
  // A file the generator never wrote, placed among its outputs.
  std::ofstream(out + "/images/mine.txt") << "not written by the generator";
  // The manifest is rewritten without B, so the second run must remove b.png and leave a.png and
  // mine.txt alone.
  std::ofstream(manifest) << "image\tA\timages/a.png\t8\t8\t-\t-\n";
  ASSERT_EQ(RunGenerator("--manifest " + manifest + " --out " + out, &output), 0) << output;
  EXPECT_TRUE(fs::exists(out + "/images/a.png"));
  EXPECT_FALSE(fs::exists(out + "/images/b.png"));
  EXPECT_TRUE(fs::exists(out + "/images/mine.txt"));
  // This file is named in neither manifest. It comes from the generator's built-in pictures and is
  // still there after both runs.
  EXPECT_TRUE(fs::exists(out + "/images/LDR/SPL__bg.jpg"));
}

// True for an empty canvas.
bool Opaque(const Canvas& c) {
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      if (c.At(x, y).a != 255) return false;
    }
  }
  return true;
}

// Integer luma with weights summing to 1000, giving 0 to 255. For example, pure red (255, 0, 0)
// gives 76.
int Luma(Rgba c) { return (c.r * 299 + c.g * 587 + c.b * 114) / 1000; }

// Averages only fully opaque pixels. It returns 0 when there are none.
double MeanLuma(const Canvas& c) {
  double sum = 0;
  int count = 0;
  for (int y = 0; y < c.height(); ++y) {
    for (int x = 0; x < c.width(); ++x) {
      if (c.At(x, y).a == 255) sum += Luma(c.At(x, y)), ++count;
    }
  }
  return count ? sum / count : 0;
}

// The rules the game relies on, checked on up to three images of each role.
void CheckRole(const Tree& tree, const MediaEntry& entry, const Canvas& c, const MediaIndex& index) {
  // Labels every failure below with the entry's id and role.
  SCOPED_TRACE(entry.id + " (" + entry.roleName + ")");
  int w = c.width(), h = c.height();
  // For even sizes this is the lower-right pixel of the middle four, e.g. (4, 4) on an 8 by 8
  // image.
  Rgba centre = c.At(w / 2, h / 2);
  switch (entry.role) {
    case MediaRole::kObject:
    case MediaRole::kMask:
      EXPECT_EQ(centre.a, 255) << "opaque at the centre";
      // Alphas cannot be negative, so a sum of 0 means all four corners are clear.
      EXPECT_EQ(c.At(0, 0).a + c.At(w - 1, 0).a + c.At(0, h - 1).a + c.At(w - 1, h - 1).a, 0) << "clear corners";
      break;
    case MediaRole::kSilhouette:
      EXPECT_EQ(centre.a, 255);
      EXPECT_LT(Luma(centre), 60) << "dark";
      EXPECT_EQ(c.At(0, 0).a, 0);
      break;
    case MediaRole::kHotspot:
    case MediaRole::kBackground:
    case MediaRole::kCloseup:
    case MediaRole::kMinigame:
    case MediaRole::kPicture:
    case MediaRole::kLoader:
    case MediaRole::kPanel:
    case MediaRole::kCheckbox:
    case MediaRole::kOptionsPage:
      EXPECT_TRUE(Opaque(c)) << "opaque over the whole rectangle";
      break;
    case MediaRole::kBubble:
      EXPECT_EQ(centre.a, 255) << "an opaque body";
      // Checks the two bottom corners only.
      EXPECT_EQ(c.At(0, h - 1).a + c.At(w - 1, h - 1).a, 0) << "clear beside the tail";
      break;
    case MediaRole::kKnob:
      EXPECT_EQ(centre.a, 255) << "a grip the pointer can take";
      break;
    case MediaRole::kMark:
      EXPECT_EQ(c.At(0, 0).a + c.At(w - 1, h - 1).a, 0) << "a tick on a clear ground";
      break;
    case MediaRole::kCurtain:
      // ASSERT stops at the first pixel that is not opaque black. That returns from CheckRole
      // instead of reporting every pixel of a large image.
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          Rgba p = c.At(x, y);
          ASSERT_TRUE(p.r == 0 && p.g == 0 && p.b == 0 && p.a == 255) << "black at " << x << "," << y;
        }
      }
      break;
    case MediaRole::kCursor:
      // The tip is at (5, 5). Every pixel in the first five rows or the first five columns must be
      // clear.
      EXPECT_EQ(c.At(5, 5).a, 255) << "the tip";
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          if (x < 5 || y < 5) {
            ASSERT_EQ(c.At(x, y).a, 0) << "nothing above or left of the tip: " << x << "," << y;
          }
        }
      }
      break;
    case MediaRole::kShadow: {
      // The strongest alpha in the image. 0.4 * 255 = 102, with 13 either side allowed.
      int most = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) most = std::max(most, int(c.At(x, y).a));
      }
      EXPECT_NEAR(most, 102, 13) << "about 0.4";
      EXPECT_LT(Luma(centre), 40);
      break;
    }
    case MediaRole::kFrame:
      EXPECT_EQ(centre.a, 0) << "clear inside, so what it frames shows";
      EXPECT_EQ(c.At(0, 0).a + c.At(w - 1, h - 1).a + c.At(w / 2, 0).a, 3 * 255) << "an opaque band";
      break;
    case MediaRole::kOverlay:
      EXPECT_EQ(centre.a, 0) << "an outline";
      EXPECT_GT(MeanLuma(c), 100);
      break;
    case MediaRole::kGlow:
    case MediaRole::kParticleTexture: {
      // Radial: clear corners, the same alpha at the same distance across
      // and down, and a strong part somewhere.
      EXPECT_EQ(c.At(0, 0).a + c.At(w - 1, h - 1).a, 0);
      int strongest = 0;
      // k runs to half the shorter side. The steps scale with each side so both samples lie at the
      // same fraction of their half-extent: for 64 by 32 and k = 10, it compares (52, 16) with
      // (32, 26), 12 apart at most.
      for (int k = 0; k < std::min(w, h) / 2; ++k) {
        EXPECT_NEAR(c.At(w / 2 + k * w / std::min(w, h), h / 2).a, c.At(w / 2, h / 2 + k * h / std::min(w, h)).a, 12);
        // The strongest alpha is looked for only along the horizontal line to the right of the
        // centre.
        strongest = std::max(strongest, int(c.At(w / 2 + k, h / 2).a));
      }
      EXPECT_GT(strongest, 180);
      if (entry.role == MediaRole::kGlow) {
        // (w / 2, h / 8) lies straight above the centre, most of the way to the top edge.
        EXPECT_GT(centre.a, c.At(w / 2, h / 8).a) << "falls off outwards";
      }
      break;
    }
    case MediaRole::kFragment: {
      std::string_view base;
      const MediaEntry* picture = nullptr;
      // FragmentNumber returns the fragment's number and sets base. For a number above 0, the
      // complete picture is looked up as base + "_F_C".
      if (FragmentNumber(entry.id, &base) > 0) picture = index.Image(std::string(base) + "_F_C");
      EXPECT_TRUE(Opaque(c));
      if (picture) {
        Canvas whole;
        ASSERT_TRUE(Decode(tree, *picture, &whole));
        int count = index.FragmentCount(base), n = FragmentNumber(entry.id, &base);
        // Compares only when the fragments split the picture's width evenly. For example, with a
        // 300-wide picture in 3 fragments, fragment 2 has left = 300 * 1 / 3 = 100, and its (50, h
        // / 3) is compared with the picture's (150, h / 3).
        if (whole.width() / count == w && whole.height() == h) {
          int left = whole.width() * (n - 1) / count;
          EXPECT_EQ(c.At(w / 2, h / 3).r, whole.At(left + w / 2, h / 3).r) << "a tile of the complete picture";
        }
      }
      break;
    }
    case MediaRole::kButton:
      // Only the _mOut entry triggers the check. The stem must be non-empty, and its _mOver and
      // _mClick siblings are compared with it by mean luma.
      if (entry.id.size() > 5 && entry.id.compare(entry.id.size() - 5, 5, "_mOut") == 0) {
        std::string stem = entry.id.substr(0, entry.id.size() - 5);
        const MediaEntry* over = index.Image(stem + "_mOver");
        const MediaEntry* click = index.Image(stem + "_mClick");
        Canvas overPicture, clickPicture;
        if (over && click && Decode(tree, *over, &overPicture) && Decode(tree, *click, &clickPicture)) {
          EXPECT_GT(MeanLuma(overPicture), MeanLuma(c)) << "over is lighter";
          EXPECT_LT(MeanLuma(clickPicture), MeanLuma(c)) << "click is darker";
        }
      }
      break;
    case MediaRole::kAtlas: {
      const MediaEntry* animation = index.Animation(entry.id);
      ASSERT_NE(animation, nullptr) << "an atlas belongs to an animation";
      // The cell layout is recomputed from the id, whether the animation is a tween, and the atlas
      // size. The centre of each cell must be opaque.
      AtlasLayout layout = LayoutAtlas(entry.id, animation->role == MediaRole::kTween, w, h);
      for (const AtlasCell& cell : layout.cells) {
        EXPECT_EQ(c.At(cell.x + cell.w / 2, cell.y + cell.h / 2).a, 255) << "each frame drawn in its cell";
      }
      break;
    }
    default:
      break;
  }
}

// Every image at its declared size; the role rules on up to three of each
// role. Returns how many images of each role were checked.
std::map<MediaRole, int> CheckImages(const Tree& tree) {
  MediaIndex index(Entries(tree));
  std::map<MediaRole, int> checkedPerRole;
  std::set<std::string> paths;
  for (const MediaEntry& entry : Entries(tree)) {
    // Icons are skipped here. The icon test below loads it through SDL_image instead.
    if (entry.kind != MediaKind::kImage || entry.role == MediaRole::kIcon) continue;
    // Several entries can share a file. Each path is decoded and counted only once.
    if (!paths.insert(entry.path).second) continue;
    Canvas picture;
    EXPECT_TRUE(Decode(tree, entry, &picture)) << entry.path;
    EXPECT_EQ(picture.width(), entry.width) << entry.path;
    EXPECT_EQ(picture.height(), entry.height) << entry.path;
    // The counter increments for every image whose size matches, since it comes last in the
    // condition. The role rules run only for the first three of each role, at counts 0, 1 and 2,
    // but the returned count covers all matching images.
    if (picture.width() == entry.width && picture.height() == entry.height && checkedPerRole[entry.role]++ < 3) {
      CheckRole(tree, entry, picture, index);
    }
  }
  return checkedPerRole;
}

TEST(GeneratedAssets, EveryImageDecodesAtItsSizeAndKeepsItsRoleRules) { CheckImages(kBuildTree); }

// Text the game draws on generated pictures must read: the contrast (as the
// web's accessibility guidelines measure it) of each text colour against
// the least favourable pixel under its text box. Body text asks 4.5:1; the
// highlight colours of a few cards ask 3:1, the most the pair of text
// colours they come with allows on one tone. The colours and places are the
// ones the interface map and the game's layers use.
double LinearChannel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
// WCAG relative luminance. LinearChannel undoes the sRGB curve on each 0 to 1 channel before the
// channels are weighted.
double Luminance(double r, double g, double b) {
  return 0.2126 * LinearChannel(r) + 0.7152 * LinearChannel(g) + 0.0722 * LinearChannel(b);
}
// Ranges from 1 to 21. Black (0) against white (1) gives 1.05 / 0.05 = 21.
double ContrastRatio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct TextColour {
  double r, g, b;
  // The lowest contrast ratio this colour must reach.
  double least;
};
struct TextOnPicture {
  std::string what;
  std::string picture;           // resource id, or the prefix of several ("TUT_TUT__")
  int left, top, width, height;  // the text box in the picture's pixels; width 0: a bubble's inner box
  std::vector<TextColour> colours;
};

// A box on the screen, from its centre and size as the maps give them.
struct ScreenBox {
  // Top-left corner and size, in screen pixels.
  double left, top, width, height;
};
// A centre of (100, 50) with size 40 by 20 gives left 80 and top 40.
ScreenBox Centred(double x, double y, double w, double h) { return {x - w / 2, y - h / 2, w, h}; }
// The smallest box that covers both a and b.
ScreenBox Union(const ScreenBox& a, const ScreenBox& b) {
  double left = std::min(a.left, b.left), top = std::min(a.top, b.top);
  double right = std::max(a.left + a.width, b.left + b.width), bottom = std::max(a.top + a.height, b.top + b.height);
  return {left, top, right - left, bottom - top};
}

// The interface map the build expanded, where the game takes the places and
// colours of most texts it draws on pictures from.
class InterfaceMap {
 public:
  // If loading fails, the failure is recorded but the object stays usable. Every Number call after
  // that then fails its own lookup.
  InterfaceMap() : state_(luaL_newstate()) {
    if (luaL_dofile(state_, MEDIAGEN_INTERFACE_MAP) != 0) ADD_FAILURE() << lua_tostring(state_, -1);
    // Clears the chunk's results or the error message, so every lookup starts from an empty stack.
    lua_settop(state_, 0);
  }
  ~InterfaceMap() { lua_close(state_); }
  InterfaceMap(const InterfaceMap&) = delete;
  InterfaceMap& operator=(const InterfaceMap&) = delete;

  // The number at a dotted path below the scenes; numbers index lists
  // ("POP.textColor.1").
  double Number(const std::string& path) {
    // Each lookup starts again from the global table and clears the stack at the end, so calls
    // never see each other's values.
    lua_getglobal(state_, "KVFMap_ZAZ");
    lua_getfield(state_, -1, "scenes");
    std::istringstream keys(path);
    // Stops descending once a non-table is on top. The final lua_isnumber check then fails. For
    // "POP.textColor.1", it goes from scenes to POP, then textColor, then raw index 1.
    for (std::string key; std::getline(keys, key, '.') && lua_istable(state_, -1);) {
      if (std::isdigit(static_cast<unsigned char>(key[0]))) {
        lua_rawgeti(state_, -1, std::stoi(key));
      } else {
        lua_getfield(state_, -1, key.c_str());
      }
    }
    bool found = lua_isnumber(state_, -1);
    // lua_tonumber also converts numeric strings. A missing value gives 0, after the failure is
    // recorded.
    double value = lua_tonumber(state_, -1);
    lua_settop(state_, 0);
    EXPECT_TRUE(found) << "the interface map has no number at " << path;
    return value;
  }
  // A colour list {r, g, b, a}.
  TextColour Colour(const std::string& path, double least) {
    // Reads the first three entries of the list. The fourth, alpha, is not used.
    return {Number(path + ".1"), Number(path + ".2"), Number(path + ".3"), least};
  }
  // A text record of the menu's player board: its box and colour.
  ScreenBox InfoBox(const std::string& name) {
    std::string path = "MNU.actors.USR.infos." + name;
    // The map gives each info record's centre and size. Centred turns them into a top-left box.
    return Centred(Number(path + ".x"), Number(path + ".y"), Number(path + ".w"), Number(path + ".h"));
  }
  TextColour InfoColour(const std::string& name, double least) {
    std::string path = "MNU.actors.USR.infos." + name;
    return {Number(path + ".cr"), Number(path + ".cg"), Number(path + ".cb"), least};
  }
  // An image record of a scene's actor, by its id.
  ScreenBox Image(const std::string& scene, const std::string& actor, const std::string& id) {
    std::string images = scene + ".actors." + actor + ".images.";
    // Walks the images list from index 1 until a slot is not a table. Each pass rebuilds the path
    // from the global table, because the stack is cleared every time.
    for (int i = 1;; ++i) {
      lua_getglobal(state_, "KVFMap_ZAZ");
      lua_getfield(state_, -1, "scenes");
      lua_getfield(state_, -1, scene.c_str());
      lua_getfield(state_, -1, "actors");
      lua_getfield(state_, -1, actor.c_str());
      lua_getfield(state_, -1, "images");
      lua_rawgeti(state_, -1, i);
      bool more = lua_istable(state_, -1);
      lua_getfield(state_, -1, "id");
      // A match needs the slot to be a table whose id field is a string equal to id.
      bool match = more && lua_isstring(state_, -1) && id == lua_tostring(state_, -1);
      lua_settop(state_, 0);
      if (!more) break;
      if (match) {
        std::string at = images + std::to_string(i);
        // Reads the box through Number, using the list index i as a numeric key.
        return Centred(Number(at + ".x"), Number(at + ".y"), Number(at + ".w"), Number(at + ".h"));
      }
    }
    ADD_FAILURE() << "the interface map has no image " << id << " in " << scene << "." << actor;
    // When no image matches, it returns a zero box after recording the failure.
    return {};
  }

 private:
  lua_State* state_;
};

// A text box on the screen as pixels of the picture drawn at picture.
TextOnPicture OnPicture(std::string what, std::string id, const ScreenBox& picture, const ScreenBox& text,
                        std::vector<TextColour> colours) {
  // Subtracting the picture's top-left on screen gives the text box in the picture's own pixels.
  // lround rounds halves away from zero, so an offset of 312.5 becomes 313.
  return {std::move(what),
          std::move(id),
          static_cast<int>(std::lround(text.left - picture.left)),
          static_cast<int>(std::lround(text.top - picture.top)),
          static_cast<int>(std::lround(text.width)),
          static_cast<int>(std::lround(text.height)),
          std::move(colours)};
}

// Red, green and blue from 0 to 1, then the least contrast ratio each must reach.
const TextColour kTutorialText{0.15, 0.09, 0, 4.5}, kTutorialHighlight{1, 0.96, 0.85, 3};

// The texts on pictures: the places and colours the interface map gives
// read from it, the rest as the game's layers set them.
std::vector<TextOnPicture> TextsOnPictures(InterfaceMap& map) {
  // One region covers the header and all three user rows, so they are checked together against the
  // board picture.
  ScreenBox board = map.Image("MNU", "USR", "browserBgd");
  ScreenBox names = map.InfoBox("browserHeader");
  for (const char* user : {"user1", "user2", "user3"}) names = Union(names, map.InfoBox(user));
  // user1's colour is used for every user row and for the selected player.
  TextColour user = map.InfoColour("user1", 4.5);
  return {
      OnPicture("result card", "POP_BGD__Background", map.Image("POP", "BGD", "Background"),
                Centred(map.Number("POP.textLoc.x"), map.Number("POP.textLoc.y"), map.Number("POP.textDim.w"),
                        map.Number("POP.textDim.h")),
                {map.Colour("POP.textColor", 4.5), map.Colour("POP.textHlColor", 3)}),
      {"tutorial question", "TUT_POP__ChoiceBgd", 30, 45, 400, 150, {{1, 0.77, 0.44, 4.5}, {0.7, 0.25, 0.53, 3}}},
      {"cursor explanation", "TUT_CSR__CursorsBgd", 198, 46, 400, 350, {kTutorialText, kTutorialHighlight}},
      {"tutorial bubbles", "TUT_TUT__", 0, 0, 0, 0, {kTutorialText, kTutorialHighlight}},
      OnPicture("player browser", "MNU_USR__browserBgd", board, names, {map.InfoColour("browserHeader", 4.5), user}),
      OnPicture("selected player", "MNU_USR__selector", map.Image("MNU", "USR", "selector1"), map.InfoBox("user1"),
                {user}),
      OnPicture("name entry", "MNU_USR__inputBg", map.Image("MNU", "USR", "inputBg"), map.InfoBox("userInputBox"),
                {map.InfoColour("userInputBox", 4.5)}),
      // The label's box is wider than the button: the part its letters cover.
      {"change the player", "MNU_USR__btnChange_mO", 10, 8, 130, 24, {map.InfoColour("change", 4.5)}},
      {"sound note", "MNU_BGD__Background_options", 278, 393, 280, 50, {{0.39, 0.57, 0.6, 4.5}}},
      {"words strip", "CPN_HON__Background", 8, 8, 504, 60, {{0, 0, 0, 4.5}}},
      {"counter strip", "CPN_HOT__Background", 8, 8, 504, 60, {{0, 0, 0, 4.5}}},
  };
}

// The least contrast of each colour against the pixels of a region (clear
// pixels of a bubble's surround skipped), seen through an alpha over a
// backdrop picture when one is given.
void ExpectLegible(const std::string& where, const Canvas& picture, int left, int top, int width, int height,
                   const std::vector<TextColour>& colours, const Canvas* backdrop = nullptr, float alpha = 1) {
  // Luminance lies between 0 and 1. These starting values stay crossed when no pixel is visited,
  // and the ASSERT below catches that.
  double lowest = 1, highest = 0;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      Rgba p = picture.At(x, y);
      // Clear pixels are skipped, e.g. the transparent surround of a bubble.
      if (p.a == 0) continue;
      double r = p.r / 255.0, g = p.g / 255.0, b = p.b / 255.0;
      if (backdrop) {
        Rgba under = backdrop->At(x, y);
        // Blends the pixel at alpha over the backdrop pixel at the same x and y. The backdrop
        // therefore has to cover the region.
        r = r * alpha + under.r / 255.0 * (1 - alpha);
        g = g * alpha + under.g / 255.0 * (1 - alpha);
        b = b * alpha + under.b / 255.0 * (1 - alpha);
      }
      double l = Luminance(r, g, b);
      lowest = std::min(lowest, l), highest = std::max(highest, l);
    }
  }
  ASSERT_LE(lowest, highest) << where << ": no pixels under the text";
  for (const TextColour& colour : colours) {
    double text = Luminance(colour.r, colour.g, colour.b);
    // Takes the lower of the ratios against the darkest and the lightest pixel. When the text is
    // darker or lighter than every pixel, the nearer of these two gives the least ratio.
    double worst = std::min(ContrastRatio(text, lowest), ContrastRatio(text, highest));
    EXPECT_GE(worst, colour.least) << where << ": text (" << colour.r << ", " << colour.g << ", " << colour.b
                                   << ") reads at " << worst << ":1";
  }
}

TEST(GeneratedAssets, TextTheGameDrawsOnPicturesIsLegible) {
  MediaIndex index(Entries(kBuildTree));
  InterfaceMap map;
  for (const TextOnPicture& text : TextsOnPictures(map)) {
    int found = 0;
    for (const MediaEntry& entry : Entries(kBuildTree)) {
      // rfind(prefix, 0) == 0 is a starts-with test. "TUT_TUT__" matches every tutorial bubble,
      // and a full id matches itself and any id that extends it.
      if (entry.kind != MediaKind::kImage || entry.id.rfind(text.picture, 0) != 0) continue;
      Canvas picture;
      // An undecodable picture ends the whole test here.
      ASSERT_TRUE(Decode(kBuildTree, entry, &picture)) << entry.path;
      ++found;
      if (text.width > 0) {
        ExpectLegible(std::string(text.what) + " " + entry.id, picture, text.left, text.top, text.width, text.height,
                      text.colours);
      } else {
        // The bubble's text box: 40 narrower and 50 lower than the bubble,
        // 10 above its centre.
        int w = picture.width() - 40, h = picture.height() - 50;
        // For a bubble of 300 by 200, this gives w = 260 and h = 150, with the box at left 20 and
        // top 100 - 10 - 75 = 15.
        ExpectLegible(std::string(text.what) + " " + entry.id, picture, 20, picture.height() / 2 - 10 - h / 2, w, h,
                      text.colours);
      }
    }
    // Each text must match at least one picture, so a renamed id cannot pass unnoticed.
    EXPECT_GT(found, 0) << "no picture " << text.picture;
  }
  // The information bar: its text and highlight colours over the bar's
  // picture (inside its rim) drawn at half alpha over the top of every
  // scene.
  const MediaEntry* bar = index.Image("CPN_IFO__Background");
  ASSERT_NE(bar, nullptr);
  Canvas barPicture;
  ASSERT_TRUE(Decode(kBuildTree, *bar, &barPicture));
  int scenes = 0;
  for (const MediaEntry& entry : Entries(kBuildTree)) {
    // Only backgrounds 768 pixels high are used, as scenes the bar can lie over.
    if (entry.kind != MediaKind::kImage || entry.role != MediaRole::kBackground || entry.height != 768) continue;
    Canvas scene;
    ASSERT_TRUE(Decode(kBuildTree, entry, &scene)) << entry.path;
    ++scenes;
    // The region skips a 112-pixel margin at the left and 3 pixels at top and bottom, and is 800
    // wide. Each bar pixel is blended at 0.5 over the scene pixel at the same place, at the
    // scene's top.
    ExpectLegible("information bar over " + entry.id, barPicture, 112, 3, 800, barPicture.height() - 6,
                  {map.Colour("CPN.actors.IFO.textColor", 4.5), map.Colour("CPN.actors.IFO.textHlColor", 4.5)}, &scene,
                  0.5f);
  }
  // Requires more than 20 such scenes.
  EXPECT_GT(scenes, 20);
}

TEST(GeneratedAssets, SampleHasEveryRoleAndKeepsItsRules) {
  std::map<MediaRole, int> checked = CheckImages(kSampleTree);
  // Treats every enum value from kBackground through kIcon as a role. Each one except kIcon needs
  // at least one image of the right size in the sample.
  for (int role = int(MediaRole::kBackground); role <= int(MediaRole::kIcon); ++role) {
    if (MediaRole(role) == MediaRole::kIcon) continue;  // checked through the image library below
    EXPECT_GT(checked[MediaRole(role)], 0) << "the sample has no " << MediaManifest::RoleName(MediaRole(role));
  }
}

// Parses the audio-length module line by line. It expects two fixed header lines, trailing spaces
// included, then one assignment per line: an id in single quotes and a length with exactly three
// decimals.
std::map<std::string, double> AudioLengthModule(const Tree& tree) {
  std::map<std::string, double> lengths;
  std::ifstream in(tree.lengths);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "KVFMap_AudioLenghts = {} ");
  std::getline(in, line);
  EXPECT_EQ(line, "KVFMap_AudioLenghts.__index \t= KVFMap_AudioLenghts ");
  // For example, the line KVFMap_AudioLenghts['a\'b'] = 1.250 yields the id a'b with a length of
  // 1.25.
  const std::regex assignment(R"(KVFMap_AudioLenghts\['((?:[^'\\]|\\.)+)'\] = (\d+\.\d{3}))");
  while (std::getline(in, line)) {
    std::smatch match;
    EXPECT_TRUE(std::regex_match(line, match, assignment)) << line;
    // A line that does not match is skipped after its failure is recorded.
    if (match.empty()) continue;
    std::string escaped = match[1].str(), id;
    for (size_t i = 0; i < escaped.size(); ++i) {
      // A backslash is dropped and the character after it is kept as it is. The regex ensures one
      // always follows.
      if (escaped[i] == '\\') ++i;
      id += escaped[i];
    }
    // A repeated id overwrites the earlier one. The count check at the end of CheckSounds then
    // shows the mismatch.
    lengths[id] = std::stod(match[2]);
  }
  return lengths;
}

void CheckSounds(const Tree& tree) {
  std::map<std::string, double> lengths = AudioLengthModule(tree);
  int checked = 0;
  for (const MediaEntry& entry : Entries(tree)) {
    if (entry.kind != MediaKind::kSound && entry.kind != MediaKind::kMusic) continue;
    SCOPED_TRACE(entry.id);
    OggVorbis_File file;
    // A file that will not open ends this CheckSounds call.
    ASSERT_EQ(ov_fopen(AssetPath(tree, entry).c_str(), &file), 0);
    vorbis_info* info = ov_info(&file, -1);
    // The length in seconds below assumes this rate.
    EXPECT_EQ(info->rate, 44100);
    // Decode it whole: a file whose pages say more than its packets hold
    // would fall short here.
    int64_t decoded = 0;
    float** pcm;
    int section;
    // ov_read_float returns samples per channel. The loop ends at 0, the end of the stream, or at
    // a negative error code.
    for (long n; (n = ov_read_float(&file, &pcm, 4096, &section)) > 0;) decoded += n;
    // ov_pcm_total comes from the stream's page positions, and the decoded count must equal it.
    EXPECT_EQ(decoded, ov_pcm_total(&file, -1));
    ov_clear(&file);
    double seconds = double(decoded) / 44100;
    ASSERT_TRUE(lengths.count(entry.id)) << "missing from the audio-length module";
    // 10 ms is allowed; the module stores lengths to three decimals.
    EXPECT_NEAR(lengths[entry.id], seconds, 0.010);
    double low = 0.2, high = 2.0;
    // Allowed ranges by role. The default is 0.2 to 2 s, voices need 9 to 15 s, and 1 ms of slack
    // is allowed at either end.
    if (entry.role == MediaRole::kTrack || entry.role == MediaRole::kAmbient) low = 20, high = 60;
    if (entry.role == MediaRole::kVoice) low = 9, high = 15;
    if (entry.role == MediaRole::kLoop) low = 1, high = 2;
    EXPECT_GE(seconds, low - 0.001);
    EXPECT_LE(seconds, high + 0.001);
    ++checked;
  }
  // The number of sound and music entries must equal the number of distinct ids in the module.
  EXPECT_EQ(size_t(checked), lengths.size()) << "one assignment per id";
}

TEST(GeneratedAssets, EverySoundDecodesAndLastsAsTheModuleSays) { CheckSounds(kBuildTree); }
TEST(GeneratedAssets, EverySampleSoundDecodesAndLastsAsTheModuleSays) { CheckSounds(kSampleTree); }

TEST(GeneratedAssets, TheIconLoadsThroughTheImageLibrary) {
  std::string path = std::string(MEDIAGEN_ASSETS_DIR) + "/images/ZAZ/Mistvale.ico";
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  // After conversion to RGBA32, byte 3 of each 4 is alpha on any host, so pixel (x, y) has its
  // alpha at y * pitch + x * 4 + 3.
  SDL_Surface* icon = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_NE(icon, nullptr);
  // SDL_image loads the first, 32 by 32 picture. Its corner must be clear and its centre opaque.
  EXPECT_EQ(icon->w, 32);
  EXPECT_EQ(icon->h, 32);
  auto alpha = [icon](int x, int y) { return static_cast<uint8_t*>(icon->pixels)[y * icon->pitch + x * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(16, 16), 255);
  SDL_FreeSurface(icon);

  // Both pictures are there, each a 32-bit bitmap followed by its AND mask.
  std::string bytes = ReadAll(path);
  // Little-endian reads. u32 joins two u16 values.
  auto u16 = [&](size_t at) { return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  // Needs at least the 6-byte header plus two 16-byte directory entries.
  ASSERT_GE(bytes.size(), 6u + 32u);
  // The header holds the type at byte 2, 1 for an icon, and the picture count at byte 4.
  EXPECT_EQ(u16(2), 1u);
  ASSERT_EQ(u16(4), 2u);
  for (int i = 0; i < 2; ++i) {
    // Directory entries follow the header at 16 bytes each: the width at byte 0, the data size at
    // 8 and the data offset at 12.
    size_t dir = 6 + 16 * i;
    uint32_t side = uint8_t(bytes[dir]), size = u32(dir + 8), offset = u32(dir + 12);
    EXPECT_EQ(side, i == 0 ? 32u : 16u);
    ASSERT_LE(size_t(offset) + size, bytes.size());
    // In the bitmap header, the width is at +4 and the height at +8. The height is doubled because
    // mask rows follow the colour rows, and the bit depth is at +14.
    EXPECT_EQ(u32(offset + 4), side);
    EXPECT_EQ(u32(offset + 8), side * 2) << "colour rows and mask rows";
    EXPECT_EQ(u16(offset + 14), 32u);
    // Mask rows use one bit per pixel, padded to 4 bytes. Both 32 and 16 give 4.
    uint32_t maskStride = (side + 31) / 32 * 4;
    // A 40-byte header plus colour plus mask. That is 40 + 4096 + 128 = 4264 for side 32, and 40 +
    // 1024 + 64 = 1128 for side 16.
    EXPECT_EQ(size, 40 + side * side * 4 + maskStride * side);
    // The mask's first row (the picture's bottom row) marks the clear corner.
    EXPECT_EQ(uint8_t(bytes[offset + 40 + side * side * 4]) & 0x80, 0x80);
  }
}

}  // namespace
}  // namespace mediagen
