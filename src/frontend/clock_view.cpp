/*
 * Reads the console's time of day, lets the clock's arithmetic add the time since thinking began,
 * and prints the total.
 */
#include "frontend/clock_view.h"

#include "frontend/screen_layout.h"

namespace tmguess {

ClockReading clockReadingNow(Console& console) {
  const TimeOfDay t = console.timeOfDay();
  // Whole hundredths of a second: 987 ms gives 98.
  return {t.hour, t.minute, t.second, t.millisecond / 10};
}

void startThinking(Clock& clock, Console& console) { startThinking(clock, clockReadingNow(console)); }

// Sets no colours itself; updateClock chooses them just before calling it.
void printClock(const Clock& clock, Console& console) {
  console.setCursor(place::clockColumn, place::clockLine);
  console.writeText(clockText(clock.ElapsedTime).c_str());
}

void updateClock(Clock& clock, Console& console) {
  addThinkingTime(clock, clockReadingNow(console));
  useColours(console, role::clock);
  // Only the 14 visible characters: the trailing blanks would wrap onto line 1.
  printClock(clock, console);
}

}  // namespace tmguess
