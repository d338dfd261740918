// The terminal console on ncurses.
//
// The program's 80x25 screen lives in a ScreenBuffer; every change is drawn
// into ncurses' standard window, so a resized terminal can be repainted from
// the buffer at any time. The terminal runs in raw mode: Ctrl-C and the other
// control keys arrive as key presses, never as signals.
//
// The terminal cursor is shown at the console's cursor, as a text console
// shows it, and hidden while that position lies off the terminal.
//
// A terminal narrower than 80 columns or shorter than 24 lines gets a line
// asking for a larger one instead of the screen; keys are then discarded
// (Ctrl-C ends the program, since no other key leads out of that state) until
// a resize makes it large enough, and the screen is repainted. On 24 lines,
// lines 0..23 are shown: the game never uses line 24.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>

#include "keys/key_codes.h"
#include "console/file_name_entry.h"
#include "console/local_time.h"
#include "console/screen_buffer.h"
#include "console/terminal.h"
#include "console/terminal_ncurses.h"

// curses.h last: it defines macros with common names.
#include <curses.h>

namespace tmguess {

namespace {

constexpr int minimumColumns = 80;
constexpr int minimumLines = 24;
constexpr int interruptedStatus = 128 + SIGINT;
// Milliseconds to wait for the next byte of a key's escape sequence; an Esc
// with nothing after it for that long is the Esc key.
constexpr int escapeDelay = 25;

// What a signal handler needs to give the terminal back: the terminal modes
// found at start and the control strings that undo ncurses' settings, all
// captured while the terminal is taken over. Plain data, so a handler can
// use it without calling anything but write and tcsetattr.
struct EmergencyExit {
  volatile sig_atomic_t armed = 0;
  termios input{};
  termios output{};
  bool haveInput = false;
  bool haveOutput = false;
  char text[512] = {};
  size_t textLength = 0;
};
EmergencyExit emergency;

// The signals that end the program with the terminal given back and the
// exit status 128 + the signal's number.
constexpr int endingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};

// The signals of an abort, a fault or a spent processor-time limit: the
// terminal is given back, then the signal ends the program as its own (with
// its core dump, where one is made).
constexpr int fatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGXCPU};

// Every signal whose handling changes while the terminal is open: the
// ending and fatal ones, those ncurses catches (SIGWINCH, SIGTSTP), and
// SIGXFSZ, ignored so that a file write beyond the size limit fails with an
// error the program reports instead of ending it.
constexpr int touchedSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT,   SIGABRT, SIGSEGV, SIGBUS,
                                  SIGFPE,  SIGILL, SIGXCPU, SIGWINCH, SIGTSTP, SIGXFSZ};
constexpr int touchedSignalCount = sizeof touchedSignals / sizeof touchedSignals[0];

// A stack for the fatal signals' handler, for a fault that comes from
// running out of the thread's own stack.
alignas(16) char signalStack[64 * 1024];

// The open terminal, when there is one.
struct Session {
  SCREEN* screen = nullptr;
  struct sigaction original[touchedSignalCount] = {};  // as found before ncurses started
  std::terminate_handler previousTerminate = nullptr;
  bool handlersInstalled = false;
  bool atExitRegistered = false;
};
Session session;

// SIGWINCH writes a byte into this pipe; the key reader sleeps on it and on
// the keyboard together. (ncurses' own SIGWINCH flag is checked before its
// blocking read, so a resize in between would wait for the next key.)
int resizePipe[2] = {-1, -1};

extern "C" void onResize(int) {
  int saved = errno;
  [[maybe_unused]] ssize_t n = write(resizePipe[1], "r", 1);
  errno = saved;
}

// True when a resize has been noticed since the last call.
bool takeResizeNotice() {
  char buffer[64];
  bool any = false;
  while (read(resizePipe[0], buffer, sizeof buffer) > 0) any = true;
  return any;
}

