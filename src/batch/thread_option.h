// The --threads option every tmguess-batch mode takes, and the thread count
// it falls back on (TMGUESS_THREADS, else every online core).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tmguess {

// Takes `--threads N` or `--threads=N` out of a mode's options, wherever it
// stands among them, and sets `threads` from it, or from the environment when
// it is not there. False, with one line on err, for a bad count.
bool takeThreadsOption(std::vector<std::string>& options, const char* mode, int& threads, std::ostream& err);

}  // namespace tmguess
