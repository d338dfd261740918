// Selects the path that TMGUESS_SIMD names (search_environment.h) before
// main, in the test and benchmark programs that have a library's main, so
// that each of them can be run on each path (scripts/test.sh). A value that names no
// path, or one this processor lacks, ends the program as it ends tmguess.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "search/search_environment.h"

namespace {

const bool selected = [] {
  std::string error;
  if (!tmguess::selectSimdPathFromEnvironment(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(2);
  }
  return true;
}();

}  // namespace
