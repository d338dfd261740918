// The terminal console on a Windows text console, through the console
// functions on the standard handles.
//
// From openTerminal on, the input handle is in key mode (ENABLE_EXTENDED_FLAGS
// alone): every key press arrives as its own input record, nothing is echoed,
// Ctrl-C is an ordinary key press, no mouse or window records are queued, and
// quick-edit and insert mode are off. readFileName stays in key mode and edits
// the line itself, so that Esc and Ctrl-C arrive as keys that leave the
// prompt (the console's own line editing would clear the line on Esc and
// end the program on Ctrl-C). Both code pages are 437 throughout.
//
// The console is given back as it was found (input mode, both code pages,
// text attribute) on every way out: the console's destruction, leaveProgram,
// exit, an uncaught exception or crash, and the console control events that
// end the program (Ctrl-Break, closing the window,
// logoff, shutdown).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "keys/key_codes.h"
#include "console/line_editor.h"
#include "console/terminal.h"

namespace tmguess {

namespace {

constexpr DWORD keyMode = ENABLE_EXTENDED_FLAGS;  // 128
constexpr UINT gameCodePage = 437;
constexpr UINT controlCExit = 0xC000013A;  // STATUS_CONTROL_C_EXIT

// The console as openTerminal found it, and what is needed to give it back.
// The control handler runs on a thread of its own, so the give-back is
// claimed with an atomic exchange and happens once.
struct Session {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  DWORD inputMode = 0;
  UINT inputCodePage = 0;
  UINT outputCodePage = 0;
  WORD attribute = 0x07;
  volatile LONG open = 0;  // 1 while the console is taken over and not yet given back
  bool handlersInstalled = false;
  std::terminate_handler previousTerminate = nullptr;
  LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
};
Session session;

void giveBack() {
  if (InterlockedExchange(&session.open, 0) == 0) return;
  SetConsoleMode(session.input, session.inputMode);
  SetConsoleCP(session.inputCodePage);
  SetConsoleOutputCP(session.outputCodePage);
  SetConsoleTextAttribute(session.output, session.attribute);
}

// Console control events arrive on a thread of their own. In key mode the
// console delivers Ctrl-C as a key press and raises no event; should one come
// all the same (another program's GenerateConsoleCtrlEvent, or a console
// host that turns a terminal's interrupt into the event), it is queued as the
// Ctrl-C key press the game expects (at the file-name prompt too, where it
// leaves the prompt). Every other event ends the program after the console
// has been given back: Ctrl-Break with the status the console's default
// handler gives it, closing, logoff and shutdown through
// that default handler. With the console given back, the events take their
// default course.
BOOL WINAPI onControlEvent(DWORD event) {
  if (session.open == 0) return FALSE;
  if (event == CTRL_C_EVENT) {
    INPUT_RECORD press = {};
    press.EventType = KEY_EVENT;
    press.Event.KeyEvent.bKeyDown = TRUE;
    press.Event.KeyEvent.wRepeatCount = 1;
    press.Event.KeyEvent.wVirtualKeyCode = 'C';
    press.Event.KeyEvent.wVirtualScanCode = keys::ctrlC >> 8;
    press.Event.KeyEvent.uChar.AsciiChar = static_cast<CHAR>(keys::ctrlC & 0xFF);
    press.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
    DWORD written = 0;
    WriteConsoleInputA(session.input, &press, 1, &written);
    return TRUE;
  }
  giveBack();
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(controlCExit);
  return FALSE;
}

void onTerminate() {
  giveBack();
  if (session.previousTerminate != nullptr) session.previousTerminate();
  std::abort();
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception) {
  giveBack();
  if (session.previousFilter != nullptr) return session.previousFilter(exception);
  return EXCEPTION_CONTINUE_SEARCH;
}

void installHandlers() {
  if (session.handlersInstalled) return;
  session.handlersInstalled = true;
  SetConsoleCtrlHandler(onControlEvent, TRUE);
  session.previousTerminate = std::set_terminate(onTerminate);
  session.previousFilter = SetUnhandledExceptionFilter(onUnhandledException);
  std::atexit(giveBack);
}

// The KeyCode of a key event: the low byte of the scan code, then the
// character in the input code page.
int keyCodeOf(const KEY_EVENT_RECORD& key) {
  return (key.wVirtualScanCode & 0xFF) << 8 | static_cast<unsigned char>(key.uChar.AsciiChar);
}

bool isKeyPress(const INPUT_RECORD& record) { return record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown; }

// The console attribute of a pair of console colours.
WORD attributeOf(uint16_t fore, uint16_t back) { return static_cast<WORD>((back * 16 + fore) & 0xFF); }

class WindowsConsole final : public Console {
 public:
  WindowsConsole() = default;
  ~WindowsConsole() override { giveBack(); }
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  void clearScreen() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(session.output, &info)) {
      // The whole buffer, also the part outside the window.
      DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
      DWORD done = 0;
      FillConsoleOutputCharacterA(session.output, ' ', cells, COORD{0, 0}, &done);
      FillConsoleOutputAttribute(session.output, attribute(), cells, COORD{0, 0}, &done);
    }
    SetConsoleCursorPosition(session.output, COORD{0, 0});
  }

  void setCursor(int column, int line) override {
    SetConsoleCursorPosition(session.output, COORD{static_cast<SHORT>(column), static_cast<SHORT>(line)});
  }

