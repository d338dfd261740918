// The real game in a pseudo-terminal, read through a terminal emulator.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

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
  // The first think takes microseconds; on a busy machine the process may
  // still lose the processor in it for a hundredth or so.
  EXPECT_EQ(t.lineText(0).substr(66, 13), "   0h 00:00.0") << t.lineText(0);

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
  EXPECT_TRUE(t.lineText(1).starts_with("Thinks")) << t.lineText(1);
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

// The file-name prompts of w and r in the real terminal: Esc and Ctrl-C
// leave them, what is not a regular file is refused at once, and a typed
// line gives its first word as the name without a key reaching the game.
TEST(Game, FilePromptsLeaveRefuseAndTakeTheFirstWord) {
  char folder[] = "/tmp/tmgXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  const std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  PtyTerminal t(game);
  ASSERT_TRUE(t.waitForText("HOW DIFFICULT"));
  t.send("1\r");
  ASSERT_TRUE(t.waitFor([&] { return t.character(0, 4) == '0'; }));
  t.send("y");
  ASSERT_TRUE(t.waitFor([&] { return t.colours(0, 4) == CellColours{11, 0}; }));
  const std::string screenBefore = t.screenText().substr(81);  // all but line 0

  struct Leave {
    const char* command;
    const char* prompt;
    const char* key;
  };
  for (const Leave& l : {Leave{"w", "Give me the name for writing: ", "\x1b"},
                         Leave{"r", "Give me the name for reading: ", "\x03"}}) {
    SCOPED_TRACE(l.command);
    t.send(l.command);
    ASSERT_TRUE(t.waitFor([&] { return t.lineText(0).starts_with(l.prompt); }));
    t.send("abc");
    ASSERT_TRUE(t.waitFor([&] { return t.lineText(0).starts_with(std::string(l.prompt) + "abc"); }));
    t.send(l.key);
    ASSERT_TRUE(t.waitFor([&] { return t.lineText(0).substr(0, 66) == std::string(66, ' '); })) << t.lineText(0);
    EXPECT_TRUE(t.lineText(0).substr(66).starts_with("   0h 00:00."));  // the clock stays
    EXPECT_EQ(t.colours(0, 0), (CellColours{7, 0}));
    EXPECT_EQ(t.colours(65, 0), (CellColours{7, 0}));
    EXPECT_TRUE(t.waitFor([&] { return t.cursorColumn() == 0 && t.cursorLine() == 0; }))
        << t.cursorColumn() << "," << t.cursorLine();
    EXPECT_TRUE(t.running());
    EXPECT_EQ(t.screenText().substr(81), screenBefore);
  }

  // Neither a FIFO without a writer nor a device is opened: the failure
  // message comes at once, and a key press takes it away.
  for (const std::string& typed : {"w" + fifo, "r" + fifo, std::string("w/dev/null"), std::string("r/dev/zero")}) {
    SCOPED_TRACE(typed);
    t.send(typed.substr(0, 1));
    ASSERT_TRUE(t.waitFor([&] { return t.lineText(0).starts_with("Give me the name for"); }));
    t.send(typed.substr(1) + "\r");
    ASSERT_TRUE(t.waitFor([&] { return t.lineText(0).starts_with("Something wrong with the file: " + typed.substr(1)); },
                          2s))
        << t.lineText(0);
    t.send("x");  // the key the message waits for
  }
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));

  // A line with blanks: its first word is the name; the rest is not played.
  const std::string my = dir + "/my";
  t.send("w" + my + " 01 g\r");
  ASSERT_TRUE(t.waitFor([&] { return t.lineText(0).starts_with("We have successfully saved the file: " + my); }))
      << t.lineText(0);
  EXPECT_EQ(t.lineText(0).substr(0, 66), ("We have successfully saved the file: " + my).append(66, ' ').substr(0, 66));
  EXPECT_EQ(std::filesystem::file_size(my), 2038u);
  t.pump(200ms);
  EXPECT_EQ(t.screenText().substr(81), screenBefore);
  EXPECT_TRUE(t.running());
  t.sendSignal(SIGTERM);
  ASSERT_TRUE(t.waitExit());
  std::filesystem::remove_all(dir);
}

