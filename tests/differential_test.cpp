// The accelerated search against the plain engine, which defines it, on
// seeded random games.
//
// Each case plays one or more games on both engines side by side: a level, a
// row given before the first think, then a random mix of Space and Enter with
// edits of the Row and givenLength in between, the way the command loop makes
// them. After every think the two must agree on everything that can be seen:
// the result, the whole Engine struct and every keyboard call of the Ctrl-C poll.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "keys/key_codes.h"
#include "engine/engine.h"
#include "search/think.h"
#include "search/fast_search.h"
#include "search/search_crew.h"

namespace tmguess {
namespace {

// Steps the plain engine has made in this program: the keyboards below cut
// its long thinks short by them.
plain::Tally plainTally;
const plain::Aids plainAids{nullptr, &plainTally};

// Cases per run and a time cap. The sanitizer build runs fewer, since the
// plain engine alone is several times slower there.
#ifndef TMGUESS_DIFFERENTIAL_CASES
#define TMGUESS_DIFFERENTIAL_CASES 2500
#endif
#ifndef TMGUESS_DIFFERENTIAL_SECONDS
#define TMGUESS_DIFFERENTIAL_SECONDS 55
#endif

long settingFromEnvironment(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atol(text) : fallback;
}

uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The plain engine's keyboard. Its answers depend only on the seed and on how
// many calls came before, except that once the plain engine has made stepCap
// steps in this think, the next poll finds Ctrl-C waiting: that keeps every
// think short. It records each call as mode << 16 | answer.
class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys(uint64_t seed, int waitingPercent, int ctrlCPercent, uint64_t stepCap)
      : seed_(seed),
        waitingPercent_(waitingPercent),
        ctrlCPercent_(ctrlCPercent),
        interruptAt_(plainTally.steps + stepCap) {}

  int waitKey() override { return answer(0); }
  bool keyWaiting() override { return answer(1) != 0; }

 private:
  // The answer to the next call, 1 or 0 for a look (mode 1), a KeyCode for a wait (mode 0).
  int answer(int mode) {
    uint64_t r = mix(seed_ ^ (log_.size() * 0x100000001B3ull));
    bool cut = plainTally.steps >= interruptAt_;
    int result;
    if (mode == 1) {
      result = cut || static_cast<int>(r % 100) < waitingPercent_ ? 1 : 0;
    } else {
      // Ctrl-C, or a key that a poll drops: the Ctrl key's own press, or a letter.
      static constexpr int others[] = {0x1D00, 0x1E61, 0x3920};
      result = cut || static_cast<int>((r >> 8) % 100) < ctrlCPercent_ ? keys::ctrlC : others[(r >> 16) % 3];
    }
    log_.push_back(mode << 16 | result);
    return result;
  }

 public:
  const std::vector<int>& log() const { return log_; }

 private:
  uint64_t seed_;
  int waitingPercent_;
  int ctrlCPercent_;
  uint64_t interruptAt_;
  std::vector<int> log_;
};

// The game engine's keyboard: the plain engine's answers, call by call. A call in
// another mode, or one more than the plain engine made, is answered 0; the log
// then differs from the plain engine's.
class ReplayKeys : public KeySource {
 public:
  explicit ReplayKeys(const std::vector<int>& script) : script_(script) { log_.reserve(script.size()); }

  int waitKey() override { return answer(0); }
  bool keyWaiting() override { return answer(1) != 0; }

  const std::vector<int>& log() const { return log_; }

 private:
  // The plain engine's answer to the call of this number if it was of the same mode (1 a look, 0 a wait), else 0.
  int answer(int mode) {
    size_t k = log_.size();
    int result = k < script_.size() && script_[k] >> 16 == mode ? script_[k] & 0xFFFF : 0;
    log_.push_back(mode << 16 | result);
    return result;
  }

