#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/PlatformFiles.h"
#include "tests/unit/TempWorkingFolder.h"
#include "util/RKFileReplacer.h"

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

void touch(const std::string& path) { std::ofstream(path) << "half-written"; }

std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A child process that has ended and been reaped: its id names no process.
pid_t endedProcess() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// A child process that runs until the test ends it.
class RunningChild {
 public:
  RunningChild() : pid_(fork()) {
    if (pid_ == 0) {
      for (;;) pause();
    }
  }
  ~RunningChild() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};

// A process that holds the lock on a file while the test runs: a child that
// opens the file, takes its lock and waits until the test ends it (a writer
// in another process, or in another pid namespace sharing the folder).
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      char held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 1 : 0;
      if (write(ready[1], &held, 1) != 1) _exit(1);
      for (;;) pause();
    }
    close(ready[1]);
    char held = 0;
    held_ = pid_ > 0 && read(ready[0], &held, 1) == 1 && held == 1;
    close(ready[0]);
  }
  ~LockHolder() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

// Whether someone holds the lock of the file at the path: this process
// cannot take it through an open of its own.
bool lockIsHeld(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

// The temporary files of the target in the folder, by name.
std::vector<std::string> temporariesOf(const std::string& folder, const std::string& target) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.compare(0, target.size() + 1, target + ".") == 0 && name.size() > 4 &&
        name.compare(name.size() - 4, 4, ".tmp") == 0) {
      names.push_back(name);
    }
  }
  closedir(dir);
  return names;
}

// Acts once, at the first moment of the given kind, where the file layer
// lets another process come between a lock and the file it guards.
class AtLockMoment {
 public:
  AtLockMoment(PlatformFileLockMoment moment, std::function<void(const char*)> act) {
    moment_ = moment;
    act_ = std::move(act);
    acted_ = false;
    platform_file_lock_test_hook = &atMoment;
  }
  ~AtLockMoment() {
    platform_file_lock_test_hook = nullptr;
    act_ = nullptr;
  }
  AtLockMoment(const AtLockMoment&) = delete;
  AtLockMoment& operator=(const AtLockMoment&) = delete;
  bool acted() const { return acted_; }

 private:
  static void atMoment(PlatformFileLockMoment moment, const char* path) {
    if (moment != moment_ || acted_) return;
    acted_ = true;
    act_(path);
  }
  static inline PlatformFileLockMoment moment_;
  static inline std::function<void(const char*)> act_;
  static inline bool acted_ = false;
};

class FileReplacerTest : public TempWorkingFolderTest {};

}  // namespace

