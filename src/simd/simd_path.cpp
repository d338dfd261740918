// The process's choice of batched runs (simd_path.h).
#include "simd/simd_path.h"

#include <atomic>

namespace tmguess {

namespace {

// The selected path as its enum value, or -1 until the first use, which
// takes the best one. Selected before any thread starts, so relaxed
// accesses do.
std::atomic<int> selected{-1};

}  // namespace

bool simdPathSupported(SimdPath path) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  // Run before any use of __builtin_cpu_supports, which may come from a
  // static initializer before the library's own has filled in the model.
  __builtin_cpu_init();
  switch (path) {
    case SimdPath::none:
      return true;
    case SimdPath::avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    case SimdPath::avx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  }
  return false;
#else
  return path == SimdPath::none;
#endif
}

SimdPath bestSimdPath() {
  for (SimdPath path : {SimdPath::avx512, SimdPath::avx2})
    if (simdPathSupported(path)) return path;
  return SimdPath::none;
}

SimdPath selectedSimdPath() {
  int path = selected.load(std::memory_order_relaxed);
  if (path < 0) {
    path = static_cast<int>(bestSimdPath());
    selected.store(path, std::memory_order_relaxed);
  }
  return static_cast<SimdPath>(path);
}

void selectSimdPath(SimdPath path) { selected.store(static_cast<int>(path), std::memory_order_relaxed); }

const char* simdPathName(SimdPath path) {
  switch (path) {
    case SimdPath::none:
      return "none";
    case SimdPath::avx2:
      return "avx2";
    case SimdPath::avx512:
      return "avx512";
  }
  return "?";
}

bool simdPathFromText(std::string_view text, bool (*supported)(SimdPath), SimdPath& path, std::string& error) {
  const std::string prefix = "TMGUESS_SIMD=" + std::string(text) + ": ";
  for (SimdPath named : {SimdPath::none, SimdPath::avx2, SimdPath::avx512}) {
    if (text != simdPathName(named)) continue;
    if (!supported(named)) {
      error = prefix + "this processor has no " + (named == SimdPath::avx512 ? "AVX-512" : "AVX2");
      return false;
    }
    path = named;
    return true;
  }
  error = prefix + "not a path (avx512, avx2 or none)";
  return false;
}

}  // namespace tmguess
