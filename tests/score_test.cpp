// tmguess-batch score: walks worked out by hand, every shown digit against
// predict on the row's beginning, exhaustion, JSON, and bad arguments.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/predict.h"
#include "driver/score.h"
#include "mode_run.h"

namespace tmguess {
namespace {

ModeRun score(const std::vector<std::string>& args) { return runMode(runScore, args); }

// Level 1 by hand. The game starts in state 1 on the cell after entry
// (0,0)'s 1. Its first machine, A = {1,0: 0R0}, outputs 0 at every position.
// After a miss at 0, Enter tries (1,0)'s alternatives in order: those that
// go to state 0 output 0 again, 0R1 and 1R1 run right for ever, and 0L1
// comes back onto the 1 and meets (1,1): with 0R0 there, B = {1,0: 0L1;
// 1,1: 0R0} outputs 1 at every position. After a miss at 1 on 0 then 1,
// (1,0)'s 1R0 outputs 0 at 1, and 0L0 comes back onto the 1 and meets (0,1):
// with 0R0 there, C = {0,1: 0R0; 1,0: 0L0} outputs 0101... Level 2 walks
// alike: an entry's fresh state is its last alternative, and these walks
// find their machines before they get there.
TEST(Score, WalksWorkedOutByHand) {
  struct Case {
    const char* row;  // the row scored
    const char* out;  // score's whole output, the same at levels 1 and 2
  };
  const Case cases[] = {
      {"0000", "0000\nhits 4 of 4\n5-gram 4 of 4\n"},           // A throughout
      {"1", "0\nhits 0 of 1\n5-gram 0 of 1\n"},                 // A misses; nothing pressed after the last
      {"10", "01\nhits 0 of 2\n5-gram 1 of 2\n"},               // A misses, then B misses
      {"1111111", "0111111\nhits 6 of 7\n5-gram 1 of 7\n"},     // B from position 1 on
      {"01010101", "00010101\nhits 7 of 8\n5-gram 5 of 8\n"},   // A hits, misses; C from position 2 on
  };
  for (const char* level : {"1", "2"}) {
    for (const Case& c : cases) {
      const ModeRun r = score({level, c.row});
      EXPECT_EQ(r.status, exitOk) << level << ' ' << c.row;
      EXPECT_EQ(r.out, c.out) << level << ' ' << c.row;
      EXPECT_EQ(r.err, "");
    }
  }
}

// A hit leaves the machine running and a miss searches on, so the digit shown
// at p is the prognosis a new game makes with the row's first p digits given
// (predict, itself held to the unbounded-tape model), and the search runs out
// where predict's does.
TEST(Score, ShowsWhatPredictShowsForEachBeginning) {
  const char* rows[] = {"0110100110010110", "1011100000010110", "0010010010011", "1101001000100001",
                        "0000000000000000000011", "111000111000"};
  for (const char* level : {"1", "2", "3"}) {
    for (const std::string row : rows) {
      const ModeRun r = score({"--threads", "1", level, row});
      const std::string shown = r.out.substr(0, r.out.find('\n'));
      ASSERT_LE(shown.size(), row.size());
      for (size_t p = 0; p <= shown.size() && p < row.size(); ++p) {
        std::ostringstream out, err;
        const int status = runPredict({"--threads", "1", level, row.substr(0, p)}, out, err);
        if (p < shown.size()) {
          EXPECT_EQ(out.str().substr(0, 2), shown.substr(p, 1) + "\n") << "level " << level << ", " << row << " at " << p;
        } else {
          EXPECT_EQ(status, exitExhausted) << "level " << level << ", " << row << " at " << p;
        }
      }
      EXPECT_EQ(r.status, shown.size() < row.size() ? exitExhausted : exitOk) << level << ' ' << row;
    }
  }
}

TEST(Score, ExhaustedSearchCountsTheRestAsMisses) {
  // Neither level 1 nor level 2 has a machine for eighteen 0s, a 1 and a 0:
  // the 1 is missed, and the search runs out before position 19.
  for (const char* level : {"1", "2"}) {
    ModeRun r = score({level, "00000000000000000010"});
    EXPECT_EQ(r.status, exitExhausted);
    EXPECT_EQ(r.out, "0000000000000000000\nhits 18 of 20\n5-gram 19 of 20\nexhausted at 19\n");

    r = score({"--format", "json", level, "00000000000000000010"});
    EXPECT_EQ(r.status, exitExhausted);
    EXPECT_EQ(r.out, std::string("{\"level\":") + level +
                         ",\"row\":\"00000000000000000010\",\"shown\":\"0000000000000000000\",\"hits\":18,"
                         "\"fiveGramHits\":19,\"exhaustedAt\":19}\n");
  }
}

TEST(Score, JsonWithEveryPositionShown) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--format", "json", "1", "01010101"},
                                               {"--threads=2", "--format=json", "1", "01010101"},
                                               {"--format", "text", "--format", "json", "1", "01010101"}}) {
    const ModeRun r = score(args);
    EXPECT_EQ(r.status, exitOk);
    EXPECT_EQ(r.out,
              "{\"level\":1,\"row\":\"01010101\",\"shown\":\"00010101\",\"hits\":7,\"fiveGramHits\":5,"
              "\"exhaustedAt\":null}\n");
  }
}

TEST(Score, BadArgumentsGiveOneLineOnStderrAndStatusTwo) {
  struct Case {
    std::vector<std::string> args;  // the words after the mode
    const char* error;              // a piece of the error line
  };
  const Case cases[] = {
      {{}, "expected LEVEL ROW"},
      {{"1"}, "expected LEVEL ROW"},
      {{"1", "01", "2"}, "expected LEVEL ROW"},
      {{"1", "01", "--format", "json"}, "expected LEVEL ROW"},  // options stand before the operands
      {{"0", "01"}, "LEVEL must be"},
      {{"18", "01"}, "LEVEL must be"},
      {{"x", "01"}, "LEVEL must be"},
      {{"1", ""}, "ROW is empty"},
      {{"1", "0120"}, "only the digits 0 and 1"},
      {{"1", std::string(560, '1')}, "at most 559"},
      {{"--format", "dot", "1", "01"}, "--format must be text or json, not 'dot'"},
      {{"--format", "xml", "1", "01"}, "--format must be text or json, not 'xml'"},
      {{"--format=", "1", "01"}, "--format must be text or json, not ''"},
      {{"--format"}, "--format needs a format (text or json)"},
      {{"--threads", "0", "1", "01"}, "--threads must be"},
      {{"--screen", "1", "01"}, "unknown option '--screen' (use --format text|json, --threads N)"},
  };
  for (const Case& c : cases) {
    const ModeRun r = score(c.args);
    const std::string shown = c.args.empty() ? "(none)" : c.args[0].substr(0, 12);
    EXPECT_EQ(r.status, exitUsage) << shown;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << shown << ": " << r.err;
    EXPECT_EQ(r.err.rfind("tmguess-batch score: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace tmguess