// Key sequences the terminal type's description does not name (Home and
// End as tmux sends them, xterm's other Home, bracketed paste), keys it
// names that the game does not use (Home, F5, Ctrl-Left), and Alt with a
// key: in the game and at the file-name prompt each is dropped whole, and
// the key typed after it acts. Esc by itself still acts at once.
TEST(Game, KeySequencesTheGameDoesNotUseChangeNothing) {
  const char* const sequences[] = {
      "\x1b[1~", "\x1b[4~", "\x1b[H", "\x1bOH", "\x1b[15~", "\x1b[1;5D", "\x1b[200~",
      "\x1bx", "\x1b\x31",  // Alt-x, Alt-1
  };
  PtyTerminal t(game);
  ASSERT_TRUE(t.waitForText("HOW DIFFICULT"));
  t.send("1\r");
  ASSERT_TRUE(t.waitFor([&] { return t.character(0, 4) == '0'; }));
  t.send("y");
  ASSERT_TRUE(t.waitFor([&] { return t.colours(0, 4) == CellColours{11, 0}; }));

  // In the game: the screen stays, then 0 fixes the next digit.
  std::string given = "0";
  for (const char* sequence : sequences) {
    SCOPED_TRACE(std::string(sequence).substr(1));
    const std::string before = t.screenText().substr(81);  // all but the clock's line
    t.send(sequence);
    ASSERT_TRUE(t.waitFor([&] { return t.unreadInput() == 0; }));
    t.pump(100ms);
    EXPECT_EQ(t.screenText().substr(81), before);
    t.send("0");
    given += '0';
    ASSERT_TRUE(t.waitFor([&] {
      return t.lineText(4).starts_with(given) && t.colours(static_cast<int>(given.size()) - 1, 4).back == 0;
    })) << t.screenText();
  }

  // At the prompt: neither the typed name nor the game is touched, the
  // letter after each sequence is typed, and Esc alone leaves.
  const std::string screenBefore = t.screenText().substr(81);
  const std::string prompt = "Give me the name for writing: ";
  t.send("w");
  ASSERT_TRUE(t.waitFor([&] { return t.lineText(0).starts_with(prompt); }));
  std::string name = "ab";
  t.send(name);
  for (const char* sequence : sequences) {
    SCOPED_TRACE(std::string(sequence).substr(1));
    t.send(sequence);
    ASSERT_TRUE(t.waitFor([&] { return t.unreadInput() == 0; }));
    t.pump(100ms);
    EXPECT_EQ(t.lineText(0).substr(0, prompt.size() + name.size() + 1), prompt + name + " ");
    t.send("c");
    name += 'c';
    ASSERT_TRUE(t.waitFor([&] { return t.lineText(0).starts_with(prompt + name + " "); })) << t.lineText(0);
  }
  t.send("\x1b");
  ASSERT_TRUE(t.waitFor([&] { return t.lineText(0).substr(0, 66) == std::string(66, ' '); })) << t.lineText(0);
  EXPECT_EQ(t.screenText().substr(81), screenBefore);

  // Esc by itself in the game goes back to the instructions.
  t.send("\x1b");
  EXPECT_TRUE(t.waitForText("HOW DIFFICULT"));
  EXPECT_TRUE(t.running());
  t.sendSignal(SIGTERM);
  ASSERT_TRUE(t.waitExit());
}

// Under a file size limit smaller than the record, w over an existing file
// fails with the usual message instead of ending the program, the file keeps
// every byte, and the game goes on.
TEST(Game, AWriteBeyondTheFileSizeLimitFailsAndKeepsTheOldFile) {
  char folder[] = "/tmp/tmgXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  const std::string victim = dir + "/victim";
  std::string old(3000, '\0');
  for (size_t k = 0; k < old.size(); ++k) old[k] = static_cast<char>(k * 7 + 1);
  std::ofstream(victim, std::ios::binary) << old;

  PtyTerminal t(game, PtyTerminal::Options{80, 25, {}, 1024});
  ASSERT_TRUE(t.waitForText("HOW DIFFICULT"));
  t.send("1\r");
  ASSERT_TRUE(t.waitFor([&] { return t.character(0, 4) == '0'; }));
  t.send("w" + victim + "\r");
  ASSERT_TRUE(t.waitFor([&] { return t.lineText(0).starts_with("Something wrong with the file: " + victim); }))
      << t.lineText(0) << (t.running() ? "" : " (the program ended)");
  t.send("x");  // the key the message waits for
  t.send(" ");  // and the game goes on: the next digit, on light grey
  EXPECT_TRUE(t.waitFor([&] { return t.colours(1, 4).back == 7; })) << t.screenText();
  EXPECT_TRUE(t.running());

  std::ifstream in(victim, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == old) << "the old file changed";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "something was left beside it";
  t.sendSignal(SIGTERM);
  ASSERT_TRUE(t.waitExit());
  std::filesystem::remove_all(dir);
}

