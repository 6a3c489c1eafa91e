#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "util/RKVfs.h"
#include "util/RKVfsFileSystem.h"

// A fresh real folder that is the file layer's working directory for one
// test; mounts made by the test are dropped and the folder removed afterwards.
class TempWorkingFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kamo-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    previous_ = RKVfsFileSystem::Get().GetWorkingDirectory();
    ASSERT_EQ(rk_chdir(root_.c_str()), 0);
  }
  void TearDown() override {
    RKVfsFileSystem::Get().Cleanup();
    rk_chdir(previous_.c_str());
    std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  std::string root_;
  std::string previous_;
};
