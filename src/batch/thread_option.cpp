/*
 * Finds the first thread count option, removes it with its value and leaves the other words for
 * the mode to judge. A second --threads therefore stays in the list, and both runKeys and
 * runPredict reject it as unknown. The environment is consulted only when no such option was
 * found.
 */
#include "batch/thread_option.h"

#include <ostream>

#include "batch/predict.h"
#include "search/search_crew.h"

namespace tmguess {

bool takeThreadsOption(std::vector<std::string>& options, const char* mode, int& threads, std::ostream& err) {
  for (size_t k = 0; k < options.size(); ++k) {
    const std::string& option = options[k];
    std::string value;
    size_t taken = 1;
    if (option == "--threads") {
      if (k + 1 == options.size()) {
        err << "tmguess-batch " << mode << ": --threads needs a thread count\n";
        return false;
      }
      value = options[k + 1];
      taken = 2;
    } else if (option.rfind("--threads=", 0) == 0) {
      // 10 is the length of "--threads=".
      value = option.substr(10);
    } else {
      continue;
    }
    long count = 0;
    if (!parseNumber(value, 1, SearchCrew::maxThreads, count)) {
      err << "tmguess-batch " << mode << ": --threads must be a whole number from 1 to " << SearchCrew::maxThreads
          << ", not '" << value << "'\n";
      return false;
    }
    threads = static_cast<int>(count);
    // The erase invalidates the reference option, so the function returns at once instead of
    // scanning on.
    options.erase(options.begin() + static_cast<long>(k), options.begin() + static_cast<long>(k + taken));
    return true;
  }
  std::string error;
  if (!threadsFromEnvironment(threads, error)) {
    err << "tmguess-batch " << mode << ": " << error << '\n';
    return false;
  }
  return true;
}

}  // namespace tmguess
