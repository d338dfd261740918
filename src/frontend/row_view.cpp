/*
 * Paints a single Row digit, leaving the cursor and the console's colours changed for whatever
 * prints next.
 */
#include "frontend/row_view.h"

namespace tmguess {

void paintDigit(Console& console, const Engine& e, int p, uint16_t background) {
  moveToRowCell(console, p);
  console.foreColour = p % 4 == 0 ? role::groupMarkFore : role::digitFore;
  console.backColour = background;
  console.printText("%c", e.Row[p] ? '1' : '0');
}

}  // namespace tmguess
