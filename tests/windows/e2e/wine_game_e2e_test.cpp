// tmguess.exe under Wine in a pseudo-terminal, read through a terminal
// emulator: Wine's console host turns the console's cells and attributes
// into terminal output and the typed bytes into key records with scan codes.
#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/pty_terminal.h"

namespace tmguess::e2e {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> game{TMGUESS_WINE_RUN, TMGUESS_WINE_PREFIX, TMGUESS_GAME_EXE};

// Wine may need some seconds for its first start.
constexpr Milliseconds startTimeout = 60s;
constexpr Milliseconds wineTimeout = 15s;

// Waits for the difficulty prompt of a fresh start. Wine's console host puts
// the terminal into raw mode only when the program first reads; bytes typed
// before that would meet the terminal's own line editing and echo.
::testing::AssertionResult startedAndReading(PtyTerminal& t) {
  if (!t.waitForText("HOW DIFFICULT", startTimeout)) {
    return ::testing::AssertionFailure() << "no prompt:\n" << t.screenText();
  }
  if (!t.waitFor([&] { return (t.modes().c_lflag & (ICANON | ECHO)) == 0; }, wineTimeout)) {
    return ::testing::AssertionFailure() << "the terminal stays in line mode";
  }
  return ::testing::AssertionSuccess();
}

class WineGame : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove(situationFile); }
  void TearDown() override { std::filesystem::remove(situationFile); }
  const std::string situationFile = "wine_e2e.sit";
};

TEST_F(WineGame, PlaysAGameWritesAndReadsTheSituationAndEndsWithLevelZero) {
  PtyTerminal t(game);
  ASSERT_TRUE(startedAndReading(t));
  EXPECT_EQ(t.lineText(3), "   Think of infinite row of zeros and ones. The program will try to guess it.");
  EXPECT_EQ(t.colours(3, 3), (CellColours{12, 0}));
  EXPECT_EQ(t.colours(68, 5), (CellColours{7, 0}));  // the key name "SPACE"

  t.send("1\r");
  ASSERT_TRUE(t.waitFor([&] { return t.character(0, 4) == '0'; }, wineTimeout)) << t.screenText();
  EXPECT_EQ(t.colours(0, 4), (CellColours{11, 7}));  // the first prognosis, light cyan on light grey
  EXPECT_TRUE(t.waitFor([&] { return t.bells() == 1; }, wineTimeout));  // Wine sounds Beep as the bell
  // The clock in its place at the top right. The first think at level 1 takes
  // well under a second, but its hundredths are real time: a busy machine
  // under Wine has shown 0.01.
  EXPECT_TRUE(t.waitFor([&] { return t.lineText(0).starts_with(std::string(66, ' ') + "   0h 00:00."); }, wineTimeout))
      << t.lineText(0);

  t.send("y");  // the digit given
  ASSERT_TRUE(t.waitFor([&] { return t.colours(0, 4) == CellColours{11, 0}; }, wineTimeout));
  t.send(" ");  // the next digit, light red on light grey
  ASSERT_TRUE(t.waitFor([&] { return t.colours(1, 4) == CellColours{12, 7}; }, wineTimeout)) << t.screenText();
  const char prognosis1 = t.character(1, 4);

  // w: the name is echoed in the prompt's colours and edited.
  t.send("w");
  ASSERT_TRUE(t.waitForText("Give me the name for writing: ", wineTimeout)) << t.screenText();
  t.send("  " + situationFile + "x\x7f");
  ASSERT_TRUE(t.waitFor([&] { return t.lineText(0).starts_with("Give me the name for writing:   wine_e2e.sit"); },
                        wineTimeout))
      << t.lineText(0);
  EXPECT_EQ(t.colours(40, 0), (CellColours{12, 7}));
  t.send("\r");
  ASSERT_TRUE(t.waitForText("We have successfully saved the file: " + situationFile, wineTimeout)) << t.screenText();
  EXPECT_EQ(std::filesystem::file_size(situationFile), 2038u);

  // That digit given too, then r brings back the written situation.
  t.send("y");
  ASSERT_TRUE(t.waitFor([&] { return t.colours(1, 4) == CellColours{12, 0}; }, wineTimeout));
  t.send("r");
  ASSERT_TRUE(t.waitForText("Give me the name for reading: ", wineTimeout)) << t.screenText();
  t.send(situationFile + "\r");
  ASSERT_TRUE(t.waitForText("We have successfully loaded the file: " + situationFile, wineTimeout)) << t.screenText();
  EXPECT_EQ(t.lineText(4), std::string("0") + prognosis1);
  EXPECT_EQ(t.colours(0, 4), (CellColours{11, 0}));  // given
  EXPECT_EQ(t.colours(1, 4), (CellColours{12, 7}));  // the prognosis again

  t.send("g");
  ASSERT_TRUE(t.waitFor([&] { return t.lineText(23).starts_with("HOW DIFFICULT"); }, wineTimeout));
  t.send("0\r");
  std::optional<Ended> ended = t.waitExit(wineTimeout);
  ASSERT_TRUE(ended) << t.screenText();
  EXPECT_EQ(*ended, (Ended{1, 0}));
}