bool openResizePipe() {
  if (pipe2(resizePipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  struct sigaction action = {};
  action.sa_handler = onResize;
  sigemptyset(&action.sa_mask);
  sigaction(SIGWINCH, &action, nullptr);  // replaces ncurses' handler
  return true;
}

void closeResizePipe() {
  if (resizePipe[0] < 0) return;
  close(resizePipe[0]);
  close(resizePipe[1]);
  resizePipe[0] = resizePipe[1] = -1;
}

void writeAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
}

// Async-signal-safe: restores the modes and sends the closing strings once.
void restoreInEmergency() {
  if (!emergency.armed) return;
  emergency.armed = 0;
  writeAll(STDOUT_FILENO, emergency.text, emergency.textLength);
  if (emergency.haveOutput) tcsetattr(STDOUT_FILENO, TCSANOW, &emergency.output);
  if (emergency.haveInput) tcsetattr(STDIN_FILENO, TCSANOW, &emergency.input);
}

extern "C" void onEndingSignal(int signo) {
  restoreInEmergency();
  _exit(128 + signo);
}

// The signal comes again, with its default action, as soon as the handler
// returns (it is blocked until then): a fault's instruction is not run again
// first.
extern "C" void onFatalSignal(int signo) {
  restoreInEmergency();
  signal(signo, SIG_DFL);
  raise(signo);
}

// Appends a terminfo string capability, without its padding ($<..>), to the
// emergency text.
void captureCapability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    if (emergency.textLength + 1 < sizeof emergency.text) emergency.text[emergency.textLength++] = *p;
  }
}

void closeTerminal();

void onTerminate() {
  closeTerminal();
  if (session.previousTerminate != nullptr) session.previousTerminate();
  std::abort();
}

void installHandlers() {
  struct sigaction action = {};
  action.sa_handler = onEndingSignal;
  sigfillset(&action.sa_mask);
  for (int signo : endingSignals) sigaction(signo, &action, nullptr);
  // An alternate stack of the thread's own (a sanitizer's, say) is kept.
  stack_t current = {};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t ours = {};
    ours.ss_sp = signalStack;
    ours.ss_size = sizeof signalStack;
    sigaltstack(&ours, nullptr);
  }
  action.sa_handler = onFatalSignal;
  action.sa_flags = SA_ONSTACK;
  for (int signo : fatalSignals) sigaction(signo, &action, nullptr);
  action.sa_handler = SIG_IGN;
  action.sa_flags = 0;
  sigaction(SIGXFSZ, &action, nullptr);
  session.previousTerminate = std::set_terminate(onTerminate);
  session.handlersInstalled = true;
  if (!session.atExitRegistered) {
    session.atExitRegistered = true;
    std::atexit(closeTerminal);
  }
}

void saveSignalHandling() {
  for (int i = 0; i < touchedSignalCount; ++i) sigaction(touchedSignals[i], nullptr, &session.original[i]);
}

void closeTerminal() {
  if (session.screen == nullptr) return;
  emergency.armed = 0;
  endwin();
  delscreen(session.screen);
  session.screen = nullptr;
  // endwin has restored the modes ncurses saved; the ones found before
  // ncurses started are the ones to leave behind.
  if (emergency.haveOutput) tcsetattr(STDOUT_FILENO, TCSANOW, &emergency.output);
  if (emergency.haveInput) tcsetattr(STDIN_FILENO, TCSANOW, &emergency.input);
  for (int i = 0; i < touchedSignalCount; ++i) sigaction(touchedSignals[i], &session.original[i], nullptr);
  closeResizePipe();
  if (session.handlersInstalled) std::set_terminate(session.previousTerminate);
  session.handlersInstalled = false;
}

// How console colours become curses attributes.
enum class ColourMode {
  sixteen,  // 16 colours: a colour pair for every fore/back combination that shows
  eight,    // 8 colours: foreground intensity as bold, background intensity dropped
  none,     // no colours: a coloured background as reverse video, intensity as bold
};

