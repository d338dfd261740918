#include "driver/score.h"

#include <memory>
#include <ostream>

#include "driver/five_gram.h"
#include "driver/mode_options.h"
#include "driver/operands.h"
#include "engine/engine.h"
#include "search/think.h"
#include "search/search_crew.h"

namespace tmguess {

namespace {

const OptionRules scoreRules{"score", {OutputFormat::text, OutputFormat::json}, {}};

void writeScore(std::ostream& out, OutputFormat format, long level, const std::string& row, const ScoreResult& r) {
  if (format == OutputFormat::json) {
    out << "{\"level\":" << level << ",\"row\":\"" << row << "\",\"shown\":\"" << r.shown << "\",\"hits\":" << r.hits
        << ",\"fiveGramHits\":" << r.fiveGramHits << ",\"exhaustedAt\":";
    if (r.exhaustedAt)
      out << *r.exhaustedAt;
    else
      out << "null";
    out << "}\n";
    return;
  }
  out << r.shown << '\n'
      << "hits " << r.hits << " of " << row.size() << '\n'
      << "5-gram " << r.fiveGramHits << " of " << row.size() << '\n';
  if (r.exhaustedAt) out << "exhausted at " << *r.exhaustedAt << '\n';
}

}  // namespace

ScoreResult scoreRow(int level, const std::string& row, SearchCrew& crew) {
  ScoreResult r;
  const std::string baseline = fiveGramGuesses(row);
  for (size_t p = 0; p < row.size(); ++p) r.fiveGramHits += baseline[p] == row[p];

  auto engine = std::make_unique<Engine>();
  Engine& e = *engine;
  clearEngine(e);
  e.stateLimit = static_cast<uint16_t>(2 * level);
  newGame(e);
  NoKeys keys;
  const ThinkAids aids{&crew, nullptr};
  ThinkResult result = think(e, keys, aids);
  for (size_t p = 0; p < row.size(); ++p) {
    if (result == ThinkResult::exhausted) {
      r.exhaustedAt = static_cast<int>(p);
      break;
    }
    // Every digit before p is given, so the prognosis stands at p
    // (producedCount = givenLength = p) and shows readBit there.
    const uint16_t digit = static_cast<uint16_t>(row[p] - '0');
    const bool hit = e.readBit == digit;
    r.shown += static_cast<char>('0' + e.readBit);
    r.hits += hit;
    // y or n: the row's digit becomes given.
    e.Row[p] = digit;
    e.givenLength = static_cast<uint16_t>(p + 1);
    if (p + 1 == row.size()) break;
    result = hit ? nextDigit(e, keys, aids) : rejectPrognosis(e, keys, aids);
  }
  return r;
}

int runScore(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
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
  const ScoreResult r = scoreRow(static_cast<int>(level), row, crew);
  writeScore(out, options.format, level, row, r);
  return r.exhaustedAt ? exitExhausted : exitOk;
}

}  // namespace tmguess
