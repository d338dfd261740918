// The Windows terminal console on a console of the test's own: key records
// are put into its input queue, and the screen buffer is read back.
//
// The ways out of the program run in a child process (this executable again,
// with --child=WAY) that shares the console, so that the test can look at
// the console after the child has ended.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/char_keys.h"
#include "console/terminal.h"

namespace tmguess {
namespace {

constexpr DWORD keyMode = 128;

// The console state a program finds, different from everything the game sets.
constexpr DWORD foundMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                            ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS;
constexpr UINT foundCodePage = 850;
constexpr WORD foundAttribute = 0x1E;

HANDLE consoleInput = INVALID_HANDLE_VALUE;
HANDLE consoleOutput = INVALID_HANDLE_VALUE;

HANDLE openInheritable(const char* name) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                     0, nullptr);
}

// Gives the test process a console of its own and makes it standard input
// and output. GoogleTest keeps writing to the C runtime's stdout, which still
// goes where it went before.
class OwnConsole : public ::testing::Environment {
 public:
  void SetUp() override {
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << "no console could be made (under Wine: the prefix needs the null display driver)";
    consoleInput = openInheritable("CONIN$");
    consoleOutput = openInheritable("CONOUT$");
    DWORD mode;
    CONSOLE_SCREEN_BUFFER_INFO info;
    ASSERT_TRUE(GetConsoleMode(consoleInput, &mode) && GetConsoleScreenBufferInfo(consoleOutput, &info))
        << "the console made is not usable";
    SetStdHandle(STD_INPUT_HANDLE, consoleInput);
    SetStdHandle(STD_OUTPUT_HANDLE, consoleOutput);
    SetStdHandle(STD_ERROR_HANDLE, consoleOutput);
  }
};

struct FoundState {
  DWORD mode;
  UINT inputCodePage;
  UINT outputCodePage;
  WORD attribute;
  bool operator==(const FoundState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FoundState& s) {
  return out << "mode " << s.mode << ", code pages " << s.inputCodePage << "/" << s.outputCodePage << ", attribute 0x"
             << std::hex << s.attribute << std::dec;
}

FoundState consoleState() {
  FoundState s{};
  GetConsoleMode(consoleInput, &s.mode);
  s.inputCodePage = GetConsoleCP();
  s.outputCodePage = GetConsoleOutputCP();
  CONSOLE_SCREEN_BUFFER_INFO info;
  GetConsoleScreenBufferInfo(consoleOutput, &info);
  s.attribute = info.wAttributes;
  return s;
}

void setFoundState() {
  SetConsoleMode(consoleInput, foundMode);
  SetConsoleCP(foundCodePage);
  SetConsoleOutputCP(foundCodePage);
  SetConsoleTextAttribute(consoleOutput, foundAttribute);
}

const FoundState found{foundMode, foundCodePage, foundCodePage, foundAttribute};

INPUT_RECORD keyRecord(bool down, int scan, int character, DWORD controls = 0) {
  INPUT_RECORD r = {};
  r.EventType = KEY_EVENT;
  r.Event.KeyEvent.bKeyDown = down;
  r.Event.KeyEvent.wRepeatCount = 1;
  r.Event.KeyEvent.wVirtualScanCode = static_cast<WORD>(scan);
  r.Event.KeyEvent.wVirtualKeyCode = static_cast<WORD>(MapVirtualKeyA(scan & 0xFF, MAPVK_VSC_TO_VK));
  r.Event.KeyEvent.uChar.AsciiChar = static_cast<CHAR>(character);
  r.Event.KeyEvent.dwControlKeyState = controls;
  return r;
}
INPUT_RECORD press(int scan, int character, DWORD controls = 0) { return keyRecord(true, scan, character, controls); }
INPUT_RECORD release(int scan, int character) { return keyRecord(false, scan, character); }

INPUT_RECORD mouseMove() {
  INPUT_RECORD r = {};
  r.EventType = MOUSE_EVENT;
  r.Event.MouseEvent.dwEventFlags = MOUSE_MOVED;
  return r;
}
INPUT_RECORD focus() {
  INPUT_RECORD r = {};
  r.EventType = FOCUS_EVENT;
  r.Event.FocusEvent.bSetFocus = TRUE;
  return r;
}

void queue(const std::vector<INPUT_RECORD>& records) {
  DWORD written = 0;
  ASSERT_TRUE(WriteConsoleInputA(consoleInput, records.data(), static_cast<DWORD>(records.size()), &written));
  ASSERT_EQ(written, records.size());
}

// Key presses and releases that type the text, as a US keyboard does.
std::vector<INPUT_RECORD> typing(const std::string& text) {
  std::vector<INPUT_RECORD> records;
  for (unsigned char c : text) {
    int scan = keys::keyCodeOfChar(c) >> 8;
    records.push_back(press(scan, c));
    records.push_back(release(scan, c));
  }
  return records;
}

DWORD waitingRecords() {
  DWORD count = 0;
  GetNumberOfConsoleInputEvents(consoleInput, &count);
  return count;
}

struct Cell {
  char character;
  WORD attribute;
};

Cell cellAt(int column, int line) {
  Cell cell{};
  DWORD count = 0;
  COORD at{static_cast<SHORT>(column), static_cast<SHORT>(line)};
  ReadConsoleOutputCharacterA(consoleOutput, &cell.character, 1, at, &count);
  ReadConsoleOutputAttribute(consoleOutput, &cell.attribute, 1, at, &count);
  return cell;
}

std::string textAt(int column, int line, int length) {
  std::string text(static_cast<size_t>(length), '\0');
  DWORD count = 0;
  ReadConsoleOutputCharacterA(consoleOutput, text.data(), static_cast<DWORD>(length),
                              COORD{static_cast<SHORT>(column), static_cast<SHORT>(line)}, &count);
  return text;
}

COORD cursor() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  GetConsoleScreenBufferInfo(consoleOutput, &info);
  return info.dwCursorPosition;
}

class WindowsTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    FlushConsoleInputBuffer(consoleInput);
    setFoundState();
    std::string error;
    console_ = openTerminal(error);
    ASSERT_NE(console_, nullptr) << error;
  }
  void TearDown() override {
    console_.reset();
    FlushConsoleInputBuffer(consoleInput);
  }
  std::unique_ptr<Console> console_;
};

TEST(WindowsTerminalOpen, RefusesStandardHandlesThatAreNoConsole) {
  HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(nul, INVALID_HANDLE_VALUE);
  struct Case {
    HANDLE input;
    HANDLE output;
    const char* reason;
  };
  const Case cases[] = {
      {nul, consoleOutput, "standard input is not a console"},
      {consoleInput, nul, "standard output is not a console"},
      {INVALID_HANDLE_VALUE, consoleOutput, "standard input is not a console"},
  };
  setFoundState();
  for (const Case& c : cases) {
    SetStdHandle(STD_INPUT_HANDLE, c.input);
    SetStdHandle(STD_OUTPUT_HANDLE, c.output);
    std::string error;
    EXPECT_EQ(openTerminal(error), nullptr);
    EXPECT_EQ(error, c.reason);
  }
  SetStdHandle(STD_INPUT_HANDLE, consoleInput);
  SetStdHandle(STD_OUTPUT_HANDLE, consoleOutput);
  CloseHandle(nul);
  EXPECT_EQ(consoleState(), found) << "a refused open leaves the console alone";
}

TEST(WindowsTerminalOpen, TakesKeyModeAndCodePage437AndGivesTheConsoleBack) {
  setFoundState();
  for (int round = 0; round < 2; ++round) {
    std::string error;
    std::unique_ptr<Console> console = openTerminal(error);
    ASSERT_NE(console, nullptr) << error;
    EXPECT_EQ(consoleState().mode, keyMode);
    EXPECT_EQ(GetConsoleCP(), 437u);
    EXPECT_EQ(GetConsoleOutputCP(), 437u);
    std::unique_ptr<Console> second = openTerminal(error);
    EXPECT_EQ(second, nullptr) << "one terminal console at a time";
    console->foreColour = 11;
    console->backColour = 7;
    console->writeText("x");
    console.reset();
    EXPECT_EQ(consoleState(), found) << "round " << round;
  }
}

