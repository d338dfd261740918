// The game played from key scripts with threads that split every think they
// can: the events and the final screen must be byte for byte those of one
// thread, Ctrl-C taken at polls that fall in parts searched ahead included.
// Also the --threads option and TMGUESS_THREADS of tmguess-batch, and how
// many threads a crew thinks with.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

#include "driver/keys.h"
#include "engine/engine.h"
#include "search/think.h"
#include "driver/predict.h"
#include "console/memory_console.h"
#include "search/search_environment.h"
#include "search/search_crew.h"
#include "frontend/play.h"
#include "game_start.h"

namespace tmguess {
namespace {

// The events and the final screen of a script played with `crew`.
std::string play(const std::string& script, SearchCrew* crew) {
  std::ostringstream out;
  MemoryConsole::Options options;
  options.fixedClock = true;
  options.events = &out;
  MemoryConsole console(script, options);
  PrintedEvents events(out);
  auto game = std::make_unique<Game>();
  clearGame(*game);
  try {
    out << "status " << runGame(*game, console, events, crew) << '\n';
  } catch (const ScriptEnded&) {
    out << "script ended\n";
  }
  console.printScreen(out);
  return out.str();
}

std::string digits(const std::string& row) {
  std::string tokens;
  for (char d : row) tokens += std::string(1, d) + ' ';
  return tokens;
}

TEST(Threads, KeyScriptsPlayTheSameWithAnyNumberOfThreads) {
  // Thinks of many thousand ring mismatches each: the polls at the 2049th,
  // 4097th, ... fall where the helpers search. A CtrlC token waits at every
  // poll it comes to; the keys after it wait for the command loop.
  const std::string scripts[] = {
      "4 Enter " + digits("0110100110010110100") + "Enter Space Space Enter Enter CtrlC n y y Space Enter",
      "5 Enter " + digits("1011100000010110") + "Enter Space Enter CtrlC y y Space Enter",
      "6 Enter " + digits("0011000111101101") + "Enter Enter Enter CtrlC m Enter g 3 Enter " +
          digits("00000000000000000000001") + "Enter Space Space",
  };
  const std::string alone[] = {play(scripts[0], nullptr), play(scripts[1], nullptr), play(scripts[2], nullptr)};
  for (int threads : {2, 3, 8}) {
    SearchCrew crew(threads, CrewPace{std::chrono::microseconds(0), 8, ~0u - 1, std::chrono::microseconds(0), SearchCrew::maxThreads});
    for (int s = 0; s < 3; ++s) EXPECT_EQ(play(scripts[s], &crew), alone[s]) << threads << " threads, script " << s;
    const CrewCounts counts = crew.counts();
    EXPECT_GT(counts.splits, 0u) << threads << " threads";
  }
}

TEST(Threads, BatchModesTakeAThreadCount) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* error;  // a piece of the error line, or "" for none
  };
  const Case cases[] = {
      {{"--threads", "2", "3", "0110100110", "3"}, exitOk, ""},
      {{"--threads=3", "3", "0110100110", "3"}, exitOk, ""},
      {{"--threads", "0", "3", "0110"}, exitUsage, "--threads must be"},
      {{"--threads", "x", "3", "0110"}, exitUsage, "--threads must be"},
      {{"--threads"}, exitUsage, "--threads needs"},
      {{"--fast", "3", "0110"}, exitUsage, "unknown option '--fast'"},
  };
  std::ostringstream alone;
  std::ostringstream ignored;
  ASSERT_EQ(runPredict({"--threads", "1", "3", "0110100110", "3"}, alone, ignored), exitOk);
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(runPredict(c.args, out, err), c.status) << c.args[0];
    if (c.status == exitOk) {
      EXPECT_EQ(out.str(), alone.str());
    }
    EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
  }
  std::istringstream script("2 Enter 0 1 1 Enter");
  std::ostringstream out, err;
  EXPECT_EQ(runKeys({"--fixed-clock", "--threads", "3"}, script, out, err), exitOk);
  EXPECT_EQ(err.str(), "");
}

// Sets an environment variable, or removes it when value is null.
void setVariable(const char* name, const char* value) {
#if defined(_WIN32)
  _putenv_s(name, value != nullptr ? value : "");
#else
  if (value != nullptr)
    setenv(name, value, 1);
  else
    unsetenv(name);
#endif
}

TEST(Threads, ThreadCountFromTheEnvironment) {
  struct Case {
    const char* value;  // TMGUESS_THREADS, or null for unset
    bool valid;
    int threads;  // when valid and set
  };
  const Case cases[] = {{"3", true, 3}, {"1", true, 1}, {"0", false, 0}, {"-2", false, 0}, {"2x", false, 0},
                        {"99999", false, 0}, {nullptr, true, 0}};
  for (const Case& c : cases) {
    setVariable("TMGUESS_THREADS", c.value);
    int threads = 0;
    std::string error;
    EXPECT_EQ(threadsFromEnvironment(threads, error), c.valid) << (c.value ? c.value : "unset");
    if (!c.valid) {
      EXPECT_NE(error.find("TMGUESS_THREADS"), std::string::npos);
    } else if (c.value != nullptr) {
      EXPECT_EQ(threads, c.threads);
    } else {
      EXPECT_GE(threads, 1);
    }
  }
  // A bad value is echoed as any value the user gave: its first 40 bytes,
  // a byte that is no printable text as \xNN.
  const std::string bad = "\x1b[2J" + std::string(50, '7');
  setVariable("TMGUESS_THREADS", bad.c_str());
  int threads = 0;
  std::string error;
  EXPECT_FALSE(threadsFromEnvironment(threads, error));
  EXPECT_EQ(error, "TMGUESS_THREADS='\\x1b[2J" + std::string(36, '7') + "...': not a thread count (1..256)");
  setVariable("TMGUESS_THREADS", nullptr);
}

