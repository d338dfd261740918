// The real game in a pseudo-terminal, read through a terminal emulator.
#include <gtest/gtest.h>
#include <termios.h>

#include "e2e/pty_terminal.h"

namespace tmguess::e2e {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> game{TMGUESS_GAME_PATH};

TEST(Game, PlaysFromInstructionsToLevelZero) {
  PtyTerminal t(game);
  ASSERT_TRUE(t.waitForText("HOW DIFFICULT"));
  EXPECT_EQ(t.lineText(3), "   Think of infinite row of zeros and ones. The program will try to guess it.");
  EXPECT_EQ(t.colours(3, 3), (CellColours{12, 0}));
  EXPECT_EQ(t.colours(68, 5), (CellColours{7, 0}));  // the key name "SPACE"

  t.send("1\r");
  ASSERT_TRUE(t.waitFor([&] { return t.character(0, 4) == '0'; }));
  EXPECT_EQ(t.colours(0, 4), (CellColours{11, 7}));  // the first prognosis, light cyan on light grey
  EXPECT_TRUE(t.waitFor([&] { return t.bells() >= 1; }));
  EXPECT_EQ(t.lineText(0).substr(66), "   0h 00:00.00");

  t.send("y");
  ASSERT_TRUE(t.waitFor([&] { return t.colours(0, 4) == CellColours{11, 0}; }));  // now given

  t.send(" ");  // the next digit, on light grey, red at position 1
  ASSERT_TRUE(t.waitFor([&] { return t.colours(1, 4) == CellColours{12, 7}; }));

  t.send("\x1b");
  ASSERT_TRUE(t.waitForText("Think of infinite row"));
  ASSERT_TRUE(t.waitForText("HOW DIFFICULT"));
  t.send("0\r");
  std::optional<Ended> ended = t.waitExit();
  ASSERT_TRUE(ended);
  EXPECT_EQ(*ended, (Ended{1, 0}));
  // The terminal is back in its ordinary line mode.
  termios after = t.modes();
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), tcflag_t(ICANON | ECHO | ISIG));
  EXPECT_EQ(after.c_iflag & ICRNL, tcflag_t(ICRNL));
}

TEST(Game, CtrlCInterruptsALongSearch) {
  PtyTerminal t(game);
  ASSERT_TRUE(t.waitForText("HOW DIFFICULT"));
  t.send("7\r");
  ASSERT_TRUE(t.waitFor([&] { return t.character(0, 4) == '0'; }));
  // Twenty-four given digits keep a level-7 search busy for minutes.
  const std::string row = "101100111000101101110010";
  t.send(row);
  ASSERT_TRUE(t.waitFor([&] { return t.lineText(4) == row; }));
  t.send("\r");
  ASSERT_TRUE(t.waitForText("Thinks"));
  t.pump(300ms);
  EXPECT_TRUE(t.running());
  EXPECT_EQ(t.lineText(1), "Thinks");
  t.send("\x03");
  // The search stops at its next poll: "Thinks" goes, the program runs on,
  // and the given beginning is cut to what the machine matched (grey blanks).
  ASSERT_TRUE(t.waitFor([&] { return t.lineText(1).empty(); }, 10s));
  auto firstGreyCell = [&] {
    int column = 0;
    while (column < 24 && t.colours(column, 4).back == 0) ++column;
    return column;
  };
  EXPECT_TRUE(t.waitFor([&] { return firstGreyCell() < 24; })) << t.screenText();
  EXPECT_TRUE(t.running());
  t.sendSignal(SIGTERM);
  ASSERT_TRUE(t.waitExit());
}

TEST(Game, RefusesToRunWithoutATerminal) {
  PlainRun run = runWithoutTerminal(game, "1\n");
  EXPECT_EQ(run.ended, (Ended{2, 0}));
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("terminal"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1);
}

}  // namespace
}  // namespace tmguess::e2e
