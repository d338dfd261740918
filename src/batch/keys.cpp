/*
 * Plays the game without a terminal: key presses come from a script, while game events and the
 * console's beeps go to one output stream. The options are checked before the console, the crew of
 * threads and the game are made. After that runGame plays until it returns or an exception ends
 * it.
 */
#include "batch/keys.h"

#include <istream>
#include <memory>
#include <ostream>

#include "batch/predict.h"
#include "batch/thread_option.h"
#include "search/search_crew.h"
#include "console/memory_console.h"
#include "frontend/play.h"

namespace tmguess {

int runKeys(const std::vector<std::string>& args, std::istream& script, std::ostream& out, std::ostream& err) {
  bool printScreen = false;
  MemoryConsole::Options options;
  std::vector<std::string> rest = args;
  int threads = 1;
  if (!takeThreadsOption(rest, "keys", threads, err)) return exitUsage;
  for (const std::string& a : rest) {
    if (a == "--screen") {
      printScreen = true;
    } else if (a == "--fixed-clock") {
      options.fixedClock = true;
    } else {
      err << "tmguess-batch keys: unknown option '" << a << "' (use --screen, --fixed-clock, --threads N)\n";
      return exitUsage;
    }
  }
  options.events = &out;  // the console's beeps, among the events
  MemoryConsole console(script, options);
  PrintedEvents events(out);
  SearchCrew crew(threads);
  auto game = std::make_unique<Game>();
  clearGame(*game);

  int status;
  try {
    status = runGame(*game, console, events, &crew);
  } catch (const ScriptEnded&) {
    // Running out of keys counts as a normal end, so the final screen can still be printed below.
    status = exitOk;
  } catch (const UnknownToken& bad) {
    // Puts the events so far ahead of the error message; this path prints no screen.
    out.flush();
    err << "tmguess-batch keys: unknown key '" << bad.token << "' in the script\n";
    return exitUsage;
  }
  if (printScreen) console.printScreen(out);
  return status;
}

}  // namespace tmguess
