// What moves on the screen while the program thinks: the engine tells it now
// and then that the think goes on, and it shows the running total in the
// clock's place and, in a think after Enter, how many machines the think has
// rejected after "Thinks"; both aside from everything else on the screen.
#pragma once

#include <cstdint>

#include "clock/clock.h"
#include "console/console.h"
#include "frontend/thinks_count.h"
#include "search/think_aids.h"

namespace tmguess {

class RunningClock final : public ThinkObserver {
 public:
  // The clock is read, never changed: its ElapsedTime still takes each think
  // once, when it ends.
  RunningClock(const Clock& clock, Console& console) : clock_(clock), console_(console) {}

  // The think about to begin stands after "Thinks" (Enter's): it shows how
  // many machines it has rejected there, unless the console's clock is
  // fixed, where the screen shows nothing that changes while thinking.
  void countAfterThinks() { counting_ = !console_.fixedClock(); }

  // Shows ElapsedTime plus the time since thinkStart, and the count if this
  // think shows one, leaving the cursor and the colours of later output as
  // they were.
  void stillThinking(uint64_t rejected) override;

  // The think is over: its count, if shown, goes, so that the screen is
  // the one the think would have left without it. The next think shows
  // none unless told.
  void thinkEnded();

 private:
  const Clock& clock_;     // the game's clock: ElapsedTime before this think, and its thinkStart
  Console& console_;       // where the clock stands
  bool counting_ = false;  // the think going on shows its count after "Thinks"
  ThinksCount count_;      // the count on the status line
};

}  // namespace tmguess
