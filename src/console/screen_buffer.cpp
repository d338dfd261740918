/*
 * Keeps the cell grid, the cursor and a bit mask of changed lines. Whatever alters a cell also
 * sets its line's bit, since a reader may redraw only the marked lines. Moving the cursor marks
 * nothing.
 */
#include "console/screen_buffer.h"

namespace tmguess {

namespace {
// With 25 lines this is 0x1FFFFFF, bits 0 to 24.
constexpr uint32_t allLines = (1u << screenLines) - 1;
}

void ScreenBuffer::clear(uint8_t attribute) {
  for (auto& line : cells_) line.fill(ScreenCell{' ', attribute});
  column_ = 0;
  line_ = 0;
  changedLines_ = allLines;
}

void ScreenBuffer::setCursor(int column, int line) {
  if (column < 0 || column >= screenColumns || line < 0 || line >= screenLines) return;
  column_ = column;
  line_ = line;
}

void ScreenBuffer::put(int column, int line, ScreenCell cell) {
  if (column < 0 || column >= screenColumns || line < 0 || line >= screenLines) return;
  cells_[line][column] = cell;
  changedLines_ |= 1u << line;
}

void ScreenBuffer::putText(int column, int line, const char* text, uint8_t attribute) {
  for (const char* p = text; *p != '\0' && column < screenColumns; ++p, ++column) {
    put(column, line, ScreenCell{*p, attribute});
  }
}

void ScreenBuffer::newLine(uint8_t attribute) {
  column_ = 0;
  if (line_ + 1 < screenLines) {
    ++line_;
    return;
  }
  // Copies from the top down, so each line is read before it is overwritten.
  for (int l = 0; l + 1 < screenLines; ++l) cells_[l] = cells_[l + 1];
  cells_[screenLines - 1].fill(ScreenCell{' ', attribute});
  changedLines_ = allLines;
}

void ScreenBuffer::write(const char* text, uint8_t attribute) {
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      newLine(attribute);
      continue;
    }
    cells_[line_][column_] = ScreenCell{*p, attribute};
    changedLines_ |= 1u << line_;
    // Wraps as soon as column 79 is filled, so a character in the last cell of the bottom line
    // scrolls the screen at once.
    if (++column_ == screenColumns) newLine(attribute);
  }
}

}  // namespace tmguess
