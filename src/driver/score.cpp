#include "driver/score.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <ostream>

#include "driver/five_gram.h"
#include "driver/mode_options.h"
#include "driver/operands.h"
#include "driver/progress_line.h"
#include "engine/engine.h"
#include "keys/key_codes.h"
#include "search/search_crew.h"
#include "search/think.h"

namespace tmguess {

namespace {

const OptionRules scoreRules{"score", {OutputFormat::text, OutputFormat::json}, {}, {}};

void writeScore(std::ostream& out, OutputFormat format, long level, const std::string& row, const ScoreResult& r) {
  if (format == OutputFormat::json) {
    out << "{\"level\":" << level << ",\"row\":\"" << row << "\",";
    writeScoreJsonFields(out, r);
    out << "}\n";
    return;
  }
  out << r.shown << '\n'
      << "hits " << r.hits << " of " << row.size() << '\n'
      << "5-gram " << r.fiveGramHits << " of " << row.size() << '\n';
  if (r.exhaustedAt) out << "exhausted at " << *r.exhaustedAt << '\n';
}

// True when keys has a Ctrl-C waiting; any other key waiting is taken and
// dropped, as a poll drops it.
bool ctrlCWaiting(KeySource& keys) {
  while (keys.keyWaiting()) {
    if (keys.waitKey() == keys::ctrlC) return true;
  }
  return false;
}

// score's progress line: the positions shown and the hits so far, and the
// time since the row began, repainted after each position and during long
// thinks.
class ScoreProgress final : public ScoreObserver {
 public:
  ScoreProgress(std::ostream& err, bool shown, size_t length) : line_(err, shown), length_(length) {}

  void positionShown(int shown, int hits) override {
    shown_ = shown;
    hits_ = hits;
    paint();
  }
  void stillThinking(uint64_t /*rejected*/) override { paint(); }
  void clear() { line_.clear(); }

 private:
  // Repaints the line, at most ten times a second: a quick row shows
  // hundreds of positions in that time.
  void paint() {
    const auto now = std::chrono::steady_clock::now();
    if (now < due_) return;
    due_ = now + std::chrono::milliseconds(100);
    line_.show("score: " + std::to_string(shown_) + " of " + std::to_string(length_) + " positions shown, " +
               std::to_string(hits_) + (hits_ == 1 ? " hit, " : " hits, ") +
               durationText(std::chrono::steady_clock::now() - start_) + " elapsed");
  }

  ProgressLine line_;                                                               // the line on stderr
  size_t length_;                                                                   // the row's length
  int shown_ = 0;                                                                   // positions shown so far
  int hits_ = 0;                                                                    // hits so far
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();  // when the row began
  std::chrono::steady_clock::time_point due_ = start_;  // the line is repainted no sooner than this
};

}  // namespace

void writeScoreJsonFields(std::ostream& out, const ScoreResult& r) {
  out << "\"shown\":\"" << r.shown << "\",\"hits\":" << r.hits << ",\"fiveGramHits\":" << r.fiveGramHits
      << ",\"exhaustedAt\":";
  if (r.exhaustedAt)
    out << *r.exhaustedAt;
  else
    out << "null";
}

ScoreResult scoreRow(int level, const std::string& row, const ScoreAids& aids) {
  ScoreResult r;
  std::fill(std::begin(r.machine.action), std::end(r.machine.action), undefinedAction);
  std::fill(std::begin(r.machine.nextState), std::end(r.machine.nextState), 0);
  const std::string baseline = fiveGramGuesses(row);
  for (size_t p = 0; p < row.size(); ++p) r.fiveGramHits += baseline[p] == row[p];

  auto engine = std::make_unique<Engine>();
  Engine& e = *engine;
  clearEngine(e);
  e.stateLimit = static_cast<uint16_t>(2 * level);
  newGame(e);
  NoKeys noKeys;
  KeySource& keys = aids.keys != nullptr ? *aids.keys : noKeys;
  const auto thinkAids = [&] {
    return ThinkAids{aids.crews != nullptr ? &aids.crews->crewForThink() : aids.crew, aids.observer};
  };
  if (ctrlCWaiting(keys)) {
    r.end = ScoreEnd::stopped;
    return r;
  }
  ThinkResult result = think(e, keys, thinkAids());
  for (size_t p = 0; p < row.size(); ++p) {
    if (result == ThinkResult::exhausted) {
      r.end = ScoreEnd::exhausted;
      r.exhaustedAt = static_cast<int>(p);
      break;
    }
    if (result == ThinkResult::interrupted) {
      r.end = ScoreEnd::stopped;
      break;
    }
    // Every digit before p is given, so the prognosis stands at p
    // (producedCount = givenLength = p) and shows readBit there.
    const uint16_t digit = static_cast<uint16_t>(row[p] - '0');
    const bool hit = e.readBit == digit;
    r.shown += static_cast<char>('0' + e.readBit);
    r.hits += hit;
    r.machine = tableOf(e);
    if (aids.observer != nullptr) aids.observer->positionShown(static_cast<int>(p + 1), r.hits);
    // y or n: the row's digit becomes given.
    e.Row[p] = digit;
    e.givenLength = static_cast<uint16_t>(p + 1);
    if (p + 1 == row.size()) break;
    if (ctrlCWaiting(keys)) {
      r.end = ScoreEnd::stopped;
      break;
    }
    result = hit ? nextDigit(e, keys, thinkAids()) : rejectPrognosis(e, keys, thinkAids());
  }
  return r;
}

int runScore(const std::vector<std::string>& words, std::ostream& out, std::ostream& err, bool progress) {
  ModeOptions options;
  if (!parseModeOptions(words, scoreRules, options, err)) return exitUsage;
  const std::vector<std::string>& args = options.operands;
  if (args.size() != 2) {
    err << "tmguess-batch score: expected LEVEL ROW\n";
    return exitUsage;
  }
  long level = 0;
  if (!parseLevel(args[0], "score", level, err)) return exitUsage;
  const std::string& row = args[1];
  if (!checkRow(row, "score", false, err)) return exitUsage;

  SearchCrew crew(options.threads);
  ScoreProgress line(err, progress, row.size());
  line.positionShown(0, 0);
  const ScoreResult r = scoreRow(static_cast<int>(level), row, {&crew, nullptr, &line});
  line.clear();
  writeScore(out, options.format, level, row, r);
  return r.exhaustedAt ? exitExhausted : exitOk;
}

}  // namespace tmguess
