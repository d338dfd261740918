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

// The curses colour number (COLOR_BLACK.. and 8..15 for the bright ones)
// showing console colour 0..15, whose bit 0 is blue and bit 2 red.
int cursesColourOf(int consoleColour);

// Why the terminal type cannot be used for the console (unknown to the
// terminfo database, or unable to place the cursor); empty when it can.
std::string terminalTypeProblem(const char* term);

}  // namespace tmguess
