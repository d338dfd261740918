/*
 * Plays a whole game from scripted keys: a memory console reads the script, events are printed to
 * out, and runGame's result becomes the exit status unless an exception ends the game first.
 */
#include "driver/keys.h"

#include <istream>
#include <memory>
#include <ostream>

#include "driver/mode_options.h"
#include "search/search_crew.h"
#include "console/memory_console.h"
#include "frontend/play.h"
#include "text/quoted_value.h"

namespace tmguess {

int runKeys(const std::vector<std::string>& args, std::istream& script, std::ostream& out, std::ostream& err) {
  ModeOptions given;
  if (!parseModeOptions(args, {"keys", {}, {"--screen", "--fixed-clock"}, {}}, given, err)) return exitUsage;
  if (!given.operands.empty()) {
    err << "tmguess-batch keys: unexpected " << quotedValue(given.operands[0])
        << "; the keys come from the standard input\n";
    return exitUsage;
  }
  const bool printScreen = given.has("--screen");
  MemoryConsole::Options options;
  options.fixedClock = given.has("--fixed-clock");
  options.events = &out;  // the console's beeps, among the events
  MemoryConsole console(script, options);
  PrintedEvents events(out);
  SearchCrew crew(given.threads);
  auto game = std::make_unique<Game>();
  clearGame(*game);

  int status;
  try {
    status = runGame(*game, console, events, &crew);
  } catch (const ScriptEnded&) {
    // Running out of keys is a normal end, so the final screen is still printed if asked for.
    status = exitOk;
  } catch (const UnknownToken& bad) {
    // Flushed first, so that the events already printed come before the error message where both
    // streams share a terminal. No screen is printed on this path.
    out.flush();
    err << "tmguess-batch keys: unknown key " << quotedValue(bad.token) << " in the script\n";
    return exitUsage;
  }
  if (printScreen) console.printScreen(out);
  return status;
}

}  // namespace tmguess
