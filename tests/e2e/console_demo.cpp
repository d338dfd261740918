// A small program on the terminal console for the end-to-end tests: it shows
// coloured text and reports every key press it reads.
//
// Screen: line 0 a title in 11 on 7; line 1 "red" in 12 on 0 and "blue" in 7
// on 1; line 2 "ready", written last before the first key is read; lines 3..18 the 256 attributes, "X" at column fore of line 3 + back;
// line 20 "key #N 0xKKKK" for the Nth key read; line 22 the file-name prompt
// and echo (over what earlier entries left there); line 23 the name read,
// the poll result or "beeped"; line 24 "line 24".
// Keys: f reads a file name; b beeps; p waits 300 ms, then polls twice with
// keyWaiting() and shows the results; q ends normally; x leaves with status 1
// through leaveProgram; e lets an exception escape main. Every other key is
// only reported.
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "console/terminal.h"

using tmguess::Console;

namespace {

void writeAt(Console& console, int column, int line, int fore, int back, const char* text) {
  console.setCursor(column, line);
  console.foreColour = static_cast<uint16_t>(fore);
  console.backColour = static_cast<uint16_t>(back);
  console.writeText(text);
}

}  // namespace

int main() {
  std::string error;
  std::unique_ptr<Console> console = tmguess::openTerminal(error);
  if (!console) {
    std::fprintf(stderr, "console_demo: %s\n", error.c_str());
    return 2;
  }
  console->backColour = 0;
  console->clearScreen();
  writeAt(*console, 0, 0, 11, 7, "console demo");
  writeAt(*console, 0, 1, 12, 0, "red");
  writeAt(*console, 4, 1, 7, 1, "blue");
  for (int back = 0; back < 16; ++back) {
    for (int fore = 0; fore < 16; ++fore) writeAt(*console, fore, 3 + back, fore, back, "X");
  }
  writeAt(*console, 0, 24, 7, 0, "line 24");
  writeAt(*console, 0, 2, 7, 0, "ready");
  for (int count = 1;; ++count) {
    console->setCursor(0, 19);
    int key = console->waitKey();
    char text[40];
    std::snprintf(text, sizeof text, "key #%d 0x%04x ", count, key);
    writeAt(*console, 0, 20, 7, 0, text);
    switch (key & 0xFF) {
      case 'f':
        writeAt(*console, 0, 23, 7, 0, "                                                            ");
        writeAt(*console, 0, 22, 12, 7, "name: ");
        if (const std::optional<std::string> name = console->readFileName()) {
          writeAt(*console, 0, 23, 7, 0, ("file [" + *name + "]").c_str());
        } else {
          writeAt(*console, 0, 23, 7, 0, "cancelled");
        }
        break;
      case 'b':
        console->beep();
        writeAt(*console, 0, 23, 7, 0, "beeped");
        break;
      case 'p': {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int waiting = console->keyWaiting();
        int again = console->keyWaiting();
        std::snprintf(text, sizeof text, "poll %d %d", waiting, again);
        writeAt(*console, 0, 23, 7, 0, text);
        break;
      }
      case 'q':
        return 0;
      case 'x':
        tmguess::leaveProgram(1);
      case 'e':
        throw std::runtime_error("escaped");
      default:
        break;
    }
  }
}
