// Parts of the ncurses terminal console with no screen of their own, open to tests.
#pragma once

#include <cstdint>
#include <string>

namespace tmguess {

// The KeyCode of a value returned by ncurses' getch with the keypad on:
// characters as the US-keyboard key that produces them, keypad Enter as
// Enter, KEY_BACKSPACE as Backspace, cursor, editing and function keys as
// their scan code with character 0. 0 for everything else (KEY_RESIZE,
// mouse events, modified function keys, bytes above 0x7F).
uint16_t keyCodeOfCursesKey(int key);

// Where an escape sequence a terminal sends for a key ends, found value by
// value after its ESC: ESC [ or ESC O, then parameter bytes (0x30..0x3F)
// and intermediate bytes (0x20..0x2F), up to a final byte (0x40..0x7E); or
// ESC and one other key, as Alt with that key sends it (Alt with a key that
// sends a sequence puts a second ESC before it). The console drops such a
// sequence whole when curses did not turn it into a key of its own.
class EscapeSequence {
 public:
  // What a value told.
  enum class Step {
    lone,      // nothing followed the ESC: it is the Esc key
    more,      // the value belongs to the sequence, which goes on
    whole,     // the value ends the sequence
    cutShort,  // the sequence ended before the value, which is a key of its own (or none came)
  };
  // `value` as getch returns it (a byte, or a KEY_ code), or `none` when no
  // value came in the time a sequence's bytes take to arrive.
  Step take(int value);
  static constexpr int none = -1;

 private:
  enum class Part { afterEsc, afterAltEsc, body };
  Part part_ = Part::afterEsc;  // what the values so far were: ESC, ESC ESC, or the start of a body
};

// The curses colour number (COLOR_BLACK.. and 8..15 for the bright ones)
// showing console colour 0..15, whose bit 0 is blue and bit 2 red.
int cursesColourOf(int consoleColour);

// Why the terminal type cannot be used for the console (unknown to the
// terminfo database, or unable to place the cursor); empty when it can.
std::string terminalTypeProblem(const char* term);

}  // namespace tmguess