// Pair numbers in sixteen-colour mode. A cell whose foreground equals its
// background shows a blank, so those 16 combinations need no pair of their
// own and the other 240 fit the 255 pairs a chtype can name.
int sixteenColourPair(int fore, int back) { return back * 15 + (fore < back ? fore : fore - 1) + 1; }

// Pair numbers in eight-colour mode; pair 0, the terminal's default
// colours, is light grey on black (assume_default_colors).
int eightColourPair(int fore, int back) { return (back * 8 + fore) ^ 7; }

class NcursesConsole final : public Console {
 public:
  NcursesConsole() {
    setUpColours();
    repaintAll();
  }
  ~NcursesConsole() override { closeTerminal(); }
  NcursesConsole(const NcursesConsole&) = delete;
  NcursesConsole& operator=(const NcursesConsole&) = delete;

  void clearScreen() override {
    screen_.clear(attributeOf(foreColour, backColour));
    show();
  }

  void setCursor(int column, int line) override { screen_.setCursor(column, line); }

  void writeText(const char* text) override {
    textAttribute_ = attributeOf(foreColour, backColour);
    screen_.write(text, textAttribute_);
    show();
  }

  // The buffer's cursor and textAttribute_ stay; show puts the terminal's
  // cursor back at the buffer's, and cells carry their attributes with them,
  // so the window's own attribute is never changed.
  void writeAside(int column, int line, const char* text, uint16_t fore, uint16_t back) override {
    screen_.putText(column, line, text, attributeOf(fore, back));
    show();
  }

  bool keyWaiting() override {
    if (pendingKey_ == 0) pendingKey_ = nextKey(false);
    return pendingKey_ != 0;
  }

  int waitKey() override {
    show();
    if (pendingKey_ != 0) {
      int key = pendingKey_;
      pendingKey_ = 0;
      return key;
    }
    return nextKey(true);
  }

  std::optional<std::string> readFileName() override;

  void beep() override {
    show();
    const char* term = std::getenv("TERM");
    if (term != nullptr && std::strcmp(term, "linux") == 0) {
      // The Linux console sounds its bell at a pitch and length it can be told.
      static const char tone[] = "\033[10;366]\033[11;250]\a\033[10]\033[11]";
      writeAll(STDOUT_FILENO, tone, sizeof tone - 1);
    } else {
      ::beep();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }

  TimeOfDay timeOfDay() override { return localTimeOfDay(); }

 private:
  void setUpColours();
  chtype glyphOf(ScreenCell cell) const;
  void show();
  void repaintAll();
  int nextKey(bool wait);
  bool escapeAlone();
  void resizeToTerminal();

  ScreenBuffer screen_;
  uint8_t textAttribute_ = 0x07;  // attribute of the last writeText, used for the echo
  int pendingKey_ = 0;            // a key press keyWaiting() has seen, 0 for none
  bool tooSmall_ = false;
  bool cursorShown_ = false;
  // Whether ESC begins a key curses knows, so that it has waited escapeDelay
  // for the next byte before it returns an ESC as a key by itself (known
  // once the keypad is on, as it is before the console is made).
  bool cursesWaitsAfterEscape_ = key_defined("\033") < 0;
  ColourMode colourMode_ = ColourMode::none;
};

void NcursesConsole::setUpColours() {
  if (!has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 241) {
    colourMode_ = ColourMode::sixteen;
    for (int back = 0; back < 16; ++back) {
      for (int fore = 0; fore < 16; ++fore) {
        if (fore != back) {
          init_pair(static_cast<short>(sixteenColourPair(fore, back)), static_cast<short>(cursesColourOf(fore)),
                    static_cast<short>(cursesColourOf(back)));
        }
      }
    }
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    colourMode_ = ColourMode::eight;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int back = 0; back < 8; ++back) {
      for (int fore = 0; fore < 8; ++fore) {
        int pair = eightColourPair(fore, back);
        if (pair != 0) {
          init_pair(static_cast<short>(pair), static_cast<short>(cursesColourOf(fore)),
                    static_cast<short>(cursesColourOf(back)));
        }
      }
    }
  }
}

