#include "clock/clock.h"

#include <cstdio>

namespace tmguess {

namespace {

// One field of the mixed-radix sum elapsed + (now - start), with carry k in and out.
int32_t addField(int32_t elapsed, int32_t now, int32_t start, int32_t radix, int32_t& k) {
  int32_t sum = elapsed + (now + k - start);
  if (now + k < start) {
    if (sum < 0) {
      k = -1;
      return sum + radix;
    }
  } else if (sum >= radix) {
    k = 1;
    return sum - radix;
  }
  k = 0;
  return sum;
}

}  // namespace

void zeroClock(Clock& clock) { clock.ElapsedTime = {0, 0, 0, 0}; }

void startThinking(Clock& clock, const ClockReading& now) { clock.thinkStart = now; }

void addThinkingTime(Clock& clock, const ClockReading& now) {
  const ClockReading& x = now;
  const ClockReading& a = clock.thinkStart;
  ElapsedClock& e = clock.ElapsedTime;
  int32_t k = 0;
  e.hundredths = addField(e.hundredths, x.hundredths, a.hundredths, 100, k);
  e.seconds = addField(e.seconds, x.seconds, a.seconds, 60, k);
  e.minutes = addField(e.minutes, x.minutes, a.minutes, 60, k);
  int32_t d = x.hours + k - a.hours;
  if (x.hours + k < a.hours) d += 24;  // midnight has passed
  e.hours += static_cast<uint32_t>(d);
}

ElapsedClock runningTotal(const Clock& clock, const ClockReading& now) {
  Clock running = clock;
  addThinkingTime(running, now);
  return running.ElapsedTime;
}

std::string clockText(const ElapsedClock& e) {
  char text[48];  // room for any values of the four fields
  std::snprintf(text, sizeof text, "%4uh %02d:%02d.%02d", e.hours, e.minutes, e.seconds, e.hundredths);
  return text;
}

}  // namespace tmguess
