// The machines a think rejects, as the search counts them for the progress
// shown while thinking. On one thread the fast search counts exactly the
// plain engine's backtracks that gave a choice point its next alternative:
// the runs that shortcuts and batches settle without making them count as
// made, on whichever batch path is selected (TMGUESS_SIMD).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/steps.h"
#include "packed/expected_digits.h"
#include "search/fast_search.h"
#include "search/search_run.h"
#include "game_start.h"

namespace tmguess {
namespace {

using testing::startGame;

struct FastThink {
  ThinkResult result;
  uint64_t rejected;  // the run's count at its end
};

// The search of one thread, as fastSearch makes it, with its count read at
// every checkpoint: it never falls, and what newlyRejected hands out adds
// up to it.
FastThink fastThink(Engine& e, SearchStart start) {
  const ExpectedDigits expected(e);
  SearchRun run(e, expected, start, PartEnd{}, false, 64);
  NoKeys keys;
  uint64_t seen = 0;
  uint64_t told = 0;
  RunEnd end;
  while ((end = run.go(&keys)) == RunEnd::checkpoint) {
    EXPECT_GE(run.rejected(), seen);
    seen = run.rejected();
    told += run.newlyRejected();
  }
  EXPECT_EQ(told + run.newlyRejected(), run.rejected());
  const ThinkResult result = end == RunEnd::prognosis ? ThinkResult::prognosis : ThinkResult::exhausted;
  return {result, run.rejected()};
}

TEST(RejectedCount, OneThreadCountsThePlainEnginesBacktracks) {
  // A game's thinks: the first, then E for Enter and S for Space.
  const struct {
    int level;
    const char* row;
    const char* keys;
  } games[] = {
      {1, "", "EEEEEEEEEEEE"},  // twelve prognoses, then the search is exhausted
      {2, "00000000000000001", "E"},
      {3, "0000000000001", "ESE"},
      {4, "0110100110010110", "ES"},
      {5, "101110000001", "ESE"},
      {6, "001100011110", "EE"},
  };
  for (const auto& g : games) {
    SCOPED_TRACE(::testing::Message() << "level " << g.level << ", row " << g.row);
    auto fast = startGame(g.level, g.row);
    auto plain = std::make_unique<Engine>();
    const std::string keys = std::string(" ") + g.keys;  // the first think, then the keys
    uint64_t total = 0;
    for (size_t k = 0; k < keys.size(); ++k) {
      SCOPED_TRACE(k);
      if (keys[k] == 'S') fast->Row[fast->producedCount] = fast->readBit;
      const SearchStart start = keys[k] == 'E'   ? prepareRejection(*fast)
                                : keys[k] == 'S' ? prepareNextDigit(*fast)
                                                 : SearchStart::ringStep;
      *plain = *fast;
      ASSERT_TRUE(fastSearchFits(*fast, start));
      plain::Tally tally;
      NoKeys noKeys;
      const ThinkResult expected = plain::searchFrom(*plain, noKeys, start, {nullptr, &tally});
      const FastThink got = fastThink(*fast, start);
      ASSERT_EQ(got.result, expected);
      ASSERT_EQ(std::memcmp(fast.get(), plain.get(), sizeof(Engine)), 0);
      EXPECT_EQ(got.rejected, tally.rejected);
      total += tally.rejected;
      if (expected == ThinkResult::exhausted) break;
    }
    EXPECT_GT(total, 0u);
  }
}

}  // namespace
}  // namespace tmguess