chtype NcursesConsole::glyphOf(ScreenCell cell) const {
  auto ch = static_cast<unsigned char>(cell.character);
  if (ch < 0x20 || ch > 0x7E) ch = '?';  // only ASCII is drawn as it is
  int fore = cell.attribute & 15;
  int back = cell.attribute >> 4;
  switch (colourMode_) {
    case ColourMode::sixteen:
      if (fore == back) {
        ch = ' ';
        fore = back ^ 7;
      }
      return ch | COLOR_PAIR(sixteenColourPair(fore, back));
    case ColourMode::eight: {
      chtype bold = (fore & 8) != 0 ? A_BOLD : 0;
      fore &= 7;
      back &= 7;
      if (fore == back && bold == 0) {
        ch = ' ';
        fore = back ^ 7;
      }
      return ch | COLOR_PAIR(eightColourPair(fore, back)) | bold;
    }
    case ColourMode::none:
      break;
  }
  if (fore == back) ch = ' ';
  return ch | ((back & 7) != 0 ? A_REVERSE : 0) | ((fore & 8) != 0 ? A_BOLD : 0);
}

// Draws the lines changed since the last call and places the cursor.
void NcursesConsole::show() {
  uint32_t changed = screen_.takeChangedLines();
  if (tooSmall_) return;
  int lines = std::min(LINES, screenLines);
  for (int l = 0; l < lines; ++l) {
    if ((changed & (1u << l)) == 0) continue;
    for (int c = 0; c < screenColumns; ++c) mvwaddch(stdscr, l, c, glyphOf(screen_.cell(c, l)));
  }
  bool cursorOnTerminal = screen_.line() < LINES && screen_.column() < COLS;
  if (cursorOnTerminal) wmove(stdscr, screen_.line(), screen_.column());
  if (cursorOnTerminal != cursorShown_) {
    curs_set(cursorOnTerminal ? 1 : 0);
    cursorShown_ = cursorOnTerminal;
  }
  wrefresh(stdscr);
}

// Writes the text from the top left corner, broken between words to fit the
// terminal's width.
void showWrapped(const std::string& text) {
  int line = 0;
  int column = 0;
  size_t at = 0;
  while (at < text.size() && line < LINES) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    int length = static_cast<int>(end - at);
    if (column > 0 && column + 1 + length > COLS) {
      ++line;
      column = 0;
    } else if (column > 0) {
      ++column;
    }
    if (line < LINES) mvwaddnstr(stdscr, line, column, text.c_str() + at, std::min(length, COLS - column));
    column += length;
    at = end + 1;
  }
}

// Redraws the whole terminal: after a start, a resize or a too-small spell.
void NcursesConsole::repaintAll() {
  tooSmall_ = COLS < minimumColumns || LINES < minimumLines;
  wbkgdset(stdscr, glyphOf(ScreenCell{' ', 0x07}));
  werase(stdscr);
  clearok(stdscr, TRUE);
  if (tooSmall_) {
    std::string message = "tmguess needs a terminal of at least 80x24; this one is " + std::to_string(COLS) + "x" +
                          std::to_string(LINES) + ". Enlarge it, or press Ctrl-C to end.";
    showWrapped(message);
    curs_set(0);
    cursorShown_ = false;
    wrefresh(stdscr);
    return;
  }
  screen_.markAllChanged();
  show();
}

