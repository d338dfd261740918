// The in-memory console, the KeyCode tables and the terminal key mapping.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/char_keys.h"
#include "console/line_editor.h"
#include "console/memory_console.h"
#include "console/web_terminal_text.h"

#ifndef _WIN32
#include <curses.h>

#include "console/terminal_ncurses.h"
#endif

namespace tmguess {
namespace {

struct KeyCase {
  int input;
  uint16_t expected;
};

TEST(KeyCodeOfChar, UsKeyboardTable) {
  const KeyCase cases[] = {
      {'y', keys::y},      {'Y', keys::shiftY}, {'w', keys::w},      {'r', keys::r},       {'g', keys::g},
      {'c', keys::c},      {'n', keys::n},      {'m', keys::m},      {'a', 0x1E61},        {'A', 0x1E41},
      {'q', 0x1071},       {'z', 0x2C7A},       {'0', keys::digit0}, {'1', keys::digit1},  {'9', 0x0A39},
      {' ', keys::space},  {'!', 0x0221},       {'@', 0x0340},       {')', 0x0B29},        {'-', 0x0C2D},
      {'_', 0x0C5F},       {'=', 0x0D3D},       {'+', 0x0D2B},       {'[', 0x1A5B},        {'}', 0x1B7D},
      {';', 0x273B},       {'"', 0x2822},       {'`', 0x2960},       {'~', 0x297E},        {'\\', 0x2B5C},
      {'|', 0x2B7C},       {',', 0x332C},       {'>', 0x343E},       {'/', 0x352F},        {'?', 0x353F},
      {'\r', keys::enter}, {'\n', keys::enter}, {0x08, keys::backspace}, {0x7F, keys::backspace},
      {'\t', 0x0F09},      {0x1B, keys::esc},   {0x03, keys::ctrlC}, {0x01, 0x1E01},       {0x1A, 0x2C1A},
      {0x1C, 0x2B1C},      {0x00, 0},           {0x80, 0},           {0xFF, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keys::keyCodeOfChar(static_cast<unsigned char>(c.input)), c.expected) << "character " << c.input;
  }
}

TEST(KeyCodeOfChar, LettersShareTheirKeyAndDigitsFollowTheDigitRule) {
  for (char lower = 'a'; lower <= 'z'; ++lower) {
    char upper = static_cast<char>(lower - 'a' + 'A');
    EXPECT_EQ(keys::keyCodeOfChar(lower) >> 8, keys::keyCodeOfChar(upper) >> 8) << lower;
    EXPECT_EQ(keys::keyCodeOfChar(lower) & 0xFF, lower);
    EXPECT_EQ(keys::keyCodeOfChar(upper) & 0xFF, upper);
  }
  for (int d = 0; d <= 9; ++d) {
    uint16_t code = keys::keyCodeOfChar(static_cast<unsigned char>('0' + d));
    EXPECT_EQ(code, keys::digit(d));
    EXPECT_EQ(keys::digitOf(code), d);
  }
}

#ifndef _WIN32
TEST(KeyCodeOfCursesKey, Table) {
  const KeyCase cases[] = {
      {'y', 0x1579},         {'Y', 0x1559},        {'\r', 0x1C0D},      {'\n', 0x1C0D},      {KEY_ENTER, 0x1C0D},
      {127, 0x0E08},         {8, 0x0E08},          {KEY_BACKSPACE, 0x0E08}, {27, 0x011B},    {3, 0x2E03},
      {' ', 0x3920},         {KEY_UP, 0x4800},     {KEY_DOWN, 0x5000},  {KEY_LEFT, 0x4B00},  {KEY_RIGHT, 0x4D00},
      {KEY_HOME, 0x4700},    {KEY_END, 0x4F00},    {KEY_PPAGE, 0x4900}, {KEY_NPAGE, 0x5100}, {KEY_IC, 0x5200},
      {KEY_DC, 0x5300},      {KEY_F(1), 0x3B00},   {KEY_F(5), 0x3F00},  {KEY_F(10), 0x4400}, {KEY_F(11), 0x8500},
      {KEY_F(12), 0x8600},   {KEY_F(13), 0},       {KEY_RESIZE, 0},     {KEY_MOUSE, 0},      {0xE4, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(keyCodeOfCursesKey(c.input), c.expected) << "curses key " << c.input;
}

// What follows an ESC, fed value by value: where the sequence ends and how.
TEST(EscapeSequence, EndsAtItsFinalByteOrAfterAltsKey) {
  using Step = EscapeSequence::Step;
  constexpr int none = EscapeSequence::none;
  struct Case {
    std::vector<int> after;  // the values after the ESC
    Step last;               // the step of the last one; every one before it is `more`
  };
  const Case cases[] = {
      {{none}, Step::lone},                         // Esc by itself
      {{'[', '1', '~'}, Step::whole},               // Home as tmux sends it
      {{'[', '2', '0', '0', '~'}, Step::whole},     // bracketed paste's start
      {{'[', '1', ';', '5', 'D'}, Step::whole},     // Ctrl-Left
      {{'[', 'H'}, Step::whole},                    // Home in xterm's normal cursor mode
      {{'[', '?', '6', '4', ';', '1', 'c'}, Step::whole},  // a terminal's answer to a query
      {{'[', '2', ' ', 'q'}, Step::whole},          // an intermediate byte before the final one
      {{'O', 'H'}, Step::whole},                    // Home in application mode
      {{'O', '2', 'P'}, Step::whole},               // Shift-F1 of older terminals
      {{'x'}, Step::whole},                         // Alt-x
      {{'['}, Step::more},                          // Alt-[ reads on: a sequence may follow
      {{KEY_UP}, Step::whole},                      // Alt with a key curses decoded
      {{0x1B, '[', '1', '~'}, Step::whole},         // Alt-Home under tmux
      {{0x1B, 'O', 'A'}, Step::whole},              // Alt-Up
      {{0x1B, KEY_UP}, Step::whole},
      {{0x1B, none}, Step::whole},                  // Alt-Esc
      {{'[', '1', none}, Step::cutShort},           // the rest never came
      {{'[', '1', 0x1B}, Step::cutShort},           // a new sequence begins
      {{'[', 'A' - 0x40}, Step::cutShort},          // a control key
      {{'O', 0x7F}, Step::cutShort},
      {{'[', '1', KEY_UP}, Step::cutShort},
  };
  for (const Case& c : cases) {
    EscapeSequence sequence;
    std::string shown;
    for (size_t k = 0; k < c.after.size(); ++k) {
      shown += std::to_string(c.after[k]) + " ";
      const Step step = sequence.take(c.after[k]);
      EXPECT_EQ(step, k + 1 < c.after.size() ? Step::more : c.last) << "after ESC " << shown;
    }
  }
}

TEST(CursesColourOf, ConsoleBitsBecomeCursesColours) {
  const int expected[16] = {COLOR_BLACK,   COLOR_BLUE,       COLOR_GREEN,     COLOR_CYAN,
                            COLOR_RED,     COLOR_MAGENTA,    COLOR_YELLOW,    COLOR_WHITE,
                            COLOR_BLACK + 8, COLOR_BLUE + 8, COLOR_GREEN + 8, COLOR_CYAN + 8,
                            COLOR_RED + 8, COLOR_MAGENTA + 8, COLOR_YELLOW + 8, COLOR_WHITE + 8};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(cursesColourOf(c), expected[c]) << "console colour " << c;
}
#endif

// --- memory console: screen ---

TEST(MemoryConsoleScreen, StartsBlankInLightGreyOnBlack) {
  MemoryConsole console;
  for (int line : {0, 24}) {
    for (int column : {0, 79}) {
      EXPECT_EQ(console.character(column, line), ' ');
      EXPECT_EQ(console.attribute(column, line), 0x07);
    }
  }
}

TEST(MemoryConsoleScreen, WritesInCurrentColoursWithLineFeedAndWrap) {
  MemoryConsole console;
  console.foreColour = 12;
  console.backColour = 7;
  console.setCursor(77, 2);
  console.writeText("abcd\nxy");
  EXPECT_EQ(console.lineText(2), std::string(77, ' ') + "abc");
  EXPECT_EQ(console.lineText(3), "d");  // wrapped at column 80
  EXPECT_EQ(console.lineText(4), "xy");  // the line feed went on from line 3
  EXPECT_EQ(console.attribute(79, 2), 0x7C);
  EXPECT_EQ(console.attribute(1, 4), 0x7C);
  EXPECT_EQ(console.attribute(1, 3), 0x07);  // the line feed paints nothing
  EXPECT_EQ(console.cursorColumn(), 2);
  EXPECT_EQ(console.cursorLine(), 4);

  console.setCursor(70, 6);
  console.writeText("0123456789");  // ends exactly at the right edge
  EXPECT_EQ(console.cursorColumn(), 0);
  EXPECT_EQ(console.cursorLine(), 7);
}

TEST(MemoryConsoleScreen, CursorOffTheScreenIsRefused) {
  MemoryConsole console;
  console.setCursor(5, 6);
  for (auto [column, line] : {std::pair{80, 0}, {0, 25}, {-1, 3}, {3, -1}}) {
    console.setCursor(column, line);
    EXPECT_EQ(console.cursorColumn(), 5);
    EXPECT_EQ(console.cursorLine(), 6);
  }
}

TEST(MemoryConsoleScreen, ClearFillsEveryCellWithTheCurrentColours) {
  MemoryConsole console;
  console.writeText("text");
  console.foreColour = 11;
  console.backColour = 1;
  console.setCursor(40, 12);
  console.clearScreen();
  for (int line = 0; line < screenLines; ++line) {
    for (int column = 0; column < screenColumns; ++column) {
      ASSERT_EQ(console.character(column, line), ' ');
      ASSERT_EQ(console.attribute(column, line), 0x1B) << column << "," << line;
    }
  }
  EXPECT_EQ(console.cursorColumn(), 0);
  EXPECT_EQ(console.cursorLine(), 0);
}

TEST(MemoryConsoleScreen, MovingBelowTheLastLineScrollsUp) {
  MemoryConsole console;
  console.writeText("top\nsecond");
  console.setCursor(0, 24);
  console.backColour = 1;
  console.writeText("bottom\nnew");
  EXPECT_EQ(console.lineText(0), "second");
  EXPECT_EQ(console.lineText(23), "bottom");
  EXPECT_EQ(console.lineText(24), "new");
  EXPECT_EQ(console.attribute(10, 24), 0x17);  // the line that came in is blank in the current colours
  EXPECT_EQ(console.cursorLine(), 24);
  EXPECT_EQ(console.cursorColumn(), 3);

  console.setCursor(79, 24);
  console.writeText("!");  // the last cell: the cursor wraps, and that scrolls too
  EXPECT_EQ(console.lineText(23), "new" + std::string(76, ' ') + "!");
  EXPECT_EQ(console.lineText(24), "");
}

TEST(MemoryConsoleScreen, PrintScreenFormat) {
  MemoryConsole console;
  console.setCursor(2, 0);
  console.foreColour = 12;
  console.backColour = 7;
  console.writeText("hi ");
  console.setCursor(0, 24);
  console.foreColour = 15;
  console.backColour = 10;
  console.writeText("z");

  std::string expected = "screen\n  hi\n" + std::string(23, '\n') + "z\nattributes\n";
  expected += "0707" + std::string("7c7c7c") + [] {
    std::string rest;
    for (int i = 0; i < 75; ++i) rest += "07";
    return rest;
  }() + "\n";
  for (int line = 1; line < 24; ++line) {
    std::string row;
    for (int i = 0; i < 80; ++i) row += "07";
    expected += row + "\n";
  }
  std::string last = "af";
  for (int i = 1; i < 80; ++i) last += "07";
  expected += last + "\n";

  std::ostringstream out;
  console.printScreen(out);
  EXPECT_EQ(out.str(), expected);
}

TEST(MemoryConsoleScreen, WriteAsideLeavesCursorColoursAndEchoAsTheyWere) {
  MemoryConsole console("name");
  console.foreColour = 12;
  console.backColour = 7;
  console.writeText("Name: ");
  console.foreColour = 10;  // set but not written yet
  console.backColour = 1;
  console.writeAside(66, 0, "0123456789abcdefgh", 14, 4);  // cut at the end of the line
  console.writeAside(2, 24, "last", 15, 0);                 // the bottom line: nothing scrolls
  EXPECT_EQ(console.lineText(0), "Name:" + std::string(61, ' ') + "0123456789abcd");
  EXPECT_EQ(console.attribute(66, 0), 0x4E);
  EXPECT_EQ(console.attribute(79, 0), 0x4E);
  EXPECT_EQ(console.lineText(1), "");
  EXPECT_EQ(console.lineText(24), "  last");
  EXPECT_EQ(console.attribute(5, 24), 0x0F);
  EXPECT_EQ(console.cursorColumn(), 6);
  EXPECT_EQ(console.cursorLine(), 0);
  EXPECT_EQ(console.foreColour, 10);
  EXPECT_EQ(console.backColour, 1);

  console.readFileName();  // echoed in the colours of the last writeText, not of the aside
  EXPECT_EQ(console.lineText(0).substr(0, 10), "Name: name");
  EXPECT_EQ(console.attribute(6, 0), 0x7C);
  EXPECT_EQ(console.attribute(9, 0), 0x7C);
  console.writeText("next");
  EXPECT_EQ(console.lineText(1), "next");
  EXPECT_EQ(console.attribute(0, 1), 0x1A);
}

// --- memory console: keys and file names ---

TEST(MemoryConsoleKeys, TokensBecomeKeyCodes) {
  MemoryConsole console("0 5 9 a y z Enter Space Esc Backspace CtrlC Y Up");
  const int expected[] = {0x0B30, 0x0635, 0x0A39, 0x1E61, 0x1579, 0x2C7A, 0x1C0D,
                          0x3920, 0x011B, 0x0E08, 0x2E03, 0x1559, 0x4800};
  for (int key : expected) EXPECT_EQ(console.waitKey(), key);
  EXPECT_THROW(console.waitKey(), ScriptEnded);
}

TEST(MemoryConsoleKeys, UnknownTokenIsAnErrorOnlyWhenReadAsAKey) {
  for (const char* token : {"A", "ctrlc", "10", "!", "enter", "F1"}) {
    MemoryConsole console(std::string(token) + " y");
    EXPECT_FALSE(console.keyWaiting());
    try {
      console.waitKey();
      ADD_FAILURE() << token << " was taken as a key";
    } catch (const UnknownToken& unknown) {
      EXPECT_EQ(unknown.token, token);
    }
  }
  MemoryConsole console("Enter");
  EXPECT_EQ(console.readFileName(), "Enter");  // a file name may be any word
}

TEST(MemoryConsoleKeys, PollSeesOnlyAWaitingCtrlCAndLeavesIt) {
  MemoryConsole console("CtrlC y CtrlC");
  EXPECT_TRUE(console.keyWaiting());
  EXPECT_TRUE(console.keyWaiting());  // still waiting
  EXPECT_EQ(console.waitKey(), keys::ctrlC);
  EXPECT_FALSE(console.keyWaiting());  // y waits, but only Ctrl-C is seen
  EXPECT_EQ(console.waitKey(), keys::y);
  EXPECT_EQ(console.waitKey(), keys::ctrlC);
  EXPECT_FALSE(console.keyWaiting());  // nothing left: no wait, no error
  EXPECT_THROW(console.readFileName(), ScriptEnded);
}

TEST(MemoryConsoleKeys, ScriptFromAStream) {
  std::istringstream script("  y\n\tEnter\n\n");
  MemoryConsole console(script, MemoryConsole::Options{});
  EXPECT_EQ(console.waitKey(), keys::y);
  EXPECT_EQ(console.waitKey(), keys::enter);
  EXPECT_EQ(console.tokensLeft(), 0u);
}

TEST(MemoryConsoleKeys, FileNameIsEchoedWholeAndKeptToItsFirst39Characters) {
  const std::string name = "a123456789b123456789c123456789d123456789e1234";  // 45 characters
  MemoryConsole console(name);
  console.foreColour = 12;
  console.backColour = 7;
  console.writeText("Name: ");
  console.foreColour = 1;  // set but not written: the echo keeps the last writeText's colours
  console.backColour = 0;
  EXPECT_EQ(console.readFileName(), name.substr(0, 39));
  EXPECT_EQ(console.lineText(0), "Name: " + name);
  EXPECT_EQ(console.attribute(6, 0), 0x7C);
  EXPECT_EQ(console.attribute(50, 0), 0x7C);
  EXPECT_EQ(console.attribute(51, 0), 0x07);
  EXPECT_EQ(console.cursorColumn(), 0);
  EXPECT_EQ(console.cursorLine(), 1);
}

// --- memory console: events and clock ---

TEST(MemoryConsoleKeys, EscAsAFileNameLeavesThePrompt) {
  MemoryConsole console("abc Esc");
  console.writeText("Name: ");
  EXPECT_EQ(console.readFileName(), "abc");
  console.setCursor(0, 1);
  console.writeText("Name: ");
  EXPECT_EQ(console.readFileName(), std::nullopt);
  EXPECT_EQ(console.lineText(1), "Name:");  // no echo after the prompt
  EXPECT_EQ(console.cursorColumn(), 6);
  EXPECT_EQ(console.cursorLine(), 1);
}

// Feeds the keys of `typing` (one character a key; \b Backspace, \r Enter,
// \x1b Esc, \x03 Ctrl-C) and returns how the entry stands after the last.
LineStep typeInto(LineEditor& editor, const std::string& typing) {
  LineStep step = LineStep::editing;
  for (char c : typing) {
    const uint16_t key = c == '\b'   ? keys::backspace
                         : c == '\r' ? keys::enter
                                     : keys::keyCodeOfChar(static_cast<unsigned char>(c));
    step = editor.press(key);
    if (step != LineStep::editing) break;
  }
  return step;
}

TEST(LineEditor, TheNameIsTheFirstWordOfTheEditedLine) {
  const std::string long45 = "a123456789b123456789c123456789d123456789e1234";
  struct Case {
    std::string typing;
    LineStep step;     // after the last key
    std::string line;  // as echoed
    std::string name;
  };
  const Case cases[] = {
      {"abc\r", LineStep::delivered, "abc", "abc"},
      {"  abc\r", LineStep::delivered, "  abc", "abc"},             // leading blanks skipped
      {"my 01 g\r", LineStep::delivered, "my 01 g", "my"},          // the rest of the line dropped
      {"\r", LineStep::editing, "", ""},                            // an empty line is no name
      {"   \r", LineStep::editing, "", ""},                         // nor a blank one: reading goes on
      {"   \rk\r", LineStep::delivered, "k", "k"},
      {"abc\b\bxy", LineStep::editing, "axy", "axy"},               // Backspace takes one back
      {"\b\bab", LineStep::editing, "ab", "ab"},                     // at the start it does nothing
      {"ab cd\b\b\b\bxy", LineStep::editing, "axy", "axy"},
      {"a\x01\x02" "b\t", LineStep::editing, "ab", "ab"},              // control keys change nothing
      {long45, LineStep::editing, long45.substr(0, 39), long45.substr(0, 39)},  // the word stops at 39
      {long45 + " x", LineStep::editing, long45.substr(0, 39) + " x", long45.substr(0, 39)},
      {"abc\x1b", LineStep::cancelled, "abc", "abc"},
      {"abc\x03", LineStep::cancelled, "abc", "abc"},
      {"\x03", LineStep::cancelled, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typing);
    LineEditor editor;
    EXPECT_EQ(typeInto(editor, c.typing), c.step);
    EXPECT_EQ(editor.line(), c.line);
    EXPECT_EQ(editor.name(), c.name);
  }
  // The line itself stops at 79 characters, blanks included.
  LineEditor editor;
  typeInto(editor, "x" + std::string(100, ' '));
  EXPECT_EQ(editor.line().size(), LineEditor::lineLength);
}

TEST(WebTerminalInput, WhatTheTerminalSendsBecomesKeyCodes) {
  struct Case {
    std::string input;
    std::vector<uint16_t> codes;
  };
  const Case cases[] = {
      {"y", {keys::y}},
      {"Y", {keys::shiftY}},                                  // Shift gives another KeyCode
      {"10\r \x7f", {keys::digit1, keys::digit0, keys::enter, keys::space, keys::backspace}},
      {"\x1b", {keys::esc}},                                   // a lone ESC is the Esc key
      {"\x03", {keys::ctrlC}},
      {"\x1b[A\x1bOA", {keys::up, keys::up}},                  // cursor keys, both forms
      {"\x1b[1;5D\x1b[3~\x1b[24~\x1bOP", {0x4B00, 0x5300, 0x8600, 0x3B00}},  // modifiers dropped
      {"\x1b[200~m", {keys::m}},                               // no such key: nothing, the rest goes on
      {"\x1b[12", {}},                                          // cut short: nothing
      {"\xc3\xa9", {}},                                          // bytes above 0x7F name no key
  };
  for (const Case& c : cases) EXPECT_EQ(keyCodesOfTerminalInput(c.input), c.codes) << c.input;
}

TEST(WebTerminalText, LinesInTheirColoursThenTheCursor) {
  ScreenBuffer screen;
  screen.putText(0, 2, "a\x01", attributeOf(12, 7));  // light red on light grey; a control byte
  screen.setCursor(5, 3);
  const std::string text = terminalTextOf(screen, 1u << 2);
  // Console colour 12 (red with intensity) is ANSI 9, 7 stays 7, 0 stays 0.
  EXPECT_EQ(text, "\x1b[3;1H\x1b[0;38;5;9;48;5;7ma?\x1b[0;38;5;7;48;5;0m" + std::string(78, ' ') + "\x1b[4;6H");
  for (int c = 0; c < 16; ++c) EXPECT_EQ(ansiColourOf(ansiColourOf(c)), c);
  EXPECT_EQ(ansiColourOf(1), 4);    // blue
  EXPECT_EQ(ansiColourOf(11), 14);  // light cyan
  EXPECT_EQ(terminalTextOf(screen, 0), "\x1b[4;6H");
}

TEST(MemoryConsoleEvents, BeepWritesALineToTheSink) {
  std::ostringstream events;
  MemoryConsole console("", MemoryConsole::Options{false, &events});
  console.beep();
  console.beep();
  EXPECT_EQ(events.str(), "beep\nbeep\n");

  MemoryConsole silent;  // no sink: nothing to write to, nothing fails
  silent.beep();
}

TEST(MemoryConsoleEvents, FixedClockReadsMidnightEveryTime) {
  MemoryConsole fixed("", MemoryConsole::Options{true, nullptr});
  for (int i = 0; i < 3; ++i) {
    TimeOfDay t = fixed.timeOfDay();
    EXPECT_EQ(t.hour + t.minute + t.second + t.millisecond, 0);
  }
  MemoryConsole real;
  TimeOfDay t = real.timeOfDay();
  EXPECT_TRUE(t.hour >= 0 && t.hour < 24 && t.minute < 60 && t.second < 61 && t.millisecond < 1000);
}

}  // namespace
}  // namespace tmguess