// A writer killed inside its write leaves "<target>.<pid>-<n>.tmp" behind,
// and a writer holds the lock of its temporary file from its creation until
// it is renamed or removed: the next write of the same target that succeeds
// removes the temporary files of that exact name no one holds locked, when
// they are regular files of this user's. The id in the name says nothing
// (a writer in another pid namespace, a reused id), and nothing else goes.
TEST_F(FileReplacerTest, CommitRemovesLeftoverTemporariesNoOneHolds) {
  RunningChild running;
  ASSERT_GT(running.pid(), 0);
  std::string ended = std::to_string(endedProcess());
  std::string self = std::to_string(getpid());
  std::string child = std::to_string(running.pid());
  std::vector<std::unique_ptr<LockHolder>> holders;
  std::vector<int> descriptors;
  const std::string victim = root_ + "/victim.txt";
  std::ofstream(victim) << "victim";
  auto file = [](const std::string& path) { touch(path); };
  auto heldElsewhere = [&](const std::string& path) {
    touch(path);
    holders.push_back(std::make_unique<LockHolder>(path));
    ASSERT_TRUE(holders.back()->held()) << path;
  };
  auto heldHere = [&](const std::string& path) {
    touch(path);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << path;
    descriptors.push_back(fd);
  };
  auto anotherOwners = [](const std::string& path) {
    touch(path);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(fchown(fd, 4242, 4242), 0) << path;
    close(fd);
  };
  auto linkToVictim = [&](const std::string& path) { ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0) << path; };
  auto fifo = [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path; };
  struct Case {
    const char* what;
    std::vector<std::string> names;
    bool kept;
    std::function<void(const std::string&)> make;
  };
  std::vector<Case> cases = {
      {"a leftover no one holds", {"save.lua." + ended + "-1.tmp"}, false, file},
      {"a leftover of another write", {"save.lua." + ended + "-27.tmp"}, false, file},
      {"a leftover named after this process", {"save.lua." + self + "-900.tmp"}, false, file},
      {"a leftover named after a running process", {"save.lua." + child + "-1.tmp"}, false, file},
      {"a temporary another process holds (another pid namespace)",
       {"save.lua." + ended + "-5.tmp"},
       true,
       heldElsewhere},
      {"a temporary held through another open file here", {"save.lua." + ended + "-6.tmp"}, true, heldHere},
      {"a name this writer never makes",
       {"save.lua.0" + ended + "-1.tmp", "save.lua." + ended + "-01.tmp", "save.lua.+" + ended + "-1.tmp",
        "save.lua.2147483648-1.tmp", "save.lua.tmp", "save.lua." + ended + ".tmp", "save.lua." + ended + "-1.tmp.old",
        "save.lua.0-1.tmp", "save.lua.-" + ended + "-1.tmp"},
       true,
       file},
      {"a symbolic link named like a temporary", {"save.lua." + ended + "-8.tmp"}, true, linkToVictim},
      {"a FIFO named like a temporary", {"save.lua." + ended + "-9.tmp"}, true, fifo},
      {"another target's temporary", {"other.lua." + ended + "-1.tmp"}, true, file},
      {"the temporary of a longer target name", {"save.lua.bak." + ended + "-1.tmp"}, true, file},
      {"the temporary of a target ending in the name", {"xsave.lua." + ended + "-1.tmp"}, true, file},
      {"the backup", {"save.lua.bak"}, true, file},
  };
  // Only root can give a file to another user.
  if (geteuid() == 0) {
    cases.push_back({"another user's leftover", {"save.lua." + ended + "-7.tmp"}, true, anotherOwners});
  } else {
    std::cout << "not root: the case of another user's leftover is left out\n";
  }
  for (const Case& c : cases) {
    for (const std::string& name : c.names) c.make(root_ + "/" + name);
  }
  std::string folderName = "save.lua." + ended + "-2.tmp";
  ASSERT_EQ(mkdir((root_ + "/" + folderName).c_str(), 0700), 0);

  RKFileReplacer replacer;
  std::string failure;
  ASSERT_TRUE(replacer.Begin("save.lua", failure)) << failure;
  replacer.Stream().WriteBytes("saved", 5);
  ASSERT_TRUE(replacer.Commit(failure)) << failure;

  EXPECT_EQ(contents(root_ + "/save.lua"), "saved");
  for (const Case& c : cases) {
    for (const std::string& name : c.names) EXPECT_EQ(exists(root_ + "/" + name), c.kept) << c.what << ": " << name;
  }
  EXPECT_TRUE(exists(root_ + "/" + folderName)) << "a folder of a temporary's name";
  EXPECT_EQ(contents(victim), "victim") << "the file a link named like a temporary points to";
  for (int fd : descriptors) close(fd);
}

