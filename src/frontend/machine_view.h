// The transition table of the current machine on lines 21 and 22.
#pragma once

#include "console/console.h"
#include "engine/engine.h"

namespace tmguess {

// Paints entries 0..35: state s at columns 4s..4s+3, symbol 0 on line 21, 1 on line 22.
void showMachine(const Engine& e, Console& console);
// Blanks the same 36 cells on black.
void hideMachine(Console& console);

}  // namespace tmguess
