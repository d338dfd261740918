// The thinking clock on screen: read from the console's time of day, shown
// at the top right.
#pragma once

#include "clock/clock.h"
#include "console/console.h"

namespace tmguess {

// The console's local time of day as a clock reading.
ClockReading clockReadingNow(Console& console);
// Marks the start of a thinking period now.
void startThinking(Clock& clock, Console& console);
// Adds the time since thinkStart and shows ElapsedTime in the clock's place and colours.
void updateClock(Clock& clock, Console& console);
// Prints ElapsedTime's 14 visible characters at the clock's place.
void printClock(const Clock& clock, Console& console);

}  // namespace tmguess
