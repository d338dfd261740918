/*
 * Turns a sweep's words into a SweepPlan, checking each option's range on the way.
 * parseModeOptions sorts the words by sweepRules; parseSweepPlan then hands each option's text to
 * a parser for its form and keeps the default where the option is absent. The first bad value ends
 * the work with one line on err, so on false the plan may be partly filled and must not be used.
 */
#include "driver/sweep_plan.h"

#include <ostream>

#include "driver/mode_options.h"
#include "driver/operands.h"
#include "search/search_crew.h"
#include "text/quoted_value.h"

namespace tmguess {

namespace {

const OptionRules sweepRules{
    "sweep",
    {},
    {},
    {{"--levels", "A-B"}, {"--jobs", "N"}, {"--output", "FILE"}, {"--time-limit", "S"}, {"--shard", "K/N"}}};

// "A-B" or "L": levels from 1 to 17, A no more than B.
bool parseLevels(const std::string& text, SweepPlan& plan) {
  // B is read with A as its lower bound: "3-5" gives levels 3 to 5, "5-3" fails because 3 is below
  // 5, and "4" alone plays just level 4. The plan is written after both ends have passed.
  const size_t dash = text.find('-');
  long first = 0;
  long last = 0;
  if (dash == std::string::npos) {
    if (!parseNumber(text, 1, 17, first)) return false;
    last = first;
  } else if (!parseNumber(text.substr(0, dash), 1, 17, first) || !parseNumber(text.substr(dash + 1), first, 17, last)) {
    return false;
  }
  plan.firstLevel = static_cast<int>(first);
  plan.lastLevel = static_cast<int>(last);
  return true;
}

// "K/N": N from 1, K from 0 to N - 1.
bool parseShard(const std::string& text, SweepPlan& plan) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  long shards = 0;
  long shard = 0;
  // N is read first because it bounds K: "2/3" allows K from 0 to 2, so "3/3" fails.
  if (!parseNumber(text.substr(slash + 1), 1, 999999999, shards) ||
      !parseNumber(text.substr(0, slash), 0, shards - 1, shard))
    return false;
  plan.shard = shard;
  plan.shards = shards;
  return true;
}

// Seconds as digits with an optional fraction ("60", "0.5"), more than 0 and
// at most a million.
bool parseSeconds(const std::string& text, double& seconds) {
  const size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
  long w = 0;
  long f = 0;
  // An empty whole part passes only when a point follows it, so ".5" is read with w left at 0,
  // while an empty text fails.
  if (!(whole.empty() ? point != std::string::npos : parseNumber(whole, 0, 1000000, w))) return false;
  // This only checks the fraction. Its value f goes unused because it drops leading zeros: "0.05"
  // would give 5.
  if (point != std::string::npos && !parseNumber(fraction, 0, 999999999, f)) return false;
  double value = static_cast<double>(w);
  double scale = 1;
  // Each digit counts a tenth of the one before it: "2.25" takes value from 2 to 2.2 to 2.25.
  for (char ch : fraction) {
    scale /= 10;
    value += (ch - '0') * scale;
  }
  // The parts can pass their own ranges and still make a bad sum, as "0.0" and "1000000.5" do.
  if (value <= 0 || value > 1000000) return false;
  seconds = value;
  return true;
}

}  // namespace

bool parseSweepPlan(const std::vector<std::string>& words, SweepPlan& plan, std::ostream& err) {
  ModeOptions options;
  if (!parseModeOptions(words, sweepRules, options, err)) return false;
  // Starting from the defaults keeps anything from a plan the caller used before out of this one.
  plan = SweepPlan{};
  plan.threads = options.threads;
  plan.jobs = onlineCores();
  if (const std::string* levels = options.value("--levels"); levels != nullptr && !parseLevels(*levels, plan)) {
    err << "tmguess-batch sweep: --levels must be a level from 1 to 17 or a range A-B of them (A no more than B), "
           "not "
        << quotedValue(*levels) << '\n';
    return false;
  }
  if (const std::string* jobs = options.value("--jobs"); jobs != nullptr) {
    long count = 0;
    if (!parseNumber(*jobs, 1, SearchCrew::maxThreads, count)) {
      err << "tmguess-batch sweep: --jobs must be a whole number from 1 to " << SearchCrew::maxThreads << ", not "
          << quotedValue(*jobs) << '\n';
      return false;
    }
    plan.jobs = static_cast<int>(count);
  }
  if (const std::string* limit = options.value("--time-limit"); limit != nullptr) {
    double seconds = 0;
    if (!parseSeconds(*limit, seconds)) {
      err << "tmguess-batch sweep: --time-limit must be a number of seconds above 0 and up to 1000000, such as 60 "
             "or 0.5, not "
          << quotedValue(*limit) << '\n';
      return false;
    }
    plan.timeLimit = seconds;
  }
  if (const std::string* shard = options.value("--shard"); shard != nullptr && !parseShard(*shard, plan)) {
    err << "tmguess-batch sweep: --shard must be K/N, N a whole number from 1 and K one from 0 to N-1, not "
        << quotedValue(*shard) << '\n';
    return false;
  }
  if (const std::string* output = options.value("--output"); output != nullptr) {
    // An empty output in the plan means standard output, so an empty file name is refused here
    // instead of silently sending the lines there.
    if (output->empty()) {
      err << "tmguess-batch sweep: --output needs a file name\n";
      return false;
    }
    plan.output = *output;
  }
  // With no operand the error says only what is expected; with three it adds ", not 3 words".
  if (options.operands.size() != 1) {
    err << "tmguess-batch sweep: expected FILE (a file of rows, or - for standard input)"
        << (options.operands.empty() ? "" : ", not " + std::to_string(options.operands.size()) + " words") << '\n';
    return false;
  }
  plan.rowsPath = options.operands[0];
  return true;
}

}  // namespace tmguess
