#include "clock/clock.h"

#include <cstdio>

namespace tmguess {

namespace {

ClockReading readingOf(const TimeOfDay& t) { return {t.hour, t.minute, t.second, t.millisecond / 10}; }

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

void startThinking(Clock& clock, Console& console) { clock.thinkStart = readingOf(console.timeOfDay()); }

void addThinkingTime(Clock& clock, const TimeOfDay& now) {
  ClockReading x = readingOf(now);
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

ElapsedClock runningTotal(const Clock& clock, const TimeOfDay& now) {
  Clock running = clock;
  addThinkingTime(running, now);
  return running.ElapsedTime;
}

std::string clockText(const ElapsedClock& e) {
  char text[48];  // room for any values of the four fields
  std::snprintf(text, sizeof text, "%4uh %02d:%02d.%02d", e.hours, e.minutes, e.seconds, e.hundredths);
  return text;
}

void printClock(const Clock& clock, Console& console) { console.writeText(clockText(clock.ElapsedTime).c_str()); }

void updateClock(Clock& clock, Console& console) {
  addThinkingTime(clock, console.timeOfDay());
  console.setCursor(clockColumn, clockLine);
  console.foreColour = clockFore;
  console.backColour = clockBack;
  // Only the 14 visible characters: the trailing blanks would wrap onto line 1.
  printClock(clock, console);
}

}  // namespace tmguess
