#include "frontend/running_clock.h"

namespace tmguess {

void RunningClock::stillThinking() {
  const std::string text = clockText(runningTotal(clock_, console_.timeOfDay()));
  console_.writeAside(clockColumn, clockLine, text.c_str(), clockFore, clockBack);
}

}  // namespace tmguess