TEST_F(WindowsTerminal, KeyPressesGiveScanCodeAndCharacterAndOthersAreDropped) {
  queue({
      press(0x15, 'y'), release(0x15, 'y'),                     // y
      mouseMove(), focus(),                                     // dropped
      press(0x15, 'Y', SHIFT_PRESSED),                          // Shift-y: upper-case character
      press(0x2E, 0x03, LEFT_CTRL_PRESSED),                     // Ctrl-C is a key like any other
      press(0x48, 0, ENHANCED_KEY),                             // up arrow: no character
      press(0x1C, '\r', ENHANCED_KEY),                          // keypad Enter
      press(0x4F, '1', NUMLOCK_ON),                             // keypad 1: not the digit key
      press(0xE01C, '\r'),                                      // only the scan code's low byte counts
      press(0x28, static_cast<char>(0x82)),                     // a character above 0x7F (code page 437)
      release(0x39, ' '), press(0x39, ' '), press(0x39, ' '),   // auto-repeat: one more press
  });
  const int expected[] = {keys::y, keys::shiftY, keys::ctrlC, keys::up, keys::enter, 0x4F31, keys::enter, 0x2882,
                          keys::space, keys::space};
  for (int key : expected) EXPECT_EQ(console_->waitKey(), key);
  EXPECT_EQ(waitingRecords(), 0u);
}

TEST_F(WindowsTerminal, PollDropsWhatLiesAheadOfAKeyPressAndLeavesThePress) {
  struct Case {
    const char* name;
    std::vector<INPUT_RECORD> records;
    int poll;
    DWORD left;     // records still queued after the poll
    int nextKey;    // what waitKey() then returns, when the poll saw a press
  };
  const Case cases[] = {
      {"empty queue", {}, 0, 0, 0},
      {"release alone", {release(0x15, 'y')}, 0, 0, 0},
      {"release, then press", {release(0x15, 'y'), press(0x31, 'n')}, 1, 1, keys::n},
      {"mouse, focus, release, press, release",
       {mouseMove(), focus(), release(0x15, 'y'), press(0x2E, 3), release(0x2E, 3)}, 1, 2, keys::ctrlC},
  };
  for (const Case& c : cases) {
    FlushConsoleInputBuffer(consoleInput);
    if (!c.records.empty()) queue(c.records);
    EXPECT_EQ(console_->keyWaiting(), c.poll) << c.name;
    EXPECT_EQ(console_->keyWaiting(), c.poll) << c.name << ", polled again";
    EXPECT_EQ(waitingRecords(), c.left) << c.name;
    if (c.poll == 1) {
      EXPECT_EQ(console_->waitKey(), c.nextKey) << c.name;
    }
  }
}

TEST_F(WindowsTerminal, TextGoesToTheCursorInTheCurrentColoursAndSetsTheConsoleAttribute) {
  console_->setCursor(3, 2);
  console_->foreColour = 11;
  console_->backColour = 7;
  console_->writeText("ab");
  EXPECT_EQ(textAt(3, 2, 2), "ab");
  EXPECT_EQ(cellAt(3, 2).attribute, 0x7B);
  EXPECT_EQ(cellAt(4, 2).attribute, 0x7B);
  EXPECT_EQ(consoleState().attribute, 0x7B);
  EXPECT_EQ(cursor().X, 5);
  EXPECT_EQ(cursor().Y, 2);

  console_->foreColour = 12;
  console_->backColour = 0;
  console_->writeText("c\nd");  // a line feed goes to column 0 of the next line
  EXPECT_EQ(cellAt(5, 2).character, 'c');
  EXPECT_EQ(cellAt(0, 3).character, 'd');
  EXPECT_EQ(cellAt(0, 3).attribute, 0x0C);

  console_->setCursor(78, 5);
  console_->writeText("wrap");  // wraps at the right edge
  EXPECT_EQ(textAt(78, 5, 2), "wr");
  EXPECT_EQ(textAt(0, 6, 2), "ap");
}

