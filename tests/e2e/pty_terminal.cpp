/*
 * Runs a program in a pseudo-terminal and feeds its output to a libvterm screen, from which tests
 * read text, colours, cursor and bells. The emulator advances when readAvailable runs, which the
 * waits, pump, press, resize and a blocked send call; the screen getters show the state of the
 * last read. Input goes to the master side, while a slave handle kept here answers for terminal
 * modes and unread bytes. Once the program has been reaped, ended_ holds its result and its pid is
 * no longer used. runWithoutTerminal is separate and uses plain pipes.
 */
#include "e2e/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <vterm.h>

extern char** environ;

namespace tmguess::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Reads errno, so it has to be called directly after the call that failed.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// NAME=VALUE entries of this process, with the given ones (later ones
// first) replacing or adding to them.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
  // An entry without '=' counts as a name in full, since substr then takes the whole string.
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> result;
  auto add = [&](const std::string& entry) {
    for (auto& existing : result) {
      if (nameOf(existing) == nameOf(entry)) {
        existing = entry;
        return;
      }
    }
    result.push_back(entry);
  };
  for (char** e = environ; *e != nullptr; ++e) add(*e);
  for (const auto& entry : extra) add(entry);
  return result;
}

// The pointers lead into the strings' own buffers, so the vector must outlive them and stay
// unchanged until exec. The null at the end is the terminator execve and execv look for.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Exit code 2 gives {2, 0}; death by SIGKILL gives {-1, 9}.
Ended endedOf(int status) {
  if (WIFEXITED(status)) return Ended{WEXITSTATUS(status), 0};
  return Ended{-1, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

// Console colour number of a curses/ANSI colour index 0..15: the two number
// the three primaries in opposite bit order (ANSI bit 0 is red).
int consoleOfAnsi(int index) {
  // Bits 0 and 2 change places, bit 1 and the brightness bit 8 stay: ANSI 9 (bright red) becomes 4
  // + 8 = 12, ANSI 14 (bright cyan) becomes 3 + 8 = 11.
  int base = index & 7;
  return ((base & 1) << 2 | (base & 2) | (base & 4) >> 2) + (index & 8);
}

// Each byte after the first carries six bits: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3
// A9.
std::string utf8Of(uint32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | c >> 18);
    s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

}  // namespace

PtyTerminal::PtyTerminal(const std::vector<std::string>& command, const Options& options)
    : columns_(options.columns), lines_(options.lines) {
  if (command.empty()) throw std::invalid_argument("PtyTerminal: no command");
  std::vector<std::string> arguments = command;
  // Stands before the caller's entries, so a TERM among those replaces it.
  std::vector<std::string> extra = {"TERM=xterm-256color"};
  extra.insert(extra.end(), options.environment.begin(), options.environment.end());
  std::vector<std::string> environment = environmentWith(extra);
  std::vector<char*> argv = pointersTo(arguments);
  std::vector<char*> envp = pointersTo(environment);

  // Handed to forkpty so that the program finds the right size at its first query.
  winsize size = {};
  size.ws_col = static_cast<unsigned short>(columns_);
  size.ws_row = static_cast<unsigned short>(lines_);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) fail("forkpty");
  if (pid_ == 0) {
    rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // an aborting program leaves no core file behind
    // A negative limit means none. Soft and hard limit are both set, so an unprivileged program
    // cannot raise it again.
    if (options.fileSizeLimit >= 0) {
      const rlim_t bytes = static_cast<rlim_t>(options.fileSizeLimit);
      const rlimit fileSize = {bytes, bytes};
      if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) _exit(127);
    }
    // No PATH search takes place: the first word of the command has to be a path.
    execve(argv[0], argv.data(), envp.data());
    // Reached when execve fails, and shows up as Ended{127, 0}. _exit skips the exit handlers and
    // stdio buffers copied from the test process.
    _exit(127);
  }
  // This handle keeps the slave side open after the program has gone, so modes() can still be
  // asked then. O_NOCTTY stops it from becoming the test's controlling terminal.
  slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  if (slave_ < 0) fail("open pty slave");
  // readAvailable reads until nothing is left and send relies on EAGAIN when the input is full; a
  // blocking master would hang both.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  vterm_ = vterm_new(lines_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &PtyTerminal::onOutput, this);
  screen_ = vterm_obtain_screen(vterm_);
  // Static because libvterm keeps the pointer, not a copy. The entries go by position; a null one
  // leaves that event unhandled.
  static const VTermScreenCallbacks callbacks = {
      nullptr,
      nullptr,
      nullptr,
      [](VTermProp prop, VTermValue* value, void* user) {
        return PtyTerminal::onSetTermProp(prop, value, user);
      },
      &PtyTerminal::onBell,
      nullptr,
      nullptr,
      nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // Without this libvterm ignores a switch to the alternate screen, and alternateScreen_ would not
  // follow it.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

PtyTerminal::~PtyTerminal() {
  // A pid already reaped may belong to another process, so it is killed only while ended_ is
  // empty. The waitpid leaves no zombie behind.
  if (!ended_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (vterm_ != nullptr) vterm_free(vterm_);
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

int PtyTerminal::onSetTermProp(int prop, void* value, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  auto* v = static_cast<VTermValue*>(value);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = v->boolean != 0;
  if (prop == VTERM_PROP_ALTSCREEN) self->alternateScreen_ = v->boolean != 0;
  return 1;
}

int PtyTerminal::onBell(void* user) {
  ++static_cast<PtyTerminal*>(user)->bells_;
  return 1;
}

void PtyTerminal::onOutput(const char* bytes, size_t length, void* user) {
  // The terminal's answers to the program's queries go back as input.
  auto* self = static_cast<PtyTerminal*>(user);
  self->send(std::string_view(bytes, length));
}

// A write may take only part of the bytes, so the loop goes on with the rest. When the input is
// full, output is read meanwhile: a program stuck writing its own output could not get round to
// reading.
void PtyTerminal::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        readAvailable(Milliseconds(10));  // let the program drain its input
        continue;
      }
      fail("write to pty");
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void PtyTerminal::press(Key key) {
  readAvailable(Milliseconds(0));  // the encoding follows the modes set so far
  auto k = static_cast<int>(key);
  VTermKey code;
  // Function keys are told by their order in Key: f3 lies two after f1, which gives function key 2
  // + 1 = 3.
  if (key >= Key::f1) {
    code = static_cast<VTermKey>(VTERM_KEY_FUNCTION(k - static_cast<int>(Key::f1) + 1));
  } else if (key == Key::keypadEnter) {
    code = VTERM_KEY_KP_ENTER;
  } else {
    // Indexed directly by the value of key, so the order here must follow that of Key.
    static const VTermKey plain[] = {VTERM_KEY_ENTER, VTERM_KEY_TAB,     VTERM_KEY_BACKSPACE, VTERM_KEY_ESCAPE,
                                     VTERM_KEY_UP,    VTERM_KEY_DOWN,    VTERM_KEY_LEFT,      VTERM_KEY_RIGHT,
                                     VTERM_KEY_INS,   VTERM_KEY_DEL,     VTERM_KEY_HOME,      VTERM_KEY_END,
                                     VTERM_KEY_PAGEUP, VTERM_KEY_PAGEDOWN};
    code = plain[k];
  }
  vterm_keyboard_key(vterm_, code, VTERM_MOD_NONE);  // the bytes come back through onOutput
}

// Zero means the program has taken the bytes, not that it has acted on them; tests pump a little
// longer before they look at the screen.
int PtyTerminal::unreadInput() const {
  int count = 0;
  if (ioctl(slave_, FIONREAD, &count) != 0) fail("FIONREAD");
  return count;
}

// Waits up to `wait` for output, then feeds all that is there; true when
// something came.
bool PtyTerminal::readAvailable(Milliseconds wait) {
  pollfd fd = {master_, POLLIN, 0};
  // A timeout and an interrupted poll both count as nothing read; the callers loop on their own
  // deadlines.
  if (poll(&fd, 1, static_cast<int>(wait.count())) <= 0) return false;
  bool any = false;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    any = true;
    // The raw bytes are kept besides the screen. Feeding the emulator can call onBell,
    // onSetTermProp and, for answers to queries, onOutput and so send.
    received_.append(buffer, static_cast<size_t>(n));
    vterm_input_write(vterm_, buffer, static_cast<size_t>(n));
  }
  return any;
}

void PtyTerminal::pump(Milliseconds time) {
  auto deadline = Clock::now() + time;
  // readAvailable returns after the first burst of output, so it is repeated until the time is up.
  for (;;) {
    auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    readAvailable(left);
  }
  readAvailable(Milliseconds(0));
}

bool PtyTerminal::waitFor(const std::function<bool()>& condition, Milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    // Reading comes before the test, so even a zero timeout checks the condition once against
    // everything that has arrived.
    readAvailable(Milliseconds(0));
    if (condition()) return true;
    auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    // At most 20 ms at a time, because a condition such as the program's exit can come true
    // without any output.
    readAvailable(std::min(left, Milliseconds(20)));
  }
}