// The next key press with a KeyCode. Waits for one when `wait`; otherwise
// returns 0 when none is waiting. Resizes are handled on the way; while the
// terminal is too small, keys are discarded, except Ctrl-C, which ends the
// program.
int NcursesConsole::nextKey(bool wait) {
  wtimeout(stdscr, 0);
  for (;;) {
    int key = wgetch(stdscr);
    if (key == ERR) {
      // No key is waiting: a resize is handled now, after the keys typed before it.
      if (takeResizeNotice()) {
        resizeToTerminal();
        continue;
      }
      if (!wait) return 0;
      // Sleep until a byte or a resize notice comes; a SIGWINCH between the
      // wgetch above and this poll leaves its byte in the pipe, so none is missed.
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {resizePipe[0], POLLIN, 0}};
      if (poll(fds, 2, -1) > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        leaveProgram(128 + SIGHUP);  // the terminal is gone
      }
      continue;
    }
    if (key == KEY_RESIZE) {
      repaintAll();
      continue;
    }
    if (key == 0x1B && !escapeAlone()) continue;
    uint16_t code = keyCodeOfCursesKey(key);
    if (code == 0) continue;
    if (tooSmall_) {
      if (code == keys::ctrlC) leaveProgram(interruptedStatus);
      continue;
    }
    return code;
  }
}

// Reads on after an ESC that curses returned as a key by itself: a sequence
// it did not know follows (its bytes wait in curses' queue or are on their
// way), and is taken and dropped whole, or nothing follows and the ESC is
// the Esc key. A value that cuts a sequence short goes back to be read as a
// key of its own. True for the Esc key.
bool NcursesConsole::escapeAlone() {
  EscapeSequence sequence;
  int wait = cursesWaitsAfterEscape_ ? 0 : escapeDelay;
  for (;;) {
    wtimeout(stdscr, wait);
    const int value = wgetch(stdscr);
    if (value == KEY_RESIZE) {
      repaintAll();
      continue;
    }
    wait = escapeDelay;
    const EscapeSequence::Step step = sequence.take(value == ERR ? EscapeSequence::none : value);
    if (step == EscapeSequence::Step::more) continue;
    wtimeout(stdscr, 0);
    if (step == EscapeSequence::Step::cutShort && value != ERR) ungetch(value);
    return step == EscapeSequence::Step::lone;
  }
}

// Takes ncurses to the terminal's present size and repaints.
void NcursesConsole::resizeToTerminal() {
  winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resizeterm(size.ws_row, size.ws_col);
  }
  repaintAll();
}

// The file name is edited in raw mode and echoed on this screen
// (enterFileName), in the attribute of the last writeText.
std::optional<std::string> NcursesConsole::readFileName() {
  return enterFileName(
      screen_, textAttribute_,
      [this] {
        // A key keyWaiting() saw and nobody took is the first key of the entry.
        const int key = pendingKey_ != 0 ? pendingKey_ : nextKey(true);
        pendingKey_ = 0;
        return static_cast<uint16_t>(key);
      },
      [this] { show(); });
}

}  // namespace

std::unique_ptr<Console> openTerminal(std::string& error) {
  if (isatty(STDIN_FILENO) == 0) {
    error = "standard input is not a terminal";
    return nullptr;
  }
  if (isatty(STDOUT_FILENO) == 0) {
    error = "standard output is not a terminal";
    return nullptr;
  }
  if (session.screen != nullptr) {
    error = "the terminal is already open";
    return nullptr;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set, so the terminal type is unknown";
    return nullptr;
  }
  error = terminalTypeProblem(term);
  if (!error.empty()) return nullptr;
  saveSignalHandling();
  emergency.haveInput = tcgetattr(STDIN_FILENO, &emergency.input) == 0;
  emergency.haveOutput = tcgetattr(STDOUT_FILENO, &emergency.output) == 0;

  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    error = std::string("terminal type '") + term + "' cannot be used";
    return nullptr;
  }
  set_term(screen);
  session.screen = screen;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(escapeDelay);  // a lone Esc arrives as a key after escapeDelay
  typeahead(-1);              // draw every change at once, even with keys waiting

  if (!openResizePipe()) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    closeTerminal();
    return nullptr;
  }
  emergency.textLength = 0;
  for (const char* capability : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) captureCapability(capability);
  emergency.armed = 1;
  installHandlers();
  return std::make_unique<NcursesConsole>();
}

void leaveProgram(int status) {
  closeTerminal();
  std::exit(status);
}

}  // namespace tmguess
