// A game in progress: the prognosis on screen, the command loop, and the flow
// that leads from the instructions through thinking and waiting to the exit.
#pragma once

#include "console/console.h"
#include "frontend/game_events.h"
#include "search/search_crew.h"
#include "game/game.h"

namespace tmguess {

// Where the game goes next.
enum class Next {
  instructions,  // the instruction screen, then the difficulty prompt
  difficulty,    // the difficulty prompt over the current screen
  commandLoop,   // wait for the user's commands
  nextDigit,     // Space: the same machine's next digit
  reject,        // Enter: the next machine
  exit,          // level 0 was chosen
};

// Shows the digit just produced (readBit at producedCount); returns commandLoop,
// or difficulty when the Row is full.
Next showPrognosis(Game& game, Console& console, GameEvents& events, bool interrupted);

// The failure message of an exhausted search; returns difficulty.
Next showExhausted(Game& game, Console& console, GameEvents& events);

// Reads and carries out commands until one leaves the loop; returns where to go.
Next commandLoop(Game& game, Console& console, GameEvents& events);

// The whole program from its start; returns the exit status (1 after level 0).
// Events go to `events`; thinks use the crew's threads, or this thread alone
// when it is null.
int runGame(Game& game, Console& console, GameEvents& events, SearchCrew* crew = nullptr);

}  // namespace tmguess
