// The program's flow as one loop over the next step, so that a long game
// never grows the stack.
#include "frontend/clock_view.h"
#include "frontend/instructions.h"
#include "search/think.h"
#include "frontend/play.h"
#include "frontend/running_clock.h"

namespace tmguess {

namespace {

// Hands a finished think to the screen.
Next afterThinking(Game& game, Console& console, GameEvents& events, ThinkResult result) {
  switch (result) {
    case ThinkResult::prognosis:
      return showPrognosis(game, console, events, false);
    case ThinkResult::interrupted:
      return showPrognosis(game, console, events, true);
    case ThinkResult::exhausted:
      break;
  }
  return showExhausted(game, console, events);
}

// A level was accepted: a fresh game and its first think.
Next startGame(Game& game, Console& console, GameEvents& events, int level, const ThinkAids& aids) {
  game.engine.stateLimit = static_cast<uint16_t>(2 * level);
  console.clearScreen();
  newGame(game.engine);
  zeroClock(game.clock);
  startThinking(game.clock, console);
  return afterThinking(game, console, events, think(game.engine, console, aids));
}

}  // namespace

int runGame(Game& game, Console& console, GameEvents& events, SearchCrew* crew) {
  // Every think shows its running clock.
  RunningClock runningClock(game.clock, console);
  const ThinkAids aids{.crew = crew, .observer = &runningClock};
  Next next = Next::instructions;
  for (;;) {
    switch (next) {
      case Next::instructions:
        showInstructions(console);
        next = Next::difficulty;
        break;
      case Next::difficulty: {
        int level = askDifficulty(console);
        next = level == 0 ? Next::exit : startGame(game, console, events, level, aids);
        break;
      }
      case Next::commandLoop:
        next = commandLoop(game, console, events);
        break;
      case Next::nextDigit:
        startThinking(game.clock, console);
        next = afterThinking(game, console, events, nextDigit(game.engine, console, aids));
        break;
      case Next::reject: {
        runningClock.countAfterThinks();
        const ThinkResult result = rejectPrognosis(game.engine, console, aids);
        runningClock.thinkEnded();
        next = afterThinking(game, console, events, result);
        break;
      }
      case Next::exit:
        return 1;
    }
  }
}

}  // namespace tmguess