  const std::vector<int>& script_;
  std::vector<int> log_;
};

// What the cases reached, so a change in the generator that stops reaching
// the interesting paths does not go unnoticed.
struct Coverage {
  long thinks = 0;
  long prognoses = 0;
  long longTapePrognoses = 0;
  long interrupts = 0;
  // An exhausted search leaves what its last run left in the Engine: ring
  // words, head, spans, readBit. That run always ends on the ring with its
  // budget used up, since every entry on its path is at its last
  // alternative and none of those goes to state 0.
  long exhausted = 0;
  long polls = 0;
  long deepContinuations = 0;  // prognoses at position 100 or beyond
  long slowThinks = 0;         // thinks left to the single operations: none, in games
};

std::string describeDifference(const Engine& f, const Engine& r) {
  std::ostringstream out;
  auto field = [&](const char* name, long a, long b) {
    if (a != b) out << ' ' << name << " fast " << a << " plain " << b << ';';
  };
  for (int i = 0; i < tableSize; ++i) {
    if (f.action[i] != r.action[i]) out << " action[" << i << "] " << f.action[i] << " vs " << r.action[i] << ';';
    if (f.nextState[i] != r.nextState[i])
      out << " nextState[" << i << "] " << f.nextState[i] << " vs " << r.nextState[i] << ';';
  }
  for (int w = 0; w < tapeWords; ++w)
    if (f.Tape[w] != r.Tape[w]) out << " Tape[" << w << "] " << f.Tape[w] << " vs " << r.Tape[w] << ';';
  field("headWord", f.headWord, r.headWord);
  field("headMask", f.headMask, r.headMask);
  field("currentState", f.currentState, r.currentState);
  field("readBit", f.readBit, r.readBit);
  field("stepBudget", f.stepBudget, r.stepBudget);
  field("spanR", f.spanR, r.spanR);
  field("spanL", f.spanL, r.spanL);
  field("longTapeMode", f.longTapeMode, r.longTapeMode);
  field("topState", f.topState, r.topState);
  field("stateLimit", f.stateLimit, r.stateLimit);
  field("choiceTop", f.choiceTop, r.choiceTop);
  for (int w = 0; w < choiceStackWords; ++w)
    if (f.ChoiceStack[w] != r.ChoiceStack[w])
      out << " ChoiceStack[" << w << "]" << (w < r.choiceTop ? "" : " (unused)") << ' ' << f.ChoiceStack[w] << " vs "
          << r.ChoiceStack[w] << ';';
  field("producedCount", f.producedCount, r.producedCount);
  field("pollCounter", f.pollCounter, r.pollCounter);
  field("givenLength", f.givenLength, r.givenLength);
  for (int p = 0; p < rowLength; ++p)
    if (f.Row[p] != r.Row[p]) out << " Row[" << p << "] " << f.Row[p] << " vs " << r.Row[p] << ';';
  return out.str();
}

// The crew the game's engine thinks with: TMGUESS_DIFFERENTIAL_THREADS
// threads, however many cores there are, which split every think they can, at every few failed runs, and
// set their parts aside as soon as they may, so that even short thinks are
// searched in many parts; by default (0) none, the search made by the
// calling thread without a crew.
SearchCrew* differentialCrew() {
  static const int threads = static_cast<int>(settingFromEnvironment("TMGUESS_DIFFERENTIAL_THREADS", 0));
  if (threads <= 0) return nullptr;
  static SearchCrew crew(threads, CrewPace{std::chrono::microseconds(0), 8, ~0u - 1, std::chrono::microseconds(0), SearchCrew::maxThreads});
  return &crew;
}

// Both engines of one case, with the edits the command loop makes applied to both.
class EnginePair {
 public:
  EnginePair() : fast_(std::make_unique<Engine>()), plain_(std::make_unique<Engine>()) {
    clearEngine(*fast_);
    clearEngine(*plain_);
  }

  template <class Edit>
  void edit(Edit change) {
    change(*fast_);
    change(*plain_);
  }