  void writeText(const char* text) override {
    SetConsoleTextAttribute(session.output, attribute());
    DWORD written = 0;
    WriteConsoleA(session.output, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
  }

  // Cells written directly: the cursor and the console's text attribute,
  // which the echo of readFileName uses, are left alone.
  void writeAside(int column, int line, const char* text, uint16_t fore, uint16_t back) override {
    if (column < 0 || column >= screenColumns || line < 0 || line >= screenLines) return;
    const DWORD length = static_cast<DWORD>(std::min(std::strlen(text), static_cast<size_t>(screenColumns - column)));
    const COORD at{static_cast<SHORT>(column), static_cast<SHORT>(line)};
    DWORD done = 0;
    WriteConsoleOutputCharacterA(session.output, text, length, at, &done);
    FillConsoleOutputAttribute(session.output, attributeOf(fore, back), length, at, &done);
  }

  // Drops what lies ahead of the first key press, never waits.
  bool keyWaiting() override {
    INPUT_RECORD record;
    DWORD count = 0;
    for (;;) {
      if (!PeekConsoleInputA(session.input, &record, 1, &count) || count == 0) return false;
      if (isKeyPress(record)) return true;
      if (!ReadConsoleInputA(session.input, &record, 1, &count) || count == 0) return false;
    }
  }

  int waitKey() override {
    INPUT_RECORD record;
    DWORD count = 0;
    for (;;) {
      if (!ReadConsoleInputA(session.input, &record, 1, &count) || count == 0) {
        Sleep(1);  // no busy spin should the console stop answering
        continue;
      }
      if (isKeyPress(record)) return keyCodeOf(record.Event.KeyEvent);
    }
  }

  // A line edited by a LineEditor from key presses, echoed straight into the
  // cells from the cursor on in the console's text attribute (that of the
  // last writeText); a cell the line no longer covers gets back what it held.
  // Enter delivers the line's first word, and the echo is cut back to exactly
  // that word before the cursor goes to the start of the next line; Esc or
  // Ctrl-C takes the whole echo back and leaves the cursor where it was.
  std::optional<std::string> readFileName() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(session.output, &info)) return std::nullopt;
    const int width = info.dwSize.X;
    const int cells = width * info.dwSize.Y;
    const int start = info.dwCursorPosition.Y * width + info.dwCursorPosition.X;
    const WORD echoAttribute = info.wAttributes;
    LineEditor editor;
    CHAR underCharacter[LineEditor::lineLength];
    WORD underAttribute[LineEditor::lineLength];
    size_t saved = 0;  // cells kept in the under arrays so far
    size_t shown = 0;  // characters echoed now
    auto cellAt = [&](int at) { return COORD{static_cast<SHORT>(at % width), static_cast<SHORT>(at / width)}; };
    auto echo = [&](const std::string& text) {
      DWORD done = 0;
      for (size_t i = 0; i < std::max(shown, text.size()); ++i) {
        const int at = start + static_cast<int>(i);
        if (at >= cells) break;
        const COORD cell = cellAt(at);
        if (i >= saved) {
          ReadConsoleOutputCharacterA(session.output, &underCharacter[saved], 1, cell, &done);
          ReadConsoleOutputAttribute(session.output, &underAttribute[saved], 1, cell, &done);
          ++saved;
        }
        const bool typed = i < text.size();
        WriteConsoleOutputCharacterA(session.output, typed ? &text[i] : &underCharacter[i], 1, cell, &done);
        FillConsoleOutputAttribute(session.output, typed ? echoAttribute : underAttribute[i], 1, cell, &done);
      }
      shown = text.size();
      SetConsoleCursorPosition(session.output, cellAt(std::min(start + static_cast<int>(shown), cells - 1)));
    };
    for (;;) {
      switch (editor.press(static_cast<uint16_t>(waitKey()))) {
        case LineStep::editing:
          echo(editor.line());
          continue;
        case LineStep::cancelled:
          echo("");
          return std::nullopt;
        case LineStep::delivered: {
          const std::string name = editor.name();
          echo(editor.line().substr(0, editor.line().find(name) + name.size()));
          DWORD written = 0;
          WriteConsoleA(session.output, "\n", 1, &written, nullptr);
          return name;
        }
      }
    }
  }

  void beep() override { Beep(366, 250); }

  TimeOfDay timeOfDay() override {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return TimeOfDay{now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
  }

 private:
  WORD attribute() const { return attributeOf(foreColour, backColour); }
};

}  // namespace

std::unique_ptr<Console> openTerminal(std::string& error) {
  if (session.open != 0) {
    error = "the console is already open";
    return nullptr;
  }
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD inputMode = 0;
  if (input == nullptr || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &inputMode)) {
    error = "standard input is not a console";
    return nullptr;
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (output == nullptr || output == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(output, &info)) {
    error = "standard output is not a console";
    return nullptr;
  }
  session.input = input;
  session.output = output;
  session.inputMode = inputMode;
  session.inputCodePage = GetConsoleCP();
  session.outputCodePage = GetConsoleOutputCP();
  session.attribute = info.wAttributes;
  InterlockedExchange(&session.open, 1);
  installHandlers();

  SetConsoleMode(input, keyMode);
  SetConsoleCP(gameCodePage);
  SetConsoleOutputCP(gameCodePage);
  return std::make_unique<WindowsConsole>();
}

void leaveProgram(int status) {
  giveBack();
  std::exit(status);
}

}  // namespace tmguess
