// The instruction screen and the difficulty prompt.
#pragma once

#include "console/console.h"

namespace tmguess {

// Clears the screen and writes the instructions (key names in light grey).
void showInstructions(Console& console);

// Asks "HOW DIFFICULT " on line 23 until a level is accepted; returns it (0..17).
int askDifficulty(Console& console);

}  // namespace tmguess
