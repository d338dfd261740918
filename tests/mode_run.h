// A tmguess-batch mode run in the test's process: what it printed and returned.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace tmguess {

struct ModeRun {
  int status;       // the exit status, 0..3
  std::string out;  // everything written to stdout
  std::string err;  // everything written to stderr
};

// Runs a mode that takes its words, stdout and stderr (runPredict).
template <class Mode>
ModeRun runMode(Mode mode, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = mode(args, out, err);
  return {status, out.str(), err.str()};
}

// The same for a mode that may show a progress line (runScore): without it,
// as when stderr is not a terminal.
inline ModeRun runMode(int (*mode)(const std::vector<std::string>&, std::ostream&, std::ostream&, bool),
                       const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = mode(args, out, err, false);
  return {status, out.str(), err.str()};
}

}  // namespace tmguess
