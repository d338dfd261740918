/*
 * Reads two environment variables: the thread count is handed back to the caller, while the SIMD
 * path takes effect at once through selectSimdPath. A bad value returns false with `threads` and
 * the selected path untouched.
 */
#include "search/search_environment.h"

#include <cstdlib>

#include "text/quoted_value.h"
#include "search/search_crew.h"
#include "simd/simd_path.h"

namespace tmguess {

bool threadsFromEnvironment(int& threads, std::string& error) {
  const char* text = std::getenv("TMGUESS_THREADS");
  if (text == nullptr || *text == '\0') {
    threads = onlineCores();
    return true;
  }
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // strtol skips leading blanks and takes a sign, so the first-character test is what refuses " 4"
  // and "+4"; "4x" leaves `end` at the x, and an overflowing number comes back as LONG_MAX, above
  // maxThreads.
  if (*end != '\0' || value < 1 || value > SearchCrew::maxThreads || text[0] < '0' || text[0] > '9') {
    error = "TMGUESS_THREADS=" + quotedValue(text) + ": not a thread count (1.." +
            std::to_string(SearchCrew::maxThreads) + ")";
    return false;
  }
  threads = static_cast<int>(value);
  return true;
}

bool selectSimdPathFromEnvironment(std::string& error) {
  const char* text = std::getenv("TMGUESS_SIMD");
  if (text == nullptr || *text == '\0') return true;
  SimdPath path = SimdPath::none;
  if (!simdPathFromText(text, simdPathSupported, path, error)) return false;
  selectSimdPath(path);
  return true;
}

}  // namespace tmguess