// However many threads it is given, a crew thinks with no more than the
// cores this process may run on, unless its pace sets another limit.
TEST(Threads, ACrewHasNoMoreThreadsThanCores) {
  EXPECT_EQ(SearchCrew(SearchCrew::maxThreads).threads(), onlineCores());
  CrewPace pace;
  pace.workingThreads = 3;
  EXPECT_EQ(SearchCrew(8, pace).threads(), 3);
  EXPECT_EQ(SearchCrew(2, pace).threads(), 2);
  pace.workingThreads = SearchCrew::maxThreads;
  EXPECT_EQ(SearchCrew(8, pace).threads(), 8);
#ifdef __linux__
  // Run on one core, as under taskset: the crew has one thread.
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(onlineCores(), 1);
  EXPECT_EQ(SearchCrew(4).threads(), 1);
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
#endif
}

// Tells the counts a think shows while it goes on, which must only grow.
class GrowingCount final : public ThinkObserver {
 public:
  void stillThinking(uint64_t rejected) override {
    EXPECT_GE(rejected, last);
    last = rejected;
    ++told;
  }
  uint64_t last = 0;  // the count told last
  int told = 0;       // times told
};

// Keys that never wait, but whose polls take 20 ms each until the observer
// has been told twice (15 of them at most), so that a think of one thread,
// which makes every poll in its own run, meets its observer on any machine.
class SlowPolls final : public KeySource {
 public:
  explicit SlowPolls(const GrowingCount& observer) : observer_(observer) {}
  bool keyWaiting() override {
    if (observer_.told < 2 && slowed_ < 15) {
      ++slowed_;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  int waitKey() override { return 0; }

 private:
  const GrowingCount& observer_;  // the think's observer
  int slowed_ = 0;                // polls made slow so far, 0..15
};

// The machines rejected, counted on every thread: a search made to its end
// by a crew that splits everything counts what one thread counts (which is
// exactly the plain engine's backtracks, rejected_count_test.cpp), whichever
// thread made which part, and what it shows while it goes on only grows.
TEST(Threads, EveryThreadCountsTheMachinesItRejects) {
  auto start = std::make_unique<Engine>();
  clearEngine(*start);
  start->stateLimit = 6;  // level 3, whose every machine is tried: none gives these digits
  newGame(*start);
  const std::string row = "00000000000000001";
  for (size_t p = 0; p < row.size(); ++p) start->Row[p] = static_cast<uint16_t>(row[p] - '0');
  start->givenLength = static_cast<uint16_t>(row.size());

  uint64_t alone = 0;  // what one thread counts
  for (int threads : {1, 2, 3, 8}) {
    SCOPED_TRACE(threads);
    SearchCrew crew(threads, CrewPace{std::chrono::microseconds(0), 8, ~0u - 1, std::chrono::microseconds(0),
                                      SearchCrew::maxThreads});
    auto e = std::make_unique<Engine>(*start);
    GrowingCount observer;
    SlowPolls slow(observer);
    NoKeys quick;
    KeySource& keys = threads == 1 ? static_cast<KeySource&>(slow) : quick;
    EXPECT_EQ(think(*e, keys, {&crew, &observer}), ThinkResult::exhausted);
    const CrewCounts counts = crew.counts();
    EXPECT_LE(observer.last, counts.rejected);
    if (threads == 1) {
      alone = counts.rejected;
      EXPECT_GE(observer.told, 2);
      EXPECT_GT(observer.last, 0u);
    } else {
      EXPECT_EQ(counts.rejected, alone);
      EXPECT_GT(counts.splits, 0u);
    }
  }
}

// At the pace the programs think at, the helpers join a think once it has
// gone on for a while, and never one over before its first checkpoint, as
// most are.
TEST(Threads, TheHelpersJoinALongThinkAndLeaveShortOnesAlone) {
  CrewPace pace;
  pace.workingThreads = 2;  // two threads on any machine
  SearchCrew crew(2, pace);
  NoKeys keys;
  // Thinks of a microsecond or less: the prognosis of 0110 at level 3, then
  // its next digits.
  auto shortThinks = testing::startGame(3, "0110");
  ASSERT_EQ(think(*shortThinks, keys, {&crew, nullptr}), ThinkResult::prognosis);
  for (int digit = 0; digit < 50; ++digit) {
    shortThinks->Row[shortThinks->producedCount] = shortThinks->readBit;
    ASSERT_EQ(nextDigit(*shortThinks, keys, {&crew, nullptr}), ThinkResult::prognosis);
  }
  EXPECT_EQ(crew.counts().engaged, 0u);
  // Every machine of level 3 tried on sixteen 0s and a 1: tens of
  // milliseconds here, and far more than a millisecond on any machine.
  auto longThink = testing::startGame(3, "00000000000000001");
  EXPECT_EQ(think(*longThink, keys, {&crew, nullptr}), ThinkResult::exhausted);
  EXPECT_EQ(crew.counts().engaged, 1u);
  EXPECT_GT(crew.counts().splits, 0u);
}

}  // namespace
}  // namespace tmguess
