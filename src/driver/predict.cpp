/*
 * Plays the engine forward without a player: the ROW digits are placed as given, the first think
 * finds a prognosis after them, and each prognosis is then entered into Row before the next
 * search, until COUNT digits stand. The operands are all checked before an engine or a crew is
 * made. Output waits until the search has ended, so a search that runs out midway reports
 * exhaustion and none of the digits found before it.
 */
#include "driver/predict.h"

#include <memory>
#include <ostream>

#include "driver/machine_formats.h"
#include "driver/mode_options.h"
#include "driver/operands.h"
#include "engine/engine.h"
#include "text/quoted_value.h"
#include "search/think.h"
#include "search/search_crew.h"

namespace tmguess {

namespace {

const OptionRules predictRules{"predict", {OutputFormat::text, OutputFormat::json, OutputFormat::dot}, {}, {}};

// The exhausted search in each format; dot prints nothing.
void writeExhausted(std::ostream& out, OutputFormat format, long level, const std::string& row) {
  if (format == OutputFormat::text) out << "exhausted\n";
  if (format == OutputFormat::json) out << "{\"level\":" << level << ",\"row\":\"" << row << "\",\"exhausted\":true}\n";
}

// The continuation and the machine in each format.
void writeResult(std::ostream& out, OutputFormat format, long level, const std::string& row, const std::string& digits,
                 const std::vector<MachineEntry>& machine) {
  switch (format) {
    case OutputFormat::text:
      out << digits << '\n';
      writeMachineLines(out, machine);
      break;
    case OutputFormat::json:
      // row and digits hold only 0s and 1s, so they need no JSON escaping.
      out << "{\"level\":" << level << ",\"row\":\"" << row << "\",\"digits\":\"" << digits << "\",\"machine\":";
      writeMachineJson(out, machine);
      out << "}\n";
      break;
    case OutputFormat::dot:
      writeMachineDot(out, machine);
      break;
  }
}

}  // namespace

int runPredict(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  ModeOptions options;
  if (!parseModeOptions(words, predictRules, options, err)) return exitUsage;
  const std::vector<std::string>& args = options.operands;
  if (args.size() < 2 || args.size() > 3) {
    err << "tmguess-batch predict: expected LEVEL ROW [COUNT]\n";
    return exitUsage;
  }
  long level = 0;
  if (!parseLevel(args[0], "predict", level, err)) return exitUsage;
  const std::string& row = args[1];
  if (!checkRow(row, "predict", true, err)) return exitUsage;
  long count = 1;
  // checkRow has capped ROW at rowLength - 1 digits, so at least 1 is left here; with a rowLength
  // of 560 an empty ROW allows a COUNT of 560.
  long maxCount = static_cast<long>(rowLength - row.size());
  if (args.size() == 3 && !parseNumber(args[2], 1, maxCount, count)) {
    err << "tmguess-batch predict: COUNT must be a whole number from 1 to " << maxCount
        << " (ROW and COUNT together at most " << rowLength << " digits), not " << quotedValue(args[2]) << '\n';
    return exitUsage;
  }

  auto engine = std::make_unique<Engine>();
  Engine& e = *engine;
  clearEngine(e);
  e.stateLimit = static_cast<uint16_t>(2 * level);
  newGame(e);
  for (size_t p = 0; p < row.size(); ++p) e.Row[p] = static_cast<uint16_t>(row[p] - '0');
  e.givenLength = static_cast<uint16_t>(row.size());

  NoKeys keys;  // no key ever waits: predict is never interrupted
  SearchCrew crew(options.threads);
  const ThinkAids aids{&crew, nullptr};
  // Index of the final digit wanted: a ROW of 3 digits with COUNT 2 fills positions 3 and 4, so
  // last is 4.
  const long last = static_cast<long>(row.size()) + count - 1;
  ThinkResult result = think(e, keys, aids);
  for (;;) {
    if (result == ThinkResult::exhausted) {
      writeExhausted(out, options.format, level, row);
      return exitExhausted;
    }
    // Stored before the end test, so that the last digit too is in Row when the digits are
    // collected below.
    e.Row[e.producedCount] = e.readBit;
    if (e.producedCount == last) break;
    result = nextDigit(e, keys, aids);
  }

  std::string digits;
  // Starts after the given digits, so the result holds the COUNT new ones alone.
  for (long p = static_cast<long>(row.size()); p <= last; ++p) digits += static_cast<char>('0' + e.Row[p]);
  writeResult(out, options.format, level, row, digits, definedEntries(e));
  return exitOk;
}

}  // namespace tmguess
