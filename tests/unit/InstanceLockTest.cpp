// The single-instance lock's folder: made for the user alone, refused when
// another user could reach it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/PlatformInstanceLock.h"

namespace fs = std::filesystem;

// The lock folder without $XDG_RUNTIME_DIR: a folder of the user's own in a
// temporary folder that stands for the shared one ($TMPDIR).
class InstanceLockFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kamo-lock-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    tmp_ = pattern;
    own_ = tmp_ + "/kamo-" + std::to_string(getuid());
    savedRuntimeDir_ = variable("XDG_RUNTIME_DIR");
    savedTmpDir_ = variable("TMPDIR");
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", tmp_.c_str(), 1);
  }
  // The variables go back as they were: later tests in the same process take
  // their temporary folder from TMPDIR, which this one removes.
  void TearDown() override {
    restore("XDG_RUNTIME_DIR", savedRuntimeDir_);
    restore("TMPDIR", savedTmpDir_);
    fs::remove_all(tmp_);
  }

  std::string tmp_;
  std::string own_;

 private:
  static std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  std::optional<std::string> savedRuntimeDir_;
  std::optional<std::string> savedTmpDir_;
};

TEST_F(InstanceLockFolderTest, MakesAFolderOnlyTheUserCanEnter) {
  std::string why;
  EXPECT_EQ(platform_instance_lock_folder(&why), own_);
  struct stat info;
  ASSERT_EQ(lstat(own_.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(platform_instance_lock_folder(&why), own_) << "found again as it was left";
}

TEST_F(InstanceLockFolderTest, RefusesAFolderSomeoneElseCouldHaveMade) {
  struct Case {
    const char* name;
    void (*make)(const std::string& own, const std::string& tmp);
    const char* why;
  };
  const Case cases[] = {
      {"open to others", [](const std::string& own, const std::string&) { mkdir(own.c_str(), 0755); },
       "is open to other users"},
      {"a link to a private folder",
       [](const std::string& own, const std::string& tmp) {
         mkdir((tmp + "/elsewhere").c_str(), 0700);
         fs::create_directory_symlink(tmp + "/elsewhere", own);
       },
       "is not a directory"},
      {"a file", [](const std::string& own, const std::string&) { fclose(fopen(own.c_str(), "w")); },
       "is not a directory"},
      {"another user's",
       [](const std::string& own, const std::string&) {
         mkdir(own.c_str(), 0700);
         if (chown(own.c_str(), 65534, 65534) != 0) fs::remove(own);  // only root can give it away
       },
       "belongs to another user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(own_);
    c.make(own_, tmp_);
    if (!fs::exists(fs::symlink_status(own_))) continue;  // could not be set up here
    std::string why;
    EXPECT_EQ(platform_instance_lock_folder(&why), "");
    EXPECT_EQ(why, own_ + " " + c.why);
    EXPECT_EQ(platform_acquire_instance_lock("refused"), InstanceLock::UNAVAILABLE);
    EXPECT_FALSE(fs::exists(tmp_ + "/elsewhere/refused.lock")) << "nothing is made through the link";
  }
}

TEST_F(InstanceLockFolderTest, TheRuntimeFolderIsTakenAsItIs) {
  setenv("XDG_RUNTIME_DIR", tmp_.c_str(), 1);
  std::string why;
  EXPECT_EQ(platform_instance_lock_folder(&why), tmp_);
  EXPECT_FALSE(fs::exists(own_));
}

TEST_F(InstanceLockFolderTest, ASecondLockOnTheSameGameIsHeld) {
  EXPECT_EQ(platform_acquire_instance_lock("game"), InstanceLock::ACQUIRED);
  EXPECT_TRUE(fs::exists(own_ + "/game.lock"));
  EXPECT_EQ(platform_acquire_instance_lock("game"), InstanceLock::HELD);
  EXPECT_EQ(platform_acquire_instance_lock("other game"), InstanceLock::ACQUIRED);
}

// The save folder's lock: the folder made with its parents, the lock taken
// once, and a folder that cannot be made named in the reason; a link at the
// lock's name is not followed, and the reason says it is one, whether it
// leads to a file or nowhere.
TEST_F(InstanceLockFolderTest, AFolderLockIsTakenOnceInItsFolder) {
  std::string saves = tmp_ + "/appdata/Mistvale";
  std::string why;
  EXPECT_EQ(platform_acquire_folder_lock(saves, "save.lock", &why), InstanceLock::ACQUIRED) << why;
  EXPECT_TRUE(fs::is_regular_file(saves + "/save.lock"));
  EXPECT_EQ(platform_acquire_folder_lock(saves, "save.lock", &why), InstanceLock::HELD);
  fclose(fopen((tmp_ + "/a file").c_str(), "w"));
  std::string blocked = tmp_ + "/a file/Mistvale";
  EXPECT_EQ(platform_acquire_folder_lock(blocked, "save.lock", &why), InstanceLock::UNAVAILABLE);
  EXPECT_EQ(why.rfind(blocked + ": ", 0), 0u) << why;
  for (const char* target : {"a file", "nothing here"}) {
    SCOPED_TRACE(target);
    std::string linked = tmp_ + "/linked " + target;
    fs::create_directories(linked);
    fs::create_symlink(tmp_ + "/" + target, linked + "/save.lock");
    EXPECT_EQ(platform_acquire_folder_lock(linked, "save.lock", &why), InstanceLock::UNAVAILABLE);
    EXPECT_EQ(why, linked + "/save.lock is a symbolic link");
  }
  EXPECT_FALSE(fs::exists(tmp_ + "/nothing here")) << "nothing is made through the link";
}
