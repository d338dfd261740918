#include "console/web_terminal_text.h"

#include "console/char_keys.h"

namespace tmguess {

namespace {

// The scan codes of the keys that send "ESC [ n ~" (n is the index) or
// "ESC [ X" / "ESC O X" (X is the final letter).
uint16_t keyCodeOfTilde(int n) {
  switch (n) {
    case 1:
    case 7:
      return 0x4700;  // Home
    case 2:
      return 0x5200;  // Insert
    case 3:
      return 0x5300;  // Delete
    case 4:
    case 8:
      return 0x4F00;  // End
    case 5:
      return 0x4900;  // Page Up
    case 6:
      return 0x5100;  // Page Down
    case 15:
      return 0x3F00;  // F5
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<uint16_t>((0x40 + n - 17) << 8);  // F6..F10
    case 23:
      return 0x8500;  // F11
    case 24:
      return 0x8600;  // F12
    default:
      return 0;
  }
}

uint16_t keyCodeOfFinal(char final) {
  switch (final) {
    case 'A':
      return keys::up;
    case 'B':
      return 0x5000;
    case 'C':
      return 0x4D00;
    case 'D':
      return 0x4B00;
    case 'H':
      return 0x4700;
    case 'F':
      return 0x4F00;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<uint16_t>((0x3B + final - 'P') << 8);  // F1..F4
    case 'Z':
      return 0x0F00;  // Shift-Tab
    default:
      return 0;
  }
}

}  // namespace

std::vector<uint16_t> keyCodesOfTerminalInput(std::string_view input) {
  std::vector<uint16_t> codes;
  size_t at = 0;
  while (at < input.size()) {
    const auto ch = static_cast<unsigned char>(input[at]);
    const bool sequence = ch == 0x1B && at + 1 < input.size() && (input[at + 1] == '[' || input[at + 1] == 'O');
    if (!sequence) {
      if (const uint16_t code = keys::keyCodeOfChar(ch)) codes.push_back(code);
      ++at;
      continue;
    }
    // ESC [ parameters final, or ESC O final: the parameters are digits and ';'.
    size_t end = at + 2;
    int first = 0;
    bool inFirst = true;
    while (end < input.size() && ((input[end] >= '0' && input[end] <= '9') || input[end] == ';')) {
      if (input[end] == ';') inFirst = false;
      if (inFirst) first = first * 10 + (input[end] - '0');
      ++end;
    }
    if (end == input.size()) break;  // cut short: nothing to take
    const uint16_t code = input[end] == '~' ? keyCodeOfTilde(first) : keyCodeOfFinal(input[end]);
    if (code != 0) codes.push_back(code);
    at = end + 1;
  }
  return codes;
}

int ansiColourOf(int consoleColour) {
  return (consoleColour & 0b1010) | (consoleColour & 1) << 2 | (consoleColour & 4) >> 2;
}

std::string terminalTextOf(const ScreenBuffer& screen, uint32_t lines) {
  std::string text;
  int attribute = -1;  // of the last cell drawn
  for (int l = 0; l < screenLines; ++l) {
    if ((lines & (1u << l)) == 0) continue;
    text += "\x1b[" + std::to_string(l + 1) + ";1H";
    for (int c = 0; c < screenColumns; ++c) {
      const ScreenCell cell = screen.cell(c, l);
      if (cell.attribute != attribute) {
        attribute = cell.attribute;
        text += "\x1b[0;38;5;" + std::to_string(ansiColourOf(attribute & 15)) + ";48;5;" +
                std::to_string(ansiColourOf(attribute >> 4)) + "m";
      }
      const auto ch = static_cast<unsigned char>(cell.character);
      text += ch >= 0x20 && ch <= 0x7E ? static_cast<char>(ch) : '?';
    }
  }
  text += "\x1b[" + std::to_string(screen.line() + 1) + ";" + std::to_string(screen.column() + 1) + "H";
  return text;
}

}  // namespace tmguess