  const Engine& plain() const { return *plain_; }

  void newGame(int level) {
    edit([&](auto& e) { e.stateLimit = static_cast<uint16_t>(2 * level); });
    tmguess::newGame(*fast_);
    tmguess::newGame(*plain_);
  }

  enum class Call { think, space, enter };

  // Runs one think on both engines, the plain engine first; false (with a
  // failure recorded) when they differ.
  bool run(Call call, uint64_t keySeed, int waitingPercent, int ctrlCPercent, uint64_t stepCap,
           const std::string& where, ThinkResult& result) {
    ScriptedKeys plainKeys(keySeed, waitingPercent, ctrlCPercent, stepCap);
    ThinkResult plainResult{};
    switch (call) {
      case Call::think:
        plainResult = plain::think(*plain_, plainKeys, plainAids);
        break;
      case Call::space:
        plainResult = plain::nextDigit(*plain_, plainKeys, plainAids);
        break;
      case Call::enter:
        plainResult = plain::rejectPrognosis(*plain_, plainKeys, plainAids);
        break;
    }
    ReplayKeys fastKeys(plainKeys.log());
    SearchStart start = call == Call::enter ? SearchStart::backtrack
                        : call == Call::space && fast_->longTapeMode ? SearchStart::longStep
                                                                     : SearchStart::ringStep;
    if (!fastSearchFits(*fast_, start)) ++slowThinks_;
    const ThinkAids aids{differentialCrew(), nullptr};
    switch (call) {
      case Call::think:
        result = think(*fast_, fastKeys, aids);
        break;
      case Call::space:
        result = nextDigit(*fast_, fastKeys, aids);
        break;
      case Call::enter:
        result = rejectPrognosis(*fast_, fastKeys, aids);
        break;
    }
    polls_ += static_cast<long>(plainKeys.log().size());
    bool same = true;
    if (static_cast<int>(result) != static_cast<int>(plainResult)) {
      ADD_FAILURE() << where << ": result " << static_cast<int>(result) << " vs plain "
                    << static_cast<int>(plainResult);
      same = false;
    }
    if (fastKeys.log() != plainKeys.log()) {
      ADD_FAILURE() << where << ": keyboard calls differ (" << fastKeys.log().size() << " vs plain "
                    << plainKeys.log().size() << ")";
      same = false;
    }
    if (std::memcmp(fast_.get(), plain_.get(), sizeof(Engine)) != 0) {
      ADD_FAILURE() << where << ": engine state differs:" << describeDifference(*fast_, *plain_);
      same = false;
    }
    return same;
  }

  long polls() const { return polls_; }
  // Thinks the fast search did not take, leaving them to the single operations.
  long slowThinks() const { return slowThinks_; }