// From its creation until it is renamed over the target, a writer's
// temporary file is locked: another write of the same target that succeeds
// meanwhile leaves it alone, and the writer never removes it itself.
TEST_F(FileReplacerTest, WriterHoldsTheLockOfItsTemporaryUntilCommit) {
  RKFileReplacer first;
  std::string failure;
  ASSERT_TRUE(first.Begin("save.lua", failure)) << failure;
  std::vector<std::string> temporaries = temporariesOf(root_, "save.lua");
  ASSERT_EQ(temporaries.size(), 1u);
  std::string temporary = root_ + "/" + temporaries[0];
  EXPECT_TRUE(lockIsHeld(temporary)) << "the writer's lock on " << temporary;
  first.Stream().WriteBytes("first", 5);

  RKFileReplacer second;
  ASSERT_TRUE(second.Begin("save.lua", failure)) << failure;
  second.Stream().WriteBytes("second", 6);
  ASSERT_TRUE(second.Commit(failure)) << failure;
  EXPECT_EQ(contents(root_ + "/save.lua"), "second");
  EXPECT_TRUE(exists(temporary)) << "a running writer's temporary";
  EXPECT_TRUE(lockIsHeld(temporary)) << "the writer's lock on " << temporary;

  ASSERT_TRUE(first.Commit(failure)) << failure;
  EXPECT_EQ(contents(root_ + "/save.lua"), "first");
  EXPECT_TRUE(temporariesOf(root_, "save.lua").empty());
  EXPECT_FALSE(lockIsHeld(root_ + "/save.lua")) << "the lock ends with the write";

  ASSERT_TRUE(first.Begin("save.lua", failure)) << failure;
  EXPECT_EQ(temporariesOf(root_, "save.lua").size(), 1u);
  first.Abandon();
  EXPECT_TRUE(temporariesOf(root_, "save.lua").empty()) << "an abandoned write's temporary";
  EXPECT_EQ(contents(root_ + "/save.lua"), "first");
}

// A writer in another pid namespace sharing the folder may hold a temporary
// of the very name this process would use next: the writer takes another
// name and leaves that file, and its lock, alone.
TEST_F(FileReplacerTest, BeginPassesOverANameAnotherWriterHolds) {
  RKFileReplacer replacer;
  std::string failure;
  ASSERT_TRUE(replacer.Begin("save.lua", failure)) << failure;
  std::vector<std::string> temporaries = temporariesOf(root_, "save.lua");
  replacer.Abandon();
  ASSERT_EQ(temporaries.size(), 1u);
  // "save.lua.<pid>-<n>.tmp": the next write's name has the count n + 1.
  std::string name = temporaries[0];
  size_t dash = name.rfind('-');
  std::string prefix = name.substr(0, dash + 1);
  unsigned long count = std::stoul(name.substr(dash + 1, name.size() - 4 - dash - 1));
  std::string taken = root_ + "/" + prefix + std::to_string(count + 1) + ".tmp";
  std::ofstream(taken) << "another namespace's save";
  LockHolder holder(taken);
  ASSERT_TRUE(holder.held());

  ASSERT_TRUE(replacer.Begin("save.lua", failure)) << failure;
  replacer.Stream().WriteBytes("saved", 5);
  ASSERT_TRUE(replacer.Commit(failure)) << failure;
  EXPECT_EQ(contents(root_ + "/save.lua"), "saved");
  EXPECT_EQ(contents(taken), "another namespace's save");
  EXPECT_TRUE(lockIsHeld(taken));
}

// The writer's side of the lock: taken on the file just created, kept by a
// descriptor of its own once the file is closed, and refused when the new
// file was taken for a leftover before it was locked (the cleaner holds its
// lock, or has removed it, or another file stands at the name by now).
TEST_F(FileReplacerTest, LockOfACreatedFile) {
  std::string path = root_ + "/save.lua.1-1.tmp";
  int lock = -1;
  FILE* file = platform_create_new(path.c_str());
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(platform_lock_created_file(file, path.c_str(), &lock), PlatformCreatedFileLock::Held);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(std::fclose(file), 0);
  EXPECT_TRUE(lockIsHeld(path)) << "the lock outlives the closed stream";
  EXPECT_FALSE(platform_remove_unlocked_file(path.c_str()));
  EXPECT_TRUE(exists(path));
  platform_release_file_lock(lock);
  EXPECT_FALSE(lockIsHeld(path));
  EXPECT_TRUE(platform_remove_unlocked_file(path.c_str()));
  EXPECT_FALSE(exists(path));

  struct Case {
    const char* what;
    std::function<void()> meanwhile;
  };
  std::unique_ptr<LockHolder> cleaner;
  Case cases[] = {
      {"a cleaner holds its lock", [&] { cleaner = std::make_unique<LockHolder>(path); }},
      {"a cleaner removed it", [&] { unlink(path.c_str()); }},
      {"another file stands at the name",
       [&] {
         unlink(path.c_str());
         touch(path);
       }},
  };
  for (const Case& c : cases) {
    file = platform_create_new(path.c_str());
    ASSERT_NE(file, nullptr) << c.what;
    c.meanwhile();
    EXPECT_EQ(platform_lock_created_file(file, path.c_str(), &lock), PlatformCreatedFileLock::Lost) << c.what;
    EXPECT_EQ(lock, -1) << c.what;
    std::fclose(file);
    cleaner.reset();
    unlink(path.c_str());
  }
}

