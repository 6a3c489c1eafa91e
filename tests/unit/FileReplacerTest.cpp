#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/PlatformProcess.h"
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

class FileReplacerTest : public TempWorkingFolderTest {};

}  // namespace

TEST(PlatformProcess, HasEnded) {
  RunningChild running;
  ASSERT_GT(running.pid(), 0);
  struct Case {
    const char* what;
    long pid;
    bool ended;
  } cases[] = {
      {"a process that ended", endedProcess(), true},
      {"this process", getpid(), false},
      {"a running child", running.pid(), false},
      {"the first process (another user's, or this one's)", 1, false},
      {"0, this process group", 0, false},
      {"-1, every process", -1, false},
      {"an id beyond the range of ids", 1L << 40, false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform_process_has_ended(c.pid), c.ended) << c.what;
}

// A writer killed inside its write leaves "<target>.<pid>-<n>.tmp" behind:
// the next write of the same target that succeeds removes the temporary
// files of writers that have ended, and nothing else.
TEST_F(FileReplacerTest, CommitRemovesTemporariesOfEndedWriters) {
  RunningChild running;
  ASSERT_GT(running.pid(), 0);
  std::string ended = std::to_string(endedProcess());
  std::string self = std::to_string(getpid());
  std::string child = std::to_string(running.pid());
  struct Case {
    const char* what;
    std::string name;
    bool kept;
  };
  std::vector<Case> cases = {
      {"an ended writer's temporary", "save.lua." + ended + "-1.tmp", false},
      {"its temporary of another write", "save.lua." + ended + "-27.tmp", false},
      {"this process's own temporary", "save.lua." + self + "-900.tmp", true},
      {"a running writer's temporary", "save.lua." + child + "-1.tmp", true},
      {"another target's temporary", "other.lua." + ended + "-1.tmp", true},
      {"the temporary of a longer target name", "save.lua.bak." + ended + "-1.tmp", true},
      {"the temporary of a target ending in the name", "xsave.lua." + ended + "-1.tmp", true},
      {"the backup", "save.lua.bak", true},
      {"a name without a writer", "save.lua.tmp", true},
      {"a name without a count", "save.lua." + ended + ".tmp", true},
      {"a name with more after it", "save.lua." + ended + "-1.tmp.old", true},
      {"a writer id of 0", "save.lua.0-1.tmp", true},
      {"a negative writer id", "save.lua.-" + ended + "-1.tmp", true},
  };
  for (const Case& c : cases) touch(root_ + "/" + c.name);
  std::string folderName = "save.lua." + ended + "-2.tmp";
  ASSERT_EQ(mkdir((root_ + "/" + folderName).c_str(), 0700), 0);

  RKFileReplacer replacer;
  std::string failure;
  ASSERT_TRUE(replacer.Begin("save.lua", failure)) << failure;
  replacer.Stream().WriteBytes("saved", 5);
  ASSERT_TRUE(replacer.Commit(failure)) << failure;

  EXPECT_EQ(contents(root_ + "/save.lua"), "saved");
  for (const Case& c : cases) EXPECT_EQ(exists(root_ + "/" + c.name), c.kept) << c.what << ": " << c.name;
  EXPECT_TRUE(exists(root_ + "/" + folderName)) << "a folder of a temporary's name";
}