// Searches line by line: text that wraps onto the next line is not found, nor are blanks at the
// end of a line, which lineText cuts off.
bool PtyTerminal::waitForText(std::string_view text, Milliseconds timeout) {
  return waitFor(
      [&] {
        for (int l = 0; l < lines_; ++l) {
          if (lineText(l).find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

std::string PtyTerminal::lineText(int line) const {
  std::string text;
  for (int c = 0; c < columns_; ++c) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{line, c}, &cell);
    if (cell.width == 0) continue;  // right half of a wide character
    // An empty cell becomes a blank to keep later text in its column. Byte offsets equal columns
    // only while the line is ASCII.
    text += cell.chars[0] == 0 ? std::string(" ") : utf8Of(cell.chars[0]);
  }
  // On a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string PtyTerminal::screenText() const {
  std::string text;
  for (int l = 0; l < lines_; ++l) text += lineText(l) + '\n';
  return text;
}

char PtyTerminal::character(int column, int line) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{line, column}, &cell);
  uint32_t c = cell.chars[0];
  return c == 0 ? ' ' : c < 0x80 ? static_cast<char>(c) : '?';
}

CellColours PtyTerminal::colours(int column, int line) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{line, column}, &cell);
  VTermState* state = vterm_obtain_state(vterm_);
  // Gives -1 for a colour outside the sixteen. Default colours are recognised only in their own
  // role, foreground or background.
  auto consoleOf = [&](VTermColor colour, bool fore) {
    if (fore && VTERM_COLOR_IS_DEFAULT_FG(&colour)) return 7;
    if (!fore && VTERM_COLOR_IS_DEFAULT_BG(&colour)) return 0;
    int index = -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
      index = colour.indexed.idx;
    } else {
      // A direct RGB colour is matched to the first equal palette entry, which is converted to RGB
      // first so that the components compare.
      for (int i = 0; i < 16 && index < 0; ++i) {
        VTermColor entry;
        vterm_state_get_palette_color(state, i, &entry);
        vterm_state_convert_color_to_rgb(state, &entry);
        if (entry.rgb.red == colour.rgb.red && entry.rgb.green == colour.rgb.green &&
            entry.rgb.blue == colour.rgb.blue) {
          index = i;
        }
      }
    }
    if (index < 0 || index > 15) return -1;
    // Bold ANSI 6 becomes 14, console 11. A default foreground has already returned 7 above, bold
    // or not.
    if (fore && cell.attrs.bold && index < 8) index += 8;  // bold shows the bright colour
    return consoleOfAnsi(index);
  };
  CellColours result{consoleOf(cell.fg, true), consoleOf(cell.bg, false)};
  if (cell.attrs.reverse) {
    // Reverse video of the default colours: shown as black on light grey.
    CellColours swapped{consoleOf(cell.bg, true), consoleOf(cell.fg, false)};
    // With the roles swapped consoleOf does not recognise the defaults, so they are set here:
    // plain reversed text gives {0, 7}.
    if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) swapped.fore = 0;
    if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) swapped.back = 7;
    result = swapped;
  }
  return result;
}