// Another process may come between a lock and the file it guards: a cleaner
// takes a new temporary for a leftover before its writer has locked it;
// another writer takes a leftover's name anew between a cleaner's lock and
// its unlink; a cleaner finds a temporary the moment its writer's lock
// ends. Each time the write still replaces the target whole and nobody's
// live file goes.
TEST_F(FileReplacerTest, NothingLiveGoesWhenAnotherComesBetweenALockAndItsFile) {
  const std::string leftover = root_ + "/save.lua." + std::to_string(endedProcess()) + "-1.tmp";
  std::unique_ptr<LockHolder> otherWriter;
  auto cleanEveryTemporary = [&] {
    for (const std::string& name : temporariesOf(root_, "save.lua")) {
      platform_remove_unlocked_file((root_ + "/" + name).c_str());
    }
  };
  struct Case {
    const char* what;
    PlatformFileLockMoment moment;
    std::function<void(const char*)> act;
    const char* leftoverAfter;  // what stands at the leftover's name at the end; null: nothing
  };
  Case cases[] = {
      {"a cleaner removes the new temporary before its writer locks it", PlatformFileLockMoment::Created,
       [&](const char* path) { EXPECT_TRUE(platform_remove_unlocked_file(path)) << path; }, nullptr},
      {"another writer takes the leftover's name between the cleaner's lock and unlink",
       PlatformFileLockMoment::TakenForRemoval,
       [&](const char* path) {
         ASSERT_EQ(path, leftover);
         unlink(path);
         std::ofstream(path) << "another writer's save";
         otherWriter = std::make_unique<LockHolder>(path);
         ASSERT_TRUE(otherWriter->held());
       },
       "another writer's save"},
      {"a cleaner comes as soon as the writer's lock ends", PlatformFileLockMoment::Released,
       [&](const char*) { cleanEveryTemporary(); }, nullptr},
  };
  for (const Case& c : cases) {
    touch(leftover);
    {
      AtLockMoment seam(c.moment, c.act);
      RKFileReplacer replacer;
      std::string failure;
      ASSERT_TRUE(replacer.Begin("save.lua", failure)) << c.what << ": " << failure;
      replacer.Stream().WriteBytes("saved", 5);
      EXPECT_TRUE(replacer.Commit(failure)) << c.what << ": " << failure;
      EXPECT_TRUE(seam.acted()) << c.what;
    }
    EXPECT_EQ(contents(root_ + "/save.lua"), "saved") << c.what;
    if (c.leftoverAfter) {
      EXPECT_EQ(contents(leftover), c.leftoverAfter) << c.what;
      EXPECT_TRUE(lockIsHeld(leftover)) << c.what;
    } else {
      EXPECT_FALSE(exists(leftover)) << c.what;
    }
    std::vector<std::string> temporaries = temporariesOf(root_, "save.lua");
    EXPECT_EQ(temporaries.size(), c.leftoverAfter ? 1u : 0u) << c.what;
    otherWriter.reset();
    unlink(leftover.c_str());
    unlink((root_ + "/save.lua").c_str());
  }
}
