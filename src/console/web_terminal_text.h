// The text a web page's terminal (xterm.js) exchanges with the console: its
// input bytes as KeyCodes, and lines of the console's screen as the escape
// sequences that draw them. Apart from any page, so that it builds and is
// tested everywhere.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_buffer.h"

namespace tmguess {

// The KeyCodes of what the terminal sends for key presses, in order: a
// character as the US-keyboard key that produces it (as on a terminal, Enter
// sends CR, Backspace DEL, Esc a lone ESC, Ctrl-C ETX), the cursor, editing
// and function keys' escape sequences as their scan codes with character 0.
// An escape sequence of no known key gives nothing.
std::vector<uint16_t> keyCodesOfTerminalInput(std::string_view input);

// The ANSI colour index (0..15: bit 0 red, bit 2 blue) showing console colour
// 0..15 (bit 0 blue, bit 2 red); its own inverse.
int ansiColourOf(int consoleColour);

// Draws the given lines of the screen (bit l for line l) in full, each cell
// in its colours as ANSI palette colours 0..15, then places the terminal's
// cursor at the screen's. Characters outside printable ASCII show as '?'.
std::string terminalTextOf(const ScreenBuffer& screen, uint32_t lines);

}  // namespace tmguess
