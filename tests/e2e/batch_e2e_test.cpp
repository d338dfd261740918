// tmguess-batch's progress line, seen on a terminal: score and sweep show
// one line on stderr while they work, rewritten in place, and leave nothing
// of it behind; with stderr not a terminal they write nothing there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/pty_terminal.h"

namespace tmguess::e2e {
namespace {

using namespace std::chrono_literals;

const std::string batch = TMGUESS_BATCH_PATH;
const std::string thueMorse = "0110100110010110100101100110100110010110011010010110100110010110";

size_t count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

TEST(BatchProgress, ScoreShowsItsLineWhileItPlaysAndClearsIt) {
  PtyTerminal t({batch, "score", "--threads", "1", "2", "0110100110010110"});
  const std::optional<Ended> ended = t.waitExit(10s);
  ASSERT_TRUE(ended);
  EXPECT_EQ(*ended, (Ended{3, 0}));
  EXPECT_NE(t.received().find("\rscore: 0 of 16 positions shown, 0 hits, 0:00 elapsed"), std::string::npos)
      << t.received();
  // Blanked before the result, which then stands alone from column 0.
  EXPECT_EQ(t.lineText(0), "0000111111");
  EXPECT_EQ(t.lineText(1), "hits 5 of 16");
  EXPECT_EQ(t.screenText().find("positions shown"), std::string::npos) << t.screenText();
}

TEST(BatchProgress, SweepShowsPairsAndTimeWhileItPlaysAndClearsIt) {
  const std::string output = testing::TempDir() + "tmguess_sweep_e2e.jsonl";
  std::remove(output.c_str());
  const std::string rows = testing::TempDir() + "tmguess_sweep_e2e_rows.txt";
  std::ofstream(rows) << "tm " << thueMorse << "\n0110\n";
  PtyTerminal t({batch, "sweep", "--levels", "6", "--jobs", "1", "--threads", "1", "--time-limit", "1.5", "--output",
                 output, rows});
  // The long pair first, the short one after it: the line counts them.
  ASSERT_TRUE(t.waitForText("sweep: 0 of 2 pairs, 1 running, 0:0", 5s)) << t.screenText();
  EXPECT_TRUE(t.waitForText("sweep: 0 of 2 pairs, 1 running, 0:01 elapsed", 5s)) << t.screenText();
  const std::optional<Ended> ended = t.waitExit(10s);
  ASSERT_TRUE(ended);
  EXPECT_EQ(*ended, (Ended{0, 0}));
  EXPECT_EQ(t.screenText(), std::string(25, '\n'));
  EXPECT_GE(count(t.received(), "\rsweep: "), 2u);
  std::ifstream lines(output);
  std::stringstream text;
  text << lines.rdbuf();
  EXPECT_EQ(count(text.str(), "\n"), 2u);
  EXPECT_EQ(count(text.str(), "\"status\":\"timeout\""), 1u);
}

TEST(BatchProgress, NothingOnStderrWhenItIsNotATerminal) {
  const PlainRun score = runWithoutTerminal({batch, "score", "--threads", "1", "2", "0110100110010110"});
  EXPECT_EQ(score.ended, (Ended{3, 0}));
  EXPECT_EQ(score.out, "0000111111\nhits 5 of 16\n5-gram 8 of 16\nexhausted at 10\n");
  EXPECT_EQ(score.err, "");
  const PlainRun sweep = runWithoutTerminal({batch, "sweep", "--levels", "2", "-"}, "0110100110010110\n");
  EXPECT_EQ(sweep.ended, (Ended{0, 0}));
  EXPECT_EQ(count(sweep.out, "\n"), 1u);
  EXPECT_EQ(sweep.err, "");
}

}  // namespace
}  // namespace tmguess::e2e