// The same in tmguess-batch keys: w is refused, the run goes on, and every
// event reaches the output.
TEST(BatchKeys, AWriteBeyondTheFileSizeLimitIsRefusedAndTheRunGoesOn) {
  char folder[] = "/tmp/tmgXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  const std::string victim = dir + "/victim";
  const std::string old(3000, 'o');
  std::ofstream(victim, std::ios::binary) << old;

  // ulimit -f 1: 512 or 1024 bytes, as the shell counts its blocks.
  const PlainRun run = runWithoutTerminal({"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" keys", TMGUESS_BATCH_PATH},
                                          "1 Enter w " + victim + " x Space");
  EXPECT_EQ(run.ended, (Ended{0, 0})) << run.err;
  EXPECT_EQ(run.out, "prognosis 0 0\nbeep\nrefused " + victim + "\nprognosis 1 0\n") << run.err;
  std::ifstream in(victim, std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == old) << "the old file changed";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "something was left beside it";
  std::filesystem::remove_all(dir);
}

// The clock's 14 characters at the top right.
std::string clockOnScreen(const PtyTerminal& t) {
  std::string text;
  for (int column = 66; column < 80; ++column) text += t.character(column, 0);
  return text;
}

// The screen as one sample taken while "Thinks" stood showed it.
struct ThinkingSample {
  std::chrono::steady_clock::time_point at;  // when it was taken
  std::string clock;                         // the clock's text
  std::string status;                        // line 1: "Thinks", then "Thinks  N machines"
  bool cursorAfterThinks;                    // the cursor at column 6 of line 1, where "Thinks" left it
  bool clockInGreyOnBlack;                   // the clock's first and last cells in 7 on 0
  bool statusInThinksColours;                // every cell of line 1's text in 7 on 1
};

// What one long think showed.
struct WatchedThink {
  std::vector<ThinkingSample> samples;  // while "Thinks" stood, every 40 ms or so, each with the cursor settled
  bool interrupted = false;             // the think went on too long and was stopped with Ctrl-C
  std::string final;                    // the clock after the think; empty when it never ended
};

// Level 7 with `row` given, then Enter; follows the think to its end. A think
// still going `patience` after it began is stopped with Ctrl-C.
WatchedThink watchThink(PtyTerminal& t, const std::string& row, Milliseconds patience) {
  WatchedThink seen;
  if (!t.waitForText("HOW DIFFICULT")) return seen;
  t.send("7\r");
  if (!t.waitFor([&] { return t.character(0, 4) == '0'; })) return seen;
  t.send(row);
  if (!t.waitFor([&] { return t.lineText(4) == row; })) return seen;
  t.send("\r");
  if (!t.waitForText("Thinks", 2s)) {
    seen.final = clockOnScreen(t);  // over before a screen showed it
    return seen;
  }
  const auto began = std::chrono::steady_clock::now();
  auto cursorAfterThinks = [&] { return t.cursorColumn() == 6 && t.cursorLine() == 1; };
  auto thinking = [&] { return t.lineText(1).starts_with("Thinks"); };
  auto statusInThinksColours = [&] {
    const int width = static_cast<int>(t.lineText(1).size());
    for (int column = 0; column < width; ++column)
      if (t.colours(column, 1) != CellColours{7, 1}) return false;
    return true;
  };
  while (thinking()) {
    // A repaint read halfway shows the cursor on its way: it is given a
    // moment to come back, which it never does when the clock keeps it.
    t.waitFor([&] { return cursorAfterThinks() || !thinking(); }, 1s);
    if (!thinking()) break;
    seen.samples.push_back({std::chrono::steady_clock::now(), clockOnScreen(t), t.lineText(1), cursorAfterThinks(),
                            t.colours(66, 0) == CellColours{7, 0} && t.colours(79, 0) == CellColours{7, 0},
                            statusInThinksColours()});
    const auto thinkingFor = std::chrono::steady_clock::now() - began;
    if (!seen.interrupted && thinkingFor > patience) {
      t.send("\x03");
      seen.interrupted = true;
    }
    if (thinkingFor > patience + 20s || !t.running()) return seen;
    t.pump(40ms);
  }
  seen.final = clockOnScreen(t);
  return seen;
}

// The count a status line "Thinks  N machines" shows, or -1 for another line.
int64_t countAfterThinks(const std::string& status) {
  static const std::regex thinks("Thinks  ([0-9]{1,3}(,[0-9]{3})*) machines?");
  std::smatch m;
  if (!std::regex_match(status, m, thinks)) return -1;
  std::string digits = m[1].str();
  std::erase(digits, ',');
  return std::stoll(digits);
}

// While the program thinks after Enter, the clock runs and how many machines
// the think has rejected follows "Thinks", both growing; then the screen is
// as a think leaves it.
TEST(Game, ClockAndCountRunWhileTheProgramThinks) {
  // Given beginnings whose search at level 7 takes a few seconds, and
  // longer ones: a harder one is tried when a think ends before the clock
  // and the count have moved twice, on a faster engine or machine; one
  // that goes on past 8 s is stopped with Ctrl-C.
  const std::string rows[] = {"1011001110001011011100", "101100111000101101110010", "10110011100010110111001011"};
  for (const std::string& row : rows) {
    SCOPED_TRACE(row);
    PtyTerminal t(game);
    WatchedThink seen = watchThink(t, row, 8s);
    ASSERT_FALSE(seen.final.empty()) << "the think did not end\n" << t.screenText();
    std::vector<std::string> moves;               // each new clock text while thinking
    std::chrono::steady_clock::duration still{};  // the longest time the clock was seen to stand
    for (size_t k = 1, lastMove = 0; k < seen.samples.size(); ++k) {
      if (seen.samples[k].clock == seen.samples[k - 1].clock) continue;
      moves.push_back(seen.samples[k].clock);
      still = std::max(still, seen.samples[k].at - seen.samples[lastMove].at);
      lastMove = k;
    }
    std::vector<int64_t> counts;  // each new count while thinking
    for (const ThinkingSample& sample : seen.samples) {
      // "Thinks" alone: before the first repaint, or as the count goes at the end.
      if (sample.status == "Thinks") continue;
      const int64_t count = countAfterThinks(sample.status);
      EXPECT_GE(count, 0) << sample.status;
      if (counts.empty() || count != counts.back()) counts.push_back(count);
    }
    if ((moves.size() < 2 || counts.size() < 2) && !seen.interrupted) continue;  // too quick a think: a harder one

    ASSERT_GE(counts.size(), 2u) << "the count stood still through " << seen.samples.size() << " samples";
    for (size_t k = 1; k < counts.size(); ++k) EXPECT_LT(counts[k - 1], counts[k]);

    ASSERT_GE(moves.size(), 2u) << "the clock stood still through " << seen.samples.size() << " samples";
    for (size_t k = 1; k < moves.size(); ++k) EXPECT_LT(moves[k - 1], moves[k]);
    // Repainted about every 100 ms; a loaded machine is allowed much more.
    EXPECT_LT(still, 1500ms) << "the clock stood still for "
                             << std::chrono::duration_cast<Milliseconds>(still).count() << " ms";
    EXPECT_LE(moves.back(), seen.final);
    EXPECT_EQ(seen.final.substr(0, 9), "   0h 00:") << seen.final;
    for (const ThinkingSample& sample : seen.samples) {
      EXPECT_TRUE(sample.cursorAfterThinks) << "at " << sample.clock;
      EXPECT_TRUE(sample.clockInGreyOnBlack) << "at " << sample.clock;
      EXPECT_TRUE(sample.statusInThinksColours) << "at " << sample.clock << ": " << sample.status;
    }
    // The status line as a think leaves it: blank, in the screen's colours.
    EXPECT_EQ(t.lineText(1), "");
    for (int column = 0; column < 48; ++column) EXPECT_EQ(t.colours(column, 1), (CellColours{7, 0})) << column;
    // The prognosis stands on light grey after the given beginning, or
    // after what is left of it when Ctrl-C cut it.
    auto firstGreyCell = [&] {
      int column = 0;
      while (column < 80 && t.colours(column, 4).back == 0) ++column;
      return column;
    };
    t.waitFor([&] { return firstGreyCell() < 80; });
    const int column = firstGreyCell();
    if (seen.interrupted) {
      EXPECT_LE(column, static_cast<int>(row.size())) << t.screenText();
    } else {
      EXPECT_EQ(column, static_cast<int>(row.size())) << t.screenText();
    }
    EXPECT_EQ(t.colours(66, 0), (CellColours{7, 0}));
    EXPECT_TRUE(t.running());
    t.sendSignal(SIGTERM);
    ASSERT_TRUE(t.waitExit());
    return;
  }
  FAIL() << "every think ended before the clock and the count had moved twice";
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
