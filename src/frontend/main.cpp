// tmguess: the game in the terminal it was started from. It takes no
// arguments but --help and --version.
#include <cstdio>
#include <cstring>
#include <string>

#include "console/terminal.h"
#include "search/search_crew.h"
#include "search/search_environment.h"
#include "frontend/play.h"
#include "text/quoted_value.h"

namespace {

// Printed as it stands by --help on standard output; error messages go to standard error instead.
const char usage[] =
    "usage: tmguess [--help | --version]\n"
    "\n"
    "Think of an infinite row of 0s and 1s: tmguess guesses it, digit by digit,\n"
    "with the first small Turing machine that reproduces what you have given.\n"
    "It plays in this terminal (at least 80 columns and 24 lines). Give a level\n"
    "of difficulty 1..17 at the prompt; 0 ends the program.\n"
    "\n"
    "Space      the same machine's next digit\n"
    "Enter      the prognosis is wrong: the next machine\n"
    "0 1 y n    give a digit (y: the one shown, n: the other)\n"
    "Backspace  take back the last given digit\n"
    "m c        show / hide the machine\n"
    "w r        write / read the situation to / from a file\n"
    "g Esc      the difficulty prompt / the instructions\n"
    "Ctrl-C     stop the search while the program thinks\n"
    "\n"
    "Environment: TMGUESS_THREADS=N (1..256) thinks with N threads,\n"
    "TMGUESS_SIMD=avx512|avx2|none chooses the batched runs' path; results are\n"
    "the same with any. See tmguess(6), and tmguess-batch for scripts.\n";

}  // namespace

// Settles the environment and the arguments first, then builds the crew and the console, and plays
// one game until runGame returns. Each failure on the way prints one line and returns 2, before
// anything later has been set up.
int main(int argc, char** argv) {
  std::string simdError;
  // Comes before the arguments are looked at, so a setting it rejects ends even --help with status
  // 2.
  if (!tmguess::selectSimdPathFromEnvironment(simdError)) {
    std::fprintf(stderr, "tmguess: %s\n", simdError.c_str());
    return 2;
  }
  if (argc > 1) {
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    const bool version = std::strcmp(argv[1], "--version") == 0;
    if (!help && !version) {
      std::fprintf(stderr, "tmguess: unknown argument %s; it takes only --help or --version\n",
                   tmguess::quotedValue(argv[1]).c_str());
      return 2;
    }
    // Reached with a known option in argv[1], which is why that one is printed as it is, while the
    // unknown argument after it goes through quotedValue.
    if (argc > 2) {
      std::fprintf(stderr, "tmguess: %s takes no further argument, but %s follows it\n", argv[1],
                   tmguess::quotedValue(argv[2]).c_str());
      return 2;
    }
    if (help) {
      std::fputs(usage, stdout);
    } else {
      std::printf("tmguess %s\n", TMGUESS_VERSION);
    }
    return 0;
  }
  // Read after the arguments, so --help and --version work whatever the thread setting says.
  int threads = 1;
  std::string error;
  if (!tmguess::threadsFromEnvironment(threads, error)) {
    std::fprintf(stderr, "tmguess: %s\n", error.c_str());
    return 2;
  }
  tmguess::SearchCrew crew(threads);
  std::unique_ptr<tmguess::Console> console = tmguess::openTerminal(error);
  // A null console means the terminal could not be opened, and `error` then holds the reason.
  if (!console) {
    std::fprintf(stderr, "tmguess: %s\n", error.c_str());
    return 2;
  }
  // Static storage keeps the game out of main's stack frame.
  static tmguess::Game game;
  tmguess::clearGame(game);
  tmguess::UnheardEvents events;  // the screen shows everything a player needs
  int status = tmguess::runGame(game, *console, events, &crew);
  // Destroys the console by hand before leaveProgram is called, instead of leaving it to the end
  // of main's scope.
  console.reset();
  tmguess::leaveProgram(status);
}
