// tmguess-batch: the headless driver of the engine and the game.
#include <iostream>
#include <string>
#include <vector>

#include "batch/keys.h"
#include "batch/predict.h"
#include "engine/simd_path.h"

namespace {

// Printed for predict --help with threadsUsage after it; the exit status 3 it names is
// exitExhausted.
const char predictUsage[] =
    "usage: tmguess-batch predict [--threads N] LEVEL ROW [COUNT]\n"
    "\n"
    "Guesses COUNT digits (default 1) following ROW, a row of 0s and 1s, at LEVEL\n"
    "1..17; prints them, then the machine that produced them. Exit status 3 when\n"
    "no machine of that level reproduces ROW.\n";

const char keysUsage[] =
    "usage: tmguess-batch keys [--screen] [--fixed-clock] [--threads N] < SCRIPT\n"
    "\n"
    "Plays the game from its start with the key presses read from SCRIPT, one\n"
    "whitespace-separated token each, and prints one line per game event.\n"
    "--screen prints the final screen, --fixed-clock stops the clock at 0.\n";

// Begins with an empty line because it is printed straight after predictUsage or keysUsage.
const char threadsUsage[] =
    "\n"
    "--threads N: threads for thinking (default: TMGUESS_THREADS, else every\n"
    "online core). Results never depend on it. TMGUESS_SIMD=avx512|avx2|none\n"
    "chooses the batches' path (default: the best this processor has).\n";

const char usage[] =
    "usage: tmguess-batch predict [--threads N] LEVEL ROW [COUNT]\n"
    "       tmguess-batch keys [--screen] [--fixed-clock] [--threads N] < SCRIPT\n"
    "       tmguess-batch MODE --help\n"
    "       tmguess-batch --help | --version\n"
    "\n"
    "predict  guesses COUNT digits (default 1) following ROW, a row of 0s and 1s,\n"
    "         at LEVEL 1..17; prints them, then the machine that produced them.\n"
    "         Exit status 3 when no machine of that level reproduces ROW.\n"
    "keys     plays the game from its start with the key presses read from SCRIPT.\n";

}  // namespace

// Picks the mode from the first word and hands it the rest; what the mode returns becomes the exit
// status. Usage errors go to stderr with exitUsage, help and version text to stdout with exitOk.
int main(int argc, char** argv) {
  std::string simdError;
  // Done before any argument is looked at, so a failure here ends even --help with exitUsage, and
  // a mode starts with the path already chosen.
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
  if (args[0] == "--version") {
    std::cout << "tmguess-batch " << TMGUESS_VERSION << '\n';
    return tmguess::exitOk;
  }
  // Help for a mode is recognised only right after its name. In "keys --screen --help" the last
  // word reaches runKeys, which rejects it as an unknown option.
  const bool modeHelp = args.size() >= 2 && (args[1] == "--help" || args[1] == "-h");
  // An unknown mode followed by --help is not caught here and ends in the unknown mode error
  // below.
  if (modeHelp && (args[0] == "predict" || args[0] == "keys")) {
    std::cout << (args[0] == "predict" ? predictUsage : keysUsage) << threadsUsage;
    return tmguess::exitOk;
  }
  if (args[0] == "predict") {
    // The range leaves out the mode's name: "predict 3 0101" passes on just 3 and 0101.
    return tmguess::runPredict({args.begin() + 1, args.end()}, std::cout, std::cerr);
  }
  if (args[0] == "keys") {
    return tmguess::runKeys({args.begin() + 1, args.end()}, std::cin, std::cout, std::cerr);
  }
  std::cerr << "tmguess-batch: unknown mode '" << args[0] << "'; see tmguess-batch --help\n";
  return tmguess::exitUsage;
}
