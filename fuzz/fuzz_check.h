#pragma once
// What every harness shares: a broken promise of the code under test is reported and ends the
// run with abort(), so that libFuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>

inline void Require(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "promise broken: %s\n", promise);
  std::abort();
}
