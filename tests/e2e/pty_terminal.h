// End-to-end test harness: runs a program in a pseudo-terminal and keeps an
// emulated screen of what it shows.
//
// The program starts in a new pseudo-terminal of the given size with
// TERM=xterm-256color. Everything it writes is fed to a libvterm screen
// (alternate screen supported), whose cells the test reads back: text,
// console colour numbers 0..15, the cursor. Bytes sent go to the program as
// typed keys. Nothing is read from the program unless the test waits or
// pumps, so check the screen after waitFor/waitForText/pump.
//
//   PtyTerminal t({"/path/to/tmguess"});
//   ASSERT_TRUE(t.waitForText("HOW DIFFICULT"));
//   t.send("1\r");
//   ASSERT_TRUE(t.waitFor([&] { return t.colours(0, 4).back == 7; }));
//   t.send(std::string(1, '\x1b'));
//   auto ended = t.waitExit();
//
// Typed characters go as bytes: send("y"), send("\r") for Enter, "\x7f"
// for Backspace, "\x03" for Ctrl-C, "\x1b" for a lone Esc. Keys without a
// character go with press(Key::up) and the like, as the emulated terminal
// sends them in the mode the program has set (cursor keys in application
// mode after ncurses' keypad on). unreadInput() tells when the program has
// taken everything typed, for tests that must not race its input.
//
// The tmguess console shows text whose colour equals its background as
// blanks, so for such cells only colours().back is meaningful.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace tmguess::e2e {

using Milliseconds = std::chrono::milliseconds;
inline constexpr Milliseconds defaultTimeout{5000};

// Console colours of one cell: 0..15 each (bit 0 blue, bit 1 green, bit 2
// red, bit 3 intensity); -1 for a colour outside the 16.
struct CellColours {
  int fore = -1;
  int back = -1;
  bool operator==(const CellColours&) const = default;
};

// How a program ended: `code` is its exit status when it exited, -1 when a
// signal ended it; `signal` is that signal, 0 when it exited.
struct Ended {
  int code = -1;
  int signal = 0;
  bool operator==(const Ended&) const = default;
};

// Keys press() sends.
enum class Key {
  enter, tab, backspace, escape, up, down, left, right, insert, del, home, end, pageUp, pageDown,
  keypadEnter, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

class PtyTerminal {
 public:
  struct Options {
    int columns = 80;
    int lines = 25;
    std::vector<std::string> environment;  // extra NAME=VALUE entries (may override TERM)
    long fileSizeLimit = -1;               // the program's RLIMIT_FSIZE in bytes; -1 leaves it as it is
  };

  // Starts command[0] (a path) with the arguments command[1..]. Throws
  // std::runtime_error when the pseudo-terminal or the process cannot be made.
  explicit PtyTerminal(const std::vector<std::string>& command) : PtyTerminal(command, Options{}) {}
  PtyTerminal(const std::vector<std::string>& command, const Options& options);
  // Kills the program (SIGKILL) if it still runs.
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Types the bytes.
  void send(std::string_view bytes);
  // Presses the key, as the terminal encodes it now.
  void press(Key key);
  // Bytes typed that the program has not read yet.
  int unreadInput() const;
  // Feeds what the program writes into the screen for the given time.
  void pump(Milliseconds time);
  // Pumps until the condition holds (checked before each pump) or the time
  // is up; true when it held.
  bool waitFor(const std::function<bool()>& condition, Milliseconds timeout = defaultTimeout);
  // Waits until the text stands somewhere on the screen (within one line).
  bool waitForText(std::string_view text, Milliseconds timeout = defaultTimeout);

  // The screen, as the terminal shows it now.
  int columns() const { return columns_; }
  int lines() const { return lines_; }
  std::string lineText(int line) const;  // trailing blanks removed
  std::string screenText() const;        // every line, each ended by '\n'
  char character(int column, int line) const;
  CellColours colours(int column, int line) const;
  int cursorColumn() const;
  int cursorLine() const;
  bool cursorVisible() const { return cursorVisible_; }
  bool alternateScreen() const { return alternateScreen_; }
  // Count of bells the program rang.
  int bells() const { return bells_; }
  // Every byte the program has written so far, as it came.
  const std::string& received() const { return received_; }

  // Changes the terminal size; the program gets SIGWINCH.
  void resize(int columns, int lines);
  // Sends a signal to the program.
  void sendSignal(int signo);
  // Waits for the program to end, pumping its output meanwhile; nothing
  // when it still runs after the time.
  std::optional<Ended> waitExit(Milliseconds timeout = defaultTimeout);
  bool running();
  pid_t pid() const { return pid_; }
  // The pseudo-terminal's modes now (also after the program ended).
  termios modes() const;

 private:
  static int onSetTermProp(int prop, void* value, void* user);
  static int onBell(void* user);
  static void onOutput(const char* bytes, size_t length, void* user);
  bool readAvailable(Milliseconds wait);

  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;  // kept open so the modes outlive the program
  int columns_;
  int lines_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
  bool alternateScreen_ = false;
  int bells_ = 0;
  std::string received_;
  std::optional<Ended> ended_;
};

// A program run without a terminal: standard input from `input`, standard
// output and error collected.
struct PlainRun {
  std::string out;
  std::string err;
  Ended ended;
};
PlainRun runWithoutTerminal(const std::vector<std::string>& command, const std::string& input = {},
                            Milliseconds timeout = defaultTimeout);

}  // namespace tmguess::e2e
