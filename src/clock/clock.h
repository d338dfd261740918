// The thinking clock: time spent searching in the current game, summed over
// thinking periods from readings of the local time of day.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace tmguess {

// A time of day at which thinking began.
struct ClockReading {
  int32_t hours;       // 0..23
  int32_t minutes;     // 0..59
  int32_t seconds;     // 0..59
  int32_t hundredths;  // 0..99, milliseconds / 10
};

// Thinking time summed over the current game.
struct ElapsedClock {
  uint32_t hours;      // whole hours, no upper bound
  int32_t minutes;     // 0..59
  int32_t seconds;     // 0..59
  int32_t hundredths;  // 0..99
};

struct Clock {
  ClockReading thinkStart;   // when the current thinking period began
  ElapsedClock ElapsedTime;  // thinking time of the current game
};

// Sets all four fields of ElapsedTime to 0 (first think of a game).
void zeroClock(Clock& clock);
// Marks the start of a thinking period.
void startThinking(Clock& clock, Console& console);
// Adds the time since thinkStart to ElapsedTime (one passage of midnight allowed).
void addThinkingTime(Clock& clock, const TimeOfDay& now);
// Adds the time since thinkStart and shows ElapsedTime at column 66, line 0, in 7 on 0.
void updateClock(Clock& clock, Console& console);
// Prints ElapsedTime's 14 visible characters at the cursor.
void printClock(const Clock& clock, Console& console);

}  // namespace tmguess
