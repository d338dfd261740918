// The console on the terminal of a web page (xterm.js), for the WebAssembly
// build.
//
// The game runs off the page's main thread: in a thread of its own when the
// page may share memory (PROXY_TO_PTHREAD), else alone in a worker of the
// page's own, where it waits by handing control back to the worker's event
// loop (Asyncify). Either way it keeps the program's 80x25 screen in a
// ScreenBuffer and sends the lines changed, as the escape sequences that draw
// them, to the page's side (Module.tmguessOutput), which writes them to the
// terminal. Key presses come the other way: the page hands what the terminal
// sends to tmguess_web_input, and they wait in a queue until the game takes
// them, so none is lost while the program thinks.
//
// The beep is the page's (Module.tmguessBeep, Web Audio); the local time is
// the browser's, as the C library reads it there. With the environment
// variable TMGUESS_WEB_FIXED_CLOCK set (the page's ?fixed-clock), every reading
// is 0:00:00.000 and the clock stays at zero, for tests.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "console/file_name_entry.h"
#include "console/local_time.h"
#include "console/screen_buffer.h"
#include "console/terminal.h"
#include "console/web_terminal_text.h"

#ifdef __EMSCRIPTEN_PTHREADS__
#include <condition_variable>
#include <thread>
#endif

namespace tmguess {

namespace {

// Key presses from the page, waiting for the game.
class KeyQueue {
 public:
  void push(const std::vector<uint16_t>& codes) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      keys_.insert(keys_.end(), codes.begin(), codes.end());
      ++inputs_;
    }
#ifdef __EMSCRIPTEN_PTHREADS__
    arrived_.notify_one();
#endif
  }

  // Whether a key waits; never waits itself. Without threads, the page's
  // messages come in only while the game hands control back, which it does
  // here at most every 20 ms of a think.
  bool waiting() {
#ifndef __EMSCRIPTEN_PTHREADS__
    const auto now = std::chrono::steady_clock::now();
    if (now - lastYield_ > std::chrono::milliseconds(20)) {
      emscripten_sleep(0);
      lastYield_ = std::chrono::steady_clock::now();
    }
#endif
    std::lock_guard<std::mutex> lock(mutex_);
    return !keys_.empty();
  }

  // Takes the next key, waiting for one. Before it waits, the page is told
  // how many inputs the game has had by then (Module.tmguessWaiting): when
  // that is all it sent, the game has taken them all and waits.
  uint16_t take() {
#ifdef __EMSCRIPTEN_PTHREADS__
    std::unique_lock<std::mutex> lock(mutex_);
    if (keys_.empty()) tellWaiting(inputs_);
    arrived_.wait(lock, [this] { return !keys_.empty(); });
#else
    if (keys_.empty()) tellWaiting(inputs_);
    while (keys_.empty()) emscripten_sleep(10);
    lastYield_ = std::chrono::steady_clock::now();
#endif
    const uint16_t key = keys_.front();
    keys_.pop_front();
    return key;
  }

 private:
  static void tellWaiting(unsigned inputs) {
    MAIN_THREAD_ASYNC_EM_ASM({ Module['tmguessWaiting']($0); }, inputs);
  }

  std::mutex mutex_;
  std::deque<uint16_t> keys_;  // KeyCodes in the order pressed
  unsigned inputs_ = 0;        // calls of push so far
#ifdef __EMSCRIPTEN_PTHREADS__
  std::condition_variable arrived_;  // signalled when keys arrive
#else
  std::chrono::steady_clock::time_point lastYield_{};  // when the game last handed control back
#endif
};

KeyQueue keyQueue;

// Hands text to the page's side. The page's main thread writes it to the
// terminal later, in the order sent; it frees the copy.
void sendToPage(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) return;
  std::memcpy(copy, text.c_str(), text.size() + 1);
  MAIN_THREAD_ASYNC_EM_ASM(
      {
        Module['tmguessOutput'](UTF8ToString($0));
        _free($0);
      },
      copy);
}

void sleepMilliseconds(int ms) {
#ifdef __EMSCRIPTEN_PTHREADS__
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
#else
  emscripten_sleep(ms);
#endif
}

class WebConsole final : public Console {
 public:
  explicit WebConsole(bool fixedClock) : fixedClock_(fixedClock) {
    screen_.markAllChanged();
    show();
  }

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

  void writeAside(int column, int line, const char* text, uint16_t fore, uint16_t back) override {
    screen_.putText(column, line, text, attributeOf(fore, back));
    show();
  }

  bool keyWaiting() override { return keyQueue.waiting(); }

  int waitKey() override {
    show();
    return keyQueue.take();
  }

  std::optional<std::string> readFileName() override;

  void beep() override {
    show();
    MAIN_THREAD_ASYNC_EM_ASM({ Module['tmguessBeep'](); });
    sleepMilliseconds(250);
  }

  TimeOfDay timeOfDay() override { return fixedClock_ ? TimeOfDay{0, 0, 0, 0} : localTimeOfDay(); }
  bool fixedClock() const override { return fixedClock_; }

 private:
  // Sends the lines changed since the last call, and the cursor.
  void show() {
    const uint32_t changed = screen_.takeChangedLines();
    const bool cursorMoved = screen_.column() != shownColumn_ || screen_.line() != shownLine_;
    if (changed == 0 && !cursorMoved) return;
    sendToPage(terminalTextOf(screen_, changed));
    shownColumn_ = screen_.column();
    shownLine_ = screen_.line();
  }

  ScreenBuffer screen_;           // the program's 80x25 screen, as the page's terminal is to show it
  uint8_t textAttribute_ = 0x07;  // attribute of the last writeText, used for the echo
  int shownColumn_ = -1;          // the column the page's cursor stands on, -1 before the first show
  int shownLine_ = -1;            // the line the page's cursor stands on, -1 before the first show
  bool fixedClock_;               // every timeOfDay reads midnight
};

// The file name is edited and echoed on the page's screen (enterFileName),
// in the attribute of the last writeText, from the keys of the page's queue.
std::optional<std::string> WebConsole::readFileName() {
  return enterFileName(
      screen_, textAttribute_, [] { return keyQueue.take(); }, [this] { show(); });
}

bool consoleOpen = false;

}  // namespace

std::unique_ptr<Console> openTerminal(std::string& error) {
  if (consoleOpen) {
    error = "the terminal is already open";
    return nullptr;
  }
  consoleOpen = true;
  return std::make_unique<WebConsole>(std::getenv("TMGUESS_WEB_FIXED_CLOCK") != nullptr);
}

// The page learns of the end from the runtime (Module.onExit).
void leaveProgram(int status) { std::exit(status); }

}  // namespace tmguess

// What the page's terminal sent for key presses, zero-terminated.
extern "C" EMSCRIPTEN_KEEPALIVE void tmguess_web_input(const char* input) {
  tmguess::keyQueue.push(tmguess::keyCodesOfTerminalInput(input));
}
