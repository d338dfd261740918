// The predict work on each engine (bench_predict.h).
#include "bench_predict.h"

#include <memory>

#include "engine/engine.h"
#include "search/think.h"

namespace bench {

const Workload workloads[] = {
    {5, "1011100000010110", 4, "given", false, 0},
    {6, "0011000111101101", 4, "given", false, 0},
    {4, "0110100110010110100", 4, "given", false, 0},
    // Zeros are easy to make, then the 1 rejects them: the machines that fit
    // so far run off over blank tape, outgrow the ring and die on the long
    // tape. The level is too small, so the search ends exhausted.
    {3, "000000000000000000000000000000000000000000000000001", 4, "long tape, exhausted", false, 0},
    {4, "000000000000000000001", 4, "long tape", false, 0},
    {9, "1011100000010", 4, "higher level", false, 0},
    {6, "01101001100101101001", 4, "Thue-Morse", false, 0},
    // Hundreds of thinks of a few runs each: what a crew costs a think
    // that is over before the helpers would join.
    {3, "0110", 556, "short thinks", false, 0},
    // The levels people play, with the row given at once: one long think each.
    {7, "0110100110010110100101100", 1, "played", true, 0},
    {6, "1001011001101001100101101001", 1, "played", true, 1007803399},
    {8, "01101001100101101001", 1, "played", true, 2276619766},
};
const int workloadCount = sizeof workloads / sizeof workloads[0];

std::string nameOf(const Workload& w) { return std::to_string(w.level) + ' ' + w.row + ' ' + std::to_string(w.count); }

namespace {

// The answer left in an engine whose Row holds the prognoses from the row's
// end to `last`.
template <class Actions, class Next>
std::string answerOf(const Workload& w, long last, const uint16_t* row, const Actions* action, const Next* nextState) {
  std::string out;
  for (long p = static_cast<long>(std::string(w.row).size()); p <= last; ++p) out += static_cast<char>('0' + row[p]);
  for (int i = 0; i < tmguess::tableSize; ++i) {
    if (action[i] == tmguess::undefinedAction) continue;
    out += ' ' + std::to_string(i) + ':' + std::to_string(action[i]) + '>' + std::to_string(nextState[i]);
  }
  return out;
}

// predict on the Engine with the given think and nextDigit.
template <class Think, class NextDigit>
std::string predictEngine(const Workload& w, Think think, NextDigit nextDigit) {
  auto engine = std::make_unique<tmguess::Engine>();
  tmguess::Engine& e = *engine;
  tmguess::clearEngine(e);
  e.stateLimit = static_cast<uint16_t>(2 * w.level);
  tmguess::newGame(e);
  const std::string row = w.row;
  for (size_t p = 0; p < row.size(); ++p) e.Row[p] = static_cast<uint16_t>(row[p] - '0');
  e.givenLength = static_cast<uint16_t>(row.size());
  tmguess::NoKeys keys;
  const long last = static_cast<long>(row.size()) + w.count - 1;
  tmguess::ThinkResult result = think(e, keys);
  for (;;) {
    if (result == tmguess::ThinkResult::exhausted) return "exhausted";
    e.Row[e.producedCount] = e.readBit;
    if (e.producedCount == last) break;
    result = nextDigit(e, keys);
  }
  return answerOf(w, last, e.Row, e.action, e.nextState);
}

// predict on the C engine, with its think and next digit.
template <class Think, class NextDigit>
std::string predictCEngine(const Workload& w, void (*newGame)(CGame*, int), Think think, NextDigit nextDigit) {
  auto game = std::make_unique<CGame>();
  CGame& g = *game;
  g = CGame{};
  newGame(&g, w.level);
  const std::string row = w.row;
  for (size_t p = 0; p < row.size(); ++p) g.row[p] = static_cast<uint8_t>(row[p] - '0');
  g.given = static_cast<uint16_t>(row.size());
  const long last = static_cast<long>(row.size()) + w.count - 1;
  CThinkResult result = think(&g);
  uint16_t rowWords[C_ENGINE_ROW] = {};
  for (;;) {
    if (result == C_EXHAUSTED) return "exhausted";
    g.row[g.produced] = static_cast<uint8_t>(g.readBit);
    rowWords[g.produced] = g.readBit;
    if (g.produced == last) break;
    result = nextDigit(&g);
  }
  return answerOf(w, last, rowWords, g.action, g.nextState);
}

}  // namespace

std::string predictPlain(const Workload& w, uint64_t* steps) {
  tmguess::plain::Tally tally;
  std::string answer = predictEngine(
      w, [&](tmguess::Engine& e, tmguess::KeySource& keys) { return tmguess::plain::think(e, keys, {nullptr, &tally}); },
      [&](tmguess::Engine& e, tmguess::KeySource& keys) { return tmguess::plain::nextDigit(e, keys, {nullptr, &tally}); });
  if (steps != nullptr) *steps += tally.steps;
  return answer;
}

std::string predictFast(const Workload& w, tmguess::SearchCrew* crew) {
  const tmguess::ThinkAids aids{crew, nullptr};
  return predictEngine(
      w, [&](tmguess::Engine& e, tmguess::KeySource& keys) { return tmguess::think(e, keys, aids); },
      [&](tmguess::Engine& e, tmguess::KeySource& keys) { return tmguess::nextDigit(e, keys, aids); });
}

std::string predictC(const Workload& w) { return predictCEngine(w, c_engine_new_game, c_engine_think, c_engine_next_digit); }

std::string predictCounting(const Workload& w, CEngineCounts& counts) {
  return predictCEngine(
      w, c_engine_counting_new_game, [&](CGame* g) { return c_engine_counting_think(g, &counts); },
      [&](CGame* g) { return c_engine_counting_next_digit(g, &counts); });
}

}  // namespace bench
