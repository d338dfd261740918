/*
 * Redraws the running total, and the count if wanted, on each call during a think.
 */
#include "frontend/running_clock.h"

#include "frontend/clock_view.h"
#include "frontend/screen_layout.h"

namespace tmguess {

void RunningClock::stillThinking(uint64_t rejected) {
  const std::string text = clockText(runningTotal(clock_, clockReadingNow(console_)));
  console_.writeAside(place::clockColumn, place::clockLine, text.c_str(), role::clock.fore, role::clock.back);
  if (counting_) count_.show(console_, rejected);
}

void RunningClock::thinkEnded() {
  // Does nothing when no count was shown, since takeOff returns at width 0.
  count_.takeOff(console_);
  counting_ = false;
}

}  // namespace tmguess
