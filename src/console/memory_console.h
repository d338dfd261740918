// An in-memory console: an 80x25 screen of characters and attribute bytes,
// and key presses taken from a script instead of a keyboard. The headless
// driver plays the game on it, and tests look at its screen.
#pragma once

#include <deque>
#include <iosfwd>
#include <string>

#include "console/console.h"
#include "console/screen_buffer.h"

namespace tmguess {

// A key or a file name was wanted and the script has no token left.
struct ScriptEnded {};

// A script token that names no key was read as a key.
struct UnknownToken {
  std::string token;
};

// The KeyCode a script token stands for, or 0 for a token that names no key:
// a single 0-9 or a-z is the key producing that character; the words
// Enter, Space, Esc, Backspace, CtrlC, Y (shift+y) and Up name the others.
uint16_t keyCodeOfToken(const std::string& token);

class MemoryConsole : public Console {
 public:
  struct Options {
    bool fixedClock = false;         // every timeOfDay is 0:00:00.000
    std::ostream* events = nullptr;  // where beep writes its line; may be null
  };

  // The script is split into whitespace-separated tokens, one key press
  // (or one typed file name) each.
  explicit MemoryConsole(const std::string& script, Options options);
  explicit MemoryConsole(std::istream& script, Options options);
  explicit MemoryConsole(const std::string& script = {}) : MemoryConsole(script, Options{}) {}

  void clearScreen() override;
  void setCursor(int column, int line) override;
  void writeText(const char* text) override;
  void writeAside(int column, int line, const char* text, uint16_t fore, uint16_t back) override;
  // Takes the next token as a key (ScriptEnded when none is left,
  // UnknownToken when it names no key).
  int waitKey() override;
  // True only when the next token is CtrlC, which stays in place.
  bool keyWaiting() override;
  // Takes the next token as the typed name whatever it says, echoes it whole
  // at the cursor in the attribute of the last writeText, keeps its first 39
  // characters as the name and moves to column 0 of the next line. The token
  // Esc stands for Esc pressed at the prompt: nothing is echoed, and no name
  // is returned.
  std::optional<std::string> readFileName() override;
  // Writes "beep" to the event sink; makes no sound and does not wait.
  void beep() override;
  TimeOfDay timeOfDay() override;
  bool fixedClock() const override { return options_.fixedClock; }

  char character(int column, int line) const { return screen_.cell(column, line).character; }
  uint8_t attribute(int column, int line) const { return screen_.cell(column, line).attribute; }
  int cursorColumn() const { return screen_.column(); }
  int cursorLine() const { return screen_.line(); }
  // The 80 characters of a line, trailing blanks removed.
  std::string lineText(int line) const;
  // "screen", the 25 lines of lineText, "attributes", then 25 lines of 160
  // lower-case hex digits (each cell's attribute byte), every line ended by '\n'.
  void printScreen(std::ostream& out) const;
  // Tokens not yet taken.
  size_t tokensLeft() const { return tokens_.size(); }

 private:
  std::string takeToken();

  ScreenBuffer screen_;
  uint8_t textAttribute_ = 0x07;  // attribute of the last writeText
  std::deque<std::string> tokens_;
  Options options_;
};

}  // namespace tmguess
