#pragma once

#include <cstdio>
#include <cstdlib>

// A fuzz target's own expectation: when it breaks, the target aborts and the
// fuzzer keeps the input that broke it.
[[noreturn]] inline void fuzz_fail(const char* expectation, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: expected %s\n", file, line, expectation);
  std::abort();
}
#define REQUIRE(condition) ((condition) ? (void)0 : fuzz_fail(#condition, __FILE__, __LINE__))
