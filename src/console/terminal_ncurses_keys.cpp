/*
 * Translates between curses' numbering and the console's: key values become KeyCodes and colour
 * numbers are reordered. Escape sequences that curses left undecoded are followed by a small state
 * machine, fed one value per call.
 */
#include <curses.h>

#include "console/char_keys.h"
#include "console/terminal_ncurses.h"

namespace tmguess {

uint16_t keyCodeOfCursesKey(int key) {
  if (key >= 0 && key <= 0x7F) return keys::keyCodeOfChar(static_cast<unsigned char>(key));
  // F1 to F10 have consecutive scan codes, so F3 gives 0x3B + 2, or 0x3D00; F11 and F12 break the
  // run and have cases below.
  if (key >= KEY_F(1) && key <= KEY_F(10)) return static_cast<uint16_t>((0x3B + key - KEY_F(1)) << 8);
  switch (key) {
    case KEY_ENTER:
      return keys::enter;
    case KEY_BACKSPACE:
      return keys::backspace;
    case KEY_BTAB:
      return 0x0F00;  // Shift-Tab
    case KEY_UP:
      return keys::up;
    case KEY_DOWN:
      return 0x5000;
    case KEY_LEFT:
      return 0x4B00;
    case KEY_RIGHT:
      return 0x4D00;
    case KEY_HOME:
    case KEY_A1:
      return 0x4700;
    case KEY_END:
    case KEY_C1:
      return 0x4F00;
    case KEY_PPAGE:
    case KEY_A3:
      return 0x4900;
    case KEY_NPAGE:
    case KEY_C3:
      return 0x5100;
    case KEY_B2:
      return 0x4C00;  // keypad 5 without Num Lock
    case KEY_IC:
      return 0x5200;
    case KEY_DC:
      return 0x5300;
    case KEY_F(11):
      return 0x8500;
    case KEY_F(12):
      return 0x8600;
    default:
      return 0;
  }
}

// Nothing resets part_ when a sequence ends, so each ESC needs a fresh object. After ESC, the
// values [ 1 ; 5 A give more four times, then whole.
EscapeSequence::Step EscapeSequence::take(int value) {
  if (part_ != Part::body) {
    if (value == none) return part_ == Part::afterEsc ? Step::lone : Step::whole;  // Esc, or Alt-Esc
    if (value == '[' || value == 'O') {
      part_ = Part::body;
      return Step::more;
    }
    if (value == 0x1B && part_ == Part::afterEsc) {
      part_ = Part::afterAltEsc;
      return Step::more;
    }
    return Step::whole;  // Alt with a key, also with one curses has decoded
  }
  if (value >= 0x20 && value <= 0x3F) return Step::more;
  if (value >= 0x40 && value <= 0x7E) return Step::whole;
  // Reached by none, control bytes and KEY_ codes.
  return Step::cutShort;
}

int cursesColourOf(int consoleColour) {
  static constexpr int base[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  // Bright red, 12, picks base[4], COLOR_RED (1), and adds 8 to give 9.
  return base[consoleColour & 7] + (consoleColour & 8);
}

}  // namespace tmguess
