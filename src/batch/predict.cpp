/*
 * Checks a level, a row of digits and a count, then lets the engine extend the row digit by digit
 * and prints the new digits and the machine's table. All arguments are checked before the engine
 * is made. Each produced digit is written back into the engine's Row before the next one is asked
 * for, and nothing is printed until the last digit is there or the search is exhausted.
 */
#include "batch/predict.h"

#include <algorithm>
#include <memory>
#include <ostream>

#include "batch/thread_option.h"
#include "engine/engine.h"
#include "search/think.h"
#include "search/search_crew.h"

namespace tmguess {

bool parseNumber(const std::string& text, long low, long high, long& value) {
  // Nine digits are at most 999999999, which fits even a 32-bit long, so the sum below cannot
  // overflow.
  if (text.empty() || text.size() > 9) return false;
  long v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
  }
  if (v < low || v > high) return false;
  // Written only on success, so after a failure the caller's value is unchanged.
  value = v;
  return true;
}

int runPredict(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  // Options first, then the operands.
  size_t operands = 0;
  // Counts the leading words that belong to options; --threads also claims the word after it. If
  // --threads is the last word, the count passes the end by one, which is why both ranges below
  // clamp it.
  while (operands < words.size() && words[operands].rfind("--", 0) == 0)
    operands += words[operands] == "--threads" ? 2 : 1;
  std::vector<std::string> options(words.begin(), words.begin() + static_cast<long>(std::min(operands, words.size())));
  const std::vector<std::string> args(words.begin() + static_cast<long>(std::min(operands, words.size())), words.end());
  int threads = 1;
  if (!takeThreadsOption(options, "predict", threads, err)) return exitUsage;
  if (!options.empty()) {
    err << "tmguess-batch predict: unknown option '" << options[0] << "' (use --threads N)\n";
    return exitUsage;
  }
  if (args.size() < 2 || args.size() > 3) {
    err << "tmguess-batch predict: expected LEVEL ROW [COUNT]\n";
    return exitUsage;
  }
  long level = 0;
  if (!parseNumber(args[0], 1, 17, level)) {
    err << "tmguess-batch predict: LEVEL must be a whole number from 1 to 17, not '" << args[0] << "'\n";
    return exitUsage;
  }
  const std::string& row = args[1];
  for (char ch : row) {
    if (ch != '0' && ch != '1') {
      err << "tmguess-batch predict: ROW may hold only the digits 0 and 1\n";
      return exitUsage;
    }
  }
  if (row.size() > rowLength - 1) {
    err << "tmguess-batch predict: ROW is " << row.size() << " digits long; at most " << rowLength - 1
        << " are allowed\n";
    return exitUsage;
  }
  long count = 1;
  // At least 1, because the row was held to rowLength - 1 digits above.
  long maxCount = static_cast<long>(rowLength - row.size());
  if (args.size() == 3 && !parseNumber(args[2], 1, maxCount, count)) {
    err << "tmguess-batch predict: COUNT must be a whole number from 1 to " << maxCount
        << " (ROW and COUNT together at most " << rowLength << " digits), not '" << args[2] << "'\n";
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
  SearchCrew crew(threads);
  const ThinkAids aids{&crew, nullptr};
  // Index in Row of the last digit wanted: a row of 5 digits and a count of 3 give 7, so the new
  // digits stand at 5, 6 and 7.
  const long last = static_cast<long>(row.size()) + count - 1;
  ThinkResult result = think(e, keys, aids);
  for (;;) {
    // This can also happen after some digits were found; those are then not printed, only this
    // word.
    if (result == ThinkResult::exhausted) {
      out << "exhausted\n";
      return exitExhausted;
    }
    e.Row[e.producedCount] = e.readBit;
    if (e.producedCount == last) break;
    result = nextDigit(e, keys, aids);
  }

  std::string digits;
  for (long p = static_cast<long>(row.size()); p <= last; ++p) digits += static_cast<char>('0' + e.Row[p]);
  out << digits << '\n';
  for (int i = 0; i < tableSize; ++i) {
    uint16_t a = e.action[i];
    if (a == undefinedAction) continue;
    // Entry i belongs to state i / 2 reading digit i % 2. Bit 0 of the action is the digit to
    // write, and values below 2 move right: i = 5 with action 3 and nextState 6 prints "2,1: 1L3".
    out << i / 2 << ',' << i % 2 << ": " << (a & 1) << (a < 2 ? 'R' : 'L') << e.nextState[i] / 2 << '\n';
  }
  return exitOk;
}

}  // namespace tmguess
