// The manifest reader: every faulty line is refused with a message naming
// it, defaults follow the role, and ids that name one file share it.
#include <gtest/gtest.h>

#include <string>

#include "tools/mediagen/MediaManifest.h"

namespace mediagen {
namespace {

// Tests of the manifest reader, driven through Parse on text built from rows, then checked through
// errors() and entries(). Line makes one seven-field row joined by tabs and ended by a newline,
// with "-" for each field left out, so one call such as Line("image", "A", "images/a.png") yields
// a row with width, height, role and label unset. Each case parses into a fresh MediaManifest, so
// no errors or entries carry over between cases. The static helpers ImageRoleFromId, RoleName and
// DefaultSize are also called directly, without any parsing.
std::string Line(const std::string& kind, const std::string& id, const std::string& path, const std::string& w = "-",
                 const std::string& h = "-", const std::string& role = "-", const std::string& label = "-") {
  return kind + "\t" + id + "\t" + path + "\t" + w + "\t" + h + "\t" + role + "\t" + label + "\n";
}

TEST(MediaManifest, RefusesFaultyLinesNamingEach) {
  struct Case {
    const char* name;
    std::string line;
    const char* message;
  };
  // Each message is matched as a substring, so a case still passes when the wording around it
  // grows; the "too few fields" row has only four fields and no trailing tabs.
  const Case cases[] = {
      {"too few fields", "image\tA\timages/a.png\t1\n", "expected 7 tab-separated fields"},
      {"unknown kind", Line("picture", "A", "images/a.png"), "unknown kind \"picture\""},
      {"empty id", Line("image", "", "images/a.png"), "resource id \"\" is empty"},
      {"tab-free but control in id", Line("image", "a\x7f", "images/a.png"), "control or non-ASCII"},
      {"space around id", Line("image", " a", "images/a.png"), "starts or ends with a space"},
      {"backslash path", Line("image", "A", "images\\TUT\\a.png"), "write \"/\" between folders"},
      {"absolute path", Line("image", "A", "/etc/passwd.png"), "is absolute"},
      {"climbing path", Line("image", "A", "images/../../x.png"), "steps out"},
      {"empty folder", Line("image", "A", "images//a.png"), "empty folder name"},
      {"wrong folder", Line("sound", "A", "music/a.ogg"), "must lie below sounds/"},
      {"wrong file type", Line("image", "A", "images/a.gif"), "no file type"},
      {"bad width", Line("image", "A", "images/a.png", "12px", "5"), "whole numbers of pixels"},
      {"negative height", Line("image", "A", "images/a.png", "5", "-5"), "whole numbers of pixels"},
      {"huge image", Line("image", "A", "images/a.png", "5000", "5"), "larger than 4096"},
      {"role of another kind", Line("sound", "A", "sounds/a.ogg", "-", "-", "object"), "not a role of kind sound"},
      {"role that is no name", Line("image", "A", "images/a.png", "-", "-", "Big Sprite"), "not a role of kind image"},
      {"unknown sound role", Line("sound", "A", "sounds/a.ogg", "-", "-", "tune"), "not a role of kind sound"},
      {"icon not ico", Line("image", "A", "images/a.png", "-", "-", "icon"), "an icon is an \".ico\" file"},
      {"icon size", Line("image", "A", "images/a.ico", "64", "64"), "32x32 and 16x16"},
      {"control in label", Line("image", "A", "images/a.png", "-", "-", "-", "a\x01"), "control character"},
      {"broken UTF-8 label", Line("image", "A", "images/a.png", "-", "-", "-", "caf\xc3"), "not UTF-8"},
  };
  // The bad row always comes after a comment line and a good row, so each case also checks that
  // the lines before it are left alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MediaManifest manifest;
    std::string text = "# header\n" + Line("image", "Good", "images/good.png") + c.line;
    EXPECT_FALSE(manifest.Parse(text));
    // A faulty line gives exactly one message, even when more than one field might look wrong.
    ASSERT_EQ(manifest.errors().size(), 1u);
    EXPECT_EQ(manifest.errors()[0].line, 3);
    EXPECT_NE(manifest.errors()[0].message.find(c.message), std::string::npos) << manifest.errors()[0].message;
    ASSERT_EQ(manifest.entries().size(), 1u);  // the good line stays
  }
}

TEST(MediaManifest, ReportsEveryFaultyLineUpToALimit) {
  std::string text;
  // With 80 faulty lines and an expected tail of "and 30 more faults", the limit kMaxErrors works
  // out to 50: fifty lines are reported and one summary message is added.
  for (int i = 0; i < 80; ++i) text += "nonsense\n";
  MediaManifest manifest;
  EXPECT_FALSE(manifest.Parse(text));
  ASSERT_EQ(manifest.errors().size(), MediaManifest::kMaxErrors + 1);
  EXPECT_EQ(manifest.errors()[1].line, 2);
  EXPECT_EQ(manifest.errors().back().message, "and 30 more faults");
}

TEST(MediaManifest, DuplicateIdsAndConflictingPathsAreRefused) {
  MediaManifest manifest;
  std::string text = Line("music", "M", "music/m.ogg") + Line("sound", "M", "sounds/m.ogg") +
                     Line("image", "A", "images/a.png", "10", "10") + Line("image", "B", "images/a.png", "20", "10") +
                     Line("music", "N", "music/m.ogg");
  EXPECT_FALSE(manifest.Parse(text));
  ASSERT_EQ(manifest.errors().size(), 2u);
  EXPECT_EQ(manifest.errors()[0].line, 2);
  EXPECT_NE(manifest.errors()[0].message.find("already given on line 1"), std::string::npos);
  EXPECT_EQ(manifest.errors()[1].line, 4);
  EXPECT_NE(manifest.errors()[1].message.find("written on line 3"), std::string::npos);
  // Two music ids naming one file with the same role are fine.
  ASSERT_EQ(manifest.entries().size(), 3u);
  EXPECT_EQ(manifest.entries()[2].id, "N");
}

TEST(MediaManifest, DefaultsFollowTheRole) {
  MediaManifest manifest;
  std::string text = "\xEF\xBB\xBF" + Line("image", "L01_S01_BGD__Background", "images/L01/bg.jpg") +
                     Line("image", "L01_S01_ZOM1__Background", "images/z.png", "-", "-", "closeup") + "\r\n   \n" +
                     Line("music", "L01_S01_BGD__ambientA", "music/a.ogg") +
                     Line("music", "L01_S01_BGD__trackA", "music/t.ogg") + Line("sound", "S", "sounds/s.ogg") +
                     Line("anim", "X", "animations/X.lua") + Line("image", "O", "images/o.png", "-", "-", "part");
  text.insert(text.find("\n"), "\r");  // a CRLF line ending
  ASSERT_TRUE(manifest.Parse(text)) << manifest.errors()[0].message;
  const auto& e = manifest.entries();
  ASSERT_EQ(e.size(), 7u);
  EXPECT_EQ(e[0].role, MediaRole::kBackground);
  // With no size given, a background falls back to 1024x768, and its label is the part of the id
  // after "__".
  EXPECT_EQ(e[0].width, 1024);
  EXPECT_EQ(e[0].height, 768);
  EXPECT_EQ(e[0].label, "Background");
  EXPECT_EQ(e[1].width, 640);
  EXPECT_EQ(e[1].height, 480);
  // Music takes its role from the id's suffix here, "ambientA" giving an ambient and "trackA" a
  // track.
  EXPECT_EQ(e[2].role, MediaRole::kAmbient);
  EXPECT_EQ(e[2].line, 5);
  EXPECT_EQ(e[3].role, MediaRole::kTrack);
  EXPECT_EQ(e[4].role, MediaRole::kEffect);
  EXPECT_EQ(e[5].role, MediaRole::kTween);
  EXPECT_EQ(e[6].role, MediaRole::kObject);
  // An unknown image role such as "part" maps to an object but keeps its written name. Its default
  // width is only bounded to 40..120, not fixed.
  EXPECT_EQ(e[6].roleName, "part");
  EXPECT_GE(e[6].width, 40);
  EXPECT_LE(e[6].width, 120);
}

// The content expander's words: "pscript", "anim" for an animation and its
// atlas, "particle" for a particle configuration, and image roles of its own
// that fall back on the id.
TEST(MediaManifest, ReadsTheContentExpandersRoles) {
  MediaManifest manifest;
  std::string text = Line("pscript", "HOG__found_item_trail", "scripts/particles/t.lua", "0", "0", "particle") +
                     Line("anim", "MNU_FGD__anim_clouds", "animations/c.lua", "0", "0", "anim") +
                     Line("image", "MNU_FGD__anim_clouds", "images/MNU/c.png", "256", "256", "anim") +
                     Line("image", "TUT_TUT__Skip", "images/TUT/s.png", "300", "130", "bubble") +
                     Line("image", "L01_S06_HON__cup___s", "images/L01/s.png", "40", "40", "item") +
                     Line("image", "CPN_INV__wax candle", "images/CPN/w.png", "64", "64", "item") +
                     Line("image", "CPN_BGD__dragon_outline", "images/CPN/o.png", "150", "110", "outline") +
                     Line("image", "LDR_USR__cover", "images/LDR/USR__cover.jpg", "760", "520", "cover") +
                     Line("image", "L07_S05_HOS__stone___shp", "images/L07/shp.png", "70", "60", "shadow");
  ASSERT_TRUE(manifest.Parse(text)) << manifest.errors()[0].message;
  const auto& e = manifest.entries();
  ASSERT_EQ(e.size(), 9u);
  // A "pscript" row becomes the particles kind, and its explicit "0" sizes are accepted as given.
  EXPECT_EQ(e[0].kind, MediaKind::kParticles);
  EXPECT_EQ(e[0].role, MediaRole::kParticleConfig);
  EXPECT_EQ(e[0].width, 0);
  // The role word "anim" means a tween on an anim row and an atlas on an image row.
  EXPECT_EQ(e[1].role, MediaRole::kTween);
  EXPECT_EQ(e[2].role, MediaRole::kAtlas);
  EXPECT_EQ(e[3].role, MediaRole::kBubble);
  EXPECT_EQ(e[3].roleName, "bubble");
  EXPECT_EQ(e[4].role, MediaRole::kShadow) << "the id's convention wins over a generic role";
  EXPECT_EQ(e[5].role, MediaRole::kObject);
  EXPECT_EQ(e[6].role, MediaRole::kOverlay);
  EXPECT_EQ(e[7].role, MediaRole::kLoader);
  EXPECT_EQ(e[8].role, MediaRole::kSilhouette) << "a silhouette marked as a shadow";
}

TEST(MediaManifest, ImageRolesFromIds) {
  const std::pair<const char*, MediaRole> cases[] = {
      {"POP_BGD__Curtain", MediaRole::kCurtain},
      {"CSR_STA__grab", MediaRole::kCursor},
      {"PFX_PTX__spark", MediaRole::kParticleTexture},
      {"L02_S04_HOS__anchor___shp", MediaRole::kSilhouette},
      {"L01_S06_HON__wooden leg___ovl", MediaRole::kOverlay},
      {"L01_S06_HON__vines___msk", MediaRole::kMask},
      {"L01_S06_HON__wooden leg___s", MediaRole::kShadow},
      {"L01_S06_HOF__map_F_3", MediaRole::kFragment},
      {"L01_S06_HOF__map_F_C", MediaRole::kFragment},
      {"L01_S06_HON__ReturnHST", MediaRole::kHotspot},
      {"CPN_BTN__Menu_mOver", MediaRole::kButton},
      {"L03_S01_BGD__Background", MediaRole::kBackground},
      {"CPN_HON__Background", MediaRole::kPicture},
      {"CPN_BGD__dragon_outline_glow", MediaRole::kGlow},
      {"L01_S01_HST__open_COL__1", MediaRole::kHotspot},
      {"L01_S06_HON__lantern", MediaRole::kObject},
      {"L01_S01_COL1__4", MediaRole::kObject},
      {"L01_S01_COL1__result", MediaRole::kPicture},
      {"TUT_POP__ChoiceBgd", MediaRole::kPicture},
  };
  // Roles are compared through RoleName strings, so a failure prints readable role names rather
  // than enum values; every id is given the same neutral path.
  for (const auto& [id, role] : cases) {
    EXPECT_STREQ(MediaManifest::RoleName(MediaManifest::ImageRoleFromId(id, "images/x.png")),
                 MediaManifest::RoleName(role))
        << id;
  }
  // An id with nothing to go on lets the path decide: a file below images/LDR/ reads as a loader,
  // and an ".ico" file reads as an icon.
  EXPECT_EQ(MediaManifest::ImageRoleFromId("X", "images/LDR/SPL__bg.jpg"), MediaRole::kLoader);
  EXPECT_EQ(MediaManifest::ImageRoleFromId("X", "images/ZAZ/Mistvale.ico"), MediaRole::kIcon);
}

TEST(MediaManifest, ShadowsAndSilhouettesDefaultToTheirObjectsSize) {
  // DefaultSize writes its results through the pointers, so these four ints need no initial
  // values.
  int w1, h1, w2, h2;
  MediaManifest::DefaultSize(MediaRole::kObject, "L01_S06_HON__cup", &w1, &h1);
  // The silhouette id differs from the object's only by its "___shp" suffix, and both must come
  // out the same size.
  MediaManifest::DefaultSize(MediaRole::kSilhouette, "L01_S06_HON__cup___shp", &w2, &h2);
  EXPECT_EQ(w1, w2);
  EXPECT_EQ(h1, h2);
  // Only the width is compared for the "___s" shadow; its height is not checked.
  MediaManifest::DefaultSize(MediaRole::kShadow, "L01_S06_HON__cup___s", &w2, &h2);
  EXPECT_EQ(w1, w2);
}

}  // namespace
}  // namespace mediagen
