// Where Row digits stand on screen and how they are painted.
#pragma once

#include "console/console.h"
#include "engine/engine.h"

namespace tmguess {

// Column and line of Row position p: the Row fills lines 4..10, 80 digits a line.
inline int rowColumn(int p) { return p % 80; }
inline int rowLine(int p) { return 4 + p / 80; }
inline void moveToRowCell(Console& console, int p) { console.setCursor(rowColumn(p), rowLine(p)); }

// Paints Row digit p at its cell on the given background (0 given, 7 produced),
// light cyan at every fourth position from 0, light red otherwise.
void paintDigit(Console& console, const Engine& e, int p, uint16_t background);

}  // namespace tmguess
