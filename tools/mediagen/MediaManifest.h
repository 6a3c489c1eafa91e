#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mediagen {

// What a manifest line asks for; the kind decides the folder below assets/
// and the file types the path may have.
enum class MediaKind { kImage, kSound, kMusic, kFont, kParticles, kAnimation };

// How a file looks or sounds. Images: the alpha rules the game relies on
// (pixel-perfect sprites, invisible click areas) come from the role.
enum class MediaRole {
  // images
  kBackground,
  kCloseup,
  kMinigame,
  kPicture,
  kObject,
  kHotspot,
  kShadow,
  kOverlay,
  kMask,
  kGlow,
  kParticleTexture,
  kSilhouette,
  kFragment,
  kCurtain,
  kCursor,
  kButton,
  kAtlas,
  kLoader,
  kIcon,
  kFrame,
  // boards and controls the game draws its own text or marks on
  kPanel,
  kBubble,
  kCheckbox,
  kKnob,
  kMark,
  kOptionsPage,
  // sounds and music
  kEffect,
  kLoop,
  kTrack,
  kAmbient,
  kVoice,
  // fonts and configurations
  kFont,
  kParticleConfig,
  kFlipbook,
  kTween,
};

// One line of the manifest. Sizes are 0 for kinds without pixels; for images
// a missing size has been replaced by the role's default.
struct MediaEntry {
  MediaKind kind = MediaKind::kImage;
  MediaRole role = MediaRole::kPicture;
  std::string roleName;  // as written, or the derived role's name
  std::string id;
  std::string path;  // below assets/, "/" separated
  std::string label;
  int width = 0;
  int height = 0;
  int line = 0;  // 1-based line in the manifest; 0 for built-in entries
};

struct ManifestError {
  int line = 0;
  std::string message;
};

// The media manifest: one tab-separated line per file
//   kind  resource-id  path-below-assets  width  height  role  label
// Blank lines and lines starting with '#' are skipped; "-" or an empty field
// means "default" for width, height, role and label. Every fault is reported
// with its line; entries of faulty lines are dropped.
class MediaManifest {
 public:
  static constexpr size_t kMaxBytes = 16u << 20;
  static constexpr size_t kMaxLineBytes = 4096;
  static constexpr int kMaxSide = 4096;
  static constexpr size_t kMaxErrors = 50;

  // Returns true when the whole text was accepted.
  bool Parse(std::string_view text);

  const std::vector<MediaEntry>& entries() const { return entries_; }
  const std::vector<ManifestError>& errors() const { return errors_; }

  // Role of an image whose line leaves it open, from the resource id's
  // conventions ("___s" shadows, "_mOver" buttons, "PFX_PTX__" textures ...).
  static MediaRole ImageRoleFromId(std::string_view id, std::string_view path);
  static const char* RoleName(MediaRole role);
  static const char* KindName(MediaKind kind);
  // Default pixel size of an image of that role; objects vary with the id.
  static void DefaultSize(MediaRole role, std::string_view id, int* width, int* height);
  // The object a shadow, overlay or silhouette belongs to ("cup___s" -> "cup");
  // other ids unchanged.
  static std::string_view ObjectIdOf(std::string_view id);

 private:
  void ParseLine(std::string_view line, int number);
  void AddError(int line, std::string message);
  void CheckDuplicates();

  std::vector<MediaEntry> entries_;
  std::vector<ManifestError> errors_;
  size_t droppedErrors_ = 0;
};

// Stable 64-bit FNV-1a hash: colours, shapes, pitches and lengths derive from
// it, so the output depends on the id alone.
uint64_t HashId(std::string_view text);

}  // namespace mediagen