// In a terminal, Wine turns Ctrl-C into an interrupt of the program rather
// than a key record; the game still takes it as the Ctrl-C key, in a search
// and at the file-name prompt, which it leaves. (A lone Esc byte is held by
// Wine's terminal input as the start of a sequence, so Esc at the prompt is
// tested with console key records in the terminal test instead.)
TEST_F(WineGame, CtrlCInterruptsASearchAndLeavesAFileNameEntry) {
  PtyTerminal t(game);
  ASSERT_TRUE(startedAndReading(t));
  t.send("7\r");
  ASSERT_TRUE(t.waitFor([&] { return t.character(0, 4) == '0'; }, wineTimeout));
  // Twenty-four given digits keep a level-7 search busy for minutes.
  const std::string row = "101100111000101101110010";
  t.send(row);
  ASSERT_TRUE(t.waitFor([&] { return t.lineText(4) == row; }, wineTimeout));
  t.send("\r");
  ASSERT_TRUE(t.waitForText("Thinks", wineTimeout));
  // How many machines it has rejected follows "Thinks" while it goes on.
  EXPECT_TRUE(t.waitFor([&] { return t.lineText(1).starts_with("Thinks  ") && t.lineText(1).ends_with(" machines"); },
                        wineTimeout))
      << t.lineText(1);
  t.send("\x03");
  ASSERT_TRUE(t.waitFor([&] { return t.lineText(1).empty(); }, wineTimeout)) << t.screenText();
  EXPECT_TRUE(t.running());

  t.pump(500ms);  // the row cut to what the machine matched
  const std::string rowAfter = t.lineText(4);
  for (const char* command : {"w", "r"}) {
    SCOPED_TRACE(command);
    t.send(command);
    ASSERT_TRUE(t.waitForText("Give me the name for ", wineTimeout)) << t.screenText();
    t.send("ab");
    ASSERT_TRUE(t.waitFor([&] { return t.lineText(0).find(": ab") != std::string::npos; }, wineTimeout))
        << t.lineText(0);
    t.send("\x03");
    ASSERT_TRUE(t.waitFor([&] { return t.lineText(0).substr(0, 66) == std::string(66, ' '); }, wineTimeout))
        << t.lineText(0);
    EXPECT_EQ(t.colours(0, 0), (CellColours{7, 0}));
    EXPECT_EQ(t.lineText(4), rowAfter);
    EXPECT_TRUE(t.running());
  }
  EXPECT_FALSE(std::filesystem::exists("ab"));
  t.send("g");
  ASSERT_TRUE(t.waitFor([&] { return t.lineText(23).starts_with("HOW DIFFICULT"); }, wineTimeout));
  t.send("0\r");
  std::optional<Ended> ended = t.waitExit(wineTimeout);
  ASSERT_TRUE(ended) << t.screenText();
  EXPECT_EQ(*ended, (Ended{1, 0}));
}

}  // namespace
}  // namespace tmguess::e2e