TEST_F(WindowsTerminal, TextAsideLeavesCursorColoursAndConsoleAttributeAsTheyWere) {
  console_->setCursor(6, 1);
  console_->foreColour = 12;
  console_->backColour = 7;
  console_->writeText("Thinks");
  console_->foreColour = 10;  // set but not written yet
  console_->backColour = 1;
  console_->writeAside(66, 0, "0123456789abcdefgh", 14, 4);  // cut at column 80
  EXPECT_EQ(textAt(66, 0, 14), "0123456789abcd");
  EXPECT_EQ(cellAt(66, 0).attribute, 0x4E);
  EXPECT_EQ(cellAt(79, 0).attribute, 0x4E);
  EXPECT_NE(cellAt(0, 1).character, 'e');  // nothing wrapped onto the next line
  EXPECT_EQ(cursor().X, 12);
  EXPECT_EQ(cursor().Y, 1);
  EXPECT_EQ(consoleState().attribute, 0x7C) << "the line editing's echo keeps the last writeText's colours";
  EXPECT_EQ(console_->foreColour, 10);
  EXPECT_EQ(console_->backColour, 1);
}

TEST_F(WindowsTerminal, ClearScreenPaintsTheWholeBufferWithoutTouchingTheConsoleAttribute) {
  ASSERT_TRUE(SetConsoleScreenBufferSize(consoleOutput, COORD{80, 50}));
  console_->foreColour = 7;
  console_->backColour = 0;
  console_->setCursor(10, 45);
  console_->writeText("below the window");
  console_->foreColour = 12;
  console_->backColour = 1;
  console_->clearScreen();
  for (int line : {0, 24, 45, 49}) {
    for (int column : {0, 10, 79}) {
      Cell cell = cellAt(column, line);
      EXPECT_EQ(cell.character, ' ') << column << "," << line;
      EXPECT_EQ(cell.attribute, 0x1C) << column << "," << line;
    }
  }
  EXPECT_EQ(cursor().X, 0);
  EXPECT_EQ(cursor().Y, 0);
  EXPECT_EQ(consoleState().attribute, 0x07) << "the attribute of the last writeText stays";
}

TEST_F(WindowsTerminal, FileNameIsTheFirstWordOfAnEchoedLineCutTo39Characters) {
  struct Case {
    std::string typed;
    std::string name;
  };
  const Case cases[] = {
      {"  abc\r", "abc"},
      {"\r\r \rname.sit\r", "name.sit"},             // empty and blank lines are skipped
      {"one two\r", "one"},                           // the rest of the line is dropped...
      {"three\r", "three"},                           // ...so the next read takes a new line
      {"ab\bcd\r", "acd"},                            // Backspace takes one back
      {std::string(45, 'x') + "\r", std::string(39, 'x')},
  };
  for (const Case& c : cases) {
    console_->foreColour = 0;
    console_->backColour = 7;
    console_->setCursor(0, 0);
    console_->writeText("Give me the name: ");
    queue(typing(c.typed));
    EXPECT_EQ(console_->readFileName(), c.name);
    EXPECT_EQ(consoleState().mode, keyMode) << "key mode throughout";
  }
  // The echo stands after the prompt in the prompt's colours.
  EXPECT_EQ(textAt(18, 0, 5), "xxxxx");
  EXPECT_EQ(cellAt(18, 0).attribute, 0x70);
}

TEST_F(WindowsTerminal, FileNameEchoShowsTheNameAndEscOrCtrlCTakeItBack) {
  console_->foreColour = 0;
  console_->backColour = 7;
  console_->setCursor(0, 1);
  console_->writeText("name: ");
  queue(typing("abcdef\r"));
  ASSERT_TRUE(console_->readFileName().has_value());

  // Once delivered, the echo is exactly the name: the rest of the line shows
  // what was underneath again.
  console_->setCursor(0, 1);
  console_->writeText("name: ");
  queue(typing(" xy 12\r"));
  EXPECT_EQ(console_->readFileName(), "xy");
  EXPECT_EQ(textAt(0, 1, 12), "name:  xydef");

  for (const char* leave : {"\x1b", "\x03"}) {
    SCOPED_TRACE(leave[0] == 0x1b ? "Esc" : "Ctrl-C");
    console_->setCursor(0, 1);
    console_->writeText("name: ");
    queue(typing(std::string("qrstuvw") + leave));
    EXPECT_EQ(console_->readFileName(), std::nullopt);
    EXPECT_EQ(textAt(0, 1, 12), "name:  xydef");
    EXPECT_EQ(cellAt(9, 1).attribute, 0x70);
  }
}

