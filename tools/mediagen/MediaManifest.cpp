/*
 * Parses the tab-separated manifest into checked MediaEntry values and supplies the role, kind and
 * default-size rules that drawing relies on. Parse walks the text line by line and hands each data
 * line to ParseLine, which checks its seven fields in a fixed order and fills in defaults.
 * CheckDuplicates then runs over the entries that passed. Faults are collected with their line
 * numbers through AddError, up to a cap, instead of stopping the parse, so one run reports many
 * bad lines. HashId gives each object id a stable value from which its default size is taken.
 */
#include "tools/mediagen/MediaManifest.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace mediagen {

// FNV-1a over the bytes (xor, then multiply), followed by a xor-shift-multiply finisher. The
// result depends on the text alone, so sizes derived from it repeat on every run.
uint64_t HashId(std::string_view text) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  // FNV leaves the high bits nearly equal for ids that differ in their last
  // character; a final mix spreads every bit.
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  hash *= 0xc4ceb9fe1a85ec53ull;
  hash ^= hash >> 33;
  return hash;
}

namespace {

struct RoleInfo {
  const char* name;
  MediaRole role;
  MediaKind kind;  // kSound stands for both audio kinds
};

// Every role name a line may use. Several names share a drawing: the game
// treats collector parts, catcher items and puzzle pieces like hidden objects.
constexpr RoleInfo kRoles[] = {
    {"background", MediaRole::kBackground, MediaKind::kImage},
    {"closeup", MediaRole::kCloseup, MediaKind::kImage},
    {"minigame", MediaRole::kMinigame, MediaKind::kImage},
    {"picture", MediaRole::kPicture, MediaKind::kImage},
    {"object", MediaRole::kObject, MediaKind::kImage},
    {"part", MediaRole::kObject, MediaKind::kImage},
    {"item", MediaRole::kObject, MediaKind::kImage},
    {"piece", MediaRole::kObject, MediaKind::kImage},
    {"hotspot", MediaRole::kHotspot, MediaKind::kImage},
    {"return", MediaRole::kHotspot, MediaKind::kImage},
    {"spot", MediaRole::kHotspot, MediaKind::kImage},
    {"shadow", MediaRole::kShadow, MediaKind::kImage},
    {"overlay", MediaRole::kOverlay, MediaKind::kImage},
    {"mask", MediaRole::kMask, MediaKind::kImage},
    {"glow", MediaRole::kGlow, MediaKind::kImage},
    {"particle", MediaRole::kParticleTexture, MediaKind::kImage},
    {"silhouette", MediaRole::kSilhouette, MediaKind::kImage},
    {"fragment", MediaRole::kFragment, MediaKind::kImage},
    {"curtain", MediaRole::kCurtain, MediaKind::kImage},
    {"cursor", MediaRole::kCursor, MediaKind::kImage},
    {"button", MediaRole::kButton, MediaKind::kImage},
    {"atlas", MediaRole::kAtlas, MediaKind::kImage},
    {"anim", MediaRole::kAtlas, MediaKind::kImage},
    {"outline", MediaRole::kOverlay, MediaKind::kImage},
    {"loader", MediaRole::kLoader, MediaKind::kImage},
    {"icon", MediaRole::kIcon, MediaKind::kImage},
    {"frame", MediaRole::kFrame, MediaKind::kImage},
    // The tone of a panel suits the text the game draws on it: dark text on
    // "panel", "field" (an entry box) and "selector", dark text with light
    // highlights on "tanpanel", light text on "darkpanel".
    {"panel", MediaRole::kPanel, MediaKind::kImage},
    {"field", MediaRole::kPanel, MediaKind::kImage},
    {"selector", MediaRole::kPanel, MediaKind::kImage},
    {"tanpanel", MediaRole::kPanel, MediaKind::kImage},
    {"darkpanel", MediaRole::kPanel, MediaKind::kImage},
    {"bubble", MediaRole::kBubble, MediaKind::kImage},
    {"checkbox", MediaRole::kCheckbox, MediaKind::kImage},
    {"knob", MediaRole::kKnob, MediaKind::kImage},
    {"mark", MediaRole::kMark, MediaKind::kImage},
    {"options", MediaRole::kOptionsPage, MediaKind::kImage},
    // A button the game writes its own text on: no label of its own.
    {"textbutton", MediaRole::kButton, MediaKind::kImage},
    {"effect", MediaRole::kEffect, MediaKind::kSound},
    {"loop", MediaRole::kLoop, MediaKind::kSound},
    {"track", MediaRole::kTrack, MediaKind::kSound},
    {"ambient", MediaRole::kAmbient, MediaKind::kSound},
    {"voice", MediaRole::kVoice, MediaKind::kSound},
    {"font", MediaRole::kFont, MediaKind::kFont},
    {"particles", MediaRole::kParticleConfig, MediaKind::kParticles},
    {"particle", MediaRole::kParticleConfig, MediaKind::kParticles},
    {"flipbook", MediaRole::kFlipbook, MediaKind::kAnimation},
    {"tween", MediaRole::kTween, MediaKind::kAnimation},
    // The game passes a missing flipbook flag as false: tween.
    {"anim", MediaRole::kTween, MediaKind::kAnimation},
};

// One manifest kind: the folder its paths must start with and up to three accepted extensions.
// Unused extension slots are null, and ParseLine skips them.
struct KindInfo {
  const char* name;
  MediaKind kind;
  const char* folder;
  const char* extensions[3];
};

// "image" accepts .png, .jpg and .jpeg here; ParseLine adds .ico separately. "particles" and
// "pscript" are two names for one kind.
constexpr KindInfo kKinds[] = {
    {"image", MediaKind::kImage, "images/", {".png", ".jpg", ".jpeg"}},
    {"sound", MediaKind::kSound, "sounds/", {".ogg"}},
    {"music", MediaKind::kMusic, "music/", {".ogg"}},
    {"font", MediaKind::kFont, "fonts/", {".ttf"}},
    {"particles", MediaKind::kParticles, "scripts/particles/", {".lua"}},
    {"pscript", MediaKind::kParticles, "scripts/particles/", {".lua"}},
    {"anim", MediaKind::kAnimation, "animations/", {".lua"}},
};

// Exact, case-sensitive match on the line's first field; null means an unknown kind.
const KindInfo* FindKind(std::string_view name) {
  for (const KindInfo& info : kKinds) {
    if (name == info.name) return &info;
  }
  return nullptr;
}

// Returns the first row with the kind, so kParticles is named "particles" rather than "pscript".
const KindInfo& KindOf(MediaKind kind) {
  for (const KindInfo& info : kKinds) {
    if (info.kind == kind) return info;
  }
  return kKinds[0];
}

// Sound and music share the role rows marked kSound, and they share one id namespace in
// CheckDuplicates.
bool IsAudio(MediaKind kind) { return kind == MediaKind::kSound || kind == MediaKind::kMusic; }

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Both an empty field and "-" mean "use the default" for sides, roles and labels.
bool IsDefault(std::string_view field) { return field.empty() || field == "-"; }

// A role name of the content's own: lower-case letters, digits and "_".
bool IsRoleName(std::string_view name) {
  // Up to 32 characters, with no upper case: "Card" is refused as an unknown role, while "card" is
  // accepted as a hint.
  if (name.empty() || name.size() > 32) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

// Roles that an id's naming conventions impose; ParseLine lets them override the role a line
// gives.
bool IsStructuralImageRole(MediaRole role) {
  switch (role) {
    case MediaRole::kSilhouette:
    case MediaRole::kShadow:
    case MediaRole::kOverlay:
    case MediaRole::kMask:
    case MediaRole::kFragment:
    case MediaRole::kCurtain:
    case MediaRole::kCursor:
    case MediaRole::kButton:
    case MediaRole::kHotspot:
    case MediaRole::kParticleTexture:
      return true;
    default:
      return false;
  }
}

// Printable characters of a field, shown safely in a message.
std::string Quote(std::string_view text) {
  // Keeps at most 80 bytes. Printable ASCII is written as is; every other byte, and '"', becomes
  // \x plus two hex digits, so a tab becomes \x09. Longer text ends with "...".
  std::string out = "\"";
  for (unsigned char c : text.substr(0, 80)) {
    if (c >= 0x20 && c < 0x7f && c != '"') {
      out += static_cast<char>(c);
    } else {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (text.size() > 80) out += "...";
  return out + "\"";
}

// n tabs give n+1 fields, empty ones included: "a\t\tb" gives "a", "", "b", and an empty line
// gives one empty field. The views point into line.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    size_t tab = line.find('\t', start);
    if (tab == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
}

// Ids become Lua string keys (escaped where written): printable ASCII, no
// outer spaces.
const char* IdFault(std::string_view id) {
  // Checked on the raw field before the path, so a bad id stops the line first.
  if (id.empty()) return "is empty";
  if (id.size() > 200) return "is longer than 200 characters";
  for (unsigned char c : id) {
    if (c < 0x20 || c >= 0x7f) return "holds a control or non-ASCII character";
  }
  if (id.front() == ' ' || id.back() == ' ') return "starts or ends with a space";
  return nullptr;
}

// The path must stay below the kind's folder: relative, "/" separated, no
// "." or ".." step, no characters that other systems refuse in file names.
const char* PathFault(std::string_view path) {
  if (path.empty()) return "is empty";
  if (path.size() > 255) return "is longer than 255 characters";
  for (unsigned char c : path) {
    if (c < 0x20 || c >= 0x7f) return "holds a control or non-ASCII character";
    if (c == '\\') return "uses \"\\\": write \"/\" between folders";
    if (std::string_view(":*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos) {
      return "holds a character that is not allowed in file names";
    }
  }
  // Each "/"-separated step is then checked: "images//a.png" and a trailing "/" give an empty
  // step, and "images/../a.png" is refused.
  if (path.front() == '/') return "is absolute: give it below assets/";
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view step =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (step.empty()) return "has an empty folder name";
    if (step == "." || step == "..") return "steps out with \".\" or \"..\"";
    if (step.front() == ' ' || step.back() == ' ') return "has a name that starts or ends with a space";
    // The last step has no slash after it; the loop ends there.
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return nullptr;
}

// A side in pixels: "-", "" and "0" leave it to the role.
bool ParseSide(std::string_view field, int* side) {
  *side = 0;
  if (IsDefault(field)) return true;
  // Six digits at most keeps the value below one million, so int cannot overflow; signs are
  // refused. "0" gives 0, which ParseLine treats like "-".
  if (field.size() > 6) return false;
  int value = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  *side = value;
  return true;
}

bool ValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // extra is the number of continuation bytes the lead byte announces. C0, C1, bytes from F5 up
    // and stray continuation bytes give -1.
    int extra = c < 0x80 ? 0 : (c >= 0xc2 && c < 0xe0) ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c >= 0xf0 && c < 0xf5) ? 3 : -1;
    // Fewer than extra bytes remain, e.g. a lone E2 at the end of the label.
    if (extra < 0 || text.size() - i <= static_cast<size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace

// The first row with the role wins, so kObject is "object", kAtlas "atlas", kTween "tween" and
// kParticleConfig "particles". "?" is returned for a role with no row.
const char* MediaManifest::RoleName(MediaRole role) {
  for (const RoleInfo& info : kRoles) {
    if (info.role == role) return info.name;
  }
  return "?";
}

const char* MediaManifest::KindName(MediaKind kind) { return KindOf(kind).name; }

// Strips one trailing "___shp", "___ovl" or "___s", so "cup___shp" and "cup___s" both map to "cup"
// and share its hash-derived size. Ids with none of these suffixes are returned unchanged.
std::string_view MediaManifest::ObjectIdOf(std::string_view id) {
  for (std::string_view suffix : {"___shp", "___ovl", "___s"}) {
    size_t at = id.rfind(suffix);
    if (at != std::string_view::npos && at + suffix.size() == id.size()) return id.substr(0, at);
  }
  return id;
}

// The checks run in order and the first match wins: path rules (icon, loader) come before id
// rules, and structural suffixes before name-based ones. "L01_S01_HON__cup" matches nothing until
// "_HON__" and becomes an object; an id matching nothing is a picture.
MediaRole MediaManifest::ImageRoleFromId(std::string_view id, std::string_view path) {
  if (EndsWith(Lower(path), ".ico")) return MediaRole::kIcon;
  if (StartsWith(path, "images/LDR/SPL__") || StartsWith(path, "images/LDR/USR__")) return MediaRole::kLoader;
  // name is the part after the last "__", or the whole id when there is none.
  size_t sep = id.rfind("__");
  std::string_view name = sep == std::string_view::npos ? id : id.substr(sep + 2);
  // "cup___s": the separator found is the one inside "___s".
  if (sep != std::string_view::npos && sep > 0 && id[sep - 1] == '_') {
    size_t before = id.rfind("__", sep - 1);
    if (before != std::string_view::npos && before + 2 < sep) name = id.substr(before + 2);
  }
  if (name == "Curtain") return MediaRole::kCurtain;
  if (StartsWith(id, "CSR_STA__")) return MediaRole::kCursor;
  if (StartsWith(id, "PFX_PTX__")) return MediaRole::kParticleTexture;
  if (Contains(id, "___shp")) return MediaRole::kSilhouette;
  if (Contains(id, "___ovl")) return MediaRole::kOverlay;
  if (Contains(id, "___msk")) return MediaRole::kMask;
  if (Contains(id, "___s")) return MediaRole::kShadow;
  if (Contains(name, "_F_")) return MediaRole::kFragment;
  if (name == "ReturnHST") return MediaRole::kHotspot;
  if (EndsWith(id, "_mOut") || EndsWith(id, "_mOver") || EndsWith(id, "_mClick")) return MediaRole::kButton;
  // The panel strips' backgrounds are small pictures, every other one fills the screen.
  if (name == "Background") return Contains(id, "CPN") ? MediaRole::kPicture : MediaRole::kBackground;
  if (Contains(Lower(name), "glow")) return MediaRole::kGlow;
  if (Contains(id, "_HST__")) return MediaRole::kHotspot;
  for (std::string_view game : {"_HON__", "_HOS__", "_HOF__", "_HOT__"}) {
    if (Contains(id, game)) return MediaRole::kObject;
  }
  // Collector parts are numbered: "L01_S01_COL1__4".
  if (Contains(id, "_COL") && !name.empty() &&
      std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return MediaRole::kObject;
  }
  return MediaRole::kPicture;
}

void MediaManifest::DefaultSize(MediaRole role, std::string_view id, int* width, int* height) {
  uint64_t hash = HashId(ObjectIdOf(id));
  switch (role) {
    case MediaRole::kBackground:
    case MediaRole::kCurtain:
    case MediaRole::kLoader:
      *width = 1024, *height = 768;
      return;
    case MediaRole::kCloseup:
    case MediaRole::kMinigame:
    case MediaRole::kOptionsPage:
      *width = 640, *height = 480;
      return;
    case MediaRole::kBubble:
      *width = 300, *height = 130;
      return;
    case MediaRole::kCheckbox:
    case MediaRole::kMark:
      *width = 40, *height = 40;
      return;
    case MediaRole::kKnob:
      *width = 30, *height = 44;
      return;
    case MediaRole::kObject:
    case MediaRole::kShadow:
    case MediaRole::kOverlay:
    case MediaRole::kSilhouette:
    case MediaRole::kMask:
    case MediaRole::kFragment:
      *width = 40 + static_cast<int>(hash % 81), *height = 40 + static_cast<int>((hash >> 16) % 81);
      return;
    case MediaRole::kHotspot:
      *width = 160, *height = 120;
      return;
    case MediaRole::kGlow:
      *width = 128, *height = 128;
      return;
    case MediaRole::kParticleTexture:
    case MediaRole::kCursor:
      *width = 64, *height = 64;
      return;
    case MediaRole::kButton:
      *width = 160, *height = 48;
      return;
    case MediaRole::kAtlas:
      *width = 512, *height = 256;
      return;
    case MediaRole::kIcon:
      *width = 32, *height = 32;
      return;
    // Every role not listed, pictures and panels among them, gets 200x150.
    default:
      *width = 200, *height = 150;
      return;
  }
}

// Once kMaxErrors faults are stored, further faults are only counted. Parse then appends one
// summary entry, so errors_ can hold one more than the cap.
void MediaManifest::AddError(int line, std::string message) {
  if (errors_.size() >= kMaxErrors) {
    ++droppedErrors_;
    return;
  }
  errors_.push_back({line, std::move(message)});
}

// Resets all state, so a manifest can be parsed again. Returns true only when neither the lines
// nor the duplicate check added a fault.
bool MediaManifest::Parse(std::string_view text) {
  entries_.clear();
  errors_.clear();
  droppedErrors_ = 0;
  if (text.size() > kMaxBytes) {
    AddError(0, "is larger than 16 MiB");
    return false;
  }
  // Drops a UTF-8 byte-order mark, so the first field of the first line still matches a kind name.
  if (StartsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    // Every physical line is counted, comments and blank ones included, so messages point at the
    // file's real line. A last line without "\n" is still read, and a final "\n" adds no empty
    // line.
    ++number;
    // Accepts CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxLineBytes) {
      AddError(number, "is longer than 4096 bytes");
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    // Lines of spaces alone are skipped. A line of tabs is not skipped; it fails the field count.
    if (line.find_first_not_of(" ") == std::string_view::npos) continue;
    ParseLine(line, number);
  }
  // Runs after every line, so it sees all entries that passed ParseLine; its faults also go
  // through the cap.
  CheckDuplicates();
  if (droppedErrors_ > 0) {
    errors_.push_back({0, "and " + std::to_string(droppedErrors_) + " more faults"});
  }
  return errors_.empty();
}

// The first fault ends the line without an entry, so each bad line reports one fault from here.
void MediaManifest::ParseLine(std::string_view line, int number) {
  std::vector<std::string_view> fields = SplitTabs(line);
  // Exactly seven fields are required: a missing or extra tab is a fault, and a label cannot hold
  // a tab.
  if (fields.size() != 7) {
    AddError(number, "expected 7 tab-separated fields (kind, id, path, width, height, role, label), found " +
                         std::to_string(fields.size()));
    return;
  }
  const KindInfo* kind = FindKind(fields[0]);
  if (!kind) {
    AddError(number, "unknown kind " + Quote(fields[0]) + " (image, sound, music, font, particles, pscript or anim)");
    return;
  }
  MediaEntry entry;
  entry.kind = kind->kind;
  entry.line = number;
  entry.id = std::string(fields[1]);
  entry.path = std::string(fields[2]);
  if (const char* fault = IdFault(fields[1])) {
    AddError(number, "resource id " + Quote(fields[1]) + " " + fault);
    return;
  }
  if (const char* fault = PathFault(fields[2])) {
    AddError(number, "path " + Quote(fields[2]) + " " + fault);
    return;
  }
  // Case-sensitive: an image path must start with "images/", and "Images/a.png" is refused.
  if (!StartsWith(entry.path, kind->folder)) {
    AddError(number, "path " + Quote(fields[2]) + " of kind " + kind->name + " must lie below " + kind->folder);
    return;
  }
  // Extensions are compared lower-cased, so "a.PNG" is accepted.
  std::string lowerPath = Lower(entry.path);
  bool extensionOk = false;
  for (const char* extension : kind->extensions) {
    if (extension && EndsWith(lowerPath, extension)) extensionOk = true;
  }
  // ".ico" is accepted only for images, and the icon check further down then requires the icon
  // role.
  if (kind->kind == MediaKind::kImage && EndsWith(lowerPath, ".ico")) extensionOk = true;
  if (!extensionOk) {
    AddError(number, "path " + Quote(fields[2]) + " has no file type that kind " + kind->name + " may have");
    return;
  }
  if (!ParseSide(fields[3], &entry.width) || !ParseSide(fields[4], &entry.height)) {
    AddError(number, "width and height must be whole numbers of pixels or \"-\", not " + Quote(fields[3]) + " and " +
                         Quote(fields[4]));
    return;
  }
  std::string_view role = fields[5];
  // With no role given, images take theirs from id and path, and sounds become effects. Music is
  // ambient when its id contains "ambient" (case-sensitive), otherwise a track.
  if (IsDefault(role)) {
    switch (entry.kind) {
      case MediaKind::kImage:
        entry.role = ImageRoleFromId(entry.id, entry.path);
        break;
      case MediaKind::kSound:
        entry.role = MediaRole::kEffect;
        break;
      case MediaKind::kMusic:
        entry.role = Contains(entry.id, "ambient") ? MediaRole::kAmbient : MediaRole::kTrack;
        break;
      case MediaKind::kFont:
        entry.role = MediaRole::kFont;
        break;
      case MediaKind::kParticles:
        entry.role = MediaRole::kParticleConfig;
        break;
      case MediaKind::kAnimation:
        entry.role = MediaRole::kTween;
        break;
    }
    entry.roleName = RoleName(entry.role);
  } else {
    const RoleInfo* found = nullptr;
    // Audio looks up the kSound rows, so "voice" or "loop" is valid on both sound and music lines.
    // The kind filter chooses between same-named rows, such as "anim" (atlas for images, tween for
    // animations).
    MediaKind roleKind = IsAudio(entry.kind) ? MediaKind::kSound : entry.kind;
    for (const RoleInfo& info : kRoles) {
      if (role == info.name && info.kind == roleKind) found = &info;
    }
    if (found) {
      entry.role = found->role;
    } else if (entry.kind == MediaKind::kImage && IsRoleName(role)) {
      // Image roles are hints of what a picture is for ("card", "page",
      // "label" ...): one this tool does not draw specially looks as its id
      // says.
      entry.role = ImageRoleFromId(entry.id, entry.path);
    } else {
      AddError(number, "role " + Quote(role) + " is not a role of kind " + kind->name);
      return;
    }
    // The id's own conventions ("___s", "___shp", "_F_", "_mOver" ...) say how
    // the game uses a picture; they win over the line's role (a silhouette
    // marked as a shadow is still drawn opaque).
    if (entry.kind == MediaKind::kImage) {
      MediaRole fromId = ImageRoleFromId(entry.id, entry.path);
      if (IsStructuralImageRole(fromId)) entry.role = fromId;
    }
    // roleName keeps the line's own word, even when role came from the id, e.g. "card", or
    // "shadow" on a "___shp" id.
    entry.roleName = std::string(role);
  }
  if (entry.kind == MediaKind::kImage) {
    bool ico = EndsWith(lowerPath, ".ico");
    // Holds both ways. A "-" role on a ".ico" path gets kIcon from ImageRoleFromId and passes; an
    // "icon" role on a ".png" fails.
    if (ico != (entry.role == MediaRole::kIcon)) {
      AddError(number, "an icon is an \".ico\" file and an \".ico\" file is an icon");
      return;
    }
    int width = 0, height = 0;
    // Defaults come from the final role and fill only the missing sides: "- 300" on an object
    // gives a hashed width and a height of 300.
    DefaultSize(entry.role, entry.id, &width, &height);
    if (entry.width == 0) entry.width = width;
    if (entry.height == 0) entry.height = height;
    // Checked after defaults are filled, on the final size.
    if (entry.width > kMaxSide || entry.height > kMaxSide) {
      AddError(number, "image size " + std::to_string(entry.width) + "x" + std::to_string(entry.height) +
                           " is larger than 4096 pixels");
      return;
    }
    // The icon's default size is 32x32, so "-" passes here.
    if (ico && (entry.width != 32 || entry.height != 32)) {
      AddError(number, "the icon holds 32x32 and 16x16 pictures: give its size as 32 32 or \"-\"");
      return;
    }
  } else {
    // Non-image kinds discard any size the line gives.
    entry.width = entry.height = 0;
  }
  std::string_view label = fields[6];
  // The limit is in bytes, so fewer multibyte characters fit.
  if (label.size() > 200) {
    AddError(number, "label is longer than 200 bytes");
    return;
  }
  for (unsigned char c : label) {
    // Bytes from 0x80 up pass here and are left to ValidUtf8.
    if (c < 0x20 || c == 0x7f) {
      AddError(number, "label holds a control character");
      return;
    }
  }
  if (!ValidUtf8(label)) {
    AddError(number, "label is not UTF-8");
    return;
  }
  // The default label is the text after the id's last "__": "L01_S01_HON__cup" gives "cup". An id
  // ending in "__" would give an empty label, so the whole id is used.
  if (IsDefault(label)) {
    size_t sep = entry.id.rfind("__");
    entry.label = sep == std::string::npos ? entry.id : entry.id.substr(sep + 2);
    if (entry.label.empty()) entry.label = entry.id;
  } else {
    entry.label = std::string(label);
  }
  entries_.push_back(std::move(entry));
}

// One file per id and kind; module 1 is keyed by id alone, so a sound and a
// music track may not share one. Several ids may name one file when they ask
// for the same thing.
void MediaManifest::CheckDuplicates() {
  // Keyed by (kind, id), with both audio kinds as -1; the value is the first line that used the
  // id.
  std::map<std::pair<int, std::string>, int> ids;
  std::map<std::string, const MediaEntry*> paths;
  std::vector<MediaEntry> kept;
  for (MediaEntry& entry : entries_) {
    // A sound "Door" and a music "Door" clash, while an image "Door" and a sound "Door" do not.
    int idKind = IsAudio(entry.kind) ? -1 : static_cast<int>(entry.kind);
    auto [idAt, idNew] = ids.emplace(std::make_pair(idKind, entry.id), entry.line);
    if (!idNew) {
      AddError(entry.line,
               "resource id " + Quote(entry.id) + " is already given on line " + std::to_string(idAt->second));
      continue;
    }
    // Paths match exactly (case-sensitive). The stored pointers stay valid because entries_ is not
    // changed inside this loop.
    auto [pathAt, pathNew] = paths.emplace(entry.path, &entry);
    if (!pathNew) {
      const MediaEntry& first = *pathAt->second;
      // A repeated path with equal kind, role and size is allowed, and both entries are kept, even
      // with different labels. An entry refused for its id never enters paths.
      if (first.kind != entry.kind || first.role != entry.role || first.width != entry.width ||
          first.height != entry.height) {
        AddError(entry.line, "path " + Quote(entry.path) + " is written on line " + std::to_string(first.line) +
                                 " as another kind, role or size");
        continue;
      }
    }
    kept.push_back(entry);
  }
  // Drops the refused entries and keeps the rest in line order.
  entries_ = std::move(kept);
}

}  // namespace mediagen
