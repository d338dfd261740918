// The terminal console seen from outside: console_demo runs in a
// pseudo-terminal, and the test reads the emulated screen.
#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

#include <chrono>
#include <functional>
#include <string>

#include "e2e/pty_terminal.h"

namespace tmguess::e2e {
namespace {

using namespace std::chrono_literals;

// The demo's report of its nth key: "key #n 0xkkkk".
std::string keyReport(int n, int key) {
  char text[32];
  std::snprintf(text, sizeof text, "key #%d 0x%04x", n, key);
  return text;
}

class ConsoleDemo : public ::testing::Test {
 protected:
  void start(int columns = 80, int lines = 25, std::vector<std::string> environment = {}) {
    demo_ = std::make_unique<PtyTerminal>(std::vector<std::string>{CONSOLE_DEMO},
                                          PtyTerminal::Options{columns, lines, environment});
    // Ready, and waiting for a key with the cursor placed at (0, 19).
    ASSERT_TRUE(terminal().waitFor([&] {
      return terminal().lineText(2) == "ready" && terminal().cursorLine() == 19;
    })) << terminal().screenText();
  }
  PtyTerminal& terminal() { return *demo_; }
  // Sends the bytes and waits for the demo to report them as its nth key.
  ::testing::AssertionResult keyGives(std::string_view bytes, int n, int key) {
    terminal().send(bytes);
    return reportOf(n, key);
  }
  ::testing::AssertionResult reportOf(int n, int key) {
    if (terminal().waitFor([&] { return terminal().lineText(20) == keyReport(n, key); })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "wanted \"" << keyReport(n, key) << "\", line 20 shows \""
                                         << terminal().lineText(20) << "\"";
  }
  // Reads a file name with the demo's f key and returns what it stored.
  std::string fileNameTyped(std::string_view typing, int& keys) {
    terminal().send("f");
    if (!reportOf(++keys, 0x2166)) return "(f not read)";
    if (!terminal().waitFor([&] { return terminal().lineText(23).empty(); })) return "(old name stays)";
    terminal().send(typing);
    if (!terminal().waitFor([&] { return terminal().lineText(23).starts_with("file ["); })) return "(not ended)";
    std::string line = terminal().lineText(23);
    return line.substr(6, line.size() - 7);
  }

  std::unique_ptr<PtyTerminal> demo_;
};

// True when the modes are those of a new pseudo-terminal, as the demo found
// its own: line editing, echo, signals from Ctrl-C, CR read as LF.
bool modesAreCooked(const termios& t) {
  static const termios fresh = [] {
    int master = -1, slave = -1;
    termios modes{};
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
      tcgetattr(slave, &modes);
      close(slave);
      close(master);
    }
    return modes;
  }();
  return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG) && (t.c_iflag & ICRNL) &&
         t.c_iflag == fresh.c_iflag && t.c_oflag == fresh.c_oflag && t.c_lflag == fresh.c_lflag &&
         t.c_cflag == fresh.c_cflag && std::equal(std::begin(t.c_cc), std::end(t.c_cc), std::begin(fresh.c_cc));
}

TEST_F(ConsoleDemo, EveryAttributeShowsItsConsoleColours) {
  start();
  PtyTerminal& t = terminal();
  EXPECT_EQ(t.colours(0, 0), (CellColours{11, 7}));  // the title
  EXPECT_EQ(t.colours(1, 1), (CellColours{12, 0}));  // "red"
  EXPECT_EQ(t.colours(5, 1), (CellColours{7, 1}));   // "blue"
  for (int back = 0; back < 16; ++back) {
    for (int fore = 0; fore < 16; ++fore) {
      if (fore == back) {
        // Text in its own background colour is invisible: a blank.
        EXPECT_EQ(t.character(fore, 3 + back), ' ');
        EXPECT_EQ(t.colours(fore, 3 + back).back, back);
      } else {
        EXPECT_EQ(t.character(fore, 3 + back), 'X');
        EXPECT_EQ(t.colours(fore, 3 + back), (CellColours{fore, back})) << "attribute " << back * 16 + fore;
      }
    }
  }
  EXPECT_EQ(t.colours(79, 12), (CellColours{7, 0}));  // cleared in 7 on 0
  EXPECT_TRUE(t.alternateScreen());
  EXPECT_TRUE(t.cursorVisible());
  EXPECT_EQ(t.cursorColumn(), 0);  // where the demo left the console's cursor
  EXPECT_EQ(t.cursorLine(), 19);
}

TEST_F(ConsoleDemo, EightColourTerminalShowsIntensityAsBoldAndDropsItFromBackgrounds) {
  start(80, 25, {"TERM=linux"});
  PtyTerminal& t = terminal();
  for (int back = 0; back < 16; ++back) {
    for (int fore = 0; fore < 16; ++fore) {
      if (fore == (back & 7)) {
        EXPECT_EQ(t.character(fore, 3 + back), ' ');  // invisible text: a blank
        EXPECT_EQ(t.colours(fore, 3 + back).back, back & 7);
      } else {
        EXPECT_EQ(t.character(fore, 3 + back), 'X');
        EXPECT_EQ(t.colours(fore, 3 + back), (CellColours{fore, back & 7})) << "attribute " << back * 16 + fore;
      }
    }
  }
  // The Linux console's bell is tuned to the tone and set back afterwards.
  t.send("b");
  ASSERT_TRUE(t.waitForText("beeped"));
  EXPECT_NE(t.received().find("\033[10;366]\033[11;250]\a\033[10]\033[11]"), std::string::npos);
}

TEST_F(ConsoleDemo, KeysArriveAsTheirKeyCodes) {
  start();
  PtyTerminal& t = terminal();
  termios during = t.modes();
  EXPECT_FALSE(during.c_lflag & (ICANON | ECHO | ISIG));

  struct Typed {
    std::string bytes;
    int key;
  };
  const Typed typed[] = {
      {"y", 0x1579}, {"Y", 0x1559}, {"\r", 0x1C0D}, {"\n", 0x1C0D}, {"\x7f", 0x0E08}, {"\b", 0x0E08},
      {"\x1b", 0x011B}, {"\x03", 0x2E03}, {"1", 0x0231}, {"0", 0x0B30}, {" ", 0x3920}, {"\t", 0x0F09},
  };
  int n = 0;
  for (const auto& k : typed) EXPECT_TRUE(keyGives(k.bytes, ++n, k.key)) << "bytes " << int(k.bytes[0]);
  EXPECT_TRUE(t.running());  // Ctrl-C was a key, not a signal

  struct Pressed {
    Key key;
    int code;
  };
  const Pressed pressed[] = {
      {Key::up, 0x4800},     {Key::down, 0x5000},     {Key::left, 0x4B00}, {Key::right, 0x4D00},
      {Key::home, 0x4700},   {Key::end, 0x4F00},      {Key::pageUp, 0x4900}, {Key::pageDown, 0x5100},
      {Key::insert, 0x5200}, {Key::del, 0x5300},      {Key::f1, 0x3B00},   {Key::f10, 0x4400},
      {Key::f11, 0x8500},    {Key::f12, 0x8600},      {Key::keypadEnter, 0x1C0D},
  };
  for (const auto& p : pressed) {
    t.press(p.key);
    EXPECT_TRUE(reportOf(++n, p.code)) << "key " << static_cast<int>(p.key);
  }
}

// Escape sequences the console does not report as keys: ones this terminal
// type's description does not name (Home and End under tmux, xterm's other
// Home, bracketed paste, Shift-F1 of older terminals, one with an
// intermediate byte), Ctrl-Left, which it names, and Alt with a key.
const char* const unknownSequences[] = {
    "\x1b[1~", "\x1b[4~", "\x1b[H", "\x1b[200~", "\x1b[1;5D", "\x1bO2P", "\x1b[ q",
    "\x1bx", "\x1b\x31",  // Alt-x, Alt-1
    "\x1b[1\x1b[4~",  // one cut short by the next
};

// The escaped string, for messages.
std::string shown(std::string_view bytes) {
  std::string text;
  for (char c : bytes) text += c == '\x1b' ? std::string("ESC") : std::string(1, c);
  return text;
}

TEST_F(ConsoleDemo, UnknownKeySequencesAreDroppedWhole) {
  start();
  PtyTerminal& t = terminal();
  int n = 0;
  // Each sequence, with a key typed right after it: only the key arrives.
  for (const char* sequence : unknownSequences) {
    EXPECT_TRUE(keyGives(std::string(sequence) + "y", ++n, 0x1579)) << shown(sequence);
  }
  // A sequence whose last byte comes a moment after the rest.
  t.send("\x1b[200");
  t.pump(5ms);
  EXPECT_TRUE(keyGives("~y", ++n, 0x1579));
  // Esc by itself is a key at once, also when a key follows it after a pause.
  t.send("\x1b");
  ASSERT_TRUE(reportOf(++n, 0x011B));
  EXPECT_TRUE(keyGives("y", ++n, 0x1579));

  // At the file-name prompt none of them edits or leaves the entry.
  std::string typing = "ab";
  for (const char* sequence : unknownSequences) typing += sequence + std::string("c");
  EXPECT_EQ(fileNameTyped(typing + "\r", n), "ab" + std::string(std::size(unknownSequences), 'c'));
  t.send("f");
  ASSERT_TRUE(reportOf(++n, 0x2166));
  t.send("ab\x1b[1~");
  ASSERT_TRUE(t.waitFor([&] { return t.unreadInput() == 0 && t.lineText(22).starts_with("name: ab"); }));
  t.send("\x1b");
  EXPECT_TRUE(t.waitFor([&] { return t.lineText(23) == "cancelled"; })) << t.lineText(23);
}

TEST_F(ConsoleDemo, PollSeesAWaitingKeyAndLeavesIt) {
  start();
  PtyTerminal& t = terminal();
  t.send("py");  // y waits while the demo polls after p
  ASSERT_TRUE(reportOf(1, 0x1970));
  ASSERT_TRUE(t.waitForText("poll 1 1")) << t.screenText();
  EXPECT_TRUE(reportOf(2, 0x1579));

  t.send("p");
  ASSERT_TRUE(reportOf(3, 0x1970));
  EXPECT_TRUE(t.waitForText("poll 0 0"));
}

TEST_F(ConsoleDemo, ResizeRepaintsAndTooSmallWaits) {
  start();
  PtyTerminal& t = terminal();
  t.resize(100, 30);
  ASSERT_TRUE(t.waitFor([&] { return t.lineText(0) == "console demo" && t.lineText(24) == "line 24"; }))
      << t.screenText();
  EXPECT_EQ(t.colours(9, 14), (CellColours{9, 11}));
  EXPECT_TRUE(keyGives("y", 1, 0x1579));

  t.resize(60, 20);
  ASSERT_TRUE(t.waitForText("needs a terminal of at least 80x24")) << t.screenText();
  EXPECT_TRUE(t.waitForText("60x20"));
  t.send("nnn");  // discarded
  ASSERT_TRUE(t.waitFor([&] { return t.unreadInput() == 0; }));
  t.resize(70, 24);
  EXPECT_TRUE(t.waitForText("this one is 70x24")) << t.screenText();
  t.resize(80, 24);
  ASSERT_TRUE(t.waitFor([&] { return t.lineText(20) == keyReport(1, 0x1579); })) << t.screenText();
  EXPECT_EQ(t.lineText(0), "console demo");
  EXPECT_EQ(t.colours(3, 13), (CellColours{3, 10}));
  EXPECT_EQ(t.screenText().find("line 24"), std::string::npos);  // a 24-line terminal shows lines 0..23
  EXPECT_TRUE(keyGives("m", 2, 0x326D));  // the keys typed while it was too small are gone
}

TEST_F(ConsoleDemo, CtrlCWhileTooSmallEndsTheProgram) {
  start();
  PtyTerminal& t = terminal();
  t.resize(40, 10);
  ASSERT_TRUE(t.waitForText("needs a terminal"));
  t.send("\x03");
  EXPECT_EQ(t.waitExit(), (Ended{130, 0}));
  EXPECT_TRUE(modesAreCooked(t.modes()));
}

TEST_F(ConsoleDemo, FileNameIsTheFirstWordOfAnEditedLine) {
  start();
  int keys = 0;
  struct Entry {
    std::string typing;
    std::string name;
  };
  const std::string long45 = "a123456789b123456789c123456789d123456789e1234";
  const Entry entries[] = {
      {"  abc\x7f\x7fxy\r", "axy"},       // blanks before the word skipped, Backspace edits
      {"\r  \rk\r", "k"},                 // an empty or blank line does not end the entry
      {"\x7f" "ab\x02\x01-c\r", "ab-c"},  // other control keys are ignored
      {"my 01 g\r", "my"},               // the rest of the line is dropped, not played
      {"ab cd\x7f\x7f\x7f\x7fxy\r", "axy"},  // Backspace goes back over the blank into the word
      {long45 + "\r", long45.substr(0, 39)},  // the word stops at 39
  };
  for (const auto& e : entries) EXPECT_EQ(fileNameTyped(e.typing, keys), e.name) << e.typing;

  PtyTerminal& t = terminal();
  EXPECT_EQ(t.lineText(22), "name: " + long45.substr(0, 39));
  EXPECT_EQ(t.colours(6, 22), (CellColours{12, 7}));  // the echo in the prompt's colours
  EXPECT_EQ(t.colours(44, 22), (CellColours{12, 7}));
  EXPECT_EQ(t.colours(45, 22), (CellColours{7, 0}));

  // Nothing typed at the prompt reached the program as a key: the next key
  // it reads is the one after the entry.
  t.send("y");
  EXPECT_TRUE(reportOf(++keys, 0x1579));

  // The echo shows the line while it is typed, and exactly the name once it
  // is delivered: the rest shows again what was underneath.
  t.send("f");
  ASSERT_TRUE(reportOf(++keys, 0x2166));
  t.send(" my 01");
  ASSERT_TRUE(t.waitFor([&] { return t.lineText(22).starts_with("name:  my 01"); })) << t.lineText(22);
  t.send("\r");
  ASSERT_TRUE(t.waitFor([&] { return t.lineText(23) == "file [my]"; })) << t.lineText(23);
  EXPECT_EQ(t.lineText(22), "name:  my" + long45.substr(3, 36));
}

TEST_F(ConsoleDemo, EscAndCtrlCLeaveTheEntryAndTakeTheEchoBack) {
  start();
  PtyTerminal& t = terminal();
  int keys = 0;
  ASSERT_EQ(fileNameTyped("wxyz\r", keys), "wxyz");
  for (const char* leave : {"\x1b", "\x03"}) {
    SCOPED_TRACE(leave[0] == 0x1b ? "Esc" : "Ctrl-C");
    t.send("f");
    ASSERT_TRUE(reportOf(++keys, 0x2166));
    t.send("ab");
    ASSERT_TRUE(t.waitFor([&] { return t.lineText(22) == "name: abyz"; })) << t.lineText(22);
    t.send("\x7f");
    ASSERT_TRUE(t.waitFor([&] { return t.lineText(22) == "name: axyz"; })) << t.lineText(22);
    EXPECT_EQ(t.cursorColumn(), 7);
    EXPECT_EQ(t.cursorLine(), 22);

    t.send(leave);
    ASSERT_TRUE(t.waitFor([&] { return t.lineText(23) == "cancelled"; })) << t.lineText(23);
    EXPECT_EQ(t.lineText(22), "name: wxyz");
    EXPECT_EQ(t.colours(6, 22), (CellColours{12, 7}));  // the earlier name's cells, as they were
  }
  // The program goes on reading keys, and ends as it chooses.
  t.send("y");
  EXPECT_TRUE(reportOf(++keys, 0x1579));
  t.send("q");
  EXPECT_EQ(t.waitExit(), (Ended{0, 0}));
  EXPECT_TRUE(modesAreCooked(t.modes()));
}

TEST_F(ConsoleDemo, BeepRingsAndTakesAQuarterSecond) {
  start();
  PtyTerminal& t = terminal();
  auto before = std::chrono::steady_clock::now();
  t.send("b");
  ASSERT_TRUE(t.waitForText("beeped"));
  EXPECT_GE(std::chrono::steady_clock::now() - before, 240ms);
  EXPECT_EQ(t.bells(), 1);
  EXPECT_EQ(t.received().find("\033[10;"), std::string::npos);  // no Linux console tuning here
}

TEST_F(ConsoleDemo, EveryWayOutGivesTheTerminalBack) {
  struct WayOut {
    const char* name;
    std::function<void(PtyTerminal&)> leave;
    Ended ended;
  };
  const WayOut ways[] = {
      {"return from main", [](PtyTerminal& t) { t.send("q"); }, {0, 0}},
      {"leaveProgram", [](PtyTerminal& t) { t.send("x"); }, {1, 0}},
      {"exception out of main", [](PtyTerminal& t) { t.send("e"); }, {-1, SIGABRT}},
      {"SIGTERM", [](PtyTerminal& t) { t.sendSignal(SIGTERM); }, {128 + SIGTERM, 0}},
      {"SIGHUP", [](PtyTerminal& t) { t.sendSignal(SIGHUP); }, {128 + SIGHUP, 0}},
      {"SIGQUIT", [](PtyTerminal& t) { t.sendSignal(SIGQUIT); }, {128 + SIGQUIT, 0}},
      {"SIGINT", [](PtyTerminal& t) { t.sendSignal(SIGINT); }, {128 + SIGINT, 0}},
      // The signals of a fault or an abort end the program as their own.
      {"SIGABRT", [](PtyTerminal& t) { t.sendSignal(SIGABRT); }, {-1, SIGABRT}},
      {"SIGSEGV", [](PtyTerminal& t) { t.sendSignal(SIGSEGV); }, {-1, SIGSEGV}},
      {"SIGBUS", [](PtyTerminal& t) { t.sendSignal(SIGBUS); }, {-1, SIGBUS}},
      {"SIGFPE", [](PtyTerminal& t) { t.sendSignal(SIGFPE); }, {-1, SIGFPE}},
      {"SIGILL", [](PtyTerminal& t) { t.sendSignal(SIGILL); }, {-1, SIGILL}},
      {"SIGXCPU", [](PtyTerminal& t) { t.sendSignal(SIGXCPU); }, {-1, SIGXCPU}},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    start();
    PtyTerminal& t = terminal();
    ASSERT_FALSE(modesAreCooked(t.modes()));
    way.leave(t);
    EXPECT_EQ(t.waitExit(), way.ended);
    EXPECT_TRUE(modesAreCooked(t.modes()));
    EXPECT_FALSE(t.alternateScreen());
    EXPECT_TRUE(t.cursorVisible());
    EXPECT_EQ(t.screenText().find("console demo"), std::string::npos);
  }
}

TEST(OpenTerminal, UnusableTerminalTypeIsRefusedWithOneLine) {
  struct Case {
    const char* term;
    const char* message;
  };
  const Case cases[] = {
      {"TERM=", "console_demo: TERM is not set, so the terminal type is unknown"},
      {"TERM=no-such-terminal", "console_demo: terminal type 'no-such-terminal' is unknown or cannot be used"},
      {"TERM=dumb", "console_demo: terminal type 'dumb' cannot place the cursor"},
  };
  for (const auto& c : cases) {
    PtyTerminal t({CONSOLE_DEMO}, PtyTerminal::Options{80, 25, {c.term}});
    EXPECT_EQ(t.waitExit(), (Ended{2, 0})) << c.term;
    EXPECT_EQ(t.lineText(0), c.message);
    EXPECT_TRUE(modesAreCooked(t.modes()));
  }
}

TEST(OpenTerminal, StandardInputNotATerminalIsRefusedWithOneLine) {
  PlainRun run = runWithoutTerminal({CONSOLE_DEMO}, "q\n");
  EXPECT_EQ(run.ended, (Ended{2, 0}));
  EXPECT_EQ(run.err, "console_demo: standard input is not a terminal\n");
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace tmguess::e2e
