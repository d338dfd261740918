// tmguess: the game in the terminal it was started from. It takes no arguments.
#include <cstdio>
#include <string>

#include "console/terminal.h"
#include "search/search_crew.h"
#include "simd/simd_path.h"
#include "frontend/play.h"

int main(int argc, char**) {
  std::string simdError;
  if (!tmguess::selectSimdPathFromEnvironment(simdError)) {
    std::fprintf(stderr, "tmguess: %s\n", simdError.c_str());
    return 2;
  }
  if (argc > 1) {
    std::fprintf(stderr, "tmguess takes no arguments; for the headless driver see tmguess-batch --help\n");
    return 2;
  }
  int threads = 1;
  std::string error;
  if (!tmguess::threadsFromEnvironment(threads, error)) {
    std::fprintf(stderr, "tmguess: %s\n", error.c_str());
    return 2;
  }
  tmguess::SearchCrew crew(threads);
  std::unique_ptr<tmguess::Console> console = tmguess::openTerminal(error);
  if (!console) {
    std::fprintf(stderr, "tmguess: %s\n", error.c_str());
    return 2;
  }
  static tmguess::Game game;
  tmguess::clearGame(game);
  tmguess::UnheardEvents events;  // the screen shows everything a player needs
  int status = tmguess::runGame(game, *console, events, &crew);
  console.reset();
  tmguess::leaveProgram(status);
}