TEST_F(WindowsTerminal, TimeOfDayIsTheLocalTime) {
  SYSTEMTIME before;
  GetLocalTime(&before);
  TimeOfDay now = console_->timeOfDay();
  int seconds = (now.hour * 60 + now.minute) * 60 + now.second;
  int beforeSeconds = (before.wHour * 60 + before.wMinute) * 60 + before.wSecond;
  EXPECT_LE(seconds - beforeSeconds, 1);
  EXPECT_GE(seconds - beforeSeconds, 0);
  EXPECT_LT(now.millisecond, 1000);
}

// The ways out, each in a child that shares this console.

// Runs this executable as a child with --child=WAY on the shared console;
// `whileRunning` acts on the console meanwhile. The exit code, or ~0 when
// the child was stopped after 20 s.
DWORD runChild(const char* way, const std::function<void()>& whileRunning) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string commandLine = std::string("\"") + path + "\" --child=" + way;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = consoleInput;
  startup.hStdOutput = consoleOutput;
  startup.hStdError = consoleOutput;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    ADD_FAILURE() << "cannot start " << commandLine;
    return ~0u;
  }
  if (whileRunning) whileRunning();
  DWORD code = ~0u;
  if (WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &code);
  } else {
    ADD_FAILURE() << way << ": the child still runs after 20 s";
    TerminateProcess(process.hProcess, ~0u);
    WaitForSingleObject(process.hProcess, 5000);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

// This process takes no part in the children's control events.
BOOL WINAPI ignoreControlEvent(DWORD) { return TRUE; }

TEST(WindowsTerminalWaysOut, EveryWayOutGivesTheConsoleBack) {
  SetConsoleCtrlHandler(ignoreControlEvent, TRUE);
  const std::vector<INPUT_RECORD> ctrlC = {press(0x2E, 0x03, LEFT_CTRL_PRESSED), release(0x2E, 0x03)};
  struct Case {
    const char* way;
    std::vector<INPUT_RECORD> queuedFirst;  // waiting before the child starts
    std::function<void()> whileRunning;
    DWORD exitCode;
  };
  const Case cases[] = {
      {"leave", {}, nullptr, 1},                          // leaveProgram(1), as after level 0
      {"exit", {}, nullptr, 5},                           // exit without leaveProgram
      {"throw", {}, nullptr, 3},                          // an uncaught exception: abort
      {"waitkey", ctrlC, nullptr, keys::ctrlC},           // Ctrl-C in key mode is a key press
      {"filename", ctrlC, nullptr, 104},                  // Ctrl-C at the file-name prompt leaves it
  };
  for (const Case& c : cases) {
    FlushConsoleInputBuffer(consoleInput);
    SetConsoleMode(consoleInput, keyMode);  // queued as they are, without Ctrl-C processing
    if (!c.queuedFirst.empty()) queue(c.queuedFirst);
    setFoundState();
    EXPECT_EQ(runChild(c.way, c.whileRunning), c.exitCode) << c.way;
    EXPECT_EQ(consoleState(), found) << c.way;
  }
  SetConsoleCtrlHandler(ignoreControlEvent, FALSE);
}

// The child's side of the ways out.
int childMain(const std::string& way) {
  std::string error;
  std::unique_ptr<Console> console = openTerminal(error);
  if (!console) return 100;
  console->foreColour = 14;
  console->backColour = 4;
  console->writeText("child");
  if (way == "leave") leaveProgram(1);
  if (way == "exit") std::exit(5);
  if (way == "throw") throw std::runtime_error("uncaught");
  if (way == "filename") return console->readFileName().has_value() ? 101 : 104;
  if (way == "waitkey") return console->waitKey();
  return 102;
}

}  // namespace
}  // namespace tmguess

int main(int argc, char** argv) {
  if (argc == 2 && std::strncmp(argv[1], "--child=", 8) == 0) return tmguess::childMain(argv[1] + 8);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new tmguess::OwnConsole);
  return RUN_ALL_TESTS();
}
