#include "frontend/running_clock.h"

#include "frontend/clock_view.h"
#include "frontend/screen_layout.h"

namespace tmguess {

void RunningClock::stillThinking() {
  const std::string text = clockText(runningTotal(clock_, clockReadingNow(console_)));
  console_.writeAside(place::clockColumn, place::clockLine, text.c_str(), role::clock.fore, role::clock.back);
}

}  // namespace tmguess
