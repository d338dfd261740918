// Where Row digits stand on screen and how they are painted.
#pragma once

#include "console/console.h"
#include "engine/engine.h"
#include "frontend/screen_layout.h"

namespace tmguess {

// Column and line of Row position p: the Row fills lines 4..10, 80 digits a line.
inline int rowColumn(int p) { return p % place::rowDigitsPerLine; }
inline int rowLine(int p) { return place::rowFirstLine + p / place::rowDigitsPerLine; }
inline void moveToRowCell(Console& console, int p) { console.setCursor(rowColumn(p), rowLine(p)); }

// Paints Row digit p at its cell on the given background (role::givenDigitBack
// or role::producedDigitBack), every fourth position from 0 as a group mark.
void paintDigit(Console& console, const Engine& e, int p, uint16_t background);

}  // namespace tmguess
