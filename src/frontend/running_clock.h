// The thinking clock while the program thinks: the engine tells it now and
// then that the think goes on, and it shows the running total in the clock's
// place, aside from everything else on the screen.
#pragma once

#include "clock/clock.h"
#include "console/console.h"
#include "search/think_aids.h"

namespace tmguess {

class RunningClock final : public ThinkObserver {
 public:
  // The clock is read, never changed: its ElapsedTime still takes each think
  // once, when it ends.
  RunningClock(const Clock& clock, Console& console) : clock_(clock), console_(console) {}

  // Shows ElapsedTime plus the time since thinkStart, leaving the cursor and
  // the colours of later output as they were.
  void stillThinking() override;

 private:
  const Clock& clock_;  // the game's clock: ElapsedTime before this think, and its thinkStart
  Console& console_;    // where the clock stands
};

}  // namespace tmguess
