// tmguess-batch keys [--screen] [--fixed-clock] [--threads N] < SCRIPT: the
// whole game on an in-memory screen, with key presses read from a script.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "driver/exit_codes.h"

namespace tmguess {

// Runs the game with the script's keys; events go to out, errors to err;
// returns the exit status.
int runKeys(const std::vector<std::string>& args, std::istream& script, std::ostream& out, std::ostream& err);

}  // namespace tmguess
