// The thinking clock: time spent searching in the current game, summed over
// thinking periods from readings of the local time of day.
#pragma once

#include <cstdint>
#include <string>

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

// Where the clock stands: from column 66 of line 0, in light grey on black.
inline constexpr int clockColumn = 66;
inline constexpr int clockLine = 0;
inline constexpr uint16_t clockFore = 7;
inline constexpr uint16_t clockBack = 0;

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
// ElapsedTime with the time from thinkStart to now added, ElapsedTime itself unchanged:
// the running total of a think that goes on.
ElapsedClock runningTotal(const Clock& clock, const TimeOfDay& now);
// Adds the time since thinkStart and shows ElapsedTime in the clock's place and colours.
void updateClock(Clock& clock, Console& console);
// The clock's text "%4uh %02d:%02d.%02d": 14 characters while the hours have at most 4 digits.
std::string clockText(const ElapsedClock& elapsed);
// Prints ElapsedTime's 14 visible characters at the cursor.
void printClock(const Clock& clock, Console& console);

}  // namespace tmguess