int PtyTerminal::cursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.col;
}

int PtyTerminal::cursorLine() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.row;
}

void PtyTerminal::resize(int columns, int lines) {
  // Output written for the old size is drawn before the emulator changes. The program is told
  // last, so its repaint meets a screen of the new size.
  readAvailable(Milliseconds(0));
  columns_ = columns;
  lines_ = lines;
  vterm_set_size(vterm_, lines, columns);
  winsize size = {};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(lines);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
}

void PtyTerminal::sendSignal(int signo) {
  if (!ended_) kill(pid_, signo);
}

bool PtyTerminal::running() {
  if (ended_) return false;
  int status = 0;
  // The status can be collected only once, so it is stored for later calls, waitExit and the
  // destructor.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    ended_ = endedOf(status);
    return false;
  }
  return true;
}

std::optional<Ended> PtyTerminal::waitExit(Milliseconds timeout) {
  if (waitFor([&] { return !running(); }, timeout)) {
    // The program's last output may still be in the terminal after its exit; it is drawn before
    // the caller looks. On a timeout the result is empty.
    while (readAvailable(Milliseconds(0))) {
    }
  }
  return ended_;
}

termios PtyTerminal::modes() const {
  termios t{};
  if (tcgetattr(slave_, &t) != 0) fail("tcgetattr");
  return t;
}

PlainRun runWithoutTerminal(const std::vector<std::string>& command, const std::string& input, Milliseconds timeout) {
  std::vector<std::string> arguments = command;
  std::vector<char*> argv = pointersTo(arguments);
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) fail("pipe");
  pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    setsid();  // no controlling terminal either
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child must not keep the write end of its own input, or it would never see the end of it.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // With the write ends still open here, the reads below would never reach the end of the output.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // A program that ends without reading its input then makes write fail, which stops the loop,
  // instead of killing the test process.
  signal(SIGPIPE, SIG_IGN);
  std::string_view pending = input;
  while (!pending.empty()) {
    ssize_t n = write(in[1], pending.data(), pending.size());
    if (n <= 0) break;
    pending.remove_prefix(static_cast<size_t>(n));
  }
  close(in[1]);

  PlainRun run;
  auto deadline = Clock::now() + timeout;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || poll(fds, 2, static_cast<int>(left.count())) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      // A hang-up also sets revents; read then returns 0 and the stream is closed. poll skips
      // entries whose descriptor is -1.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (auto& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int status = 0;
  // Closed outputs do not prove an exit, so the wait goes on to the same deadline. A program
  // killed there is reported as {-1, 9}.
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    poll(nullptr, 0, 10);
  }
  run.ended = endedOf(status);
  return run;
}

}  // namespace tmguess::e2e