 private:
  std::unique_ptr<Engine> fast_;
  std::unique_ptr<Engine> plain_;
  long polls_ = 0;
  long slowThinks_ = 0;
};

// Plain-engine steps after which a think is cut short by Ctrl-C at its next
// poll, and after which a case presses no more keys.
constexpr uint64_t thinkStepCap = 2'000'000;
constexpr uint64_t caseStepCap = 6'000'000;

// Digits a machine of the plain search produces: the prognoses of a short
// random row followed with Space, so that a case given them finds that machine
// again and its continuations go deep.
std::string producedRow(std::mt19937_64& rng, int level, int seedLength, int count) {
  auto e = std::make_unique<Engine>();
  clearEngine(*e);
  e->stateLimit = static_cast<uint16_t>(2 * level);
  tmguess::newGame(*e);
  std::string row;
  for (int p = 0; p < seedLength; ++p) {
    row += static_cast<char>('0' + rng() % 2);
    e->Row[p] = static_cast<uint16_t>(row.back() - '0');
  }
  e->givenLength = static_cast<uint16_t>(seedLength);
  ScriptedKeys keys(0, 0, 0, thinkStepCap);
  ThinkResult result = plain::think(*e, keys, plainAids);
  while (result == ThinkResult::prognosis && static_cast<int>(row.size()) < seedLength + count) {
    if (e->producedCount == row.size()) row += static_cast<char>('0' + e->readBit);
    e->Row[e->producedCount] = e->readBit;
    ScriptedKeys more(0, 0, 0, thinkStepCap);
    result = plain::nextDigit(*e, more, plainAids);
  }
  return row;
}

std::string randomRow(std::mt19937_64& rng, int length) {
  std::string row;
  for (int p = 0; p < length; ++p) row += static_cast<char>('0' + rng() % 2);
  return row;
}

std::string periodicRow(std::mt19937_64& rng, int length) {
  std::string period = randomRow(rng, 1 + static_cast<int>(rng() % 5));
  std::string row;
  for (int p = 0; p < length; ++p) row += period[p % period.size()];
  return row;
}

// A level and a row such that the plain search stays within a few
// million steps most of the time: mostly low levels, short rows at the high ones.
void pickGame(std::mt19937_64& rng, int& level, std::string& row) {
  int kind = static_cast<int>(rng() % 100);
  if (kind < 15) {
    // Levels 1 and 2 with rows no machine there may fit: exhausted searches.
    level = 1 + static_cast<int>(rng() % 2);
    row = randomRow(rng, 4 + static_cast<int>(rng() % 9));
  } else if (kind < 45) {
    level = 1 + static_cast<int>(rng() % 4);
    row = rng() % 2 ? randomRow(rng, static_cast<int>(rng() % 10)) : periodicRow(rng, static_cast<int>(rng() % 14));
  } else if (kind < 80) {
    // A row the engine itself produced, given in part: the search meets the
    // machine again, Space continues it far, often on the long tape.
    int producer = 1 + static_cast<int>(rng() % 3);
    std::string produced =
        producedRow(rng, producer, 2 + static_cast<int>(rng() % 5), 20 + static_cast<int>(rng() % 180));
    row = produced.substr(0, rng() % (produced.size() + 1));
    level = producer + static_cast<int>(rng() % 2);
  } else {
    level = 5 + static_cast<int>(rng() % 4);
    row = randomRow(rng, static_cast<int>(rng() % (12 - level)));
  }
}

// A pollCounter close before a poll, so that polls fall inside short searches.
uint16_t counterBeforePoll(std::mt19937_64& rng) {
  return static_cast<uint16_t>(pollEvery * (rng() % 32) - static_cast<int>(rng() % 40));
}

// One case: returns false when the engines differed.
bool runCase(uint64_t seed, Coverage& coverage) {
  std::mt19937_64 rng(seed);
  EnginePair pair;
  const uint16_t startCounter = static_cast<uint16_t>(rng());
  pair.edit([&](auto& e) { e.pollCounter = startCounter; });
  uint64_t stepsAtStart = plainTally.steps;
  int games = rng() % 4 == 0 ? 2 : 1;
  int thinkIndex = 0;
  for (int game = 0; game < games; ++game) {
    int level = 1;
    std::string row;
    pickGame(rng, level, row);
    pair.newGame(level);
    pair.edit([&](auto& e) {
      for (size_t p = 0; p < row.size(); ++p) e.Row[p] = static_cast<uint16_t>(row[p] - '0');
      e.givenLength = static_cast<uint16_t>(row.size());
    });
    if (rng() % 3 == 0) {
      uint16_t counter = counterBeforePoll(rng);
      pair.edit([&](auto& e) { e.pollCounter = counter; });
    }
    int waitingPercent = static_cast<int>(rng() % 3) * 40;  // 0, 40 or 80
    int ctrlCPercent = static_cast<int>(rng() % 2) * 50;    // 0 or 50
    int spacePercent = 40 + static_cast<int>(rng() % 55);
    int actions = 5 + static_cast<int>(rng() % 120);

    auto where = [&] {
      std::ostringstream out;
      out << "case seed " << seed << ", game " << game << " (level " << level << ", row '" << row << "'), think "
          << thinkIndex;
      return out.str();
    };
    ThinkResult result{};
    if (!pair.run(EnginePair::Call::think, rng(), waitingPercent, ctrlCPercent, thinkStepCap, where(), result))
      return false;
    for (int action = 0;; ++action) {
      const Engine& r = pair.plain();
      ++coverage.thinks;
      if (result == ThinkResult::exhausted) {
        ++coverage.exhausted;
        break;
      }
      if (result == ThinkResult::interrupted) ++coverage.interrupts;
      if (result == ThinkResult::prognosis) {
        ++coverage.prognoses;
        if (r.longTapeMode) ++coverage.longTapePrognoses;
        if (r.producedCount >= 100) ++coverage.deepContinuations;
      }
      // The front end shows the digit and keeps it in the Row.
      if (r.producedCount >= rowLength) break;
      pair.edit([&](auto& e) { e.Row[e.producedCount] = e.readBit; });
      if (action >= actions || plainTally.steps - stepsAtStart > caseStepCap) break;

      // Edits between thinks: y, n, 0, 1 and Backspace, or a nudge of the poll counter.
      int edits = rng() % 3 == 0 ? 1 + static_cast<int>(rng() % 3) : 0;
      for (int k = 0; k < edits; ++k) {
        int kind = static_cast<int>(rng() % 5);
        uint16_t digit = static_cast<uint16_t>(rng() % 2);
        uint16_t counter = counterBeforePoll(rng);
        pair.edit([&](auto& e) {
          switch (kind) {
            case 0:  // y: the digit at the editing position is accepted
              if (e.givenLength < rowLength) ++e.givenLength;
              break;
            case 1:  // n: the digit there is turned over and accepted
              if (e.givenLength < rowLength) e.Row[e.givenLength++] ^= 1;
              break;
            case 2:  // 0 or 1 typed
              if (e.givenLength < rowLength) e.Row[e.givenLength++] = digit;
              break;
            case 3:  // Backspace, not below the digits the newest choice point has matched
              if (e.givenLength > (e.choiceTop == 0 ? 0 : e.ChoiceStack[e.choiceTop - 1])) --e.givenLength;
              break;
            case 4:
              e.pollCounter = counter;
              break;
          }
        });
      }
      bool space = static_cast<int>(rng() % 100) < spacePercent;
      ++thinkIndex;
      if (!pair.run(space ? EnginePair::Call::space : EnginePair::Call::enter, rng(), waitingPercent, ctrlCPercent,
                    thinkStepCap, where(), result))
        return false;
    }
  }
  coverage.polls += pair.polls();
  coverage.slowThinks += pair.slowThinks();
  return true;
}

TEST(Differential, RandomGamesAgreeWithThePlainEngine) {
  const long cases = settingFromEnvironment("TMGUESS_DIFFERENTIAL_CASES", TMGUESS_DIFFERENTIAL_CASES);
  const long seconds = settingFromEnvironment("TMGUESS_DIFFERENTIAL_SECONDS", TMGUESS_DIFFERENTIAL_SECONDS);
  const uint64_t firstSeed = static_cast<uint64_t>(settingFromEnvironment("TMGUESS_DIFFERENTIAL_SEED", 1));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);

