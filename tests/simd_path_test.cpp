// The choice of path for the batched runs: TMGUESS_SIMD's values, on this
// processor and on processors with less, and the process's selection.
#include <gtest/gtest.h>

#include <string>

#include "simd/ring_batch.h"
#include "simd/simd_path.h"

namespace tmguess {
namespace {

bool allPaths(SimdPath) { return true; }
bool upToAvx2(SimdPath path) { return path != SimdPath::avx512; }
bool noneOnly(SimdPath path) { return path == SimdPath::none; }

TEST(SimdPath, ValuesOfTheEnvironmentVariable) {
  struct Case {
    const char* text;
    bool (*supported)(SimdPath);
    bool ok;
    SimdPath path;      // when ok
    const char* error;  // when not
  };
  static const Case cases[] = {
      {"avx512", allPaths, true, SimdPath::avx512, ""},
      {"avx2", allPaths, true, SimdPath::avx2, ""},
      {"none", allPaths, true, SimdPath::none, ""},
      {"avx2", upToAvx2, true, SimdPath::avx2, ""},
      {"none", noneOnly, true, SimdPath::none, ""},
      {"avx512", upToAvx2, false, SimdPath::none, "TMGUESS_SIMD=avx512: this processor has no AVX-512"},
      {"avx512", noneOnly, false, SimdPath::none, "TMGUESS_SIMD=avx512: this processor has no AVX-512"},
      {"avx2", noneOnly, false, SimdPath::none, "TMGUESS_SIMD=avx2: this processor has no AVX2"},
      {"AVX2", allPaths, false, SimdPath::none, "TMGUESS_SIMD=AVX2: not a path (avx512, avx2 or none)"},
      {"avx", allPaths, false, SimdPath::none, "TMGUESS_SIMD=avx: not a path (avx512, avx2 or none)"},
      {"avx2 ", allPaths, false, SimdPath::none, "TMGUESS_SIMD=avx2 : not a path (avx512, avx2 or none)"},
  };
  for (const Case& c : cases) {
    SimdPath path = SimdPath::none;
    std::string error;
    EXPECT_EQ(simdPathFromText(c.text, c.supported, path, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(path, c.path) << c.text;
    }
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// The best path is one the processor runs, and none of the others it runs
// is better; the selection decides whether the search batches.
TEST(SimdPath, BestAndSelected) {
  const SimdPath best = bestSimdPath();
  EXPECT_TRUE(simdPathSupported(best));
  EXPECT_TRUE(simdPathSupported(SimdPath::none));
  if (best != SimdPath::avx512) {
    EXPECT_FALSE(simdPathSupported(SimdPath::avx512));
  }
  if (best == SimdPath::none) {
    EXPECT_FALSE(simdPathSupported(SimdPath::avx2));
  }

  const SimdPath before = selectedSimdPath();
  selectSimdPath(SimdPath::none);
  EXPECT_EQ(selectedSimdPath(), SimdPath::none);
  EXPECT_FALSE(batchAvailable());
  selectSimdPath(best);
  EXPECT_EQ(batchAvailable(), best != SimdPath::none);
  selectSimdPath(before);
}

}  // namespace
}  // namespace tmguess
