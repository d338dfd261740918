// tmguess-batch predict [--format F] [--threads N] LEVEL ROW [COUNT]: the
// engine alone, headless.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "driver/exit_codes.h"

namespace tmguess {

// Runs predict with the words after the mode; writes the result to out and
// errors to err; returns the exit status.
int runPredict(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tmguess