  Coverage coverage;
  long done = 0;
  int failures = 0;
  for (; done < cases; ++done) {
    if (std::chrono::steady_clock::now() > deadline) break;
    if (!runCase(firstSeed + static_cast<uint64_t>(done), coverage) && ++failures >= 3) break;
  }
  std::printf(
      "%ld cases, %ld thinks: %ld prognoses (%ld on the long tape, %ld at position 100 or beyond), %ld interrupted, "
      "%ld exhausted, %ld keyboard calls\n",
      done, coverage.thinks, coverage.prognoses, coverage.longTapePrognoses, coverage.deepContinuations,
      coverage.interrupts, coverage.exhausted, coverage.polls);
  if (SearchCrew* crew = differentialCrew()) {
    const CrewCounts c = crew->counts();
    std::printf(
        "%d threads: %llu thinks joined, %llu parts split off, %llu handed over, %llu done ahead, %llu made again, "
        "%llu set aside, %llu taken up again by a helper, %llu in turn\n",
        crew->threads(), static_cast<unsigned long long>(c.engaged), static_cast<unsigned long long>(c.splits),
        static_cast<unsigned long long>(c.handOvers), static_cast<unsigned long long>(c.doneAhead),
        static_cast<unsigned long long>(c.searchedAgain), static_cast<unsigned long long>(c.parked),
        static_cast<unsigned long long>(c.resumed), static_cast<unsigned long long>(c.takenAside));
    if (failures == 0 && crew->threads() > 1) {
      // Every way a part is taken over was reached.
      EXPECT_GT(c.handOvers, 0u);
      EXPECT_GT(c.doneAhead, 0u);
      EXPECT_GT(c.searchedAgain, 0u);
      EXPECT_GT(c.parked, 0u);
      EXPECT_GT(c.resumed, 0u);
      EXPECT_GT(c.takenAside, 0u);
    }
  }
  if (failures > 0) return;
  // A run cut short by the clock still has to have reached every kind of path.
  EXPECT_GT(coverage.longTapePrognoses, 0);
  EXPECT_GT(coverage.deepContinuations, 0);
  EXPECT_GT(coverage.interrupts, 0);
  EXPECT_GT(coverage.exhausted, 0);
  EXPECT_GT(coverage.polls, 0);
  // Every Engine a game reaches is one the fast search takes.
  EXPECT_EQ(coverage.slowThinks, 0);
}

