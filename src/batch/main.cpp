// tmguess-batch: the headless driver of the engine and the game.
#include <iostream>
#include <string>
#include <vector>

#include "batch/keys.h"
#include "batch/predict.h"
#include "engine/simd_path.h"

namespace {

const char usage[] =
    "usage: tmguess-batch predict LEVEL ROW [COUNT]\n"
    "       tmguess-batch keys [--screen] [--fixed-clock] < SCRIPT\n"
    "\n"
    "predict  guesses COUNT digits (default 1) following ROW, a row of 0s and 1s,\n"
    "         at LEVEL 1..17; prints them, then the machine that produced them.\n"
    "         Exit status 3 when no machine of that level reproduces ROW.\n"
    "keys     plays the game from its start with the key presses read from SCRIPT.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string simdError;
  if (!tmguess::selectSimdPathFromEnvironment(simdError)) {
    std::cerr << "tmguess-batch: " << simdError << '\n';
    return tmguess::exitUsage;
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cerr << "tmguess-batch: a mode is missing (predict or keys); see tmguess-batch --help\n";
    return tmguess::exitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    std::cout << usage;
    return tmguess::exitOk;
  }
  if (args[0] == "predict") {
    return tmguess::runPredict({args.begin() + 1, args.end()}, std::cout, std::cerr);
  }
  if (args[0] == "keys") {
    return tmguess::runKeys({args.begin() + 1, args.end()}, std::cin, std::cout, std::cerr);
  }
  std::cerr << "tmguess-batch: unknown mode '" << args[0] << "'; see tmguess-batch --help\n";
  return tmguess::exitUsage;
}
