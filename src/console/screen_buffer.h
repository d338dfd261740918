// The 80x25 text screen both consoles keep: a character and an attribute byte
// per cell, and a cursor, with the output rules of a text console.
#pragma once

#include <array>
#include <cstdint>

#include "console/console.h"

namespace tmguess {

struct ScreenCell {
  char character = ' ';
  uint8_t attribute = 0x07;  // back * 16 + fore
};

class ScreenBuffer {
 public:
  // Every cell blank in light grey on black, cursor at (0, 0).
  ScreenBuffer() = default;

  // Every cell becomes a blank in the given attribute; cursor to (0, 0).
  void clear(uint8_t attribute);
  // Moves the cursor; a position off the screen is ignored, as a console
  // refuses it, and the cursor stays where it was.
  void setCursor(int column, int line);
  // Writes the text at the cursor: '\n' moves to column 0 of the next line,
  // every other byte fills one cell; the cursor wraps from column 79 to
  // column 0 of the next line, and moving below line 24 scrolls the screen
  // up one line, the new bottom line blank in the given attribute.
  void write(const char* text, uint8_t attribute);
  // Sets one cell without moving the cursor; positions off the screen are ignored.
  void put(int column, int line, ScreenCell cell);
  // Puts the text's bytes into the cells from (column, line) on, one a cell,
  // cut at the end of that line; the cursor stays.
  void putText(int column, int line, const char* text, uint8_t attribute);

  const ScreenCell& cell(int column, int line) const { return cells_[line][column]; }
  int column() const { return column_; }
  int line() const { return line_; }

  // Counts every line as changed, for a full repaint.
  void markAllChanged() { changedLines_ = (1u << screenLines) - 1; }
  // Lines changed since the last call, as bit l for line l; clears the record.
  uint32_t takeChangedLines() {
    uint32_t changed = changedLines_;
    changedLines_ = 0;
    return changed;
  }

 private:
  void newLine(uint8_t attribute);

  std::array<std::array<ScreenCell, screenColumns>, screenLines> cells_{};
  int column_ = 0;
  int line_ = 0;
  uint32_t changedLines_ = 0;
};

// The attribute byte of a pair of console colours.
inline uint8_t attributeOf(uint16_t foreColour, uint16_t backColour) {
  return static_cast<uint8_t>((backColour & 15) << 4 | (foreColour & 15));
}

}  // namespace tmguess