// Two games on each engine, thinking in turn: whatever the search keeps, it
// keeps in the Engine it is given.
TEST(Differential, InterleavedGamesDoNotShareState) {
  EnginePair first;
  EnginePair second;
  first.newGame(4);
  second.newGame(3);
  const std::string rows[2] = {"0110100110010110100", "000000000000000001"};
  EnginePair* pairs[2] = {&first, &second};
  for (int g = 0; g < 2; ++g)
    pairs[g]->edit([&](auto& e) {
      for (size_t p = 0; p < rows[g].size(); ++p) e.Row[p] = static_cast<uint16_t>(rows[g][p] - '0');
      e.givenLength = static_cast<uint16_t>(rows[g].size());
    });
  ThinkResult result{};
  for (int g = 0; g < 2; ++g)
    ASSERT_TRUE(pairs[g]->run(EnginePair::Call::think, 7, 0, 0, 50'000'000, "first think", result));
  for (int k = 0; k < 40; ++k) {
    for (int g = 0; g < 2; ++g) {
      if (pairs[g]->plain().producedCount >= rowLength) continue;
      pairs[g]->edit([](auto& e) { e.Row[e.producedCount] = e.readBit; });
      EnginePair::Call call = k % 3 == 2 ? EnginePair::Call::enter : EnginePair::Call::space;
      ASSERT_TRUE(pairs[g]->run(call, 7, 0, 0, 50'000'000, "game " + std::to_string(g), result));
      if (result == ThinkResult::exhausted) pairs[g]->newGame(2);
    }
  }
}

