// A file name in the temporary folder that no other test process uses: the
// suite runs its cases in parallel, and other work trees run it at the same
// time.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

inline std::string kamo_unique_temp_path(const std::string& stem, const std::string& extension) {
  return testing::TempDir() + stem + "-" + std::to_string(::getpid()) + extension;
}
