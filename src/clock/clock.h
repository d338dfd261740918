// The thinking clock: time spent searching in the current game, summed over
// thinking periods from readings of the local time of day. Arithmetic on
// values only; the front end reads the time and paints the clock
// (frontend/clock_view.h).
#pragma once

#include <cstdint>
#include <string>

namespace tmguess {

// A reading of the local time of day, such as when thinking began.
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
// Marks the start of a thinking period at `now`.
void startThinking(Clock& clock, const ClockReading& now);
// Adds the time from thinkStart to `now` to ElapsedTime (one passage of midnight allowed).
void addThinkingTime(Clock& clock, const ClockReading& now);
// ElapsedTime with the time from thinkStart to now added, ElapsedTime itself unchanged:
// the running total of a think that goes on.
ElapsedClock runningTotal(const Clock& clock, const ClockReading& now);
// The clock's text "%4uh %02d:%02d.%02d": 14 characters while the hours have at most 4 digits.
std::string clockText(const ElapsedClock& elapsed);

}  // namespace tmguess