// Rows of one digit and then the other: many runs repeat a turn over the
// alike digits, standing or moving off with a trail behind, and many reach
// the long tape able to output only the first digit. The searches run to a
// prognosis or to exhaustion, and Space and Enter go on from there.
TEST(Differential, RowsOfOneDigitThenTheOtherAgree) {
  struct Case {
    int level;
    std::string row;
  };
  const Case cases[] = {
      {3, std::string(30, '0') + '1'},
      {4, std::string(14, '0') + '1'},
      {2, std::string(40, '1') + '0'},
      {3, std::string(9, '1') + std::string(9, '0') + '1'},
  };
  for (const Case& c : cases) {
    EnginePair pair;
    pair.newGame(c.level);
    pair.edit([&](auto& e) {
      for (size_t p = 0; p < c.row.size(); ++p) e.Row[p] = static_cast<uint16_t>(c.row[p] - '0');
      e.givenLength = static_cast<uint16_t>(c.row.size());
    });
    const std::string where = "level " + std::to_string(c.level) + ", row '" + c.row + "'";
    ThinkResult result{};
    ASSERT_TRUE(pair.run(EnginePair::Call::think, 3, 0, 0, 500'000'000, where, result));
    for (int k = 0; k < 6 && result == ThinkResult::prognosis; ++k) {
      pair.edit([](auto& e) { e.Row[e.producedCount] = e.readBit; });
      EnginePair::Call call = k % 2 == 0 ? EnginePair::Call::space : EnginePair::Call::enter;
      ASSERT_TRUE(pair.run(call, 3, 0, 0, 500'000'000, where + ", think " + std::to_string(k + 1), result));
    }
  }
}

// Engines no game reaches (say, filled in from a doctored situation file)
// are searched with the single operations, and still exactly so.
TEST(Differential, EnginesOutsideWhatGamesReachAgreeToo) {
  enum class Doctoring { frameSpans, frameRing, runRing, oddStateLimit, longSpan };
  struct Case {
    Doctoring doctoring;
    const char* what;
  };
  const Case cases[] = {
      {Doctoring::frameSpans, "span counters of a frame too far apart for the ring"},
      {Doctoring::frameRing, "a frame's ring with a 1 its span counters leave out"},
      {Doctoring::runRing, "a run's span counters that call a ring with 1s blank"},
      {Doctoring::oddStateLimit, "an odd stateLimit"},
      {Doctoring::longSpan, "a run's span counter beyond the long tape"},
  };
  auto doctor = [](auto& e, Doctoring doctoring) {
    switch (doctoring) {
      case Doctoring::frameSpans:
        e.ChoiceStack[frameSpanL] = e.ChoiceStack[frameSpanR] = 20;
        break;
      case Doctoring::frameRing:
        e.ChoiceStack[frameSpanL] = e.ChoiceStack[frameSpanR] = 0;
        e.ChoiceStack[frameOtherTapeWord] |= 0x100;
        break;
      case Doctoring::runRing:
        e.spanR = e.spanL = 0;
        e.Tape[1 - e.headWord] |= 0x100;
        break;
      case Doctoring::oddStateLimit:
        e.stateLimit = 5;
        break;
      case Doctoring::longSpan:
        e.spanR = 2000;
        break;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnginePair pair;
    pair.newGame(3);
    const std::string row = "01101001";
    pair.edit([&](auto& e) {
      for (size_t p = 0; p < row.size(); ++p) e.Row[p] = static_cast<uint16_t>(row[p] - '0');
      e.givenLength = static_cast<uint16_t>(row.size());
    });
    ThinkResult result{};
    ASSERT_TRUE(pair.run(EnginePair::Call::think, 3, 0, 0, 50'000'000, "first think", result));
    ASSERT_EQ(result, ThinkResult::prognosis);
    pair.edit([&](auto& e) { doctor(e, c.doctoring); });
    for (int k = 0; k < 12 && result != ThinkResult::exhausted; ++k) {
      pair.edit([](auto& e) { e.Row[e.producedCount] = e.readBit; });
      ASSERT_TRUE(pair.run(k % 2 ? EnginePair::Call::enter : EnginePair::Call::space, 3, 0, 0, 50'000'000,
                           "think " + std::to_string(k), result));
    }
    EXPECT_GT(pair.slowThinks(), 0);
  }
}

}  // namespace
}  // namespace tmguess
